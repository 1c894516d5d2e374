#pragma once
// The one place where UTF-8 text and file-system paths meet. No locale or
// wide-character conversion ever touches a path: the bytes pass unchanged.
#include <filesystem>
#include <string>

namespace Pvx::Utf8Path {

// A path whose native text is exactly these bytes (no validation).
std::filesystem::path PathOf(const std::string& utf8);

// The path's native text, byte for byte.
std::string Utf8Of(const std::filesystem::path& path);

// The key under which the Mac's file system finds the path: names that
// differ only in letter case or in Unicode form (the NFC typed, the NFD the
// Finder writes) are one file there, so they have one key. Text that is not
// UTF-8 keeps its bytes, but for the case of A to Z.
std::string FileKey(const std::string& path);

}  // namespace Pvx::Utf8Path
