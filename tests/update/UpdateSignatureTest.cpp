#include <gtest/gtest.h>

#include "ReleaseSigner.h"
#include "core/UpdateSignature.h"

namespace {

using Core::UpdateSignature::VerifyP256;

std::string FlipByte(std::string bytes, size_t index)
{
    bytes[index] = static_cast<char>(bytes[index] ^ 0x01);
    return bytes;
}

TEST(UpdateSignature, OpensslSignaturesVerifyAndAnyChangedByteFails)
{
    kxvtest::SigningKey key, other;
    const std::string message = "{\"schema\": 1, \"latest\": \"1.3.0.0\"}";
    const std::string signature = key.Sign(message);
    ASSERT_FALSE(signature.empty());

    EXPECT_TRUE(VerifyP256(key.PublicPoint(), message, signature));
    EXPECT_FALSE(VerifyP256(key.PublicPoint(), FlipByte(message, 5), signature));
    EXPECT_FALSE(VerifyP256(key.PublicPoint(), message + " ", signature));
    EXPECT_FALSE(VerifyP256(key.PublicPoint(), message, FlipByte(signature, signature.size() - 1)));
    EXPECT_FALSE(VerifyP256(key.PublicPoint(), message, FlipByte(signature, 10)));
    EXPECT_FALSE(VerifyP256(other.PublicPoint(), message, signature));
    // A changed coordinate is (almost surely) not on the curve; either way the key is another one.
    EXPECT_FALSE(VerifyP256(FlipByte(key.PublicPoint(), 64), message, signature));
    EXPECT_FALSE(VerifyP256(FlipByte(key.PublicPoint(), 1), message, signature));
    // Raw r||s is not DER.
    const std::string raw = kxvtest::RawSignature(signature);
    ASSERT_EQ(raw.size(), 64u);
    EXPECT_FALSE(VerifyP256(key.PublicPoint(), message, raw));
    // DER with trailing bytes is not strict DER.
    EXPECT_FALSE(VerifyP256(key.PublicPoint(), message, signature + std::string(1, '\0')));
}

TEST(UpdateSignature, EmptyMessageIsVerifiedLikeAnyOther)
{
    kxvtest::SigningKey key;
    const std::string signature = key.Sign("");
    EXPECT_TRUE(VerifyP256(key.PublicPoint(), "", signature));
    EXPECT_FALSE(VerifyP256(key.PublicPoint(), std::string(1, '\0'), signature));
}

TEST(UpdateSignature, MalformedKeysAndSignaturesFailAtOnce)
{
    kxvtest::SigningKey key;
    const std::string message = "m";
    const std::string signature = key.Sign(message);
    const std::string point = key.PublicPoint();

    std::string compressed = point.substr(0, 33);
    compressed[0] = static_cast<char>(0x02 + (static_cast<unsigned char>(point[64]) & 1));
    std::string wrongPrefix = point;
    wrongPrefix[0] = 0x05;
    const std::string keys[] = {compressed, point.substr(1), wrongPrefix, point + std::string(1, '\0'), ""};
    for (const std::string& bad : keys)
        EXPECT_FALSE(VerifyP256(bad, message, signature)) << bad.size();
    EXPECT_FALSE(VerifyP256(point, message, ""));
    EXPECT_FALSE(VerifyP256(std::string(1, 0x04) + std::string(64, '\0'), message, signature));
}

}  // namespace
