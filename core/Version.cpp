#include "core/Version.h"

// The build names another version only for the newer release it makes for the update road.
#ifndef KXV_ADDON_VERSION
#define KXV_ADDON_VERSION "1.2.0.0"
#endif

namespace Core {

const char* const kAddOnVersionText = KXV_ADDON_VERSION;

GS::UniString AddOnVersion() { return GS::UniString(kAddOnVersionText); }
int ArchicadVersion() { return kArchicadMajorVersion; }
GS::UniString BuildCommit() { return GS::UniString(kBuildCommitText); }

}  // namespace Core
