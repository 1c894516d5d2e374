#pragma once
// Which certificate authorities the stand-in's HTTP client trusts. By default
// the system's; tests and the stand-in run point it at a CA file of their
// own, made at run time, so that a local TLS server can be reached. The
// add-on never calls this. Thread-safe.
#include <string>

namespace HTTPClient::HostTrust {

// Trust only the certificates in this PEM file; an empty path restores the
// system's store.
void SetCAFile(const std::string& path);
std::string CAFile();

}  // namespace HTTPClient::HostTrust
