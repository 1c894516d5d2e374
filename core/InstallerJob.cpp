#include "core/InstallerJob.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/BundleInfo.h"
#include "core/FileHash.h"
#include "core/Quarantine.h"
#include "core/TreeListing.h"
#include "core/UpdaterFiles.h"
#include "seams/ProgramPaths.h"
#include "seams/Spawn.h"

namespace Core::Installer::Detail {

namespace {

namespace Files = Core::Updater::Detail;

constexpr const char* kPayload = "Contents/MacOS/KESTRIX-Vantor";
constexpr int kCurlTooLarge = 63;  // curl's exit status for a size above --max-filesize

void Note(Job& job, const std::string& line)
{
    if (!job.notes.empty())
        job.notes += '\n';
    job.notes += line;
}

std::string Payload(const std::string& bundle) { return bundle + "/" + kPayload; }

// A new folder of this job's own beside the others' (mkdtemp); empty when
// none could be made.
std::string UniqueFolder(const std::string& prefix)
{
    std::string path = prefix + "XXXXXX";
    return mkdtemp(path.data()) != nullptr ? path : std::string();
}

// A new file of this job's own beside the others', open for writing; `path`
// receives its name. Closed on exec from its birth, so that no program
// started meanwhile (curl among them) holds it. Null when none could be made.
std::FILE* UniqueFile(const std::string& prefix, std::string& path)
{
    path = prefix + "XXXXXX";
    const int fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        close(fd);
        std::remove(path.c_str());
    }
    return file;
}

std::string Digest(const std::vector<TreeEntry>& tree, const std::string& path)
{
    for (const TreeEntry& e : tree)
        if (e.path == path && e.kind == 'f')
            return e.digest;
    return std::string();
}

// Brings the verified zip into the cache; false with `failure` set otherwise.
bool ObtainZip(Job& job, const std::string& zip)
{
    if (Files::Exists(zip) && Sha256File(zip) == job.zipSha256) {
        Note(job, "Installer: the zip is in the cache already");
        return true;
    }
    // A partial file of this job's own: another Archicad's installer or the
    // download script may be fetching the same release right now.
    std::string part;
    std::FILE* file = UniqueFile(zip + "-installer.part.", part);
    if (file == nullptr) {
        job.failure = "could not keep the zip";
        return false;
    }
    // curl refuses an answer that announces more than the signed size; one
    // that does not announce its size is cut off here at the first byte too many.
    int64_t received = 0;
    bool tooLong = false;
    bool unwritten = false;
    const int curl = Seams::SpawnAndRead(CurlArguments(job), [&](const char* data, size_t size) {
        received += static_cast<int64_t>(size);
        tooLong = received > job.zipSize;
        unwritten = !tooLong && std::fwrite(data, 1, size, file) != size;
        return !tooLong && !unwritten;
    });
    if (std::fclose(file) != 0)
        unwritten = true;
    struct stat st { };
    if (tooLong || curl == kCurlTooLarge)
        job.failure = "the zip has the wrong size";
    else if (unwritten)
        job.failure = "could not keep the zip";
    else if (curl != 0)
        job.failure = "the download failed (curl " + std::to_string(curl) + ")";
    else if (stat(part.c_str(), &st) != 0 || st.st_size != job.zipSize)
        job.failure = "the zip has the wrong size";
    else if (Sha256File(part) != job.zipSha256)
        job.failure = "the zip does not match the signed manifest";
    else if (std::rename(part.c_str(), zip.c_str()) != 0)
        job.failure = "could not keep the zip";
    if (!job.failure.empty()) {
        std::remove(part.c_str());
        return false;
    }
    Note(job, "Installer: downloaded " + job.zipName);
    return true;
}

// The unpacked bundle for the item, proved against the manifest; its tree is
// recorded in `tree` for the proof of the installed copy.
std::string ProveBuild(const Item& item, const std::string& label, const std::string& src, std::vector<TreeEntry>& tree)
{
    const std::string v = std::to_string(item.version);
    if (!Files::Exists(src))
        return "the zip has no build for Archicad " + v;
    const bool readable = DigestTree(src, tree);
    if (readable && Digest(tree, kPayload) != item.binarySha256)
        return "the build for Archicad " + v + " does not match the signed manifest";
    BundleInfo info;
    if (!readable || !ReadBundleInfo(src, info) || info.identifier != Files::kBundleId || info.shortVersion != label ||
        info.hostProductVersion != v || !info.arm64)
        return "the build for Archicad " + v + " is not the expected bundle";
    return std::string();
}

std::string ProveInstalled(const Item& item, const std::vector<TreeEntry>& released)
{
    const std::string v = std::to_string(item.version);
    const std::string inst = Files::Join(item.addOnsFolder, Files::kBundleName);
    std::vector<TreeEntry> installed;
    if (Sha256File(Payload(inst)) != item.binarySha256 || !DigestTree(inst, installed) || installed != released)
        return "the installed copy in Archicad " + v + " does not match";
    if (HasQuarantine(inst) || HasQuarantine(Payload(inst)))
        return "the installed copy in Archicad " + v + " carries a quarantine mark";
    return std::string();
}

// An Add-Ons folder that waits for the administrator step, as it was
// before the prompt.
struct Waiting {
    Item* item = nullptr;
    dev_t device = 0;
    ino_t inode = 0;
};

// The folder's path without links; empty when it cannot be resolved.
std::string Resolved(const std::string& folder)
{
    char* resolved = realpath(folder.c_str(), nullptr);
    if (resolved == nullptr)
        return std::string();
    std::string path = resolved;
    std::free(resolved);
    return path;
}

// Its entries may let others write whatever the mode bits say. A list whose
// entries were all removed stays on the file, and says nothing (nor does ls).
bool HasAccessList(const std::string& path)
{
    acl_t list = acl_get_link_np(path.c_str(), ACL_TYPE_EXTENDED);
    if (list == nullptr)
        return false;
    acl_entry_t entry = nullptr;
    const bool entries = acl_get_entry(list, ACL_FIRST_ENTRY, &entry) == 0;
    acl_free(list);
    return entries;
}

// The volume names `resolved` by the name "Add-Ons" in `archicad`: the same
// entry, not a link, as a volume that ignores case (or the form of accents)
// finds it under a name that differs in them.
bool NamedAddOns(const std::string& resolved, const std::string& archicad)
{
    const std::string named = Files::Join(archicad, "Add-Ons");
    if (resolved == named)
        return true;
    struct stat byName { };
    struct stat found { };
    return Files::ParentOf(resolved) == archicad && lstat(named.c_str(), &byName) == 0 &&
           lstat(resolved.c_str(), &found) == 0 && S_ISDIR(byName.st_mode) && byName.st_dev == found.st_dev &&
           byName.st_ino == found.st_ino;
}

// The groups of the process that asks, its own first, by number.
std::vector<unsigned> ProcessGroups()
{
    std::vector<unsigned> groups{static_cast<unsigned>(getgid())};
    const int count = getgroups(0, nullptr);
    std::vector<gid_t> more(count > 0 ? static_cast<size_t>(count) : 0);
    const int got = more.empty() ? 0 : getgroups(count, more.data());
    for (int i = 0; i < got; ++i)
        if (std::find(groups.begin(), groups.end(), more[static_cast<size_t>(i)]) == groups.end())
            groups.push_back(more[static_cast<size_t>(i)]);
    return groups;
}

// Every group the user who asks may act in, by number: the process's, then
// the account's.
std::vector<unsigned> UsersGroups()
{
    std::vector<unsigned> groups = ProcessGroups();
    passwd account{};
    passwd* found = nullptr;
    std::vector<char> text(16384);
    while (getpwuid_r(getuid(), &account, text.data(), text.size(), &found) == ERANGE && text.size() < (1u << 20))
        text.resize(text.size() * 4);
    if (found != nullptr)
        AddAccountGroups(getgrouplist, account.pw_name, account.pw_gid, groups);
    return groups;
}

// The user may change the folder without an administrator: it is theirs, or
// they may write to it, or a group of theirs may (taken with sg).
bool ChangeableByUser(const std::string& folder)
{
    struct stat st { };
    if (access(folder.c_str(), W_OK) == 0)
        return true;
    if (stat(folder.c_str(), &st) != 0)
        return false;
    const std::vector<unsigned> groups = UsersGroups();
    return st.st_uid == getuid() ||
           ((st.st_mode & S_IWGRP) != 0 &&
            std::find(groups.begin(), groups.end(), static_cast<unsigned>(st.st_gid)) != groups.end());
}

}  // namespace

