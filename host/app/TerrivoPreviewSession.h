#pragma once
// The session step that draws Terrivo's import-dialog previews of the sample
// survey (Top view, 3D view as wireframe, height map and shaded; light and
// dark) and writes them to the run's picture folder.
#include "app/Session.h"

namespace HostApp {

void WriteTerrivoPreviews(SessionContext& context);

}  // namespace HostApp
