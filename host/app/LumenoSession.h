#pragma once
// Lumeno's main job and the Skribo page as a user meets them in the palette.
#include "app/Session.h"

namespace HostApp {

// Seeds the sample floor plan, opens the Lumeno page from the suite's menu,
// selects elements, reads the stack, brings one to front, inspects a point and
// opens the View State section; pictures light and dark.
void RunLumenoPage(SessionContext& context);
// Loads the stand-in signature add-on, opens the Skribo page from the rail and
// shows the add-on's palette from it; pictures light and dark.
void RunSkriboPage(SessionContext& context);

}  // namespace HostApp
