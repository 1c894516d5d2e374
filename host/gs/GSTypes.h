#pragma once
// Basic value types of the host's frameworks.
#include <cstddef>
#include <cstdint>

using Int8 = std::int8_t;
using UInt8 = std::uint8_t;
using Int16 = std::int16_t;
using UInt16 = std::uint16_t;
using Int32 = std::int32_t;
using UInt32 = std::uint32_t;
using Int64 = std::int64_t;
using UInt64 = std::uint64_t;
using USize = std::uint32_t;
using UniChar = char16_t;

// Host result codes: 0 is success, everything else a failure.
using GSErrCode = Int32;
constexpr GSErrCode NoError = 0;

using GSResID = Int16;
using GSFlags = UInt32;
using GSPtr = char*;
using GSHandle = char**;

// Four-character codes ("KxNr") as the host stores them: first character in
// the highest byte.
using GSType = UInt32;
constexpr GSType GSTypeFromChars(const char (&text)[5])
{
    return (static_cast<UInt32>(static_cast<UInt8>(text[0])) << 24) |
           (static_cast<UInt32>(static_cast<UInt8>(text[1])) << 16) |
           (static_cast<UInt32>(static_cast<UInt8>(text[2])) << 8) | static_cast<UInt32>(static_cast<UInt8>(text[3]));
}

namespace GS {
using IntPtr = std::intptr_t;
using UIntPtr = std::uintptr_t;
constexpr USize MaxUSize = 0xFFFFFFFFu;
}  // namespace GS
