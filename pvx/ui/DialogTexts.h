#pragma once
// The small text rules the Generate and Re-sync dialogs share.
#include "gs/UniString.h"

namespace Pvx::DialogTexts {

// The text followed by "…".
GS::UniString Ellipsis(const GS::UniString& text);
// "%u " and the singular word for 1, the plural otherwise (0 included).
GS::UniString Count(unsigned n, const char* singular, const char* plural);
// Between the curly double quotes.
GS::UniString Quoted(const GS::UniString& text);

}  // namespace Pvx::DialogTexts
