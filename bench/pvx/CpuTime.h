#pragma once
// The calling thread's CPU time, which a busy machine disturbs less than the
// wall clock.
#include <time.h>

namespace kxvbench {

inline double CpuSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace kxvbench
