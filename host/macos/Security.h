#pragma once
// Stand-in for the Security framework's elliptic-curve public keys and ECDSA
// verification, over OpenSSL's libcrypto. Same inputs and answers as making a
// P-256 public key from its external form and verifying with the X9.62
// SHA-256 message algorithm.
#include <string>

namespace Security {

// True only when `derSignature` (an X9.62 DER SEQUENCE of r and s) is a valid
// ECDSA signature over SHA-256 of `message` under `publicKey`, the 65-byte
// uncompressed P-256 point (0x04, X, Y). A key that is malformed or not on the
// curve, a signature that is not strict DER, and any mismatch give false.
// Thread-safe; keeps no state.
bool VerifyP256Sha256(const std::string& publicKey, const std::string& message,
                      const std::string& derSignature);

}  // namespace Security
