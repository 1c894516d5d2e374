#pragma once
// The host's GUID: 16 bytes, written as text "0AEB8D1C-7E91-4295-8797-A2761ECACDBB".
// The first group is one 32-bit number, the next two 16-bit numbers, the rest
// bytes in text order; stored in the machine's byte order like the host does.
#include <array>
#include <cstring>

#include "gs/GSTypes.h"
#include "gs/UniString.h"

namespace GS {

class Guid {
public:
    Guid() = default;
    // Malformed text gives the zero GUID.
    explicit Guid(const char* text);
    explicit Guid(const UniString& text);

    // Parses "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (hex digits in either case,
    // optionally in braces); false and no change on malformed text.
    bool ConvertFromString(const char* text);
    UniString ToUniString() const;

    bool IsNull() const;
    void Clear() { bytes_ = {}; }

    // The storage read as four 32-bit words in the machine's byte order.
    std::array<UInt32, 4> Words() const;
    const UInt8* Bytes() const { return bytes_.data(); }
    UInt8* Bytes() { return bytes_.data(); }

    bool operator==(const Guid& other) const { return bytes_ == other.bytes_; }
    bool operator!=(const Guid& other) const { return bytes_ != other.bytes_; }
    bool operator<(const Guid& other) const { return bytes_ < other.bytes_; }

private:
    std::array<UInt8, 16> bytes_{};
};

static_assert(sizeof(Guid) == 16);

}  // namespace GS
