/*
 * Checks one ECDSA signature through Apple's Security framework: the strings are wrapped in Core
 * Foundation objects, a public key is built from them, and the framework hashes the message and
 * verifies. A failure at any step, from a malformed key to an object that could not be made, ends
 * as false, so callers cannot tell these apart.
 */
#include "core/UpdateSignature.h"

#include <Security/Security.h>

namespace Core::UpdateSignature {

namespace {

// One prefix byte and two 32-byte coordinates: 1 + 32 + 32 = 65.
constexpr std::size_t kPublicKeySize = 65;  // 0x04, X, Y
constexpr unsigned char kUncompressedPoint = 0x04;
constexpr int kP256Bits = 256;

CFDataRef MakeData(const std::string& bytes)
{
    return CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<CFIndex>(bytes.size()));
}

void Release(CFTypeRef object)
{
    // CFRelease must not be given null, and any create call may have returned it.
    if (object != nullptr)
        CFRelease(object);
}

}  // namespace

bool VerifyP256(const std::string& publicKey, const std::string& message, const std::string& signature)
{
    // Refuse malformed input before the platform is asked at all.
    if (publicKey.size() != kPublicKeySize || static_cast<unsigned char>(publicKey[0]) != kUncompressedPoint)
        return false;
    if (signature.empty())
        return false;

    int bits = kP256Bits;
    CFNumberRef size = CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &bits);
    const void* keys[] = {kSecAttrKeyType, kSecAttrKeyClass, kSecAttrKeySizeInBits};
    const void* values[] = {kSecAttrKeyTypeECSECPrimeRandom, kSecAttrKeyClassPublic, size};
    // The type callbacks make the dictionary retain its values, so `size` still has to be released
    // here.
    CFDictionaryRef attributes =
        size == nullptr ? nullptr
                        : CFDictionaryCreate(kCFAllocatorDefault, keys, values, 3, &kCFTypeDictionaryKeyCallBacks,
                                             &kCFTypeDictionaryValueCallBacks);
    CFDataRef keyData = MakeData(publicKey);
    CFDataRef messageData = MakeData(message);
    CFDataRef signatureData = MakeData(signature);

    SecKeyRef key = nullptr;
    if (keyData != nullptr && attributes != nullptr)
        key = SecKeyCreateWithData(keyData, attributes, nullptr);
    bool valid = false;
    if (key != nullptr && messageData != nullptr && signatureData != nullptr)
        valid = SecKeyVerifySignature(key, kSecKeyAlgorithmECDSASignatureMessageX962SHA256, messageData, signatureData,
                                      nullptr);

    // Past the early returns there is one exit, so each created object is released once whatever
    // failed.
    Release(key);
    Release(signatureData);
    Release(messageData);
    Release(keyData);
    Release(attributes);
    Release(size);
    return valid;
}

}  // namespace Core::UpdateSignature
