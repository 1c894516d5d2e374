#pragma once
// The session step that runs Terrivo's main job as a user would: opens the
// import dialog from the suite's menu, chooses the sample survey, sorts and
// ticks a few layers, writes pictures of the whole dialog (light and dark),
// makes the mesh and prints what was made.
#include "app/Session.h"

namespace HostApp {

void TerrivoDialogPictures(SessionContext& context);

}  // namespace HostApp
