#pragma once
// Field bookmark names: a safe base made from the field's name and "__" with
// the bookmark's number, at most 40 code points in all. Re-sync recognises
// names made here, so the rules must stay exactly as they are.
#include <cstddef>
#include <string>

namespace Pvx::DocxXml {

// The field name with every character outside a fixed set of letters and
// digits collapsed to "_"; never empty.
std::string SanitizeBookmarkBase(const std::string& name);
// A base of at most `budget` code points (five at least) ending in a 16-bit
// hash of the name.
std::string HashedBookmarkBase(const std::string& name, size_t budget);
std::string MakeBookmarkName(const std::string& name, int number, bool forceHash);

}  // namespace Pvx::DocxXml
