// The stand-in build's <sys/xattr.h>: macOS's calls and options only. Linux's
// header of this name declares other calls (no position, no options), which
// the add-on must not see; the stand-in's own code and tests, which work with
// Linux's attributes, define KXV_LINUX_XATTR to have them beside macOS's.
// No include guard here: the macro may come after a first include.
#if defined(KXV_LINUX_XATTR)
#include_next <sys/xattr.h>
#endif

#include "macos/XAttr.h"
