#pragma once
// The stand-in build's <sys/xattr.h>. Linux has a header of that name with
// other calls (getxattr of four arguments, no XATTR_NOFOLLOW), so this one
// takes Linux's and adds macOS's getxattr beside it as an overload.
#include_next <sys/xattr.h>

#include "macos/XAttr.h"
