#include "core/ScriptLock.h"

namespace Core {

std::string LockLines(const std::string& giveUp)
{
    return "waited=0\n"
           "until mkdir \"$LOCK\" 2>/dev/null; do\n"
           "  if [ -n \"$(find \"$LOCK\" -maxdepth 0 -mmin +15 2>/dev/null)\" ]; then rmdir \"$LOCK\" 2>/dev/null; "
           "continue; fi\n"
           "  waited=$((waited + 1)); [ \"$waited\" -gt 900 ] && " +
           giveUp +
           "; sleep 1\n"
           "done\n";
}

}  // namespace Core
