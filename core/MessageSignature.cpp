#include "core/MessageSignature.h"

#include "core/UpdateModel.h"
#include "core/UpdateSignature.h"

namespace Core::MessageSignature {

namespace {

// A key of its own (not a feed key); its private half signed the text once
// and was destroyed.
constexpr const char* kSelfTestKey =
    "BP5mpgtAyFjYrS6119SvJghYiW7m55UWQGUP91E5EIdZXsSUXYL9mrCJCH1xiWxJ2n8fJ2PpAF1VUcqtrT0Ma8E=";
constexpr const char* kSelfTestSignature =
    "MEQCIH4X485r2qGtOZvMeD5cdif8ip5hk08LlsYzMxkvHTXlAiB+O0caJ7l5AQn1MzRgM0EjMe6oIoDUF880l8icbL5lAA==";
// 31 ASCII bytes. Its first byte must not be the one the test puts in its
// place, or the changed copy would equal the text.
constexpr const char* kSelfTestText = "Vantor feed signature self-test";
constexpr char kChangedFirstByte = 0x63;

}  // namespace

bool Verify(const std::string& publicKey, const std::string& message, const std::string& signature)
{
    return UpdateSignature::VerifyP256(publicKey, message, signature);
}

bool SelfTest()
{
    std::string key;
    std::string signature;
    if (!UpdateModel::Base64Decode(kSelfTestKey, key) || !UpdateModel::Base64Decode(kSelfTestSignature, signature))
        return false;
    const std::string text = kSelfTestText;
    std::string changed = text;
    changed[0] = kChangedFirstByte;
    return Verify(key, text, signature) && !Verify(key, changed, signature);
}

}  // namespace Core::MessageSignature
