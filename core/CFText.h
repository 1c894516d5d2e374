#pragma once
// Texts out of CoreFoundation objects.
#include <string>

#include <CoreFoundation/CoreFoundation.h>

namespace Core {
// The UTF-8 text of a string object; empty for null, a non-string or a failed copy.
std::string CFText(CFTypeRef text);
// A bundle's information value under `key` when it is a string; else empty.
std::string BundleInfoText(CFBundleRef bundle, const char* key);
}  // namespace Core
