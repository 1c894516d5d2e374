/*
 * Checks P-256 ECDSA signatures with OpenSSL behind the framework's call signatures.
 * SecKeyCreateWithData vets the attribute dictionary, puts a fixed DER header before the raw point
 * and has OpenSSL decode the result into a key object. SecKeyVerifySignature takes that object and
 * runs one digest-and-verify over the whole message. Both report through the return value and the
 * optional error pointer, and both leave this thread's OpenSSL error queue empty after using the
 * library.
 */
#include "macos/Security.h"

#include <memory>
#include <string>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include "macos/CFObject.h"

struct __CFError : HostCF::Object {
    __CFError() : Object(HostCF::kError) { }
};

// Takes over the reference to k and frees it on destruction, so whoever passes a key in must not
// free it as well.
struct __SecKey : HostCF::Object {
    explicit __SecKey(EVP_PKEY* k) : Object(HostCF::kSecKey), key(k) { }
    ~__SecKey() override { EVP_PKEY_free(key); }
    EVP_PKEY* key;
};

// The framework's constants keep the texts they have on macOS.
const CFStringRef kSecAttrKeyType = new __CFString("type", true);
const CFStringRef kSecAttrKeyTypeECSECPrimeRandom = new __CFString("73", true);
const CFStringRef kSecAttrKeyClass = new __CFString("kcls", true);
const CFStringRef kSecAttrKeyClassPublic = new __CFString("0", true);
const CFStringRef kSecAttrKeySizeInBits = new __CFString("bsiz", true);
const SecKeyAlgorithm kSecKeyAlgorithmECDSASignatureMessageX962SHA256 =
    new __CFString("algid:sign:ECDSA:message-X962:SHA256", true);

namespace {

// SubjectPublicKeyInfo header of an uncompressed P-256 point:
// SEQUENCE { SEQUENCE { id-ecPublicKey, prime256v1 }, BIT STRING (66 bytes) }.
const unsigned char kP256SpkiPrefix[] = {
    0x30, 0x59, 0x30, 0x13, 0x06, 0x07, 0x2a, 0x86, 0x48, 0xce, 0x3d, 0x02, 0x01,
    0x06, 0x08, 0x2a, 0x86, 0x48, 0xce, 0x3d, 0x03, 0x01, 0x07, 0x03, 0x42, 0x00,
};
// The 0x04 marker and two 32-byte coordinates: 1 + 32 + 32 = 65.
constexpr size_t kPointSize = 65;
constexpr int kP256Bits = 256;

struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

// Compares text, not pointers, so a caller's own string "73" matches the constant. The type test
// must come before the cast, which checks nothing itself.
bool Is(CFTypeRef value, CFStringRef expected)
{
    return value != nullptr && CFGetTypeID(value) == CFStringGetTypeID() &&
           static_cast<CFStringRef>(value)->utf8 == expected->utf8;
}

bool AttributesSayP256Public(CFDictionaryRef attributes)
{
    if (attributes == nullptr || CFGetTypeID(attributes) != CFDictionaryGetTypeID())
        return false;
    // An absent attribute comes back as null, which Is refuses, so both entries are mandatory.
    if (!Is(CFDictionaryGetValue(attributes, kSecAttrKeyType), kSecAttrKeyTypeECSECPrimeRandom) ||
        !Is(CFDictionaryGetValue(attributes, kSecAttrKeyClass), kSecAttrKeyClassPublic))
        return false;
    // The size may be given as a number or as its decimal text.
    CFTypeRef size = CFDictionaryGetValue(attributes, kSecAttrKeySizeInBits);
    if (size != nullptr && CFGetTypeID(size) == CFNumberGetTypeID()) {
        int bits = 0;
        // A failed conversion refuses the key instead of comparing the initial 0.
        return CFNumberGetValue(static_cast<CFNumberRef>(size), kCFNumberIntType, &bits) && bits == kP256Bits;
    }
    return size != nullptr && CFGetTypeID(size) == CFStringGetTypeID() &&
           static_cast<CFStringRef>(size)->utf8 == std::to_string(kP256Bits);
}

// Decoding checks that the point lies on the curve; null otherwise.
EVP_PKEY* DecodePoint(const std::string& point)
{
    // The size test comes first so that point[0] exists. The header's lengths are fixed for 65
    // bytes, so a 33-byte compressed point could not be wrapped by it.
    if (point.size() != kPointSize || static_cast<unsigned char>(point[0]) != 0x04)
        return nullptr;
    std::string der(reinterpret_cast<const char*>(kP256SpkiPrefix), sizeof kP256SpkiPrefix);
    der += point;
    // d2i_PUBKEY moves this pointer past what it has read, which the check below depends on.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
    EVP_PKEY* key = d2i_PUBKEY(nullptr, &p, static_cast<long>(der.size()));
    // The decoder stops at the end of the structure and ignores what follows. Requiring p to reach
    // the end means all 91 bytes (26 of header, 65 of point) were used.
    if (key != nullptr && p != reinterpret_cast<const unsigned char*>(der.data()) + der.size()) {
        EVP_PKEY_free(key);
        key = nullptr;
    }
    return key;
}

bool IsData(CFTypeRef value) { return value != nullptr && CFGetTypeID(value) == CFDataGetTypeID(); }

// Success writes null, so a caller's variable never keeps an older error after a call.
void SetError(CFErrorRef* error, bool failed)
{
    if (error != nullptr)
        *error = failed ? new __CFError : nullptr;
}

}  // namespace

CFTypeID SecKeyGetTypeID() { return HostCF::kSecKey; }

SecKeyRef SecKeyCreateWithData(CFDataRef keyData, CFDictionaryRef attributes, CFErrorRef* error)
{
    EVP_PKEY* key = nullptr;
    // When either check fails, key stays null and OpenSSL is not asked to decode anything.
    if (IsData(keyData) && AttributesSayP256Public(attributes))
        key = DecodePoint(keyData->bytes);
    // A refused key leaves entries on this thread's error queue; drop them so
    // that they are not read as another library call's failure.
    ERR_clear_error();
    SetError(error, key == nullptr);
    return key == nullptr ? nullptr : new __SecKey(key);
}

Boolean SecKeyVerifySignature(SecKeyRef key, SecKeyAlgorithm algorithm, CFDataRef signedData, CFDataRef signature,
                              CFErrorRef* error)
{
    bool valid = false;
    // The type test guards the later read of key->key. An empty message is allowed, an empty
    // signature is not.
    if (key != nullptr && CFGetTypeID(key) == HostCF::kSecKey &&
        Is(algorithm, kSecKeyAlgorithmECDSASignatureMessageX962SHA256) && IsData(signedData) && IsData(signature) &&
        !signature->bytes.empty()) {
        // Each call has its own context, so concurrent verifications share no digest state.
        MdCtxPtr ctx(EVP_MD_CTX_new());
        if (ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key->key) == 1) {
            const std::string& sig = signature->bytes;
            const std::string& message = signedData->bytes;
            // Only 1 means a match: 0 is a mismatch and a negative value an error, which would
            // turn into true without the comparison.
            valid = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(sig.data()), sig.size(),
                                     reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
        }
        ERR_clear_error();
    }
    SetError(error, !valid);
    return valid;
}
