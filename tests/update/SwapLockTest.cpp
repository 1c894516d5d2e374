// The swap's lock lines alone (and the download's), run by /bin/sh with
// stand-ins for sleep, ln, mkdir and ps on PATH: which lock a waiter takes
// over, which it waits for, and that every try of its loop counts and sleeps.
// The stand-in sleep returns at once and can end the waiter at a given try,
// so no case waits on time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "UpdaterFixture.h"
#include "core/ScriptLock.h"
#include "seams/Spawn.h"

using namespace kxvtest;
namespace fs = std::filesystem;

namespace {

// T is the marks folder: T/sleeps counts the sleeps, T/links the links
// tried, T/tries the links and folders tried since the last sleep. At sleep T_REMOVE the lock's folder T_FOLDER goes;
// at sleep T_STOP the waiter is ended, still waiting. T_REFUSE makes ln fail as in a folder the user may not write,
// T_PS_FAILS makes ps answer nothing, as one missing from PATH or refused a process does, and T_RACE makes a folder at
// the lock's name just before the link, as an older script would. A waiter
// that tries 50 times without a sleep is ended as spinning.
constexpr const char* kStandIn = R"sh(#!/bin/sh
count () { n=$(($(/bin/cat "$T/$1" 2>/dev/null || echo 0) + 1)); echo "$n" > "$T/$1"; }
stop () { echo "$1" > "$T/out"; kill -KILL 0; }
case ${0##*/} in
sleep)
  count sleeps; : > "$T/tries"
  [ "$n" = "$T_REMOVE" ] && /bin/rm -rf "$T_FOLDER"
  [ "$n" = "$T_STOP" ] && stop waiting
  exit 0 ;;
ln | mkdir)
  count tries; [ "$n" -gt 50 ] && stop spinning
  [ "${0##*/}" = mkdir ] && exec /bin/mkdir "$@"
  count links
  [ -n "$T_RACE" ] && /bin/mkdir -p "$3"
  [ -n "$T_REFUSE" ] && { echo "ln: $3: Permission denied" >&2; exit 1; } ;;
ps)
  [ -n "$T_PS_FAILS" ] && exit 1 ;;
esac
exec "/bin/${0##*/}" "$@"
)sh";

constexpr const char* kGiveUp = "{ echo \"gave up after $waited\" > \"$T/out\"; exit 3; }";

class SwapLock : public testing::Test {
protected:
    SwapLock()
    {
        for (const char* tool : {"sleep", "ln", "mkdir", "ps"}) {
            WriteAt(tools / tool, kStandIn);
            chmod((tools / tool).c_str(), 0755);
        }
        WriteAt(script, "LOCK='" + lock + "'\n" + Core::HeldLockLines(kGiveUp) +
                            "echo \"in $(readlink \"$LOCK\")\" > \"$T/out\"\n");
        fs::create_directories(folder);
    }

