// The pipe SpawnAndRead reads from is closed on exec before any other start
// can find it: a program another thread starts meanwhile (a download script
// that lives for minutes) must not hold its write end, or the read waits for
// it. This program makes its own pipe and pipe2, so that each pipe is seen
// just after it is made, and a start of another thread is tried from that
// moment on.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "seams/Spawn.h"

namespace {

std::atomic<bool> gWatching{false};  // set by the test around the call watched
std::atomic<int> gMade{0};
int gReadEnd = -1;
std::thread gOtherStart;
int gOtherStatus = -2;  // the probe's exit status: 1 when the read end was not there

// Starts, on another thread and through the seam, a program that looks for
// the read end among its own descriptors.
void TryOtherStart(int fd)
{
    gOtherStart = std::thread([fd] {
        gOtherStatus = Seams::SpawnAndWait({"/usr/bin/test", "-e", "/proc/self/fd/" + std::to_string(fd)});
    });
}

int Watch(int result, const int fds[2])
{
    if (result == 0 && gWatching.exchange(false)) {
        ++gMade;
        gReadEnd = fds[0];
        TryOtherStart(fds[0]);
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
    // What a run before this one in the process saw is not this run's.
    gMade = 0;
    gReadEnd = -1;
    gOtherStatus = -2;
    std::string out;
    gWatching = true;
    // The other start is waited for while the read end is surely open: in
    // the first call with output, before SpawnAndRead closes it.
    const int status = Seams::SpawnAndRead({"/bin/echo", "read"}, [&out](const char* data, std::size_t size) {
        if (gOtherStart.joinable())
            gOtherStart.join();
        out.append(data, size);
        return true;
    });
    gWatching = false;
    if (gOtherStart.joinable())
        gOtherStart.join();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "read\n");
    EXPECT_EQ(gMade, 1);
    EXPECT_GE(gReadEnd, 0);
    EXPECT_EQ(gOtherStatus, 1) << "a program started meanwhile held the read end";
}
