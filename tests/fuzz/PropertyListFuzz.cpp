// CoreFoundation's property-list reading as the stand-in does it: the
// bundles' Info.plist and the Add-On Manager preferences go through it.
#include <cstddef>
#include <cstdint>

#include "macos/CFData.h"
#include "macos/CFPropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFDataRef bytes = CFDataCreate(nullptr, data, static_cast<CFIndex>(size));
    CFPropertyListRef list = CFPropertyListCreateWithData(nullptr, bytes, kCFPropertyListImmutable, nullptr, nullptr);
    // As on the Mac, releasing nothing aborts.
    if (list != nullptr)
        CFRelease(list);
    if (bytes != nullptr)
        CFRelease(bytes);
    return 0;
}
