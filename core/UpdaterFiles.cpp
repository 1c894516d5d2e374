/*
 * Keeps the updater's state in plain globals and does the file work around it: bounded one-line
 * reads and writes, renames, the check that no link leads out of a bundle, and the search through
 * retired copies. Paths are built from gUpdatesFolder and gRetiredFolder, so these must be set
 * first. InspectStaged also needs gRunningVersion, and FindGoBackCandidate needs gLastSwap as
 * well. Nothing here locks the globals.
 */
#include "core/UpdaterFiles.h"

#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "core/BundleInfo.h"
#include "core/RegularFile.h"
#include "core/Settings.h"
#include "core/UpdateModel.h"
#include "core/Version.h"
#include "seams/Clock.h"

namespace Core::Updater::Detail {

namespace fs = std::filesystem;

std::string gOwnBundlePath;
std::string gRunningVersion;
std::string gUpdatesFolder;
std::string gRetiredFolder;
bool gStagedExists = false;
std::string gStagedVersion;
std::string gStagedProblem;
std::string gPendingGoBack;
std::string gSkipVersion;
std::string gGoBackCandidate;
SwapReport gLastSwap;
bool gQuitting = false;
std::array<bool, kLegacyToolCount> gRetire{};

namespace {

constexpr int kMaxSuffix = 99;

constexpr int kMaxLinkHops = 32;

// Whether a link in the bundle at `root`, in the folder `from` (relative to
// the root), stays in the bundle when its text is followed as the system
// would, with the texts of the bundle's own links it passes: judged by the
// texts alone, so that it holds wherever the bundle is moved. No ".." may
// climb above the root, even to come back in.
bool StaysInBundle(const fs::path& root, const fs::path& from, const fs::path& text)
{
    std::vector<fs::path> at;
    for (const fs::path& part : from)
        if (part != ".")
            at.push_back(part);
    std::vector<fs::path> todo(text.begin(), text.end());
    std::reverse(todo.begin(), todo.end());
    for (int hops = 0; !todo.empty();) {
        const fs::path part = todo.back();
        todo.pop_back();
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (at.empty())
                return false;
            at.pop_back();
            continue;
        }
        at.push_back(part);
        fs::path here = root;
        for (const fs::path& name : at)
            here /= name;
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(here, ec)))
            continue;  // a folder, a file or nothing yet: taken as written
        const fs::path next = fs::read_symlink(here, ec);
        // The hop limit ends links that lead round in a circle: the 33rd link followed is refused.
        if (ec || next.is_absolute() || ++hops > kMaxLinkHops)
            return false;
        // The link's name gives way to its text, which counts from the folder holding the link.
        // Its parts go on the stack last to first, so that the first is walked next and the rest
        // of the old path follows.
        at.pop_back();
        for (auto it = next.end(); it != next.begin();)
            todo.push_back(*--it);
    }
    return true;
}

const std::string& MajorText()
{
    static const std::string text = std::to_string(ArchicadVersion());
    return text;
}

}  // namespace

std::string ResultPath() { return Join(gUpdatesFolder, "last-swap.txt"); }
std::string ShownPath() { return Join(gUpdatesFolder, "last-swap.shown.txt"); }
std::string SkipPath() { return Join(gUpdatesFolder, "skip.txt"); }
std::string GoBackPath() { return Join(gUpdatesFolder, "go-back.txt"); }
std::string StagedPath() { return Join(gUpdatesFolder, kBundleName); }

std::string JournalledCopies() { return "/*/*.bundle"; }

bool Journalled(const std::string& own)
{
    // Without FNM_PATHNAME a "*" also matches "/", so bundles at greater depth match too. A
    // newline would cut the path short when the journal's first line is read back.
    return own.find('\n') == std::string::npos && fnmatch(JournalledCopies().c_str(), own.c_str(), 0) == 0;
}

std::string HiddenBeside(const std::string& path)
{
    // For "/A/X.bundle" this is "/A/.X.bundle.incoming".
    return Join(ParentOf(path), "." + FileNameOf(path) + kIncomingSuffix);
}

