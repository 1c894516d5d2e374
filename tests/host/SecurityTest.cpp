/*
 * Exercises the SecKey and CC_SHA256 calls declared under macos/: which keys are accepted, which
 * signatures verify and which digests come out. The key tests take a fresh SigningKey, wrap its
 * public point in CF data, pair it with a dictionary from Attributes and hand both to
 * SecKeyCreateWithData. The CF objects they create go into a Ref, which releases them when the
 * scope ends, even if an ASSERT returns early. The digest test needs no CF objects and compares
 * hex text with fixed values.
 */
#include <gtest/gtest.h>

#include <string>

#include "ReleaseSigner.h"
#include "macos/CommonDigest.h"
#include "macos/Security.h"

namespace {

// Owns one CF reference for the length of a test.
struct Ref {
    // Takes over a reference the caller already owns. Nothing is retained here, so an object the
    // test did not create must not be passed in.
    explicit Ref(CFTypeRef o) : object(o) { }
    ~Ref()
    {
        // Null is a normal content, since a refused key and an absent error both arrive as null,
        // and CFRelease must not be given one.
        if (object != nullptr)
            CFRelease(object);
    }
    CFTypeRef object;
};

// The length is passed explicitly, so zero bytes inside a key point or signature are kept. The
// caller owns the result.
CFDataRef Data(const std::string& bytes)
{
    return CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<CFIndex>(bytes.size()));
}

CFDictionaryRef Attributes(CFStringRef type, CFStringRef keyClass, int bits)
{
    CFNumberRef size = CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &bits);
    const void* keys[] = {kSecAttrKeyType, kSecAttrKeyClass, kSecAttrKeySizeInBits};
    const void* values[] = {type, keyClass, size};
    // The type callbacks make the dictionary retain its values, which is what allows the number to
    // be released next. The count must match both arrays.
    CFDictionaryRef dict = CFDictionaryCreate(kCFAllocatorDefault, keys, values, 3, &kCFTypeDictionaryKeyCallBacks,
                                              &kCFTypeDictionaryValueCallBacks);
    CFRelease(size);  // the dictionary holds its own reference
    return dict;
}

