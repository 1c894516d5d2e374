/*
 * Detects the quarantine mark by asking only for the attribute's size, so an empty value counts.
 */
#include "core/Quarantine.h"

#include <sys/xattr.h>

namespace Core {

bool HasQuarantine(const std::string& path)
{
    return getxattr(path.c_str(), "com.apple.quarantine", nullptr, 0, 0, XATTR_NOFOLLOW) >= 0;
}

}  // namespace Core
