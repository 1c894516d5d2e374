// Go Back and Don't Install: the user's two ways to overrule the automatic
// update, each kept in a one-line file so that it survives a restart.
#include <cstdio>
#include <filesystem>

#include "core/EventLog.h"
#include "core/UpdateCheck.h"
#include "core/UpdateModel.h"
#include "core/Updater.h"
#include "core/UpdaterFiles.h"

namespace Core::Updater {

using namespace Detail;

std::string SkipVersion() { return gSkipVersion; }

void SetSkip(const std::string& version)
{
    if (version == gSkipVersion)
        return;
    gSkipVersion = version;
    if (!version.empty())
        WriteLine(SkipPath(), version);
    else
        std::remove(SkipPath().c_str());
    WriteEventLog(version.empty() ? std::string("Updater: Don't Install cleared")
                                  : "Updater: Don't Install up to " + version);
}

std::string PendingGoBack() { return gPendingGoBack; }

std::string GoBackVersion()
{
    if (gGoBackCandidate.empty() || !gPendingGoBack.empty())
        return std::string();
    for (const std::string& withdrawn : UpdateCheck::LastManifest().withdrawn)
        if (withdrawn == gGoBackCandidate)
            return std::string();
    return gGoBackCandidate;
}

std::string GoBack()
{
    const std::string version = GoBackVersion();
    if (version.empty())
        return "Go Back: nothing to go back to";
    const std::string source = RetiredCopy(version);
    if (source.empty()) {
        gGoBackCandidate.clear();
        return "Go Back: " + version + " is no longer in " + gRetiredFolder;
    }
    // A newer release waiting in the staged place is given up for the older copy.
    RemoveAll(StagedPath());
    std::string error;
    if (!MoveNow({Join(source, kBundleName), StagedPath(), std::string()}, error))
        return "Go Back FAILED: " + error;
    std::error_code ec;
    std::filesystem::remove(source, ec);  // only when empty
    gPendingGoBack = version;
    WriteLine(GoBackPath(), version);

    // The release just left must not come back by itself.
    std::string skip = gRunningVersion;
    const std::string& latest = UpdateCheck::Current().latest;
    if (!latest.empty() && UpdateModel::Compare(latest, gRunningVersion) == 1)
        skip = latest;
    SetSkip(skip);
    InspectStaged();
    WriteEventLog("Updater: Go Back staged " + version + " from " + source + "; Don't Install up to " + skip);
    return "Go Back: " + version + " installs when you quit";
}

std::string CancelGoBack()
{
    if (gPendingGoBack.empty())
        return "Cancel Go Back: none staged";
    const std::string version = gPendingGoBack;
    const std::string folder = UniqueDir(kRetiredPrefix + version);
    std::string error;
    if (!MoveNow({StagedPath(), Join(folder, kBundleName), std::string()}, error))
        return "Cancel Go Back FAILED: " + error;
    std::remove(GoBackPath().c_str());
    gPendingGoBack.clear();
    SetSkip(std::string());
    InspectStaged();
    FindGoBackCandidate();
    WriteEventLog("Updater: Go Back cancelled; " + version + " back in " + folder);
    return "Go Back cancelled";
}

}  // namespace Core::Updater
