#pragma once
// The session step that runs Terrivo's main job as a user would: the palette's
// Terrivo page (pictures before), its button opens the import dialog, the
// sample survey chosen through Open…, a few layers sorted and ticked, the
// origin picked in the Top view, empty bays trimmed (pictures of the dialog),
// the mesh made, and the page again with its recent file and last result
// (pictures after), light and dark.
#include "app/Session.h"

namespace HostApp {

void RunTerrivoPage(SessionContext& context);

}  // namespace HostApp
