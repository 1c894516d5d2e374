#pragma once
// Facts compiled into this build of the suite.
#include "gs/UniString.h"

namespace Core {

constexpr const char* kAddOnVersionText = "1.2.0.0";
constexpr int kArchicadMajorVersion = 30;
constexpr const char* kBuildCommitText = "6c65be1";

GS::UniString AddOnVersion();
int ArchicadVersion();
GS::UniString BuildCommit();

}  // namespace Core
