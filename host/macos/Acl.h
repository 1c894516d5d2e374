#pragma once
// Stand-in for macOS's <sys/acl.h> as far as the suite asks whether a file
// carries an access control list with entries: acl_get_link_np of
// ACL_TYPE_EXTENDED, acl_get_entry and acl_free, declared as macOS declares
// them. Linux's POSIX ACLs (the attribute system.posix_acl_access, and
// system.posix_acl_default of a folder) stand for macOS's: their entries for
// a named user or group are the list's entries, the others stand for the
// mode. A folder whose default list holds only those others stands for a
// Mac's list whose entries were all removed: a list with no entries.

typedef struct _acl* acl_t;
typedef struct _acl_entry* acl_entry_t;
typedef enum { ACL_TYPE_EXTENDED = 0x00000100 } acl_type_t;

#define ACL_FIRST_ENTRY 0
#define ACL_NEXT_ENTRY (-1)
#define ACL_LAST_ENTRY (-2)

// The file's list without following a link; null with errno ENOENT when it has none.
acl_t acl_get_link_np(const char* path_p, acl_type_t type);
// The list's entry `entry_id` names (ACL_FIRST_ENTRY, ACL_NEXT_ENTRY after
// the one given last, ACL_LAST_ENTRY): 0 with `*entry_p` set, or -1 with errno
// EINVAL when there is none.
int acl_get_entry(acl_t acl, int entry_id, acl_entry_t* entry_p);
int acl_free(void* obj_p);
