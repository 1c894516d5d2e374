/*
 * Computes SHA-256 digests and lists folder trees in a form that can be compared. Both hashing
 * functions end in Sha256Hex, so a file and a text with the same bytes give the same string.
 * DigestTree walks a folder and calls Sha256File for each regular file, taking its empty result as
 * a failure of the whole listing.
 */
#include "core/FileHash.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include <CommonCrypto/CommonDigest.h>

#include "core/RegularFile.h"

namespace Core {

namespace {

constexpr std::size_t kHashChunk = 65536;
// Ties the library's digest length to the 32 written out in Sha256Hex's parameter.
static_assert(CC_SHA256_DIGEST_LENGTH == 32);

}  // namespace

std::string Sha256File(const std::string& path)
{
    // A FIFO planted in a staged copy must not stop the thread that checks it.
    const int fd = OpenRegularFile(path.c_str());
    if (fd < 0)
        return std::string();
    CC_SHA256_CTX context;
    CC_SHA256_Init(&context);
    std::vector<char> chunk(kHashChunk);
    bool failed = false;
    for (;;) {
        const ssize_t n = read(fd, chunk.data(), chunk.size());
        if (n > 0)
            CC_SHA256_Update(&context, chunk.data(), static_cast<CC_LONG>(n));
        else if (n == 0)
            break;
        else if (errno != EINTR) {
            // A read interrupted by a signal is tried again; another error discards the digest,
            // which would cover only part of the file.
            failed = true;
            break;
        }
    }
    close(fd);
    if (failed)
        return std::string();
    unsigned char digest[CC_SHA256_DIGEST_LENGTH];
    CC_SHA256_Final(digest, &context);
    return Sha256Hex(digest);
}

std::string Sha256Text(const std::string& bytes)
{
    unsigned char digest[CC_SHA256_DIGEST_LENGTH];
    // The length is passed as a 32-bit CC_LONG, so the text must be shorter than 4 GiB.
    CC_SHA256(bytes.data(), static_cast<CC_LONG>(bytes.size()), digest);
    return Sha256Hex(digest);
}

std::string Sha256Hex(const unsigned char (&digest)[32])
{
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(64);
    for (const unsigned char byte : digest) {
        // High half first: 0xA7 gives index 10, then 7, so "a7".
        hex += kHex[byte >> 4];
        hex += kHex[byte & 15];
    }
    return hex;
}

bool DigestTree(const std::string& root, std::vector<TreeEntry>& entries)
{
    namespace fs = std::filesystem;
    entries.clear();
    std::error_code ec;
    // symlink_status does not follow links, so a root that is itself a link is refused.
    if (!fs::is_directory(fs::symlink_status(root, ec)))
        return false;
    const fs::path base(root);
    fs::recursive_directory_iterator it(base, ec), end;
    // A failed increment also ends the walk; the check of `ec` after the loop tells that from a
    // complete listing.
    for (; !ec && it != end; it.increment(ec)) {
        TreeEntry entry;
        entry.path = it->path().lexically_relative(base).string();
        // Names and link targets with a line feed or a backslash could pass
        // for other lines of the administrator step's listing.
        if (it->path().filename().string().find_first_of("\n\\") != std::string::npos)
            return false;
        // The entry's own status, so that a link to a folder is recorded as 'l', not as 'd'.
        const fs::file_status status = it->symlink_status(ec);
        if (ec)
            return false;
        if (fs::is_symlink(status)) {
            entry.kind = 'l';
            entry.digest = fs::read_symlink(it->path(), ec).string();
            if (entry.digest.find_first_of("\n\\") != std::string::npos)
                return false;
        } else if (fs::is_directory(status)) {
            entry.kind = 'd';
        } else if (fs::is_regular_file(status)) {
            entry.kind = 'f';
            entry.digest = Sha256File(it->path().string());
            // A real digest has 64 digits, so empty can only mean the file could not be read.
            if (entry.digest.empty())
                return false;
        } else {
            return false;
        }
        if (ec)
            return false;
        entries.push_back(std::move(entry));
    }
    if (ec)
        return false;
    // Directory order is unspecified; sorting lets equal trees compare equal entry by entry. After
    // a false return the list may be partly filled and unsorted.
    std::sort(entries.begin(), entries.end(), [](const TreeEntry& a, const TreeEntry& b) { return a.path < b.path; });
    return true;
}

}  // namespace Core
