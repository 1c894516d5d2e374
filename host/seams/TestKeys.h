#pragma once
// Public keys that tests put in place of one of the add-on's built-in key
// tables (signed releases, signed feed), so that documents signed at test
// time verify. A Mac build sets none and answers "not replaced".
#include <string>
#include <utility>
#include <vector>

namespace Seams {

using KeyTable = std::vector<std::pair<std::string, std::string>>;  // key id, Base64 key

// Replaces the table named `table` for the rest of the process.
void SetTestKeys(const std::string& table, KeyTable keys);
// Every table back to the built-in one.
void ResetTestKeys();
// True when tests replaced the table; `key` then points at the key with this
// id, or is null when the replaced table has none. The pointer stays valid
// until the table is replaced again.
bool FindTestKey(const std::string& table, const std::string& keyId, const std::string*& key);

}  // namespace Seams