bool ReadFirstLine(const std::string& path, std::string& line)
{
    line.clear();
    // Without blocking: a FIFO in the file's place must not hold up the main thread.
    const int fd = path.empty() ? -1 : OpenRegularFile(path.c_str());
    if (fd < 0)
        return false;
    char buffer[kLineBytes];
    std::size_t have = 0;
    // A read may return less than asked, so reading goes on until a newline, the end, an error or
    // a full buffer. Bytes that came before an error are still used.
    while (have < sizeof buffer) {
        const ssize_t got = ::read(fd, buffer + have, sizeof buffer - have);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        have += static_cast<std::size_t>(got);
        if (std::memchr(buffer, '\n', have) != nullptr)
            break;
    }
    ::close(fd);
    // Only a file that yields no bytes fails here; one that starts with a newline gives true and
    // an empty line.
    if (have == 0)
        return false;
    const void* end = std::memchr(buffer, '\n', have);
    line.assign(buffer, end == nullptr ? have : static_cast<std::size_t>(static_cast<const char*>(end) - buffer));
    return true;
}

std::string ReadLine(const std::string& path)
{
    std::string line;
    ReadFirstLine(path, line);
    return line;
}

void WriteLine(const std::string& path, const std::string& text)
{
    if (path.empty())
        return;
    std::error_code ec;
    fs::create_directories(ParentOf(path), ec);
    WriteRegularFile(path, text + '\n', WriteMode::Replace);
}

