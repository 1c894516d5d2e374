// The pipe SpawnAndRead reads from is closed on exec from the moment it
// exists: a program another thread starts meanwhile (a download script that
// lives for minutes) must not hold its write end, or the read waits for it.
// This program makes its own pipe and pipe2, so that each pipe is looked at
// just after it is made, as such a start would find it.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "seams/Spawn.h"

extern char** environ;

namespace {

std::atomic<bool> gWatching{false};  // set by the test around the call watched
std::atomic<int> gMade{0};
std::atomic<int> gInherited{0};

// Whether a program started now would find `fd` open.
bool InheritedByAStart(int fd)
{
    std::string probe = "/proc/self/fd/" + std::to_string(fd);
    std::string test = "/usr/bin/test";
    std::string exists = "-e";
    char* argv[] = {test.data(), exists.data(), probe.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0)
        return true;  // counted against: nothing was looked at
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    return !WIFEXITED(status) || WEXITSTATUS(status) != 1;
}

int Watch(int result, const int fds[2])
{
    if (result == 0 && gWatching.exchange(false)) {
        ++gMade;
        if (InheritedByAStart(fds[0]) || InheritedByAStart(fds[1]))
            ++gInherited;
        gWatching = true;
    }
    return result;
}

}  // namespace

extern "C" int pipe(int fds[2]) noexcept { return Watch(static_cast<int>(syscall(SYS_pipe2, fds, 0)), fds); }

extern "C" int pipe2(int fds[2], int flags) noexcept
{
    return Watch(static_cast<int>(syscall(SYS_pipe2, fds, flags)), fds);
}

TEST(SpawnPipe, IsClosedOnExecFromTheMomentItIsMade)
{
    std::string out;
    gWatching = true;
    const int status = Seams::SpawnAndRead({"/bin/echo", "read"}, [&out](const char* data, std::size_t size) {
        out.append(data, size);
        return true;
    });
    gWatching = false;
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "read\n");
    EXPECT_EQ(gMade, 1);
    EXPECT_EQ(gInherited, 0);
}
