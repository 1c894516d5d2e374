/*
 * Turns the last update answer into a download state and follows the script that does the
 * transfer. Consider runs through the reasons not to download, then looks for a finished result or
 * a staged copy, and starts the script only when neither exists. Poll later picks up the script's
 * line and its exit. Both take results through TakeResult, which believes a "staged" line only
 * after CheckStaged agrees, and both publish through Set. The state lives in unlocked globals, so
 * everything must stay on one thread.
 */
#include "core/UpdateDownload.h"

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "core/BundleInfo.h"
#include "core/ChangeNotice.h"
#include "core/DownloadResult.h"
#include "core/DownloadScript.h"
#include "core/EventLog.h"
#include "core/FileHash.h"
#include "core/Quarantine.h"
#include "core/UpdateCheck.h"
#include "core/UpdateModel.h"
#include "core/Updater.h"
#include "core/UpdaterFiles.h"
#include "core/Version.h"
#include "seams/Clock.h"

namespace Core::UpdateDownload {

namespace {

constexpr std::chrono::nanoseconds kPollInterval{1000000000};

Status gStatus;
std::function<void()> gOnChange;  // set by the entry points
// Zero means there is no process to reap.
pid_t gScriptPid = 0;             // the download script last started
std::string gScriptVersion;       // the release it was started for
std::chrono::steady_clock::time_point gLastPoll{};

// Stores all three fields before notifying, so a callback that reads Current sees the new status.
// An identical status returns early and does not notify.
void Set(int state, const std::string& version, const std::string& detail)
{
    if (state == gStatus.state && version == gStatus.version && detail == gStatus.detail)
        return;
    gStatus.state = state;
    gStatus.version = version;
    gStatus.detail = detail;
    Notify(gOnChange);
}

std::string ResultPath() { return Updater::Detail::Join(Updater::UpdatesFolder(), "download-result.txt"); }

// Returns the first problem found, or empty text when the copy passes. The bundle must be readable
// before its fields can be compared.
std::string CheckStaged(const UpdateModel::Manifest& m)
{
    const std::string staged = Updater::StagedBundlePath();
    if (staged.empty() || !Updater::Detail::Exists(staged))
        return "nothing staged";
    BundleInfo info;
    if (!Updater::Detail::IsRealBundle(staged) || !ReadBundleInfo(staged, info))
        return "the staged copy is not a readable bundle";
    if (info.identifier != Updater::Detail::kBundleId)
        return "the staged copy is another add-on (" + info.identifier + ")";
    if (info.shortVersion != m.latest)
        return "the staged copy is " + info.shortVersion + ", not " + m.latest;
    if (info.hostProductVersion != std::to_string(ArchicadVersion()))
        return "the staged copy is for Archicad " + info.hostProductVersion;
    if (!info.arm64)
        return "the staged copy is not for Apple silicon";
    const std::string executable = staged + "/Contents/MacOS/KESTRIX-Vantor";
    // The empty test refuses a manifest without a hash, as after an unsigned answer, even if the
    // computed text were empty too.
    if (Sha256File(executable) != m.binarySha256 || m.binarySha256.empty())
        return "the staged binary does not match the signed manifest";
    if (HasQuarantine(staged) || HasQuarantine(executable))
        return "the staged copy carries a quarantine mark";
    return std::string();
}

void DropStaged() { Updater::Detail::RemoveAll(Updater::StagedBundlePath()); }

// True means a line for this release was consumed and the status set, even to Failed. False means
// there was no line or it did not fit this release, so the caller goes on looking.
bool TakeResult(const UpdateModel::Manifest& m)
{
    const std::string path = ResultPath();
    std::string line;
    std::vector<std::string> fields;
    if (!Detail::ReadResult(path, line, fields))
        return false;
    // Each line is read once, whatever it says.
    std::rename(path.c_str(), Updater::Detail::Join(Updater::UpdatesFolder(), "download-result.shown.txt").c_str());
    if (fields.size() < 3 || fields[1] != m.latest) {
        WriteEventLog("Download: ignored an old result: " + LogQuote(line));
        return false;
    }
    if (fields[0] == "staged") {
        const std::string problem = CheckStaged(m);
        if (!problem.empty()) {
            WriteEventLog("Download: " + m.latest + " staged, but " + LogQuote(problem) + "; removed");
            // Removing the rejected copy lets a later Consider start a fresh download.
            DropStaged();
            Set(Failed, m.latest, problem);
        } else {
            WriteEventLog("Download: " + m.latest + " staged and checked");
            Set(Staged, m.latest, std::string());
        }
        return true;
    }
    const std::string reason = fields.size() == 3 ? std::string("unknown") : fields[2];
    WriteEventLog("Download: " + m.latest + " failed: " + LogQuote(reason));
    Set(Failed, m.latest, reason);
    return true;
}

// Reaps the script without waiting; true when it has ended.
bool Reap(int& status)
{
    status = 0;
    // The guard matters because waitpid with pid 0 would reap other children of the host's process
    // group. WNOHANG yields 0 while the script still runs, which counts as not ended.
    return gScriptPid > 0 && waitpid(gScriptPid, &status, WNOHANG) == gScriptPid;
}

}  // namespace

void SetOnChange(std::function<void()> callback) { gOnChange = std::move(callback); }

void Consider()
{
    const UpdateCheck::Status& s = UpdateCheck::Current();
    const UpdateModel::Manifest& m = UpdateCheck::LastManifest();
    // An unsigned answer is a notice only: it never starts a download.
    if (!s.available || s.decision != UpdateModel::kNewerAvailable || !s.isSigned) {
        // A running transfer keeps its state here, so Poll can still collect its result.
        if (gStatus.state != Downloading)
            Set(NothingToDo, std::string(), std::string());
        return;
    }
    // A withdrawn running copy overrides the user's skip, but not a pending Go Back.
    if (!Updater::PendingGoBack().empty() ||
        (UpdateModel::Skipped(m.latest, Updater::SkipVersion()) && !s.runningWithdrawn)) {
        Set(HeldBack, m.latest, std::string());
        return;
    }
    if (gStatus.state == Downloading && gScriptVersion == m.latest)
        return;
    // The script can outlive the host, so its line may date from an earlier run.
    if (TakeResult(m))
        return;
    // Covers a copy whose result line was already consumed: it is checked again instead of
    // downloaded again.
    if (CheckStaged(m).empty()) {
        Set(Staged, m.latest, std::string());
        return;
    }
    std::string reason;
    if (Updater::CanReplaceSelf(reason)) {
        pid_t pid = 0;
        if (Detail::StartScript(m, pid)) {
            gScriptPid = pid;
            gScriptVersion = m.latest;
            Set(Downloading, m.latest, std::string());
        } else {
            Set(Failed, m.latest, "the download could not start");
        }
        return;
    }
    WriteEventLog("Download: " + m.latest + " not downloaded: " + reason);
    Set(CannotReplaceSelf, m.latest, reason);
}

void Poll()
{
    int status = 0;
    // Once the state has left Downloading, for example for HeldBack, the ended script must still
    // be reaped or it stays a zombie. This comes before the one-second limit.
    if (gScriptPid > 0 && gStatus.state != Downloading && Reap(status))
        gScriptPid = 0;
    if (gStatus.state != Downloading)
        return;
    const auto now = Seams::SteadyNow();
    if (now - gLastPoll < kPollInterval)
        return;
    gLastPoll = now;
    if (TakeResult(UpdateCheck::LastManifest())) {
        // A script still writing its last line is reaped by a later tick.
        if (Reap(status))
            gScriptPid = 0;
        return;
    }
    if (gScriptPid > 0 && Reap(status)) {
        gScriptPid = 0;
        // The script may have written its line and exited between the first read and the reap, so
        // a second read is needed before calling it a failure.
        if (TakeResult(UpdateCheck::LastManifest()))
            return;
        // This is the raw wait status, not the exit code: exit code 1 is logged as 256.
        WriteEventLog("Download: download.sh ended without a result (" + std::to_string(status) + ")");
        Set(Failed, gScriptVersion, "the download stopped");
    }
}

const Status& Current() { return gStatus; }

// Resets the status directly rather than through Set, so no callback runs. The script is not
// stopped; a later run can find its line through TakeResult.
void EndRun()
{
    gStatus = Status();
    gScriptPid = 0;
    gScriptVersion.clear();
    gLastPoll = {};
}

std::string StagedProblem() { return CheckStaged(UpdateCheck::LastManifest()); }

bool OffersManualDownload()
{
    return gStatus.state == NothingToDo || gStatus.state == CannotReplaceSelf || gStatus.state == Failed;
}

bool InstallsAtQuit() { return Updater::ByItself(); }

}  // namespace Core::UpdateDownload
