#pragma once
// A file's birth (creation) time, which macOS keeps in stat's st_birthtimespec.
// Linux's struct stat has no such field, so the add-on asks here; statx gives it
// where the file system records one.
#include <ctime>
#include <string>

namespace Seams {

// The birth time of `path` (symbolic links followed) in Unix seconds; false
// when the path cannot be read or its file system keeps no birth time.
bool BirthTime(const std::string& path, std::time_t& out);

}  // namespace Seams
