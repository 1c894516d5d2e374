#include "core/Updater.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "core/BundleInfo.h"
#include "core/EventLog.h"
#include "core/FileHash.h"
#include "core/SupportFolder.h"
#include "core/TreeListing.h"
#include "core/UpdaterFiles.h"
#include "core/Version.h"

namespace Core::Updater {

using namespace Detail;

namespace {

constexpr int kRetiredCopiesKept = 2;

void ReadLastSwap()
{
    const std::string line = ReadLine(ResultPath());
    if (line.empty()) {
        gLastSwap = ParseSwap(ReadLine(ShownPath()));
        return;
    }
    std::rename(ResultPath().c_str(), ShownPath().c_str());
    gLastSwap = ParseSwap(line);
    gLastSwap.fresh = true;
    WriteEventLog("Updater: last swap " + LogQuote(line));
}

// After a fresh good swap to this copy only the two newest retired copies stay.
void PruneRetiredCopies()
{
    if (!gLastSwap.fresh || !gLastSwap.ok || gLastSwap.to != gRunningVersion)
        return;
    const std::vector<std::string> copies = RetiredOwnCopies();
    for (std::size_t i = kRetiredCopiesKept; i < copies.size(); ++i) {
        const std::string error = RemoveAll(copies[i]);
        WriteEventLog("Updater: removed the old retired copy " + LogQuote(FileNameOf(copies[i])) +
                      (error.empty() ? std::string() : " FAILED: " + error));
    }
}

// Versions and names here come from files anyone may have written: quoted.
void LogSummary()
{
    std::string line = "Updater: running " + LogQuote(gRunningVersion) + " from " + gOwnBundlePath + "; staged ";
    if (!gStagedExists)
        line += "none";
    else
        line +=
            LogQuote(gStagedVersion) + (gStagedProblem.empty() ? " (usable)" : " (" + LogQuote(gStagedProblem) + ")");
    if (!gPendingGoBack.empty())
        line += "; Go Back to " + LogQuote(gPendingGoBack) + " at quit";
    if (!gSkipVersion.empty())
        line += "; Don't Install up to " + LogQuote(gSkipVersion);
    if (!gGoBackCandidate.empty())
        line += "; can go back to " + LogQuote(gGoBackCandidate);
    WriteEventLog(line);
}

// Whether a swap script may still run: the lock is there and its holder's
// process is not known to be gone (one that may not be signalled lives).
// A lock that cannot be read, or a lock folder of an older script, counts
// as held: its swap puts back its own copy, or the next helper does.
bool SwapMayRun()
{
    const std::string lock = Join(gUpdatesFolder, kSwapLock);
    struct stat info { };
    if (lstat(lock.c_str(), &info) != 0)
        return errno != ENOENT;
    char target[256];
    const ssize_t size = S_ISLNK(info.st_mode) ? readlink(lock.c_str(), target, sizeof target) : -1;
    if (size <= 0)
        return true;
    const char* end = target + size;
    int pid = 0;
    const auto [at, error] = std::from_chars(target, end, pid);
    if (error != std::errc() || pid <= 0 || (at != end && *at != ' '))
        return true;
    return kill(pid, 0) == 0 || errno != ESRCH;
}

}  // namespace

// A swap that still holds the lock is left alone: it puts back its own old
// copy, and a journal it keeps while the running copy still has its name
// matters once it has moved it out.
void Detail::PutBackStoppedSwap()
{
    std::string line;
    if (gUpdatesFolder.empty() || !ReadFirstLine(Join(gUpdatesFolder, kJournalName), line))
        return;
    const auto blank = line.find(' ');
    if (blank == std::string::npos)
        return;
    const std::string sum = line.substr(0, blank);
    const std::string own = line.substr(blank + 1);
    if (!Journalled(own))
        return;
    if (SwapMayRun()) {
        WriteEventLog("Updater: a swap that may still run holds the lock; its journal is left to it");
        return;
    }
    const std::string journal = Join(gUpdatesFolder, kJournalName);
    std::error_code ec;
    // The name holds a folder again: the swap ended one way or the other.
    if (!IsLink(own) && std::filesystem::is_directory(own, ec)) {
        std::remove(journal.c_str());
        return;
    }
    if (Exists(own))
        return;
    const std::string old = Join(HiddenBeside(own), "old");
    std::vector<TreeEntry> tree;
    if (!IsLink(old) && std::filesystem::is_directory(old, ec) && DigestTree(old, tree) &&
        TreeListingDigest(tree) == sum) {
        std::filesystem::rename(old, own, ec);
        if (!ec)
            std::remove(journal.c_str());
        WriteEventLog("Updater: put back the running copy in " + ParentOf(own) + " left by a swap that stopped" +
                      (ec ? " FAILED: " + ec.message() : std::string()));
    } else {
        WriteEventLog("Updater: a swap that stopped left no suite in " + ParentOf(own) +
                      ", and no whole old copy to put back");
    }
}

void Init()
{
    // Retire flags and the Quit mark belong to one run of the add-on.
    gQuitting = false;
    gRetire.fill(false);
    gOwnBundlePath = OwnBundlePath();
    BundleInfo own;
    gRunningVersion = ReadBundleInfo(gOwnBundlePath, own) ? own.shortVersion : std::string();

    const std::string major = std::to_string(ArchicadVersion());
    const std::string support = SupportFolder();
    gUpdatesFolder = support.empty() ? std::string() : Join(Join(support, "Updates"), "Archicad " + major);
    gRetiredFolder = support.empty() ? std::string() : Join(Join(ParentOf(support), "Retired"), "Archicad " + major);

    PutBackStoppedSwap();
    ReadLastSwap();
    gSkipVersion = ReadLine(SkipPath());
    gPendingGoBack = ReadLine(GoBackPath());
    InspectStaged();
    // A Go Back lasts only while its copy is still the staged one.
    if (!gPendingGoBack.empty() &&
        (gPendingGoBack == gRunningVersion || !gStagedExists || gStagedVersion != gPendingGoBack)) {
        std::remove(GoBackPath().c_str());
        gPendingGoBack.clear();
    }
    PruneRetiredCopies();
    FindGoBackCandidate();
    LogSummary();
}

std::string UpdatesFolder() { return gUpdatesFolder; }
std::string StagedBundlePath() { return StagedPath(); }
std::string InstalledVersion() { return gRunningVersion; }
std::string RunningVersion() { return gRunningVersion; }

bool CanReplaceSelf(std::string& reason)
{
    reason.clear();
    if (gOwnBundlePath.empty())
        reason = "its own folder is unknown";
    else if (access(ParentOf(gOwnBundlePath).c_str(), W_OK) != 0)
        reason = "the Add-Ons folder needs an administrator";
    else if (access(gOwnBundlePath.c_str(), W_OK) != 0)
        reason = "it was installed by an administrator";
    return reason.empty();
}

bool ByItself()
{
    std::string reason;
    return CanReplaceSelf(reason);
}

std::string AddOnsFolder() { return gOwnBundlePath.empty() ? std::string() : ParentOf(gOwnBundlePath); }

const SwapReport& LastSwap() { return gLastSwap; }

}  // namespace Core::Updater
