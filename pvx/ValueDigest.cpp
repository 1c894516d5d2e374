#include "pvx/ValueDigest.h"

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

}  // namespace Pvx::DocxXml
