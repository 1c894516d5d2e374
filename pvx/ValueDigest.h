#pragma once
// Digests of the text Pavox writes into a field bookmark, kept in the
// document's custom properties: enough to tell whether the text is still
// what was written, without keeping the text itself in the document.
#include <string>
#include <string_view>

#include <CommonCrypto/CommonDigest.h>

namespace Pvx::DocxXml {

// SHA-256 over text given piece by piece; the digest can be read after any
// piece and more text added afterwards.
class ValueDigest {
public:
    ValueDigest();
    void Add(std::string_view text);
    // 64 lower-case hexadecimal digits of the text added so far.
    std::string Hex() const;

private:
    CC_SHA256_CTX context_;
};

// The digest of one text, as ValueDigest gives it.
std::string DigestOf(std::string_view text);

// What a letter records for the text written into one field bookmark: its
// digest, a blank and its length in characters, so a re-sync can tell how
// many characters another program moved out of the bookmark, then a blank
// and the digest of what followed the text in its paragraph, so it can tell
// that program's move from a user's edit. Letters of earlier versions record
// the digest and the length, or the digest alone.
struct ValueRecord {
    std::string digest;
    size_t characters = 0;
    bool hasLength = false;
    std::string follower;  // empty when not recorded
};

// How many characters of what follows a value its record keeps.
inline constexpr size_t kFollowerCharacters = 16;

// Where the text that followed a value stopped before that many characters.
enum class FollowerEnd : char {
    Counted = 'c',        // it did not: that many characters
    Enclosing = 'e',      // the element holding the bookmark (its paragraph) ended
    FieldBookmark = 'f',  // another field bookmark's start or end
    Other = 'o',          // anything else that is not a plain run of text
};

// The record of one text, as a letter keeps it, without what followed it.
std::string RecordOf(std::string_view text);
// The digest a record keeps of what followed its text.
std::string FollowerDigest(std::string_view text, FollowerEnd end);
// The record of one text and what followed it.
std::string RecordOf(std::string_view text, std::string_view follower, FollowerEnd end);
// A record as a letter keeps it; one of another form keeps its whole text
// as the digest, which no text has.
ValueRecord ReadRecord(std::string_view record);
// Code points of UTF-8 text: the bytes that do not continue a sequence.
size_t CharacterCount(std::string_view text);

}  // namespace Pvx::DocxXml
