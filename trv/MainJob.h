#pragma once
// Terrivo's main job without the import dialog, for the stand-in
// application's session: read a survey, take every layer, plan with
// Automatic placement and the file's height fences, trim the empty bays with
// the automatic limits and make the mesh.
#include <string>
#include <vector>

#include "trv/MeshBuild.h"

namespace Trv {

// The file that cannot be read gives APIERR_GENERAL and a sentence naming it.
MeshBuildResult RunMainJob(const std::string& dxfPath, const std::vector<std::string>& ridgeLayers);

}  // namespace Trv
