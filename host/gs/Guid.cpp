/*
 * Converts between GUID text and sixteen stored bytes. Parsing collects the bytes in text order
 * first, then rebuilds the leading three groups as numbers and copies those into storage, so their
 * byte order follows the machine. Printing reads them back the same way, which makes the two
 * directions agree.
 */
#include "gs/Guid.h"

#include <cstdio>
#include <string>

#include "text/CharCodes.h"

namespace GS {
namespace {

using HostText::HexValue;

}  // namespace

Guid::Guid(const char* text) { ConvertFromString(text); }
Guid::Guid(const UniString& text) { ConvertFromString(text.ToUtf8().c_str()); }

bool Guid::ConvertFromString(const char* text)
{
    if (text == nullptr)
        return false;
    std::string s(text);
    if (s.size() == 38 && s.front() == '{' && s.back() == '}')
        s = s.substr(1, 36);
    if (s.size() != 36 || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-')
        return false;
    UInt8 raw[16];  // the 16 bytes in text order
    int n = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23)
            continue;
        const int hi = HexValue(s[i]);
        // The groups hold 8, 4, 4, 4 and 12 digits, all even, so a pair starting on a digit
        // neither meets a dash nor runs past the end.
        const int lo = HexValue(s[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        raw[n++] = static_cast<UInt8>(hi * 16 + lo);
        ++i;
    }
    // For 0AEB8D1C the number is 0x0AEB8D1C, which a little-endian machine stores as 1C 8D EB 0A.
    // Storage is untouched until the whole text has passed.
    const UInt32 d1 = (UInt32(raw[0]) << 24) | (UInt32(raw[1]) << 16) | (UInt32(raw[2]) << 8) | raw[3];
    const UInt16 d2 = static_cast<UInt16>((raw[4] << 8) | raw[5]);
    const UInt16 d3 = static_cast<UInt16>((raw[6] << 8) | raw[7]);
    std::memcpy(bytes_.data(), &d1, 4);
    std::memcpy(bytes_.data() + 4, &d2, 2);
    std::memcpy(bytes_.data() + 6, &d3, 2);
    std::memcpy(bytes_.data() + 8, raw + 8, 8);
    return true;
}

UniString Guid::ToUniString() const
{
    UInt32 d1;
    UInt16 d2, d3;
    std::memcpy(&d1, bytes_.data(), 4);
    std::memcpy(&d2, bytes_.data() + 4, 2);
    std::memcpy(&d3, bytes_.data() + 6, 2);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", d1, d2, d3, bytes_[8], bytes_[9],
                  bytes_[10], bytes_[11], bytes_[12], bytes_[13], bytes_[14], bytes_[15]);
    return UniString(buf);
}

bool Guid::IsNull() const
{
    for (UInt8 b : bytes_)
        if (b != 0)
            return false;
    return true;
}

std::array<UInt32, 4> Guid::Words() const
{
    std::array<UInt32, 4> words;
    std::memcpy(words.data(), bytes_.data(), 16);
    return words;
}

}  // namespace GS
