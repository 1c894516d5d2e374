#include "core/Version.h"

namespace Core {

GS::UniString AddOnVersion() { return GS::UniString(kAddOnVersionText); }
int ArchicadVersion() { return kArchicadMajorVersion; }
GS::UniString BuildCommit() { return GS::UniString(kBuildCommitText); }

}  // namespace Core
