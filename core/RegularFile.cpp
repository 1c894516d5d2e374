#include "core/RegularFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace Core {

int OpenRegularFile(const char* path, struct stat* info)
{
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status { };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    if (info != nullptr)
        *info = status;
    return fd;
}

bool WriteRegularFile(const std::string& path, const std::string& bytes, WriteMode mode)
{
    // O_TRUNC waits until the file is known to be regular: on anything else
    // its effect is the system's choice.
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    const int fd = ::open(path.c_str(), mode == WriteMode::Append ? flags | O_APPEND : flags, 0666);
    if (fd < 0)
        return false;
    struct stat status { };
    bool written =
        ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && (mode == WriteMode::Append || ::ftruncate(fd, 0) == 0);
    for (std::size_t done = 0; written && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            written = false;
    }
    return ::close(fd) == 0 && written;
}

}  // namespace Core