int Run(const std::vector<std::string>& argv) { return Seams::SpawnAndWait(argv); }

bool Identify(const std::string& folder, dev_t& device, ino_t& inode)
{
    struct stat st { };
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    device = st.st_dev;
    inode = st.st_ino;
    return true;
}

std::string ResolvedAddOns(const std::string& addOnsFolder, bool& elsewhere)
{
    const std::string resolved = Resolved(addOnsFolder);
    const std::string archicad = Resolved(Files::ParentOf(addOnsFolder));
    elsewhere = !resolved.empty() && (archicad.empty() || !NamedAddOns(resolved, archicad));
    return resolved;
}

std::vector<std::string> CurlArguments(const Job& job)
{
    std::vector<std::string> argv{Seams::ProgramPath(Seams::Program::Curl)};
    if (job.zipUrl.rfind("https://", 0) == 0) {
        argv.push_back("--proto");
        argv.push_back("=https");
    }
    for (const char* arg : {"--fail", "--silent", "--show-error", "--location", "--connect-timeout", "30", "--max-time",
                            "300", "--retry", "1", "--max-filesize"})
        argv.push_back(arg);
    argv.push_back(std::to_string(job.zipSize));
    argv.push_back("-A");
    argv.push_back(job.userAgent);
    argv.push_back("-o");
    argv.push_back("-");
    argv.push_back(job.zipUrl);
    return argv;
}

