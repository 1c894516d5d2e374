#include "core/UpdateKeys.h"

#include <array>
#include <utility>

#include "seams/TestKeys.h"

namespace {

// The maker's release-signing public keys (65-byte uncompressed P-256 points).
// Both are live; "r2" is the one the next releases move to.
constexpr const char* kReleaseKeyR1 =
    "BNSouAiuTkag9lagUok5riZafiJOFNSKDtW/6yr0AP44uuDfUl1KdXWTwQrMjhyBiCMKb/aafc2JMpoJsCPYrZE=";
constexpr const char* kReleaseKeyR2 =
    "BH7I2alhfpMOk/WUEpWD6iXxZfdq8+uctAl1RruWn1o8h5jEudf+BvyDtZNBgTIMYHtZr2h7Fng+FguP1A/+1i4=";

const std::array<std::pair<std::string, std::string>, 2> kKeys = {{
    {"r1", kReleaseKeyR1},
    {"r2", kReleaseKeyR2},
}};

}  // namespace

namespace Core::UpdateKeys {

const std::string* Find(const std::string& keyId)
{
#if defined(KXV_TEST_KEYS)
    // Only builds configured for tests and the stand-in run take keys made at run time.
    const std::string* testKey = nullptr;
    if (Seams::FindTestKey(kTestTable, keyId, testKey))
        return testKey;
#endif
    for (const auto& [id, key] : kKeys) {
        if (id == keyId)
            return &key;
    }
    return nullptr;
}

}  // namespace Core::UpdateKeys
