/*
 * Finds the Archicad folders that lack the suite and takes one job at a time from request to
 * result, with gStatus as the state others read. InstallAll and UpdateAll go through StartFresh,
 * which calls Start at once or parks the request in gPending until OnUpdateCheckChanged picks it
 * up. Start scans again, then either refuses through Fail or fills a Detail::Job and posts it to
 * the worker. Finish turns the job's results into the new status, rescans and notifies. The
 * globals have no lock, so only Detail::Work may run off the main thread.
 */
#include "core/Installer.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "core/CFText.h"
#include "core/ChangeNotice.h"
#include "core/EventLog.h"
#include "core/HostFolder.h"
#include "core/InstallerJob.h"
#include "core/PathNames.h"
#include "core/Settings.h"
#include "core/UpdateCheck.h"
#include "core/UpdateModel.h"
#include "core/UpdaterFiles.h"
#include "core/Version.h"
#include "core/Worker.h"
#include "seams/ApplicationsFolder.h"
#include "seams/Clock.h"

namespace Core::Installer {

namespace {

// An answer exactly 600 seconds old still counts as fresh; at 601 StartFresh asks again.
constexpr int64_t kFreshAnswerSeconds = 600;
constexpr long kFirstBuildOf2730 = 6000;

std::vector<Target> gMissing;  // the last scan, by version ascending
Status gStatus;
std::function<void()> gOnChange;  // set by the start-up code, cleared at unload
bool gPending = false;            // a job waits for a fresh update check
Kind gPendingKind = kInstall;

void Log(const std::string& text) { WriteEventLog("Installer: " + text); }

// Folds ASCII letters only, so the locale plays no part and the other bytes of a UTF-8 name stay
// as they are.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return text;
}

bool IsFolder(const std::string& path)
{
    struct stat st { };
    // stat follows links, so a link to a folder passes too; ScanRoot therefore tests Add-Ons
    // separately for leading elsewhere.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

using Updater::Detail::Exists;

// An Archicad 27 before Update 27.3.0 has a build number below 6000.
bool Before2730(const std::string& application)
{
    CFURLRef url =
        CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const unsigned char*>(application.data()),
                                                static_cast<CFIndex>(application.size()), true);
    CFBundleRef bundle = url != nullptr ? CFBundleCreate(nullptr, url) : nullptr;
    if (url != nullptr)
        CFRelease(url);
    // A bundle that can't be opened, like a version without a dot below, counts as not before
    // 27.3.0 and so stays installable.
    if (bundle == nullptr)
        return false;
    std::string version = BundleInfoText(bundle, "CFBundleVersion");
    CFRelease(bundle);
    if (version.size() > 127)
        version.resize(127);
    // The build number is what follows the last dot: an ending of ".5060" gives 5060 and true,
    // ".6000" gives false. Text that is no number reads as 0 and so gives true.
    const size_t dot = version.rfind('.');
    if (dot == std::string::npos)
        return false;
    return std::strtol(version.c_str() + dot + 1, nullptr, 10) < kFirstBuildOf2730;
}

// Appends to `list` what it finds directly in `folder`. With `depth` 1 it also enters each folder
// not named like an Archicad, passing 0, so the search ends one level down.
void ScanRoot(const std::string& folder, int depth, const std::string& ownFolder, std::vector<Target>& list)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder == "/" ? "/" + name : folder + "/" + name;
        if (!IsFolder(path))
            continue;
        const std::string lower = Lower(name);
        // Application bundles are folders as well; without this the search would descend into each
        // of them.
        if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".app") == 0)
            continue;
        // Eight letters, a space and two digits make 11 characters: "Archicad 28" gives 2 * 10 + 8
        // = 28. The name must fit exactly, so "Archicad 28 old" gives 0 and is treated as an
        // ordinary folder.
        const bool archicadName = name.size() == 11 && lower.rfind("archicad ", 0) == 0 &&
                                  std::isdigit(static_cast<unsigned char>(name[9])) &&
                                  std::isdigit(static_cast<unsigned char>(name[10]));
        const int version = archicadName ? (name[9] - '0') * 10 + (name[10] - '0') : 0;
        if (version == 0) {
            if (depth > 0)
                ScanRoot(path, 0, ownFolder, list);
            continue;
        }
        if (version < 27 || version > 30 || version == ArchicadVersion())
            continue;
        // Compared without case, as a volume that ignores case may give the same folder in two
        // spellings.
        if (Lower(path) == Lower(ownFolder))
            continue;
        const std::string addOns = path + "/Add-Ons";
        const std::string application = path + "/" + name + ".app";
        if (!IsFolder(addOns) || !Exists(application))
            continue;
        // An Add-Ons folder that leads elsewhere is no place for the suite.
        bool elsewhere = false;
        // Only the flag matters here; the job resolves the folder again before it copies.
        Detail::ResolvedAddOns(addOns, elsewhere);
        if (elsewhere)
            continue;
        if (Exists(addOns + "/KESTRIX-Vantor.bundle"))
            continue;
        // One target for each version, the first folder met: Start looks folders up by version
        // alone.
        if (std::any_of(list.begin(), list.end(), [version](const Target& t) { return t.version == version; }))
            continue;
        list.push_back({version, path, addOns, version == 27 && Before2730(application)});
    }
    closedir(dir);
}

