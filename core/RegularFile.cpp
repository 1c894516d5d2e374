#include "core/RegularFile.h"

#include <fcntl.h>
#include <unistd.h>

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

}  // namespace Core
