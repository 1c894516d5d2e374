#pragma once
// Keys, signatures and certificates made at run time with the openssl command
// line, for the stand-in run and the tests: no private key is ever part of
// the sources. Each call starts openssl with an argument vector and waits.
#include <string>

namespace HostApp::Openssl {

// A P-256 signing key in `folder`/sign.pem; `publicPoint` gets its 65-byte
// uncompressed public point.
bool MakeSigningKey(const std::string& folder, std::string& publicPoint);
// DER ECDSA signature over SHA-256 of `message` with `folder`/sign.pem.
bool Sign(const std::string& folder, const std::string& message, std::string& der);

// A certificate authority in `folder` (ca.pem, ca.key) valid for two days.
bool MakeAuthority(const std::string& folder);
// A server certificate signed by the authority in `folder`, for the subject
// alternative name `altName` ("IP:127.0.0.1", "DNS:other.example"), written
// to `name`.pem and `name`.key there. An expired one was valid in January 2020.
bool MakeServerCertificate(const std::string& folder, const std::string& name, const std::string& altName,
                           bool expired);

std::string Base64(const std::string& bytes);
// SHA-256 of `bytes` as 64 lower-case hexadecimal digits, as manifests give it.
std::string Sha256Hex(const std::string& bytes);

// A regular file only, as the add-on reads files others may have put there:
// a FIFO or device is never waited on, a symbolic link never followed.
bool ReadWholeFile(const std::string& path, std::string& out);
bool WriteWholeFile(const std::string& path, const std::string& text);

}  // namespace HostApp::Openssl