// Gives the first reason against a job, or an empty string when there is none. The answer's own
// state is tested before the manifest's content is used.
std::string BlockerFor(const std::vector<int>& versions)
{
    const UpdateCheck::Status& answer = UpdateCheck::Current();
    if (!answer.available)
        return "KESTRIX Vantor hasn’t reached its download server yet: click Refresh";
    if (!answer.isSigned)
        return "the list of releases couldn’t be checked: click Refresh";
    const UpdateModel::Manifest& manifest = UpdateCheck::LastManifest();
    if (manifest.latest.empty() || !manifest.platformListed || manifest.zipPath.empty())
        return "there is no release for this platform yet";
    if (answer.decision == UpdateModel::kNewestWithdrawn)
        return "the newest release was withdrawn";
    // One version without a valid entry refuses the whole job. Start relies on this when it reads
    // the entries with at().
    for (int v : versions) {
        const auto entry = manifest.bundles.find(v);
        if (entry == manifest.bundles.end() ||
            !UpdateModel::ValidBundlePath(entry->second.path, manifest.latest, "macOS", v) ||
            !UpdateModel::IsSha256Hex(entry->second.binarySha256))
            return "the release has no build for Archicad " + std::to_string(v);
    }
    return std::string();
}

void Fail(Kind kind, const std::string& reason)
{
    // Starting from an empty Status keeps the label and versions of an earlier job out of the
    // refusal.
    gStatus = Status();
    gStatus.state = kFailed;
    gStatus.kind = kind;
    gStatus.message = reason;
    Log("not now: " + reason);
    Notify(gOnChange);
}

// The job's end, back on the main thread.
void Finish(const Detail::Job& job)
{
    try {
        // The job gathers its notes as lines of one string while it works; they reach the event
        // log only here.
        std::istringstream notes(job.notes);
        for (std::string line; std::getline(notes, line);)
            WriteEventLog(line);
        Status status;
        status.kind = job.kind;
        status.label = job.label;
        if (!job.failure.empty()) {
            status.message = job.failure;
        } else {
            // A problem whose text is already in the message is left out, so "the copy failed" for
            // two versions shows once.
            for (const Detail::Item& item : job.items) {
                if (item.problem.empty())
                    status.versions.push_back(item.version);
                else if (status.message.find(item.problem) == std::string::npos)
                    status.message += (status.message.empty() ? "" : "; ") + item.problem;
            }
        }
        // One success is enough for kDone: with 27 installed and 28 refused, versions holds 27 and
        // the message tells why 28 failed.
        status.state = status.versions.empty() ? kFailed : kDone;
        gStatus = status;
        Log(job.label + (status.versions.empty() ? " installed nowhere" : " in " + Names(status.versions)) +
            (status.message.empty() ? std::string() : "; " + status.message));
        // Before the notice, so that listeners no longer find the versions just installed in
        // Missing().
        Scan();
        Notify(gOnChange);
    } catch (...) {
        // A done function that throws would hold up every later delivery.
    }
}

