#include "core/UpdateSignature.h"

#include "macos/Security.h"

namespace Core::UpdateSignature {

bool VerifyP256(const std::string& publicKey, const std::string& message, const std::string& signature)
{
    // Refuse malformed input before the platform is asked at all.
    if (publicKey.size() != 65 || static_cast<unsigned char>(publicKey[0]) != 0x04)
        return false;
    if (signature.empty())
        return false;
    return Security::VerifyP256Sha256(publicKey, message, signature);
}

}  // namespace Core::UpdateSignature
