#pragma once
// Where the running Archicad application lies on disk.
#include <string>

namespace Core {

// The folder holding the host application's bundle (its main bundle's path
// without the last component); empty when the host cannot tell.
std::string HostApplicationFolder();

}  // namespace Core
