#include "FifoWatch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kxvtest {

bool ReturnsWithoutAReader(const std::vector<std::string>& fifos, const std::function<void()>& call)
{
    // The watchdog is a process, not a thread: the call may fork a session,
    // and a thread starting meanwhile could leave a lock held in the child.
    int done[2];
    if (pipe2(done, O_CLOEXEC) != 0)
        return false;
    const pid_t watchdog = fork();
    if (watchdog == 0) {
        close(done[1]);
        pollfd wait{done[0], POLLIN, 0};
        if (poll(&wait, 1, 5000) > 0)
            _exit(0);
        // Held open until the call returns: a writer that got in must not
        // find its reader gone.
        for (const std::string& fifo : fifos)
            open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        char byte;
        while (read(done[0], &byte, 1) != 0) { }
        _exit(1);
    }
    close(done[0]);
    call();
    close(done[1]);
    int status = 0;
    return watchdog > 0 && waitpid(watchdog, &status, 0) == watchdog && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace kxvtest
