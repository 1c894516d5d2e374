#pragma once
// The Home page as a user meets it: the still-installed page and the Home
// rows while standalone add-ons are found, and an installation into the other
// Archicads of a temporary Applications layout, driven from the Home page.
#include "app/Session.h"

namespace HostApp {

// The name of the step below, which runs again in a new vantor-host.
constexpr const char* kStillInstalledStep = "Home: the still-installed page";
// Starts a new vantor-host whose Add-On Manager lists the standalone Terrivo
// and Corvane; in it, pictures of Home and of Terrivo's still-installed page.
void StillInstalledPictures(SessionContext& context);
// Serves a signed release with builds for Archicad 28 to 30 over TLS, lays
// out Archicad 28 and 29, and installs into them from the Home page: pictures
// before, while and after.
void RunHomeInstall(SessionContext& context);

}  // namespace HostApp
