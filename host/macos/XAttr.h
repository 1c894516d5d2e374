#pragma once
// Stand-in for macOS's <sys/xattr.h>: getxattr with its six arguments and
// the XATTR_NOFOLLOW option. macOS's names live in the user namespace here
// ("com.apple.quarantine" is "user.com.apple.quarantine" on Linux).
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#define XATTR_NOFOLLOW 0x0001

// The attribute's size, or -1 with errno set (ENODATA when it is absent).
ssize_t getxattr(const char* path, const char* name, void* value, size_t size, uint32_t position, int options);
