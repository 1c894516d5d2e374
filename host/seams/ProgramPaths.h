#pragma once
// The one table of command-line tools the add-on starts, each by absolute
// path. On this machine the macOS-only tools are small stand-in scripts in
// host/programs; tests may point any entry elsewhere.
#include <string>

namespace Seams {

enum class Tool { Open, Sh, Curl, Shasum, Ditto, Unzip, Zip, Osascript, Stat };

std::string ToolPath(Tool tool);
void SetToolPath(Tool tool, const std::string& path);

}  // namespace Seams