bool WriteScript(const std::string& path, const std::string& text)
{
    struct stat info { };
    // lstat sees a link itself, not its target. When nothing is at the path it fails and the
    // script is written.
    if (lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        return false;
    return Settings::WriteTextAtomic(path, text);
}

bool MoveNow(const Move& move, std::string& error)
{
    if (move.from.empty() || move.to.empty()) {
        error = std::strerror(ENOENT);
        return false;
    }
    std::error_code ec;
    // The error is not looked at: if the folder is still missing, the rename fails and reports it.
    fs::create_directories(ParentOf(move.to), ec);
    if (std::rename(move.from.c_str(), move.to.c_str()) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

std::string RemoveAll(const std::string& path)
{
    // A path that does not exist is no error for remove_all, so it counts as success.
    std::error_code ec;
    fs::remove_all(path, ec);
    return ec ? ec.message() : std::string();
}

bool Exists(const std::string& path)
{
    struct stat info;
    return !path.empty() && lstat(path.c_str(), &info) == 0;
}

bool IsLink(const std::string& path)
{
    struct stat info;
    return !path.empty() && lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool IsRealBundle(const std::string& bundle)
{
    struct stat info;
    if (bundle.empty() || lstat(bundle.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    // These three may not be links at all, not even ones that stay inside, which the walk below
    // would accept.
    for (const char* inside : {"/Contents", "/Contents/MacOS", "/Contents/MacOS/KESTRIX-Vantor"})
        if (IsLink(bundle + inside))
            return false;
    std::error_code ec;
    // The walk starts from the resolved root, so each entry's path begins with it and
    // lexically_relative gives the plain folder below it.
    const fs::path root = fs::canonical(bundle, ec);
    if (ec)
        return false;
    // A link may lead only to another place in the bundle, by a relative
    // path: an absolute one would still lead to the old place after a move.
    fs::recursive_directory_iterator it(root, ec);
    // The iterator does not descend into linked folders, so it meets a link as an entry and cannot
    // loop. An unreadable folder sets `ec`, which ends the walk and makes the result false.
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        std::error_code linkError;
        // An entry whose type cannot be told goes on to read_symlink and is refused if that fails.
        if (!it->is_symlink(linkError) && !linkError)
            continue;
        const fs::path target = fs::read_symlink(it->path(), linkError);
        if (linkError || target.is_absolute() ||
            !StaysInBundle(root, it->path().parent_path().lexically_relative(root), target))
            return false;
    }
    return !ec;
}

std::string UniqueDir(const std::string& rawName)
{
    // Names come from versions read out of bundles: keep them one plain
    // folder name so that no crafted version moves a bundle elsewhere.
    std::string name = rawName;
    for (char& c : name)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '_';
    if (gRetiredFolder.empty() || name.empty() || name == "." || name == ".." || IsLink(gRetiredFolder) ||
        IsLink(ParentOf(gRetiredFolder)))
        return std::string();
    std::string candidate = Join(gRetiredFolder, name);
    // The plain name counts as the first copy, so numbering starts at 2: with "X" and "X (2)"
    // taken, "X (3)" is returned.
    for (int n = 2; n <= kMaxSuffix && Exists(candidate); ++n)
        candidate = Join(gRetiredFolder, name + " (" + std::to_string(n) + ")");
    return ParentOf(candidate) == gRetiredFolder ? candidate : std::string();
}

SwapReport ParseSwap(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start < line.size()) {
        const auto bar = line.find('|', start);
        if (bar == std::string::npos) {
            fields.push_back(line.substr(start));
            break;
        }
        fields.push_back(line.substr(start, bar - start));
        start = bar + 1;
    }
    SwapReport report;
    if (fields.size() < 4)
        return report;
    report.ok = fields[0] == "rename" || fields[0] == "helper";
    report.from = fields[1];
    report.to = fields[2];
    if (fields.size() >= 5)
        report.reason = fields[4];
    return report;
}

void InspectStaged()
{
    // Cleared first, so a repeated call leaves nothing from an earlier staged copy. An empty
    // gStagedProblem beside gStagedExists means usable.
    gStagedExists = false;
    gStagedVersion.clear();
    gStagedProblem.clear();
    const std::string staged = StagedPath();
    if (!Exists(staged))
        return;
    gStagedExists = true;
    BundleInfo bundle;
    if (!IsRealBundle(staged) || !ReadBundleInfo(staged, bundle)) {
        gStagedProblem = "not a readable bundle";
        return;
    }
    // Set before the checks below, so the version is known even for a copy that has a problem;
    // Init compares it with the pending Go Back. Only the first problem found is kept.
    gStagedVersion = bundle.shortVersion;
    if (bundle.identifier != kBundleId)
        gStagedProblem = "another add-on (" + bundle.identifier + ")";
    else if (bundle.hostProductVersion != MajorText())
        gStagedProblem = "built for Archicad " + bundle.hostProductVersion;
    else if (!bundle.arm64)
        gStagedProblem = "not Apple silicon";
    else if (bundle.shortVersion == gRunningVersion)
        gStagedProblem = "same version as the running one";
}

void FindGoBackCandidate()
{
    gGoBackCandidate.clear();
    if (gLastSwap.ok && gLastSwap.to == gRunningVersion && UpdateModel::Compare(gLastSwap.from, gLastSwap.to) == -1 &&
        !RetiredCopy(gLastSwap.from).empty())
        gGoBackCandidate = gLastSwap.from;
}

std::vector<std::string> RetiredOwnCopies()
{
    std::vector<std::pair<fs::file_time_type, std::string>> found;
    std::error_code ec;
    // A missing or unreadable Retired folder sets `ec`, and the list comes back empty.
    fs::directory_iterator it(gRetiredFolder, ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(kRetiredPrefix, 0) != 0)
            continue;
        // A link could lead the clean-up or a Go Back out of the Retired folder.
        std::error_code typeError;
        if (!it->is_directory(typeError) || it->is_symlink(typeError))
            continue;
        const std::string path = it->path().string();
        if (!Exists(Join(path, kBundleName)))
            continue;
        std::error_code timeError;
        const auto modified = fs::last_write_time(it->path(), timeError);
        // A folder whose time cannot be read sorts as the oldest. The order matters to
        // PruneRetiredCopies, which keeps the front of the list and deletes the rest.
        found.emplace_back(timeError ? fs::file_time_type::min() : modified, path);
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> paths;
    for (auto& entry : found)
        paths.push_back(std::move(entry.second));
    return paths;
}

std::string RetiredCopy(const std::string& version)
{
    // Newest first, so of several copies of one version the latest is taken. The version comes
    // from the bundle's own information, not from the folder's name, which may carry a suffix.
    for (const std::string& folder : RetiredOwnCopies()) {
        BundleInfo bundle;
        if (IsRealBundle(Join(folder, kBundleName)) && ReadBundleInfo(Join(folder, kBundleName), bundle) &&
            bundle.identifier == kBundleId && bundle.shortVersion == version &&
            bundle.hostProductVersion == MajorText())
            return folder;
    }
    return std::string();
}

std::string Now()
{
    const std::time_t now = Seams::WallNow();
    std::tm local{};
    localtime_r(&now, &local);
    // The text takes 19 characters and its end mark, well within the buffer.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

}  // namespace Core::Updater::Detail
