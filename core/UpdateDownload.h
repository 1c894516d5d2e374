#pragma once
// The download of a newer release, decided from the update check's answer.
// The transfer runs in a detached script ("download.sh" in the Updates
// folder) that outlives Archicad; this service starts it, watches it from the
// palette's idle pump, reads the one line it leaves and checks the staged
// bundle against the signed manifest. Main thread only.
#include <functional>
#include <string>

namespace Core::UpdateDownload {

enum State : int {
    NothingToDo = 0,
    CannotReplaceSelf = 1,
    Downloading = 2,
    Staged = 3,
    Failed = 4,
    HeldBack = 5,
};

struct Status {
    int state = NothingToDo;
    std::string version;  // the release the state is about
    std::string detail;   // the reason in CannotReplaceSelf and Failed
};

// Replaces the change callback (an empty function clears it); it runs only
// when the status really changed.
void SetOnChange(std::function<void()> callback);
// The download decision: after each answer of the update check and each of
// the user's update choices.
void Consider();
// FreeData, after the change callback is cleared: forgets this load's
// state, so that a later load in the same process starts as the first did.
void EndRun();
// From the palette's idle pump: reaps the script and takes its line, at most
// once a second and only while a download runs.
void Poll();
const Status& Current();
// Why the staged copy may not be installed, checked against the last applied
// manifest; empty when it passes every check.
std::string StagedProblem();
// The Home page offers the manual download in states 0, 1 and 4.
bool OffersManualDownload();
// A staged release installs itself when Archicad quits.
bool InstallsAtQuit();

}  // namespace Core::UpdateDownload
