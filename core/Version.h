#pragma once
// Facts compiled into this build of the suite.
#include "gs/UniString.h"

namespace Core {

// Defined in Version.cpp alone: a build for another version differs in that one object.
extern const char* const kAddOnVersionText;
constexpr int kArchicadMajorVersion = 30;
constexpr const char* kBuildCommitText = "6c65be1";

GS::UniString AddOnVersion();
int ArchicadVersion();
GS::UniString BuildCommit();

}  // namespace Core
