#pragma once
// Readers of the release manifest ("manifest.json") and of its signed
// envelope ("update.json"). They touch nothing but the record passed in;
// safe on any thread.
#include <cstdint>
#include <string>

#include "core/UpdateModel.h"

namespace Core::UpdateCheck {

// Reads a manifest document. False when the text is not a JSON object or its
// "schema" is not the integer 1; `manifest` is then untouched. Otherwise the
// record is reset and holds exactly what the document gives.
bool ParseManifest(const std::string& text, UpdateModel::Manifest& manifest);

// Checks a signed envelope against the key table and the highest sequence
// seen so far. Returns the refusal reason, empty when accepted; only an
// accepted envelope writes `manifest`.
std::string CheckSigned(const std::string& envelope, int64_t highestSeen, UpdateModel::Manifest& manifest);

}  // namespace Core::UpdateCheck
