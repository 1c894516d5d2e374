/*
 * Puts copies of programs where another user may run them, and tells why a path is out of a user's
 * reach. The constructor opens its temporary folder, copies each program there and points the
 * program table at the copy; the destructor puts the former paths back.
 */
#include "OtherUser.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace kxvtest {

namespace {

// Adds read permission for everybody, and run permission for folders and for files their owner may
// run. Nothing is taken away, and errors are ignored.
void OpenToAll(const std::string& path)
{
    std::error_code ec;
    const fs::perms read = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const fs::perms run = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    const fs::file_status status = fs::status(path, ec);
    const bool runs = fs::is_directory(status) || (status.permissions() & fs::perms::owner_exec) != fs::perms::none;
    fs::permissions(path, runs ? read | run : read, fs::perm_options::add, ec);
}

}  // namespace

ReachablePrograms::ReachablePrograms()
{
    // mkdtemp makes the folder for its owner only, so without this no other user could enter it.
    OpenToAll(dir_.Path());
    for (const auto& [program, name] : {std::pair{Seams::Program::Ditto, "ditto"},
                                        {Seams::Program::Osascript, "osascript"},
                                        {Seams::Program::Open, "open"},
                                        {Seams::Program::Stat, "stat"},
                                        {Seams::Program::Chmod, "chmod"}}) {
        // The former path is noted before the table changes: it is both the source of the copy and
        // what the destructor restores.
        previous_.emplace_back(program, Seams::ProgramPath(program));
        const std::string copy = dir_ / name;
        ReachableCopy(previous_.back().second, copy);
        Seams::SetProgramPath(program, copy);
    }
}

ReachablePrograms::~ReachablePrograms()
{
    for (const auto& [program, path] : previous_)
        Seams::SetProgramPath(program, path);
}

void ReachableCopy(const std::string& from, const std::string& to)
{
    std::error_code ec;
    fs::copy(from, to, fs::copy_options::recursive, ec);
    OpenToAll(to);
    // When `to` is a single file the iterator reports an error and the loop does not run; the call
    // above has already opened it.
    for (fs::recursive_directory_iterator it(to, ec), end; !ec && it != end; it.increment(ec))
        OpenToAll(it->path().string());
}

std::string Unreachable(const std::string& path, int mode)
{
    const std::string who = "user " + std::to_string(getuid());
    fs::path above;
    // For "/a/b/c" this tries "/", "/a" and "/a/b" in turn, so the outermost closed folder is the
    // one named.
    for (const fs::path& part : fs::path(path).parent_path()) {
        above /= part;
        if (access(above.c_str(), X_OK) != 0)
            return who + " cannot enter " + above.string() + ", above " + path;
    }
    if (access(path.c_str(), mode) != 0)
        return who + " cannot " + (mode & W_OK ? "write " : mode & X_OK ? "run or enter " : "read ") + path;
    return std::string();
}

}  // namespace kxvtest
