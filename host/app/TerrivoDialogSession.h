#pragma once
// The session step that opens Terrivo's import dialog from the suite's menu,
// chooses the sample survey, sorts and ticks a few layers and writes pictures
// of the whole dialog, light and dark.
#include "app/Session.h"

namespace HostApp {

void TerrivoDialogPictures(SessionContext& context);

}  // namespace HostApp