void Start(Kind kind)
{
    // Folders may have changed since the last scan, above all while a fresh check was awaited;
    // Installable reads this result.
    Scan();
    if (kind == kUpdate) {
        // No other Archicad holds a copy of the suite that could be updated.
        Fail(kUpdate, "every KESTRIX Vantor on this computer has the newest version already");
        return;
    }
    const std::vector<int> versions = Installable();
    if (versions.empty())
        return;
    const std::string blocker = BlockerFor(versions);
    if (!blocker.empty()) {
        Fail(kind, blocker);
        return;
    }
    const UpdateModel::Manifest& m = UpdateCheck::LastManifest();
    // The job carries copies of all it needs, so the worker never reads the manifest or the scan's
    // list, which the main thread may replace meanwhile.
    auto job = std::make_shared<Detail::Job>();
    job->kind = kind;
    job->cacheFolder = Settings::VantorFolder().empty() ? std::string() : Settings::VantorFolder() + "/Updates/cache";
    job->label = m.latest;
    const std::string manifestUrl = UpdateCheck::ManifestUrl();
    // zipPath is relative to the manifest's folder: a manifest at "base/list.json" and the path
    // "a/b.zip" give "base/a/b.zip".
    const size_t slash = manifestUrl.rfind('/');
    job->zipUrl = slash == std::string::npos ? std::string() : manifestUrl.substr(0, slash + 1) + m.zipPath;
    job->zipName = FileNameOf(m.zipPath);
    job->zipSize = m.zipSize;
    job->zipSha256 = m.zipSha256;
    job->userAgent = "KESTRIX-Vantor/" + std::string(kAddOnVersionText) + " (Archicad " +
                     std::to_string(ArchicadVersion()) + "; macOS)";
    for (int v : versions) {
        Detail::Item item;
        item.version = v;
        for (const Target& t : gMissing)
            if (t.version == v)
                item.addOnsFolder = t.addOnsFolder;
        // The folder the scan found, which root's copy may go into alone.
        Detail::Identify(item.addOnsFolder, item.device, item.inode);
        const UpdateModel::BundleEntry& entry = m.bundles.at(v);
        item.pathInZip = entry.path;
        item.binarySha256 = entry.binarySha256;
        job->items.push_back(item);
    }
    // Busy before the job is posted, so that InstallAll and UpdateAll turn down a second request
    // until Finish.
    gStatus = Status();
    gStatus.state = kBusy;
    gStatus.kind = kind;
    gStatus.label = job->label;
    const std::string what = "installing " + job->label + " in " + Names(versions);
    Log(what + (job->zipUrl.empty() ? std::string() : " from " + job->zipUrl));
    Notify(gOnChange);
    // Both functions share ownership of the job, which keeps it alive from the work to Finish.
    Worker::Post(
        what, [job] { Detail::Work(*job); }, [job] { Finish(*job); });
}

