#pragma once
// The parts of a POSIX path as text, without asking the file system.
#include <string>

namespace Core {

// Drops the slashes at the end; "/" stays "/".
void StripTrailingSlashes(std::string& path);
// `folder` + "/" + `name` (no second slash when the folder ends in one);
// empty when the folder is unknown, so that nothing lands relative to the
// working folder.
std::string Join(const std::string& folder, const std::string& name);
// The folder holding `path`, slashes at its end not counted: "/" for a path
// directly in the root, empty for a path without a slash.
std::string ParentOf(std::string path);
// The text after the last slash; the whole path when it has none.
std::string FileNameOf(const std::string& path);

}  // namespace Core
