#pragma once
// The steady clock (the seam tests move) as a count of nanoseconds, for
// intervals kept in plain integers.
#include <chrono>
#include <cstdint>

#include "seams/Clock.h"

namespace Core {

inline std::int64_t SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Seams::SteadyNow().time_since_epoch()).count();
}

}  // namespace Core
