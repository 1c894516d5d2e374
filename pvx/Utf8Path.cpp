#include "pvx/Utf8Path.h"

#include "core/Ascii.h"

namespace Pvx::Utf8Path {

std::filesystem::path PathOf(const std::string& utf8)
{
    // Appending a byte range keeps the bytes as the native (byte) string;
    // the u8path/char8_t route would validate and may convert.
    std::filesystem::path path;
    path.concat(utf8.begin(), utf8.end());
    return path;
}

std::string Utf8Of(const std::filesystem::path& path)
{
    return path.native();
}

std::string LowerAscii(const std::string& text)
{
    std::string lowered(text);
    for (char& c : lowered)
        c = Core::LowerAscii(c);
    return lowered;
}

}  // namespace Pvx::Utf8Path
