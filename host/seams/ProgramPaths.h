#pragma once
// The one table of command-line programs the add-on starts, each by absolute
// path. On this machine the macOS-only programs are small stand-in scripts in
// host/programs (chmod among them, for macOS's -N that Linux's lacks); tests
// may point any entry elsewhere.
#include <string>

namespace Seams {

enum class Program { Open, Sh, Curl, Shasum, Ditto, Unzip, Zip, Osascript, Stat, Chmod };

std::string ProgramPath(Program program);
void SetProgramPath(Program program, const std::string& path);
// Every program back at its own path.
void ResetProgramPaths();

}  // namespace Seams
