#pragma once
// The feed's signature check and its start-up self-test. No state; safe on
// any thread.
#include <string>

namespace Core::MessageSignature {

// The raw 65-byte key, the message bytes and the DER signature: the suite's
// one ECDSA P-256 SHA-256 check.
bool Verify(const std::string& publicKey, const std::string& message, const std::string& signature);

// True when a built-in signature verifies over its built-in text and fails
// over the text with its first byte changed.
bool SelfTest();

}  // namespace Core::MessageSignature
