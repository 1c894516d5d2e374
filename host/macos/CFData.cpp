/*
 * Holds a private copy of the given bytes, so the caller's buffer may go afterwards; the getters
 * accept null.
 */
#include "macos/CFData.h"

#include "macos/CFObject.h"

CFTypeID CFDataGetTypeID() { return HostCF::kData; }

CFDataRef CFDataCreate(CFAllocatorRef, const unsigned char* bytes, CFIndex length)
{
    if (length < 0 || (bytes == nullptr && length > 0))
        return nullptr;
    auto* data = new __CFData;
    if (length > 0)
        data->bytes.assign(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    return data;
}

CFIndex CFDataGetLength(CFDataRef data) { return data == nullptr ? 0 : static_cast<CFIndex>(data->bytes.size()); }

const unsigned char* CFDataGetBytePtr(CFDataRef data)
{
    // Points into the object's own storage, so it is valid only while the data object lives.
    return data == nullptr ? nullptr : reinterpret_cast<const unsigned char*>(data->bytes.data());
}
