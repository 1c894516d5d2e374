#pragma once
// Where the installer looks for other Archicad versions: "/Applications" on a
// Mac. Tests and the stand-in run point it at a temporary layout.
#include <string>

namespace Seams {

std::string ApplicationsFolder();
// An empty path restores "/Applications".
void SetApplicationsFolder(const std::string& path);

}  // namespace Seams
