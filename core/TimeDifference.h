#pragma once
// Differences of times read from files and the network, where any 64-bit
// value may turn up: saturated instead of overflowing.
#include <cstdint>
#include <limits>

namespace Core {

// later - earlier, held at the 64-bit limits instead of overflowing.
inline int64_t SecondsBetween(int64_t later, int64_t earlier)
{
    int64_t difference = 0;
    if (!__builtin_sub_overflow(later, earlier, &difference))
        return difference;
    return later > earlier ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

}  // namespace Core
