#pragma once
// Opening links in the default browser and showing files in the Finder.
#include <string>

#include "gs/UniString.h"

namespace Core {

// Starts "open" with the address; waits for it; failures are ignored.
void OpenURL(const GS::UniString& address);
// Starts "open -R" with the path; an empty path does nothing.
void RevealInFinder(const std::string& path);

}  // namespace Core
