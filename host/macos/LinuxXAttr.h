#pragma once
// Linux's own extended attribute calls (lgetxattr, setxattr of five
// arguments, the system. and user. namespaces) beside macOS's, for tests that
// set or read Linux's attributes on their fixtures. The add-on never includes
// this: its <sys/xattr.h> is macOS's alone.
#ifndef KXV_LINUX_XATTR
#define KXV_LINUX_XATTR
#endif
#include <sys/xattr.h>
