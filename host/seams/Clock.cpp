/*
 * Serves steady and wall time from one mutex-guarded state, as a base plus a shared offset. The
 * base is the live clock until FreezeClocks captures both, and MoveClocks shifts both readings
 * equally.
 */
#include "seams/Clock.h"

#include <mutex>

namespace Seams {
namespace {

struct ClockState {
    std::mutex mutex;
    bool frozen = false;
    std::chrono::steady_clock::time_point frozenSteady;
    std::chrono::system_clock::time_point frozenWall;
    std::chrono::nanoseconds offset{0};
};

ClockState& State()
{
    // Built on first use, so a static initialiser elsewhere can already read the clocks.
    static ClockState state;
    return state;
}

}  // namespace

std::chrono::steady_clock::time_point SteadyNow()
{
    ClockState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.frozen)
        return s.frozenSteady + std::chrono::duration_cast<std::chrono::steady_clock::duration>(s.offset);
    return std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(s.offset);
}

std::time_t WallNow()
{
    ClockState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    const auto base = s.frozen ? s.frozenWall : std::chrono::system_clock::now();
    return std::chrono::system_clock::to_time_t(
        base + std::chrono::duration_cast<std::chrono::system_clock::duration>(s.offset));
}

void FreezeClocks()
{
    ClockState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A second freeze keeps the first instants; capturing again would make frozen time jump. An
    // offset set earlier still applies, since readers add it to the frozen base.
    if (s.frozen)
        return;
    s.frozen = true;
    s.frozenSteady = std::chrono::steady_clock::now();
    s.frozenWall = std::chrono::system_clock::now();
}

void MoveClocks(std::chrono::nanoseconds by)
{
    ClockState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.offset += by;
}

void ResetClocks()
{
    ClockState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The captured instants may stay, as they are read only while frozen is true.
    s.frozen = false;
    s.offset = std::chrono::nanoseconds{0};
}

}  // namespace Seams
