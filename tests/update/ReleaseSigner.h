#pragma once
// Signing for tests: P-256 key pairs made at run time with the openssl command
// line in a temporary folder, so no private key is ever part of the sources.
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace kxvtest {

// Runs a program with an argument vector, waits, and answers whether it
// exited with status 0. Its output goes to the test's output.
bool RunProgram(const std::vector<std::string>& argv);

std::string Base64Encode(const std::string& bytes);

class SigningKey {
public:
    SigningKey();  // makes a fresh key pair; fails the test when openssl does

    // The 65-byte uncompressed public point and its Base64 text.
    const std::string& PublicPoint() const { return point_; }
    std::string PublicBase64() const { return Base64Encode(point_); }

    // DER ECDSA signature over SHA-256 of `message`, made by openssl.
    std::string Sign(const std::string& message) const;

private:
    TempDir dir_;
    std::string point_;
};

// A signed envelope: {"keyId": ..., "manifest": base64, "signature": base64}.
std::string Envelope(const std::string& keyId, const std::string& manifest, const std::string& signature);

// Turns a DER ECDSA signature into the raw 64-byte r||s form.
std::string RawSignature(const std::string& der);

}  // namespace kxvtest
