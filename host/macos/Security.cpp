#include "macos/Security.h"

#include <memory>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

namespace Security {

namespace {

// SubjectPublicKeyInfo header of an uncompressed P-256 point:
// SEQUENCE { SEQUENCE { id-ecPublicKey, prime256v1 }, BIT STRING (66 bytes) }.
const unsigned char kP256SpkiPrefix[] = {
    0x30, 0x59, 0x30, 0x13, 0x06, 0x07, 0x2a, 0x86, 0x48, 0xce, 0x3d, 0x02, 0x01,
    0x06, 0x08, 0x2a, 0x86, 0x48, 0xce, 0x3d, 0x03, 0x01, 0x07, 0x03, 0x42, 0x00,
};
constexpr size_t kPointSize = 65;

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

// Decoding checks that the point lies on the curve; null otherwise.
PkeyPtr MakePublicKey(const std::string& point)
{
    if (point.size() != kPointSize || static_cast<unsigned char>(point[0]) != 0x04)
        return nullptr;
    std::string der(reinterpret_cast<const char*>(kP256SpkiPrefix), sizeof kP256SpkiPrefix);
    der += point;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
    PkeyPtr key(d2i_PUBKEY(nullptr, &p, static_cast<long>(der.size())));
    if (key && p != reinterpret_cast<const unsigned char*>(der.data()) + der.size())
        return nullptr;
    return key;
}

}  // namespace

bool VerifyP256Sha256(const std::string& publicKey, const std::string& message,
                      const std::string& derSignature)
{
    if (derSignature.empty())
        return false;
    bool valid = false;
    PkeyPtr key = MakePublicKey(publicKey);
    MdCtxPtr ctx(key ? EVP_MD_CTX_new() : nullptr);
    if (ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) == 1) {
        valid = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(derSignature.data()),
                                 derSignature.size(),
                                 reinterpret_cast<const unsigned char*>(message.data()),
                                 message.size()) == 1;
    }
    // A refused key or signature leaves entries on this thread's error queue;
    // drop them so that they are not read as another library call's failure.
    ERR_clear_error();
    return valid;
}

}  // namespace Security
