/*
 * Builds the shell lines for two ways of holding $LOCK: a folder made by mkdir, and a symbolic
 * link that names its holder. The script must set LOCK before these lines run. `giveUp` is pasted
 * in as shell code, not quoted, so it must be a command that fits before a semicolon.
 */
#include "core/ScriptLock.h"

namespace Core {

std::string LockLines(const std::string& giveUp)
{
    // After a left lock is removed, `continue` goes straight back to mkdir without a sleep or a
    // counted wait; when rmdir fails, the round counts as a normal wait.
    return "waited=0\n"
           "until mkdir \"$LOCK\" 2>/dev/null; do\n"
           "  if [ -n \"$(find \"$LOCK\" -maxdepth 0 -mmin +15 2>/dev/null)\" ]; then rmdir \"$LOCK\" 2>/dev/null && "
           "continue; fi\n"
           "  waited=$((waited + 1)); [ \"$waited\" -gt 900 ] && " +
           giveUp +
           "; sleep 1\n"
           "done\n";
}

// The link's target is split at its first blank into process id and start time for `gone`: the
// same id with another start time is a reused id, so the holder is gone. `unhold` reads the link
// again under the break mark and removes it only if it still names that holder. `unlock` likewise
// removes only this shell's own link. The EXIT trap is set once the lock is held, and replaces one
// the script set earlier.
std::string HeldLockLines(const std::string& giveUp)
{
    // ln puts the link inside a folder found at the name: the lock is held
    // only when the name itself reads back as this holder. A mark left by a
    // waiter that died during its few steps goes after 15 minutes.
    return R"sh(started () { LC_ALL=C TZ=UTC ps -o lstart= -p "$1" 2>/dev/null; }
HOLDER="$$ $(started $$)"
gone () {
  case $1 in '' | *[!0-9]*) return 1 ;; esac
  now=$(started "$1")
  if [ -n "$now" ]; then
    [ -n "$2" ] && [ "$now" != "$2" ]
    return
  fi
  # No answer: gone only when no process has that id, as kill and a ps that
  # lists this shell in the same answer both say.
  ! kill -0 "$1" 2>/dev/null || return 1
  set -- $(ps -o pid= -p "$1,$$" 2>/dev/null)
  [ "$*" = "$$" ]
}
unlock () { [ "$(readlink "$LOCK" 2>/dev/null)" = "$HOLDER" ] && rm -f "$LOCK"; }
unhold () {
  mark="$LOCK.${1%% *}.break"
  if ! mkdir "$mark" 2>/dev/null; then
    [ -n "$(find "$mark" -maxdepth 0 -mmin +15 2>/dev/null)" ] && rmdir "$mark" 2>/dev/null
    return 1
  fi
  [ "$(readlink "$LOCK" 2>/dev/null)" = "$1" ] && rm -f "$LOCK"
  rmdir "$mark"
}
take () { ln -s "$HOLDER" "$LOCK" 2>/dev/null && [ "$(readlink "$LOCK" 2>/dev/null)" = "$HOLDER" ]; }
# One try: the lock taken, or else a left one broken and taken, or false.
try_lock () {
  if [ -d "$LOCK" ] && [ ! -L "$LOCK" ]; then
    # An older script's lock folder, judged by its own time: no waiter
    # writes into it.
    [ -n "$(find "$LOCK" -maxdepth 0 -mmin +15 2>/dev/null)" ] && rmdir "$LOCK" 2>/dev/null && take
  elif take; then
    return 0
  elif held=$(readlink "$LOCK" 2>/dev/null); then
    gone "${held%% *}" "${held#* }" && unhold "$held" && take
  elif [ -d "$LOCK" ]; then
    # Made by an older script since the test above.
    rm -f "$LOCK/$HOLDER"
    return 1
  else
    [ -d "${LOCK%/*}" ] || )sh" +
           giveUp + R"sh(
    return 1
  fi
}
waited=0
until try_lock; do
  waited=$((waited + 1)); [ "$waited" -gt 900 ] && )sh" +
           giveUp + R"sh(; sleep 1
done
trap unlock EXIT
)sh";
}

}  // namespace Core
