/*
 * Turns property-list bytes into CF values, choosing the binary or the XML parser by how the data
 * begins; the format is reported only when parsing succeeds.
 */
#include "macos/CFPropertyList.h"

#include <string_view>

#include "macos/CFData.h"
#include "macos/PropertyListParse.h"

CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef, CFDataRef data, CFOptionFlags,
                                               CFPropertyListFormat* format, CFErrorRef* error)
{
    if (error != nullptr)
        *error = nullptr;
    if (data == nullptr)
        return nullptr;
    const std::string_view bytes(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                                 static_cast<std::size_t>(CFDataGetLength(data)));
    // substr stops at the end of short data, so fewer than six bytes go to the XML parser.
    const bool binary = bytes.substr(0, 6) == "bplist";
    CFPropertyListRef out = binary ? HostCF::ParseBinaryPropertyList(bytes) : HostCF::ParseXmlPropertyList(bytes);
    if (out != nullptr && format != nullptr)
        *format = binary ? kCFPropertyListBinaryFormat_v1_0 : kCFPropertyListXMLFormat_v1_0;
    return out;
}
