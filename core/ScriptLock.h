#pragma once
// The locks the suite's shell scripts take, one script at a time. A shell on
// macOS has no flock command; creating a folder, or a symbolic link, is the
// atomic test-and-set it has.
#include <string>

namespace Core {

// Lines for /bin/sh that take the folder named by $LOCK: one try a second; a
// lock older than 15 minutes (left by a script that died) is removed and
// taken over; after 900 waits the command `giveUp` runs, which must end the
// script.
std::string LockLines(const std::string& giveUp);

// Lines for /bin/sh that take the lock named by $LOCK for this shell, and
// give it back when the shell exits. The lock is a symbolic link whose
// target names its holder: the process id and that process's start time as
// ps prints it (in C and UTC, so that any user's shell reads the same text),
// which tells a reused process id apart. A lock counts as left over only
// when its holder is known to be gone, however old it is: while ps gives no
// answer, a holder that kill cannot reach may be another user's and is
// waited for. A lock folder of an older script is left over after 15
// minutes by its own time, which no waiter changes. Each waiter breaks a
// left lock only while it holds the break mark of that holder
// ("$LOCK.{pid}.break"), so that two waiters never both remove it and one of
// them a lock taken meanwhile. One try a second, each counted; after 900
// waits, or at once when the lock's folder is gone, the command `giveUp`
// runs, which must end the script.
std::string HeldLockLines(const std::string& giveUp);

}  // namespace Core