    // The lock lines run to their end, or until the stand-ins end them; the
    // exit status, -1 when ended. `pid` is the waiter's.
    int Wait(const std::vector<std::string>& env, pid_t& pid) const
    {
        std::vector<std::string> argv = {"/usr/bin/env", "PATH=" + tools.Path() + ":" + std::getenv("PATH"),
                                         "T=" + marks.Path(), "T_FOLDER=" + folder};
        argv.insert(argv.end(), env.begin(), env.end());
        argv.insert(argv.end(), {"/bin/sh", script});
        pid = Seams::SpawnDetached(argv);
        int status = 0;
        if (pid <= 0 || waitpid(pid, &status, 0) != pid)
            return -2;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    int Count(const char* name) const
    {
        const std::string text = ReadFile(marks / name);
        return text.empty() ? 0 : std::stoi(text);
    }

    TempDir tools;
    TempDir marks;
    TempDir updates;
    const std::string folder = updates / "Archicad 30";
    const std::string lock = folder + "/.swap-lock";
    const std::string script = tools / "lock.sh";
};

// A lock that names its holder is taken over only when the system says the
// holder is gone; while ps cannot tell, the waiter waits. An older script's
// lock folder is judged by its own time, which waiting does not refresh.
TEST_F(SwapLock, ALeftLockIsTakenOverOnlyWhenItsHolderIsKnownGone)
{
    pid_t gone = Seams::SpawnDetached({"/bin/true"});
    waitpid(gone, nullptr, 0);
    const pid_t live = Seams::SpawnDetached({"/bin/sleep", "600"});
    ASSERT_GT(live, 0);
    enum class Lock { Live, Unstarted, Gone, First, Junk, Folder };
    struct Case {
        const char* name;
        Lock lock;
        long age;  // of a folder, seconds
        bool psFails;
        bool in;  // the waiter takes it at its first try, else waits
    };
    const Case cases[] = {
        {"a live holder, ps failing", Lock::Live, 0, true, false},
        // Its own ps failed when it took the lock.
        {"a live holder without its start time", Lock::Unstarted, 0, false, false},
        {"a lock that names no process id", Lock::Junk, 0, false, false},
        {"a holder that is gone", Lock::Gone, 0, false, true},
        {"a holder that is gone, ps failing", Lock::Gone, 0, true, false},
        // Another user's process, unless the test runs as root: kill fails.
        {"process 1, ps failing", Lock::First, 0, true, false},
        {"an older script's folder 20 minutes old", Lock::Folder, 20 * 60, false, true},
        {"an older script's folder a minute old", Lock::Folder, 60, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveTree(marks.Path());
        fs::create_directories(marks.Path());
        std::error_code ec;
        fs::remove_all(lock, ec);
        std::string holder;
        if (c.lock == Lock::Folder) {
            fs::create_directory(lock);
            SetAge(lock, c.age);
        } else {
            const pid_t pid = c.lock == Lock::Gone ? gone : c.lock == Lock::First ? 1 : live;
            holder = c.lock == Lock::Junk        ? " " + Started(live)
                     : c.lock == Lock::Unstarted ? std::to_string(pid) + " "
                     : c.lock == Lock::Gone      ? std::to_string(pid) + " Thu Jan  1 00:00:00 1970"
                                                 : std::to_string(pid) + " " + Started(pid);
            fs::create_symlink(holder, lock);
        }
        const auto before = fs::last_write_time(lock, ec);
        pid_t waiter = 0;
        const int status = Wait({"T_STOP=3", c.psFails ? "T_PS_FAILS=1" : "T_PS_FAILS="}, waiter);
        if (c.in) {
            EXPECT_EQ(status, 0);
            const std::string out = ReadFile(marks / "out");
            EXPECT_TRUE(out.starts_with("in " + std::to_string(waiter) + " ")) << out;
            EXPECT_EQ(Count("sleeps"), 0);
            EXPECT_FALSE(fs::exists(fs::symlink_status(lock)));  // given back at its end
        } else {
            EXPECT_EQ(status, -1);
            EXPECT_EQ(ReadFile(marks / "out"), "waiting\n");
            EXPECT_EQ(Count("sleeps"), 3);
            if (c.lock == Lock::Folder) {
                EXPECT_TRUE(fs::is_directory(fs::symlink_status(lock)));
                EXPECT_EQ(fs::last_write_time(lock, ec), before);
                EXPECT_TRUE(fs::is_empty(lock));
            } else {
                EXPECT_EQ(fs::read_symlink(lock, ec).string(), holder);
            }
        }
    }
    kill(live, SIGKILL);
    waitpid(live, nullptr, 0);
}

// Every try of the loop sleeps and counts: a folder that refuses the link
// is waited for, one that is gone ends the wait at once with the caller's
// words.
TEST_F(SwapLock, EveryTrySleepsAndAGoneFolderEndsTheWait)
{
    const pid_t live = Seams::SpawnDetached({"/bin/sleep", "600"});
    ASSERT_GT(live, 0);
    struct Case {
        const char* name;
        bool holder;  // a live holder has the lock
        std::vector<std::string> env;
        int status;
        const char* out;
        int sleeps;
        int links;         // links tried
        bool emptyFolder;  // the lock's name holds an empty folder at the end
    };
    const Case cases[] = {
        {"the folder refuses the link", false, {"T_REFUSE=1", "T_STOP=3"}, -1, "waiting\n", 3, 3, false},
        {"the folder removed while a holder has the lock", true, {"T_REMOVE=2"}, 3, "gave up after 2\n", 2, 3, false},
        {"the folder gone from the start", false, {}, 3, "gave up after 0\n", 0, 1, false},
        // The link went inside it: taken out, and the folder waited for.
        {"an older script's folder made as the link is", false, {"T_RACE=1", "T_STOP=2"}, -1, "waiting\n", 2, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveTree(marks.Path());
        fs::create_directories(marks.Path());
        fs::create_directories(folder);
        std::error_code ec;
        fs::remove(lock, ec);
        if (c.holder)
            fs::create_symlink(std::to_string(live) + " " + Started(live), lock);
        if (std::string(c.name) == "the folder gone from the start")
            RemoveTree(folder);
        pid_t waiter = 0;
        EXPECT_EQ(Wait(c.env, waiter), c.status);
        EXPECT_EQ(ReadFile(marks / "out"), c.out);
        EXPECT_EQ(Count("sleeps"), c.sleeps);
        EXPECT_EQ(Count("links"), c.links);
        EXPECT_EQ(fs::is_directory(fs::symlink_status(lock)) && fs::is_empty(lock), c.emptyFolder);
    }
    kill(live, SIGKILL);
    waitpid(live, nullptr, 0);
}

// The download's lock, a folder: one left over that cannot be removed (it
// holds a file) is waited for, a try a second, as a live one is.
TEST_F(SwapLock, TheDownloadsLockFolderThatCannotGoIsWaitedFor)
{
    WriteAt(script, "LOCK='" + lock + "'\n" + Core::LockLines(kGiveUp) + "echo in > \"$T/out\"\n");
    WriteAt(lock + "/kept.txt", "not the lock's");
    SetAge(lock, 20 * 60);
    pid_t waiter = 0;
    EXPECT_EQ(Wait({"T_STOP=2"}, waiter), -1);
    EXPECT_EQ(ReadFile(marks / "out"), "waiting\n");
    EXPECT_EQ(Count("sleeps"), 2);
    EXPECT_EQ(ReadFile(lock + "/kept.txt"), "not the lock's");
}

}  // namespace
