#pragma once
// The lock folder the suite's shell scripts take, one script at a time:
// creating a folder is the atomic test-and-set a shell has on macOS, which
// has no flock command.
#include <string>

namespace Core {

// Lines for /bin/sh that take the folder named by $LOCK: one try a second; a
// lock older than 15 minutes (left by a script that died) is removed and
// taken over; after 900 waits the command `giveUp` runs, which must end the
// script.
std::string LockLines(const std::string& giveUp);

}  // namespace Core
