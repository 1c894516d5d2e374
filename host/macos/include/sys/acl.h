#pragma once
// The stand-in build's <sys/acl.h>: macOS's calls, over Linux's POSIX ACLs.
#include "macos/Acl.h"
