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

}  // namespace Pvx::DocxXml
