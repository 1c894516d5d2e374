/*
 * Opens, reads, writes and flushes files through POSIX descriptors. The kind of a file is checked
 * with fstat on the open descriptor, so the check holds for the very file then read or written,
 * even if the name is replaced meanwhile. The reader and the writer close their descriptor on each
 * way out; OpenRegularFile hands its own to the caller, who must close it.
 */
#include "core/RegularFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace Core {

int OpenRegularFile(const char* path, struct stat* info)
{
    // Without O_NONBLOCK the open of a FIFO would wait for a writer before fstat could refuse it.
    // A symbolic link is followed here, unlike in WriteRegularFile.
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

bool ReadRegularFile(const std::string& path, std::size_t limit, std::string& out)
{
    struct stat info { };
    const int fd = OpenRegularFile(path.c_str(), &info);
    if (fd < 0)
        return false;
    if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > limit) {
        ::close(fd);
        return false;
    }
    // Read to the limit and one byte beyond: a file that grew meanwhile is
    // refused as well.
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        // With a limit of 10 and 8 bytes held, 3 are asked for: 11 held bytes prove the file too
        // large. The loop ends there, so a read of 0 bytes is never asked for and 0 means the end
        // of the file.
        const std::size_t wanted = std::min(sizeof buffer, limit + 1 - bytes.size());
        const ssize_t n = ::read(fd, buffer, wanted);
        if (n > 0) {
            bytes.append(buffer, static_cast<std::size_t>(n));
            if (bytes.size() > limit)
                break;
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    if (bytes.size() > limit)
        return false;
    out = std::move(bytes);
    return true;
}

bool FlushToDisk(int fd)
{
#ifdef F_FULLFSYNC
    if (::fcntl(fd, F_FULLFSYNC) == 0)
        return true;
#endif
    return ::fsync(fd) == 0;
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
    // One write may take only part of the bytes, so the loop goes on from `done`; a result of 0
    // counts as failure, or the loop could spin forever.
    for (std::size_t done = 0; written && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            written = false;
    }
    // The close comes first in the test so that it also runs after a failed write.
    return ::close(fd) == 0 && written;
}

}  // namespace Core
