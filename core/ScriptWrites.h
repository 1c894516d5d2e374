#pragma once
// How the suite's shell scripts write their files: as the add-on's own
// writers do, a name held by a link, or by anything but a regular file, is
// left alone and the line lost, never written through or waited for.
#include <string>

namespace Core {

// Shell function definitions, one a line, for /bin/sh and the programs it runs on macOS:
//   keep TEMP NAME  moves the file TEMP to NAME, or removes it when NAME is
//                   taken by something else; false then.
//   put NAME LINE   NAME becomes a file of LINE and a newline, by a
//                   temporary file moved into place.
//   add NAME LINE   appends LINE and a newline to NAME, or nothing.
std::string ScriptWriteFunctions();

}  // namespace Core
