#pragma once
// Opening files that come from outside: a FIFO or device planted under the
// name must neither be read nor stop the calling thread.
#include <sys/stat.h>

#include <cstddef>
#include <string>

namespace Core {

// A read-only descriptor of the regular file at `path`, opened without
// blocking and closed on exec; -1 when it cannot be opened or is not a
// regular file. `info`, when given, receives the file's status.
int OpenRegularFile(const char* path, struct stat* info = nullptr);

// The whole regular file at `path` into `out` when it holds at most `limit`
// bytes (also after growing while it is read); false and `out` unchanged on
// a missing file, anything but a regular file, a larger one or a read error.
bool ReadRegularFile(const std::string& path, std::size_t limit, std::string& out);

// Flushes the open file `fd` to the disk itself: macOS's fsync leaves the
// data in the drive's cache, F_FULLFSYNC does not; a file system without it
// gets fsync. False when neither succeeds.
bool FlushToDisk(int fd);

enum class WriteMode { Append, Replace };

// Writes `bytes` to the file at `path`: a new file (0666 under the umask), or
// an existing regular file, appended to or first emptied. A symbolic link
// under the name is never followed and a FIFO or device never waited for:
// nothing is written then. False when the file could not be opened or not
// all bytes were written (a full disk may leave part of them).
bool WriteRegularFile(const std::string& path, const std::string& bytes, WriteMode mode);

}  // namespace Core