std::string Hex(const unsigned char* bytes, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        // The high half comes first: 0xba gives digits[11] and digits[10], "ba".
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

TEST(SecurityStandIn, KeyNeedsP256PublicAttributesAndAPointOnTheCurve)
{
    kxvtest::SigningKey signer;
    Ref point(Data(signer.PublicPoint()));
    CFStringRef other = CFStringCreateWithCString(kCFAllocatorDefault, "42", kCFStringEncodingUTF8);
    Ref otherRef(other);
    // Each refused row differs from the accepted first one in a single field, so a failure points
    // at the attribute that was not checked.
    struct Case {
        CFStringRef type, keyClass;
        int bits;
        bool made;
    } cases[] = {
        {kSecAttrKeyTypeECSECPrimeRandom, kSecAttrKeyClassPublic, 256, true},
        {other, kSecAttrKeyClassPublic, 256, false},
        {kSecAttrKeyTypeECSECPrimeRandom, other, 256, false},
        {kSecAttrKeyTypeECSECPrimeRandom, kSecAttrKeyClassPublic, 384, false},
    };
    for (const Case& c : cases) {
        Ref attributes(Attributes(c.type, c.keyClass, c.bits));
        CFErrorRef error = nullptr;
        Ref key(SecKeyCreateWithData(static_cast<CFDataRef>(point.object),
                                     static_cast<CFDictionaryRef>(attributes.object), &error));
        // Wrapped only after the call, because the Ref copies the pointer and the call may have
        // set it.
        Ref errorRef(error);
        // Exactly one of key and error is expected: a made key leaves the error null, a refusal
        // sets it.
        EXPECT_EQ(key.object != nullptr, c.made) << c.bits;
        EXPECT_EQ(error == nullptr, c.made) << c.bits;
    }

    Ref attributes(Attributes(kSecAttrKeyTypeECSECPrimeRandom, kSecAttrKeyClassPublic, 256));
    std::string offCurve = signer.PublicPoint();
    // An uncompressed P-256 point is a lead byte, 32 bytes of X and 32 of Y, so index 64 is the
    // last byte of Y. Changing its low bit keeps the length and form right and leaves only the
    // curve equation to fail.
    offCurve[64] = static_cast<char>(offCurve[64] ^ 1);
    Ref offData(Data(offCurve));
    // The error argument is null here, so a refusal must also work for a caller that wants no
    // error.
    EXPECT_EQ(SecKeyCreateWithData(static_cast<CFDataRef>(offData.object),
                                   static_cast<CFDictionaryRef>(attributes.object), nullptr),
              nullptr);
    EXPECT_EQ(SecKeyCreateWithData(nullptr, static_cast<CFDictionaryRef>(attributes.object), nullptr), nullptr);
    EXPECT_EQ(SecKeyCreateWithData(static_cast<CFDataRef>(point.object), nullptr, nullptr), nullptr);
}

TEST(SecurityStandIn, VerifiesOnlyWithTheX962Sha256MessageAlgorithm)
{
    kxvtest::SigningKey signer;
    const std::string message = "signed bytes";
    Ref attributes(Attributes(kSecAttrKeyTypeECSECPrimeRandom, kSecAttrKeyClassPublic, 256));
    Ref point(Data(signer.PublicPoint()));
    Ref key(SecKeyCreateWithData(static_cast<CFDataRef>(point.object), static_cast<CFDictionaryRef>(attributes.object),
                                 nullptr));
    ASSERT_NE(key.object, nullptr);
    Ref data(Data(message));
    Ref signature(Data(signer.Sign(message)));
    // Ref holds a pointer to const, while SecKeyRef points to non-const, so the const has to be
    // cast away first.
    SecKeyRef k = static_cast<SecKeyRef>(const_cast<void*>(key.object));
    auto d = static_cast<CFDataRef>(data.object);
    auto s = static_cast<CFDataRef>(signature.object);

    EXPECT_TRUE(SecKeyVerifySignature(k, kSecKeyAlgorithmECDSASignatureMessageX962SHA256, d, s, nullptr));
    CFStringRef digestAlgorithm =
        CFStringCreateWithCString(kCFAllocatorDefault, "algid:sign:ECDSA:digest-X962:SHA256", kCFStringEncodingUTF8);
    Ref digestRef(digestAlgorithm);
    CFErrorRef error = nullptr;
    // Key, data and signature are those that just verified, so the algorithm alone can cause the
    // refusal.
    EXPECT_FALSE(SecKeyVerifySignature(k, digestAlgorithm, d, s, &error));
    Ref errorRef(error);
    EXPECT_NE(error, nullptr);
    EXPECT_FALSE(SecKeyVerifySignature(nullptr, kSecKeyAlgorithmECDSASignatureMessageX962SHA256, d, s, nullptr));
    // Message and signature trade places: "signed bytes" does not begin with the 0x30 of a DER
    // sequence, so it cannot be read as an X9.62 signature.
    EXPECT_FALSE(SecKeyVerifySignature(k, kSecKeyAlgorithmECDSASignatureMessageX962SHA256, s, d, nullptr));
}

TEST(CommonDigestStandIn, Sha256MatchesKnownDigestsInOneCallAndInPieces)
{
    // The last text has 56 bytes. With the padding byte and the 8-byte length it needs 65, so the
    // padding spills into a second 64-byte block.
    const struct {
        std::string text;
        const char* hex;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const auto& c : cases) {
        unsigned char digest[CC_SHA256_DIGEST_LENGTH] = {};
        EXPECT_EQ(CC_SHA256(c.text.data(), static_cast<CC_LONG>(c.text.size()), digest), digest);
        EXPECT_EQ(Hex(digest, sizeof digest), c.hex);

        // Pieces of 1, 2, 3 ... bytes cross the block boundary at varying places.
        CC_SHA256_CTX context;
        EXPECT_EQ(CC_SHA256_Init(&context), 1);
        // The position advances by the old step before the step grows. For 56 bytes the pieces are
        // 1 to 10, 55 in all, and then the one byte left; the empty text gets no update between
        // Init and Final.
        for (size_t at = 0, step = 1; at < c.text.size(); at += step, ++step)
            CC_SHA256_Update(&context, c.text.data() + at, static_cast<CC_LONG>(std::min(step, c.text.size() - at)));
        unsigned char pieces[CC_SHA256_DIGEST_LENGTH] = {};
        EXPECT_EQ(CC_SHA256_Final(pieces, &context), 1);
        EXPECT_EQ(Hex(pieces, sizeof pieces), c.hex);
    }
}

}  // namespace
