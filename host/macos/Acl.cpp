#include "macos/Acl.h"

#include <sys/xattr.h>

#include <cerrno>
#include <initializer_list>

struct _acl {
    int unused = 0;
};

acl_t acl_get_link_np(const char* path, acl_type_t type)
{
    if (path == nullptr || type != ACL_TYPE_EXTENDED) {
        errno = EINVAL;
        return nullptr;
    }
    for (const char* name : {"system.posix_acl_access", "system.posix_acl_default"}) {
        if (lgetxattr(path, name, nullptr, 0) > 0)
            return new _acl;
        if (errno != ENODATA && errno != ENOTSUP)
            return nullptr;
    }
    errno = ENOENT;
    return nullptr;
}

int acl_free(void* object)
{
    delete static_cast<_acl*>(object);
    return 0;
}
