#include "seams/FileBirth.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace Seams {

bool BirthTime(const std::string& path, std::time_t& out)
{
    struct statx info { };
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &info) != 0 || (info.stx_mask & STATX_BTIME) == 0)
        return false;
    out = static_cast<std::time_t>(info.stx_btime.tv_sec);
    return true;
}

}  // namespace Seams
