#pragma once
// SHA-256 of files and of whole folder trees, through CommonCrypto.
#include <string>
#include <vector>

namespace Core {

// The file's SHA-256 as 64 lower-case hexadecimal digits, read in chunks of
// 64 KB; empty when the file cannot be opened.
std::string Sha256File(const std::string& path);

// The SHA-256 of bytes in memory, in the same form.
std::string Sha256Text(const std::string& bytes);

// A finished SHA-256 digest (CC_SHA256_DIGEST_LENGTH bytes) in the same form.
std::string Sha256Hex(const unsigned char (&digest)[32]);

// One entry of a folder tree, by its path below the root.
struct TreeEntry {
    std::string path;
    char kind = 0;       // 'd' folder, 'f' file, 'l' symbolic link
    std::string digest;  // a file's SHA-256, a link's target text
    bool operator==(const TreeEntry&) const = default;
};

// Every entry below `root` (the root itself left out), sorted by path; links
// are recorded, never followed. False when any part cannot be read, an entry
// is something else than a folder, a file or a link, or a name or a link's
// target holds a line feed or a backslash.
bool DigestTree(const std::string& root, std::vector<TreeEntry>& entries);

}  // namespace Core