std::vector<std::string> AdministratorArguments(const std::vector<AdministratorCopy>& copies, const std::string& prompt,
                                                unsigned user, const std::vector<unsigned>& groups)
{
    // Run as root: each copy enters its Add-Ons folder once, and goes on only
    // when that is the folder the job judged before the prompt (its path as
    // resolved, and its inode: no link nor other folder put in its place
    // since, whatever marks ls shows) and the user who asked cannot change it;
    // from then on it works with names inside it alone, so no folder of the
    // user's above it can send root elsewhere (cd -P throughout: a plain cd
    // goes by the path again). Owners and groups are compared as the numbers
    // ls -n writes: find's -user and -group, and BSD find's -uid and -gid too,
    // take a name first, and an account may be named by another's number. A
    // folder with an access control list is refused: its entries may let the
    // user write whatever its mode says (a Mac's ls shows the + only when the
    // folder has no extended attribute, so this is the second line behind the
    // inode). The copy goes to a new folder of root's without the access
    // control lists of the user's tree (ditto keeps them unless told, chown
    // and chmod -R leave them; they go from the copy's non-links one by one,
    // as a Mac's chmod -R -N would clear what a link leads to and fail on one
    // that leads nowhere) and without the quarantine marks the user may put
    // on that tree during the prompt (ditto keeps those too unless told), is
    // made root's alone, proved against the tree the job proved while nobody
    // else may look into it, and only then renamed into place; whatever fails
    // to prove is removed, and the next copy goes on. Names and link targets
    // with a line feed or a backslash, and anything but folders, files and
    // links, make a tree that never proves.
    static const std::string kProgram = R"sh(ditto=$1 chmod=$2 shasum=$3 user=$4 groups=$5
shift 5
)sh" + TreeListingFunction("\"$shasum\"") +
                                        R"sh(guarded () {
  line=$(ls -ldin .) || return 1
  set -f
  set -- $line
  set +f
  [ "$1" = "$inode" ] && [ -n "$5" ] && [ "$4" != "$user" ] || return 1
  case $2 in
    *+) return 1 ;;
    ????????w*) return 1 ;;
    ?????w*) for g in $groups; do [ "$5" != "$g" ] || return 1; done ;;
  esac
}
copy () (
  inode=$4
  cd -P "${2%/*}" && [ "$(pwd -P)" = "${2%/*}" ] && guarded || exit 1
  name=${2##*/}
  tmp=$(mktemp -d "./$name.XXXXXX") || exit 1
  if "$ditto" --noacl --noqtn "$1" "$tmp" && chown -R 0:0 "$tmp" && chmod -R go-w,ug-s "$tmp" &&
     find "$tmp" ! -type l -exec "$chmod" -N {} + &&
     [ "$(tree "$tmp")" = "$3" ] &&
     chmod 755 "$tmp" && [ ! -e "$name" ] && [ ! -L "$name" ] && mv "$tmp" "$name"; then
    exit 0
  fi
  rm -rf "$tmp"
  exit 1
)
failed=0
while [ "$#" -ge 4 ]; do
  copy "$1" "$2" "$3" "$4" || failed=1
  shift 4
done
exit "$failed"
)sh";
    // The shell's arguments follow the prompt; the script text joins them,
    // each one word through `quoted form of`, and holds no value itself.
    std::vector<std::string> argv{Seams::ProgramPath(Seams::Program::Osascript),
                                  "-e",
                                  "on run argv",
                                  "-e",
                                  std::string(),
                                  "-e",
                                  "end run",
                                  prompt,
                                  Seams::ProgramPath(Seams::Program::Sh),
                                  "-c",
                                  kProgram,
                                  "sh",
                                  Seams::ProgramPath(Seams::Program::Ditto),
                                  Seams::ProgramPath(Seams::Program::Chmod),
                                  Seams::ProgramPath(Seams::Program::Shasum),
                                  std::to_string(user),
                                  std::string()};
    for (const unsigned group : groups)
        argv.back() += (argv.back().empty() ? "" : " ") + std::to_string(group);
    for (const AdministratorCopy& copy : copies) {
        argv.push_back(copy.source);
        argv.push_back(copy.destination);
        argv.push_back(copy.treeDigest);
        argv.push_back(std::to_string(copy.folderInode));
    }
    std::string command;
    for (size_t item = 2; item + 7 <= argv.size(); ++item)
        command +=
            (item > 2 ? " & \" \" & " : "") + std::string("quoted form of (item ") + std::to_string(item) + " of argv)";
    argv[4] = "do shell script " + command + " with prompt (item 1 of argv) with administrator privileges";
    return argv;
}

