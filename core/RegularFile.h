#pragma once
// Opening files that come from outside: a FIFO or device planted under the
// name must neither be read nor stop the calling thread.
#include <sys/stat.h>

namespace Core {

// A read-only descriptor of the regular file at `path`, opened without
// blocking and closed on exec; -1 when it cannot be opened or is not a
// regular file. `info`, when given, receives the file's status.
int OpenRegularFile(const char* path, struct stat* info = nullptr);

}  // namespace Core
