#include "macos/XAttr.h"

#include <sys/xattr.h>

#include <cerrno>
#include <string>

ssize_t getxattr(const char* path, const char* name, void* value, size_t size, uint32_t position, int options)
{
    if (path == nullptr || name == nullptr || position != 0) {
        errno = EINVAL;
        return -1;
    }
    const std::string linuxName = std::string("user.") + name;
    return (options & XATTR_NOFOLLOW) != 0 ? lgetxattr(path, linuxName.c_str(), value, size)
                                           : ::getxattr(path, linuxName.c_str(), value, size);
}
