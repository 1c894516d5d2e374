#pragma once
// Lengths in the project's working units, as the host writes them.
#include "gs/UniString.h"

namespace Lmn {

// The length (metres) converted by the host; with `withUnit` the unit's text
// follows after a blank. Empty when the host cannot convert it.
GS::UniString WorkingLengthText(double metres, bool withUnit);

}  // namespace Lmn
