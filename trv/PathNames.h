#pragma once
// The file name and folder of a survey's path as Terrivo shows them: split at
// the last slash or backslash, so that a path written on Windows shows its
// parts too.
#include <string>

namespace Trv {

// The text after the last slash or backslash; the whole path without one.
std::string FileNameOf(const std::string& path);
// The text before the last slash or backslash; empty without one.
std::string FolderOf(const std::string& path);

}  // namespace Trv
