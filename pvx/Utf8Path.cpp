#include "pvx/Utf8Path.h"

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

}  // namespace Pvx::Utf8Path