void Work(Job& job)
{
    std::error_code ec;
    std::filesystem::create_directories(job.cacheFolder, ec);
    const std::string zip = Files::Join(job.cacheFolder, job.zipName);
    if (!ObtainZip(job, zip))
        return;

    // A folder of this job's own: two Archicads installing at once never
    // unpack into, or remove, each other's tree.
    const std::string work = UniqueFolder(Files::Join(job.cacheFolder, "install-" + job.label + "-"));
    if (work.empty() || Run({Seams::ProgramPath(Seams::Program::Ditto), "-x", "-k", "--noqtn", zip, work}) != 0) {
        job.failure = "could not unzip";
        if (!work.empty())
            Files::RemoveAll(work);
        return;
    }

    std::vector<std::vector<TreeEntry>> trees(job.items.size());
    std::vector<AdministratorCopy> copies;
    std::vector<Waiting> waiting;
    std::string names;
    for (size_t i = 0; i < job.items.size(); ++i) {
        Item& item = job.items[i];
        const std::string src = Files::Join(work, item.pathInZip);
        const std::string dst = Files::Join(item.addOnsFolder, Files::kBundleName);
        item.problem = ProveBuild(item, job.label, src, trees[i]);
        if (!item.problem.empty())
            continue;
        // A link at Add-Ons, made before the job or since the scan, would
        // send every copy, root's too, into the folder it leads to.
        bool elsewhere = false;
        const std::string resolved = ResolvedAddOns(item.addOnsFolder, elsewhere);
        if (elsewhere) {
            item.problem =
                "the Add-Ons folder of Archicad " + std::to_string(item.version) + " is a link to another folder";
        } else if (Files::Exists(dst)) {
            item.problem = "Archicad " + std::to_string(item.version) + " has a KESTRIX Vantor already";
        } else if (access(item.addOnsFolder.c_str(), W_OK) == 0) {
            if (Run({Seams::ProgramPath(Seams::Program::Ditto), src, dst}) != 0)
                item.problem = "the copy failed";
        } else {
            // Root copies only into the folder as resolved above, which must be
            // the one Start found at its place, judged here: a folder or link
            // put at Add-Ons or above it since leads root nowhere else, and its
            // copy counts only when found in this same folder.
            Waiting folder{&item};
            if (resolved.empty()) {
                item.problem = "the copy failed";
                continue;
            }
            if (HasAccessList(resolved)) {
                item.problem = "the Add-Ons folder of Archicad " + std::to_string(item.version) +
                               " carries an access control list";
                continue;
            }
            if (!Identify(resolved, folder.device, folder.inode) || folder.device != item.device ||
                folder.inode != item.inode) {
                item.problem = "the Add-Ons folder of Archicad " + std::to_string(item.version) +
                               " can be changed without an administrator";
                continue;
            }
            copies.push_back(
                {src, Files::Join(resolved, Files::kBundleName), TreeListingDigest(trees[i]), folder.inode});
            waiting.push_back(folder);
            names +=
                names.empty() ? "Archicad " + std::to_string(item.version) : " and " + std::to_string(item.version);
        }
    }

    if (!copies.empty()) {
        // One password prompt for every folder the user may not write. No
        // file is run as root, and the unpacked tree, which the user can
        // still change while the prompt is open, is proved again as root
        // after its copy.
        Note(job, "Installer: asks for an administrator for " + names);
        const std::string prompt = "KESTRIX Vantor wants to install itself in " + names + ".";
        Run(AdministratorArguments(copies, prompt, getuid(), UsersGroups()));
        // Each copy stands on its own: what is in place is proved below,
        // whatever the others did.
        for (const Waiting& folder : waiting) {
            Item& item = *folder.item;
            dev_t device = 0;
            ino_t inode = 0;
            const bool same =
                Identify(item.addOnsFolder, device, inode) && device == folder.device && inode == folder.inode;
            if (same && Files::Exists(Files::Join(item.addOnsFolder, Files::kBundleName)))
                continue;
            item.problem = !same || ChangeableByUser(item.addOnsFolder)
                               ? "the Add-Ons folder of Archicad " + std::to_string(item.version) +
                                     " can be changed without an administrator"
                               : "the administrator password was not given (or the copy failed)";
        }
    }

    // Every installed file against the release as unpacked from the proved zip.
    for (size_t i = 0; i < job.items.size(); ++i)
        if (job.items[i].problem.empty())
            job.items[i].problem = ProveInstalled(job.items[i], trees[i]);
    Files::RemoveAll(work);
}

}  // namespace Core::Installer::Detail
