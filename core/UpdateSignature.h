#pragma once
// The one ECDSA check of the suite's signed documents (release manifest and
// feed). No state, no log; safe on any thread.
#include <string>

namespace Core::UpdateSignature {

// True only when `signature` (DER) is a valid ECDSA P-256 SHA-256 signature of
// `message` under `publicKey`, a 65-byte uncompressed point beginning 0x04.
// The digest is taken here, not by the caller; an empty message is allowed.
bool VerifyP256(const std::string& publicKey, const std::string& message, const std::string& signature);

}  // namespace Core::UpdateSignature
