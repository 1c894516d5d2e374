#pragma once
// The public key that signs the notification feed ("m1"). Public key only:
// the signing key never enters this repository.
#include <string>

namespace Core::MessageKeys {

// Name of the table that tests and the stand-in run may replace (see seams/TestKeys.h).
constexpr const char* kTestTable = "feed";

// Base64 of the 65-byte uncompressed P-256 point; empty when a replaced
// table has no "m1". Safe on any thread.
std::string FeedKey();

}  // namespace Core::MessageKeys
