#pragma once
// Stand-in for macOS's <sys/acl.h> as far as the suite asks whether a file
// carries an access control list: acl_get_link_np of ACL_TYPE_EXTENDED and
// acl_free. Linux's POSIX ACLs (the attribute system.posix_acl_access, and
// system.posix_acl_default of a folder) stand for macOS's; the list returned
// holds nothing to read here.

typedef struct _acl* acl_t;
typedef enum { ACL_TYPE_EXTENDED = 0x00000100 } acl_type_t;

// The file's list without following a link; null with errno ENOENT when it has none.
acl_t acl_get_link_np(const char* path, acl_type_t type);
int acl_free(void* object);
