#pragma once
// The mark macOS puts on what a browser or a mail program brought in: a
// bundle that carries it is checked by Gatekeeper before Archicad may load
// it, so the updater and the installer take no copy that has one.
#include <string>

namespace Core {

// Whether the file or folder itself (a link is not followed) has the
// com.apple.quarantine attribute.
bool HasQuarantine(const std::string& path);

}  // namespace Core
