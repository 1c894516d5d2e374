#pragma once
// Byte-wise ASCII classes that must not depend on the C locale.
#include <string>

namespace Core {

// The small letter for A to Z; every other byte unchanged.
inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A case-blind key: only A-Z are lowered; every other byte, including each
// byte of a multi-byte character, is kept.
inline std::string LowerAscii(std::string text)
{
    for (char& c : text)
        c = LowerAscii(c);
    return text;
}

// 0 to 15 for a hexadecimal digit of either case; -1 for any other byte.
inline int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace Core
