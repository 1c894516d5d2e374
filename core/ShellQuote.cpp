/*
 * Makes texts fit for shell scripts, as one quoted word or without control bytes.
 */
#include "core/ShellQuote.h"

namespace Core {

std::string ShellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::string WithoutControlBytes(const std::string& text)
{
    std::string out;
    // The cast keeps UTF-8 bytes above 0x7F, which are negative where char is signed.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x20)
            out += c;
    return out;
}

}  // namespace Core