void StartFresh(Kind kind, const std::string& reason)
{
    const UpdateCheck::Status& answer = UpdateCheck::Current();
    if (answer.state == UpdateCheck::kChecking) {
        Start(kind);
        return;
    }
    const int64_t now = static_cast<int64_t>(Seams::WallNow());
    int64_t age = 0;
    const bool never = answer.checkedAt == 0;
    // Plain subtraction of extreme times would be undefined behaviour; on overflow the age becomes
    // the limit with the sign of the true difference.
    if (!never && __builtin_sub_overflow(now, answer.checkedAt, &age))
        age = now < answer.checkedAt ? INT64_MIN : INT64_MAX;
    if (!never && age <= kFreshAnswerSeconds) {
        Start(kind);
        return;
    }
    // The wait counts as busy too, so no second request can overwrite gPendingKind.
    gStatus = Status();
    gStatus.state = kBusy;
    gStatus.kind = kind;
    gPending = true;
    gPendingKind = kind;
    Log("checking for the newest release first (last check " +
        (never ? std::string("never") : std::to_string(age / 60) + " min ago") + ")");
    Notify(gOnChange);
    // The check may be over, or not have begun, when CheckNow returns. The request is then taken
    // up by hand; if a notice did so already, gPending is false and the call does nothing.
    UpdateCheck::CheckNow(reason);
    if (UpdateCheck::Current().state != UpdateCheck::kChecking)
        OnUpdateCheckChanged();
}

}  // namespace

void SetOnChange(std::function<void()> callback) { gOnChange = std::move(callback); }

void Scan()
{
    std::vector<Target> list;
    ScanRoot(Seams::ApplicationsFolder(), 1, HostApplicationFolder(), list);
    std::sort(list.begin(), list.end(), [](const Target& a, const Target& b) { return a.version < b.version; });
    // Both lists are sorted by version, so comparing them place by place is enough. This decides
    // only about the log line: gMissing is replaced either way, which keeps before2730 current.
    bool changed = list.size() != gMissing.size();
    for (size_t i = 0; !changed && i < list.size(); ++i)
        changed = list[i].version != gMissing[i].version || list[i].archicadFolder != gMissing[i].archicadFolder;
    gMissing = std::move(list);
    if (!changed)
        return;
    std::string text;
    for (const Target& t : gMissing)
        text += (text.empty() ? "" : ", ") + std::string("Archicad ") + std::to_string(t.version) +
                (t.before2730 ? " (before 27.3.0)" : "") + " at " + t.archicadFolder;
    Log("other Archicads without KESTRIX Vantor: " + (text.empty() ? std::string("none") : text));
}

// Refers to the live list: Scan and EndRun change it, so copy what must outlast them.
const std::vector<Target>& Missing() { return gMissing; }

std::vector<int> Installable()
{
    std::vector<int> versions;
    for (const Target& t : gMissing) {
        if (!t.before2730)
            versions.push_back(t.version);
    }
    return versions;
}

std::vector<int> Updatable() { return {}; }

const Status& Current() { return gStatus; }

void EndRun()
{
    gMissing.clear();
    gStatus = Status();
    // Makes a late OnUpdateCheckChanged do nothing.
    gPending = false;
    gPendingKind = kInstall;
}

std::string Names(const std::vector<int>& versions)
{
    std::string text;
    for (size_t i = 0; i < versions.size(); ++i) {
        if (i == 0)
            text = "Archicad ";
        else
            text += i + 1 == versions.size() ? " and " : ", ";
        text += std::to_string(versions[i]);
    }
    return text;
}

void InstallAll()
{
    // Judged by the last scan; Start scans again before it picks the versions.
    if (gStatus.state == kBusy || Installable().empty())
        return;
    StartFresh(kInstall, "install in other Archicads");
}

void UpdateAll()
{
    // Needs no target, as Start answers kUpdate with a refusal whatever the scan finds.
    if (gStatus.state != kBusy)
        StartFresh(kUpdate, "Install Now");
}

void OnUpdateCheckChanged()
{
    if (!gPending || UpdateCheck::Current().state == UpdateCheck::kChecking)
        return;
    // Cleared before Start, so that a further notice can't start the same request twice.
    gPending = false;
    // Ends the busy state of the wait, since Start returns without touching the status when
    // nothing is left to install.
    gStatus = Status();
    Start(gPendingKind);
}

}  // namespace Core::Installer
