#pragma once
// Stand-in for CoreFoundation's list of the user's preferred languages, most
// preferred first, as BCP 47 tags ("en-US", "hu-HU").
#include <string>
#include <vector>

#include "macos/CFBase.h"

// A new array of strings; the caller releases it.
CFArrayRef CFLocaleCopyPreferredLanguages();

namespace HostLocale {

// The list the system reports from now on.
void SetPreferredLanguages(const std::vector<std::string>& languages);
// Back to the list made from the environment (LC_ALL, LANG), or "en-US".
void ResetPreferredLanguages();

}  // namespace HostLocale
