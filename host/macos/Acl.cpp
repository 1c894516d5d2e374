/*
 * Reads a file's POSIX ACL attributes into a heap-allocated list of named users and groups, then
 * walks it with a cursor kept in the list. The caller gets the list from acl_get_link_np, asks for
 * entries one at a time and ends with acl_free.
 */
#include "macos/Acl.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

struct _acl_entry {
    uint16_t tag = 0;
    uint32_t id = 0;
};

struct _acl {
    std::vector<_acl_entry> entries;
    int next = 0;  // the entry ACL_NEXT_ENTRY gives
};

namespace {

constexpr uint16_t kNamedUser = 0x02;
constexpr uint16_t kNamedGroup = 0x08;
constexpr size_t kHeader = 4;
constexpr size_t kEntry = 8;

}  // namespace

acl_t acl_get_link_np(const char* path_p, acl_type_t type)
{
    if (path_p == nullptr || type != ACL_TYPE_EXTENDED) {
        errno = EINVAL;
        return nullptr;
    }
    bool found = false;
    _acl list;
    for (const char* name : {"system.posix_acl_access", "system.posix_acl_default"}) {
        const ssize_t size = lgetxattr(path_p, name, nullptr, 0);
        // These two errors mean that this attribute is absent, so the other one is still tried.
        if (size < 0 && errno != ENODATA && errno != ENOTSUP)
            return nullptr;
        if (size <= 0)
            continue;
        std::vector<char> value(static_cast<size_t>(size));
        const ssize_t got = lgetxattr(path_p, name, value.data(), value.size());
        if (got < 0)
            return nullptr;
        found = true;
        // A 28-byte value has entries at 4, 12 and 20; an incomplete tail is ignored.
        for (size_t at = kHeader; at + kEntry <= static_cast<size_t>(got); at += kEntry) {
            _acl_entry entry;
            std::memcpy(&entry.tag, value.data() + at, sizeof entry.tag);
            std::memcpy(&entry.id, value.data() + at + 4, sizeof entry.id);
            if (entry.tag == kNamedUser || entry.tag == kNamedGroup)
                list.entries.push_back(entry);
        }
    }
    // Set even if the filter dropped every entry, so an empty list stays distinct from no list.
    if (!found) {
        errno = ENOENT;
        return nullptr;
    }
    return new _acl(std::move(list));
}

int acl_get_entry(acl_t acl, int entry_id, acl_entry_t* entry_p)
{
    if (acl == nullptr || entry_p == nullptr) {
        errno = EINVAL;
        return -1;
    }
    const int count = static_cast<int>(acl->entries.size());
    const int at = entry_id == ACL_FIRST_ENTRY  ? 0
                   : entry_id == ACL_NEXT_ENTRY ? acl->next
                   : entry_id == ACL_LAST_ENTRY ? count - 1
                                                : -1;
    if (at < 0 || at >= count) {
        errno = EINVAL;
        return -1;
    }
    // FIRST and LAST move the cursor too: after LAST, NEXT fails. The pointer given out lies
    // inside the list and dies with acl_free.
    acl->next = at + 1;
    *entry_p = &acl->entries[static_cast<size_t>(at)];
    return 0;
}

int acl_free(void* obj_p)
{
    delete static_cast<_acl*>(obj_p);
    return 0;
}
