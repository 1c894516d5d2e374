#pragma once
// The self-updater: start-up preparation, the Quit mark and the swap at quit.
namespace Core::Updater {

struct SwapReport {
    bool fresh = false;  // first start after a swap
    bool ok = false;     // that swap succeeded
};

void Init();
void MarkQuitting();
void SwapAtQuit();
const SwapReport& LastSwap();

}  // namespace Core::Updater
