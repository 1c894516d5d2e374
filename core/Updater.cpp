#include "core/Updater.h"

#include "core/EventLog.h"

namespace Core::Updater {
namespace {
SwapReport gLastSwap;
bool gQuitting = false;
}  // namespace

// Placeholder: no update folders, swap report or retired copies are handled yet.
void Init() {}

void MarkQuitting() { gQuitting = true; }

void SwapAtQuit()
{
    if (!gQuitting)
        WriteEventLog("Updater: FreeData without a Quit event: nothing swapped");
    // Placeholder: nothing is staged, so nothing is swapped after a Quit event.
}

const SwapReport& LastSwap() { return gLastSwap; }

}  // namespace Core::Updater
