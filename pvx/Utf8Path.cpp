#include "pvx/Utf8Path.h"

#include <CoreFoundation/CoreFoundation.h>

#include "core/Ascii.h"
#include "core/CFText.h"

namespace Pvx::Utf8Path {

std::filesystem::path PathOf(const std::string& utf8)
{
    // Appending a byte range keeps the bytes as the native (byte) string;
    // the u8path/char8_t route would validate and may convert.
    std::filesystem::path path;
    path.concat(utf8.begin(), utf8.end());
    return path;
}

std::string Utf8Of(const std::filesystem::path& path) { return path.native(); }

std::string FileKey(const std::string& path)
{
    CFStringRef text = path.find('\0') == std::string::npos
                           ? CFStringCreateWithCString(kCFAllocatorDefault, path.c_str(), kCFStringEncodingUTF8)
                           : nullptr;
    if (text == nullptr)
        return Core::LowerAscii(path);
    // Folded as the file system compares (canonical, no locale), then
    // decomposed: a fold may leave a letter its composed form.
    CFMutableStringRef key = CFStringCreateMutableCopy(kCFAllocatorDefault, 0, text);
    CFRelease(text);
    CFStringFold(key, kCFCompareCaseInsensitive, nullptr);
    CFStringNormalize(key, kCFStringNormalizationFormD);
    std::string folded = Core::CFText(key);
    CFRelease(key);
    return folded;
}

}  // namespace Pvx::Utf8Path
