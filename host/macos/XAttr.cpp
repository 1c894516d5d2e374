/*
 * Maps macOS's six-argument attribute calls onto Linux's. LinuxName vets the arguments and
 * prefixes the name, then XATTR_NOFOLLOW selects the call that acts on a symbolic link itself.
 */
#include "macos/XAttr.h"

// Linux's calls beside macOS's (the build defines KXV_LINUX_XATTR here).
#include <sys/xattr.h>

#include <cerrno>
#include <string>

namespace {

// macOS's attribute name as Linux stores it; false for a call macOS refuses.
bool LinuxName(const char* path, const char* name, u_int32_t position, int options, std::string& linuxName)
{
    // Linux's calls take no position, so only 0 can be honoured. Options 0x0001 pass; 0x0003
    // leaves 0x0002 after masking and gives EINVAL.
    if (path == nullptr || name == nullptr || position != 0 || (options & ~XATTR_NOFOLLOW) != 0) {
        errno = EINVAL;
        return false;
    }
    linuxName = std::string("user.") + name;
    return true;
}

}  // namespace

ssize_t getxattr(const char* path, const char* name, void* value, size_t size, u_int32_t position, int options)
{
    std::string linuxName;
    if (!LinuxName(path, name, position, options, linuxName))
        return -1;
    // Four arguments select Linux's overload, so this does not call itself.
    return (options & XATTR_NOFOLLOW) != 0 ? ::lgetxattr(path, linuxName.c_str(), value, size)
                                           : ::getxattr(path, linuxName.c_str(), value, size);
}

int setxattr(const char* path, const char* name, const void* value, size_t size, u_int32_t position, int options)
{
    std::string linuxName;
    if (!LinuxName(path, name, position, options, linuxName))
        return -1;
    // The final 0 lets Linux create the attribute or replace an existing one.
    return (options & XATTR_NOFOLLOW) != 0 ? ::lsetxattr(path, linuxName.c_str(), value, size, 0)
                                           : ::setxattr(path, linuxName.c_str(), value, size, 0);
}
