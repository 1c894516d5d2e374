/*
 * Builds and reads the short records that stand for a written text. The RecordOf functions join
 * the outputs of DigestOf, CharacterCount and FollowerDigest with blanks, and ReadRecord splits
 * them at the same places. It relies on the digest being exactly 64 digits long, so the writing
 * and the reading side must change together.
 */
#include "pvx/ValueDigest.h"

#include <algorithm>

#include "core/FileHash.h"

namespace Pvx::DocxXml {

ValueDigest::ValueDigest() { CC_SHA256_Init(&context_); }

void ValueDigest::Add(std::string_view text)
{
    CC_SHA256_Update(&context_, text.data(), static_cast<CC_LONG>(text.size()));
}

std::string ValueDigest::Hex() const
{
    // The context is a plain record: finishing a copy leaves this one open.
    CC_SHA256_CTX copy = context_;
    unsigned char digest[CC_SHA256_DIGEST_LENGTH];
    CC_SHA256_Final(digest, &copy);
    return Core::Sha256Hex(digest);
}

std::string DigestOf(std::string_view text)
{
    ValueDigest digest;
    digest.Add(text);
    return digest.Hex();
}

size_t CharacterCount(std::string_view text)
{
    size_t count = 0;
    // Continuation bytes have the bits 10xxxxxx and are not counted: the two bytes C3 A9 make one
    // character.
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

std::string RecordOf(std::string_view text) { return DigestOf(text) + ' ' + std::to_string(CharacterCount(text)); }

std::string FollowerDigest(std::string_view text, FollowerEnd end)
{
    ValueDigest digest;
    // The end mark is hashed ahead of the text, so the same following text with a different stop
    // gives a different digest.
    const char mark = static_cast<char>(end);
    digest.Add(std::string_view(&mark, 1));
    digest.Add(text);
    return digest.Hex();
}

std::string RecordOf(std::string_view text, std::string_view follower, FollowerEnd end)
{
    return RecordOf(text) + ' ' + FollowerDigest(follower, end);
}

namespace {

constexpr size_t kHexDigits = 64;

bool IsDigest(std::string_view text)
{
    return text.size() == kHexDigits && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

}  // namespace

ValueRecord ReadRecord(std::string_view record)
{
    // Eighteen digits always fit in 64 bits, so stoull below cannot overflow.
    constexpr size_t kMaxLengthDigits = 18;
    ValueRecord read;
    // Set first as the fallback; the parts are stored only after all of them have passed, so no
    // half-read record is returned.
    read.digest = std::string(record);
    if (record.size() <= kHexDigits + 1 || record[kHexDigits] != ' ')
        return read;
    std::string_view length = record.substr(kHexDigits + 1);
    std::string_view follower;
    if (const size_t blank = length.find(' '); blank != std::string_view::npos) {
        follower = length.substr(blank + 1);
        length = length.substr(0, blank);
        if (!IsDigest(follower))
            return read;
    }
    if (length.empty() || length.size() > kMaxLengthDigits ||
        !std::all_of(length.begin(), length.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return read;
    read.digest = std::string(record.substr(0, kHexDigits));
    read.characters = std::stoull(std::string(length));
    read.hasLength = true;
    read.follower = std::string(follower);
    return read;
}

}  // namespace Pvx::DocxXml
