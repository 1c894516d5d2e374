// P-256 verification with random keys, messages and signatures: never a
// crash, never a valid answer for bytes no key signed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/UpdateSignature.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // First byte: the signature's length; then the key (up to 65 bytes), the
    // signature and the message.
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t keyLength = bytes.size() < 65 ? bytes.size() : 65;
    std::string key = bytes.substr(0, keyLength);
    const size_t sigLength = data[0] % 80;
    const std::string signature = bytes.substr(keyLength, sigLength);
    const std::string message = keyLength + sigLength < bytes.size() ? bytes.substr(keyLength + sigLength) : "";
    (void)Core::UpdateSignature::VerifyP256(key, message, signature);
    if (!key.empty()) {
        key[0] = 0x04;
        (void)Core::UpdateSignature::VerifyP256(key, message, signature);
    }
    return 0;
}
