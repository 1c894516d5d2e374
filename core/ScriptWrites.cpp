#include "core/ScriptWrites.h"

namespace Core {

std::string ScriptWriteFunctions()
{
    // The test before the open is all a shell has: it opens no file without
    // following links or without waiting on a FIFO.
    return "foreign () { [ -L \"$1\" ] || { [ -e \"$1\" ] && [ ! -f \"$1\" ]; }; }\n"
           "keep () { if foreign \"$2\" || ! mv -f \"$1\" \"$2\" 2>/dev/null; then rm -f \"$1\"; return 1; fi; }\n"
           "put () { foreign \"$1\" && return 1; PUT=$(mktemp \"$1.XXXXXX\" 2>/dev/null) || return 1; "
           "if printf '%s\\n' \"$2\" > \"$PUT\"; then keep \"$PUT\" \"$1\"; else rm -f \"$PUT\"; return 1; fi; }\n"
           "add () { foreign \"$1\" || { printf '%s\\n' \"$2\" >> \"$1\"; } 2>/dev/null; return 0; }\n";
}

}  // namespace Core
