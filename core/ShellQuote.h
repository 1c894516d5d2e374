#pragma once
// Texts written into the suite's shell scripts.
#include <string>

namespace Core {

// The text as one word for /bin/sh: in single quotes, each single quote
// inside written as quote, backslash, quote, quote.
std::string ShellQuote(const std::string& text);

// The text without bytes below 0x20, for a script's comment lines and echoed
// log texts: no value can end a comment or a log line early.
std::string WithoutControlBytes(const std::string& text);

}  // namespace Core
