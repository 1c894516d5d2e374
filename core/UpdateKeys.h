#pragma once
// The public keys that may sign the release manifest, by key id. Public keys
// only: the signing keys never enter this repository.
#include <string>

namespace Core::UpdateKeys {

// Name of the table that tests may replace (see seams/TestKeys.h).
constexpr const char* kTestTable = "release";

// The Base64 text of the public key with this id ("r1" or "r2", matched
// exactly), or null when the id is not one of this build's.
const std::string* Find(const std::string& keyId);

}  // namespace Core::UpdateKeys
