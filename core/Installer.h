#pragma once
// The installer: the other Archicad versions on this Mac that lack the suite,
// the status the Home page reads, and the refusals and the fresh update check
// that come before a job. Every function here is for the main thread only.
#include <functional>
#include <string>
#include <vector>

namespace Core::Installer {

enum Kind : int {
    kInstall = 0,  // copy the newest release into the versions that lack the suite
    kUpdate = 1,   // the Home page's Install Now
};

// Values of Status::state.
constexpr int kIdle = 0;
constexpr int kBusy = 1;
constexpr int kDone = 2;
constexpr int kFailed = 3;

struct Status {
    int state = kIdle;
    Kind kind = kInstall;
    std::string label;          // the release the job installs
    std::vector<int> versions;  // after a finished job: where it succeeded
    std::string message;        // a refusal's reason, or a finished job's problems
};

// One Archicad on this computer without the suite.
struct Target {
    int version = 0;  // 27, 28 or 29
    std::string archicadFolder;
    std::string addOnsFolder;
    bool before2730 = false;  // an Archicad 27 before 27.3.0: listed, never installed into
};

void SetOnChange(std::function<void()> callback);
// Searches the Applications folder and one level below it again.
void Scan();
// FreeData, after the change callback is cleared: forgets this load's
// state, so that a later load in the same process starts as the first did.
void EndRun();
const std::vector<Target>& Missing();
std::vector<int> Installable();
// Always empty: the scan records no copy of the suite in another Archicad.
std::vector<int> Updatable();
const Status& Current();
// "Archicad 27, 28 and 29"; empty for an empty list.
std::string Names(const std::vector<int>& versions);
void InstallAll();
void UpdateAll();
// Starts the job that waits for a fresh update check once that check has ended.
void OnUpdateCheckChanged();

}  // namespace Core::Installer
