#pragma once
// Stand-in for macOS's <sys/xattr.h>: getxattr and setxattr with their
// position and options, and the XATTR_NOFOLLOW option. macOS's names live in
// the user namespace here ("com.apple.quarantine" is
// "user.com.apple.quarantine" on Linux). C++ linkage, so that Linux's calls of
// the same names can stand beside them in the stand-in's own code.
#include <sys/types.h>

#include <cstddef>

#define XATTR_NOFOLLOW 0x0001

// The attribute's size, or -1 with errno set (ENODATA when it is absent).
ssize_t getxattr(const char* path, const char* name, void* value, size_t size, u_int32_t position, int options);

// 0, or -1 with errno set. Options other than XATTR_NOFOLLOW are refused.
int setxattr(const char* path, const char* name, const void* value, size_t size, u_int32_t position, int options);
