#pragma once
// The Home page as a user meets it: the still-installed page and the Home
// rows while standalone add-ons are found, and an installation into the other
// Archicads of a temporary Applications layout, driven from the Home page.
#include "app/Session.h"

namespace HostApp {

// The names of the steps below; each runs again in a new vantor-host, started
// with a home folder of its own, and only when the run has a picture folder.
constexpr const char* kStillInstalledStep = "Home: the still-installed page";
constexpr const char* kHomeInstallStep = "Home: installing into the other Archicads";

// The new start's Add-On Manager lists the standalone Terrivo and Corvane:
// pictures of Home and of Terrivo's still-installed page.
void StillInstalledPictures(SessionContext& context);
// The new start is served a signed release with builds for Archicad 28 to 30
// over TLS and finds Archicad 28 and 29 in a temporary Applications layout;
// it installs into them from the Home page: pictures before, while and after.
void RunHomeInstall(SessionContext& context);

}  // namespace HostApp
