// The ditto stand-in copies a folder keeping its extended attributes, the
// quarantine mark among them, as a Mac's ditto does; --noqtn leaves the mark
// out. The administrator step relies on that, and its tests must meet it.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "UpdaterFixture.h"
#include "macos/LinuxXAttr.h"
#include "seams/ProgramPaths.h"
#include "seams/Spawn.h"
#include "support/OtherUser.h"

using namespace kxvtest;
namespace fs = std::filesystem;

namespace {

// Linux lets ordinary users set attributes of their own on a file only under the "user." prefix,
// so it stands before the macOS name.
constexpr const char* kQuarantine = "user.com.apple.quarantine";
constexpr const char* kNote = "user.kxv.note";

// Returns void because ASSERT_EQ needs it; a failure here ends Mark alone, and the calling test
// runs on. setxattr follows links, which is why the tree's link is not among the marked entries.
void Mark(const std::string& path, const char* name, const std::string& value)
{
    ASSERT_EQ(setxattr(path.c_str(), name, value.data(), value.size(), 0), 0) << path << " " << name;
}

// The attribute's value, or "none".
std::string Attribute(const std::string& path, const char* name)
{
    // A value over 64 bytes makes lgetxattr fail and reads as "none", as does a missing file. The
    // longest here, "note of/sub/g.txt", has 17.
    char value[64];
    const ssize_t size = lgetxattr(path.c_str(), name, value, sizeof value);
    return size < 0 ? "none" : std::string(value, static_cast<std::size_t>(size));
}

// The stand-in run with `arguments`; as the unprivileged user when asked
// and the test is root.
int Ditto(const std::vector<std::string>& arguments, bool asUser)
{
    std::vector<std::string> argv{Seams::ProgramPath(Seams::Program::Ditto)};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // Only root can take on another user's ids; started by anyone else, the copy is an ordinary
    // user's anyway.
    if (!asUser || getuid() != 0)
        return Seams::SpawnAndWait(argv, {.workingFolder = {}, .quiet = true, .unsetVariables = {}});
    // These point into argv's strings, so argv must stay unchanged until execv. Filling them
    // before the fork leaves the child with system calls only.
    std::vector<char*> args;
    for (std::string& arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const gid_t group = kUnprivileged;
        // The order matters: once the user id is given up, the process may no longer change its
        // groups.
        if (setgroups(1, &group) == 0 && setresgid(group, group, group) == 0 &&
            setresuid(kUnprivileged, kUnprivileged, kUnprivileged) == 0)
            execv(args[0], args.data());
        // Reached only when dropping the ids or execv fails. _exit keeps the child from running
        // the test program's exit handlers, and 127 matches no case's status.
        _exit(127);
    }
    int status = 0;
    // A failed fork must not reach waitpid, where -1 means any child.
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(DittoStandIn, KeepsExtendedAttributesAndQuarantineUnlessToldNoqtn)
{
    ReachablePrograms programs;
    TempDir dir;
    // The unprivileged user has to create dst in here.
    chmod(dir.Path().c_str(), 0777);
    const std::string src = dir / "src";
    const std::string dst = dir / "dst";
    // Every entry of the tree but the link; the read-only file last.
    const std::vector<std::string> entries = {"", "/f.txt", "/sub", "/sub/g.txt", "/ro.txt"};
    WriteAt(src + "/f.txt", "f");
    WriteAt(src + "/sub/g.txt", "g");
    WriteAt(src + "/ro.txt", "r");
    // The target is relative, so the copied link leads to the copy's own f.txt.
    fs::create_symlink("f.txt", src + "/link");
    for (const std::string& entry : entries) {
        Mark(src + entry, kNote, "note of" + entry);
        Mark(src + entry, kQuarantine, "0081;");
    }
    // Only after the marks: setting a user attribute needs write permission, which 0444 takes from
    // a test not run as root.
    chmod((src + "/ro.txt").c_str(), 0444);
    chmod(src.c_str(), 0755);
    chmod((src + "/sub").c_str(), 0755);
    struct Case {
        const char* name;
        std::vector<std::string> options;
        bool into;    // DST is a folder already, with marks of its own
        bool asUser;  // an ordinary user copies (the read-only file is its own)
        int status;
    };
    const Case cases[] = {
        {"SRC DST", {}, false, false, 0},
        {"--noacl", {"--noacl"}, false, false, 0},
        {"--noqtn", {"--noqtn"}, false, false, 0},
        {"--noacl --noqtn", {"--noacl", "--noqtn"}, false, false, 0},
        {"--noqtn --noacl into a folder", {"--noqtn", "--noacl"}, true, false, 0},
        {"SRC DST into a folder", {}, true, false, 0},
        {"--noqtn by an ordinary user", {"--noqtn"}, false, true, 0},
        {"--noqtn twice is no form of the suite's", {"--noqtn", "--noqtn"}, false, false, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dst);
        if (c.into) {
            fs::create_directory(dst);
            Mark(dst, kNote, "the folder's own");
            Mark(dst, kQuarantine, "its own mark");
        }
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {src, dst});
        ASSERT_EQ(Ditto(arguments, c.asUser), c.status);
        if (c.status != 0) {
            // A refused command line must leave nothing half made.
            EXPECT_FALSE(fs::exists(dst));
            continue;
        }
        bool noqtn = false;
        for (const std::string& option : c.options)
            noqtn = noqtn || option == "--noqtn";
        for (const std::string& entry : entries) {
            SCOPED_TRACE(entry);
            // Copying into an existing folder merges: its own attributes stay, even without
            // --noqtn, while the entries below it carry the source's.
            if (c.into && entry.empty()) {
                EXPECT_EQ(Attribute(dst, kNote), "the folder's own");
                EXPECT_EQ(Attribute(dst, kQuarantine), "its own mark");
                continue;
            }
            EXPECT_EQ(Attribute(dst + entry, kNote), "note of" + entry);
            EXPECT_EQ(Attribute(dst + entry, kQuarantine), noqtn ? "none" : "0081;");
        }
        struct stat st { };
        ASSERT_EQ(stat((dst + "/ro.txt").c_str(), &st), 0);
        // The mask drops the file type and keeps the permission bits, so 0100444 compares as 0444.
        EXPECT_EQ(st.st_mode & 07777, 0444u);
        EXPECT_TRUE(fs::is_symlink(dst + "/link"));
    }
}
