/*
 * Copies CoreFoundation values into UTF-8 std::strings, which stay valid after the source object
 * is released.
 */
#include "core/CFText.h"

#include <vector>

namespace Core {

std::string CFText(CFTypeRef text)
{
    if (text == nullptr || CFGetTypeID(text) != CFStringGetTypeID())
        return std::string();
    const auto string = static_cast<CFStringRef>(text);
    // The worst case, not the real length: 5 UTF-16 units may need 15 bytes, plus one for the
    // closing zero.
    const CFIndex size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1;
    std::vector<char> buffer(static_cast<std::size_t>(size));
    if (!CFStringGetCString(string, buffer.data(), size, kCFStringEncodingUTF8))
        return std::string();
    return buffer.data();
}

std::string BundleInfoText(CFBundleRef bundle, const char* key)
{
    CFStringRef name = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    // A Get call: the value is borrowed from the bundle, so only the name is released.
    CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(bundle, name);
    CFRelease(name);
    return CFText(value);
}

}  // namespace Core
