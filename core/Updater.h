#pragma once
// The self-updater: the running copy's own files. It knows where the running
// bundle sits, where a verified newer build waits (the staged copy), where
// replaced copies and moved-aside standalone add-ons go (the Retired folder),
// and keeps the choices and results that outlive a run in one-line files in
// the Updates folder of this Archicad version. Main thread only.
// Split by task: UpdaterGoBack.cpp (Go Back, Don't Install), UpdaterRetire.cpp
// (standalone add-ons retired and put back), UpdaterSwap.cpp (the swap at
// quit); the rest in Updater.cpp.
#include <string>

#include "core/LegacyDetector.h"

namespace Core::Updater {

// The last swap as read at start-up ("last-swap.txt" or its shown copy).
struct SwapReport {
    bool fresh = false;  // first start after that swap
    bool ok = false;     // it installed the new copy
    std::string from;    // the version it replaced
    std::string to;      // the version it installed (or was to install)
    std::string reason;  // why it failed; empty for a good swap
};

// One rename done now or left to the swap script.
struct Move {
    std::string from;
    std::string to;
    std::string label;  // for log lines: a standalone add-on's short code and version
};

// Start-up: folders, the last swap's report, Don't Install and Go Back, the
// staged copy, clean-up of old retired copies. After the standalone add-ons
// were detected.
void Init();

std::string UpdatesFolder();
std::string StagedBundlePath();
// The running bundle's own version; empty when its Info.plist cannot be read.
std::string InstalledVersion();
std::string RunningVersion();
// Whether the running copy may replace itself at quit; `reason` says why not.
bool CanReplaceSelf(std::string& reason);
bool ByItself();
// The folder that holds the running bundle; empty when the host cannot tell.
std::string AddOnsFolder();
const SwapReport& LastSwap();

// Don't Install: every release up to this version is held back.
std::string SkipVersion();
void SetSkip(const std::string& version);
// Go Back: the version the last update replaced, staged to install at quit.
std::string PendingGoBack();
std::string GoBackVersion();
// Each returns a one-line message for the palette's log.
std::string GoBack();
std::string CancelGoBack();

// Standalone add-ons flagged to be moved aside at quit (for this run only).
void SetRetire(LegacyTool tool, bool on);
bool IsRetiring(LegacyTool tool);
// Retired standalone bundles that may be put back now (30 days from retiring).
unsigned int RetiredAddOnCount();
std::string RestoreRetired();

// The host's Quit notification arrived.
void MarkQuitting();
// At unload: retire flagged add-ons, install, keep or remove the staged copy,
// hand failed renames to the swap script.
void SwapAtQuit();

}  // namespace Core::Updater
