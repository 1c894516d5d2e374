#pragma once
// The session step that runs Terrivo's main job on the sample survey shipped
// in the add-on's resources and prints the result and the Mesh made.
#include "app/Session.h"

namespace HostApp {

void RunTerrivoSample(SessionContext& context);

}  // namespace HostApp
