#pragma once
// Internal to the CoreFoundation stand-in: the two property-list parsers.
#include <cstddef>
#include <string_view>

#include "macos/CFBase.h"

namespace HostCF {

// Containers nested deeper than this make the whole list unreadable, so no
// crafted file can exhaust the stack.
inline constexpr int kMaxPropertyListDepth = 512;

// Each returns a new value with one reference, or null.
CFTypeRef ParseXmlPropertyList(std::string_view bytes);
CFTypeRef ParseBinaryPropertyList(std::string_view bytes);

}  // namespace HostCF
