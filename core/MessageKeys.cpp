#include "core/MessageKeys.h"

#include "seams/TestKeys.h"

namespace {

// The maker's feed-signing public key (build configuration).
constexpr const char* kFeedKeyM1 =
    "BHM0rJLP/57BmH5JFRPiJVw9/eydmPX8OszFqO1GjisF62sdwz1803G9Fl7ZI2idFJS6L3+wCMYgw3jBDDQ7vMk=";

}  // namespace

namespace Core::MessageKeys {

std::string FeedKey()
{
#if defined(KXV_TEST_KEYS)
    // Only builds configured for tests and the stand-in run take a key made at run time.
    const std::string* testKey = nullptr;
    if (Seams::FindTestKey(kTestTable, "m1", testKey))
        return testKey != nullptr ? *testKey : std::string();
#endif
    return kFeedKeyM1;
}

}  // namespace Core::MessageKeys
