#pragma once
// The maker's developer id, the first half of every module id of theirs: the
// suite's own and the standalone add-ons' it replaces.
#include "api/ACAPinc.h"

namespace Core {

constexpr UInt32 kMakerDeveloperId = 1263818834;

}  // namespace Core
