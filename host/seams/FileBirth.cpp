#include "seams/FileBirth.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace Seams {

bool BirthTime(const std::string& path, std::time_t& out)
{
#if defined(__APPLE__)
    // A file system that keeps no birth time reports the epoch.
    struct stat info { };
    if (stat(path.c_str(), &info) != 0 || info.st_birthtimespec.tv_sec == 0)
        return false;
    out = info.st_birthtimespec.tv_sec;
    return true;
#else
    struct statx info { };
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &info) != 0 || (info.stx_mask & STATX_BTIME) == 0)
        return false;
    out = static_cast<std::time_t>(info.stx_btime.tv_sec);
    return true;
#endif
}

}  // namespace Seams
