#pragma once
// Host strings as UTF-8 bytes, the form the reader, the engine and the
// batches keep their texts in.
#include <string>

#include "gs/UniString.h"

namespace Pvx {

inline std::string U8(const GS::UniString& text) { return text.ToUtf8(); }

}  // namespace Pvx
