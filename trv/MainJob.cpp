/*
 * Takes a survey file straight to a mesh: the parsed entities serve first for the height bounds
 * and then for the build, and a failed parse returns before either.
 */
#include "trv/MainJob.h"

#include "api/ACAPinc.h"
#include "trv/DxfParser.h"

namespace Trv {

MeshBuildResult RunMainJob(const std::string& dxfPath, const std::vector<std::string>& ridgeLayers)
{
    DxfParser parser;
    if (!parser.Parse(dxfPath)) {
        MeshBuildResult result;
        result.error = APIERR_GENERAL;
        result.message = "Couldn't open the survey \u201c" + dxfPath + "\u201d.";
        return result;
    }
    MeshBuildParams params;
    params.activeLayers = parser.layers;
    params.ridgeLayers = ridgeLayers;
    params.dropOutliers = true;
    params.boundsFromFile = true;
    // Writes zLow and zHigh into params, so it has to run before Build receives them.
    MeshBuilder::FileZBounds(parser.entities, false, params.zLow, params.zHigh);
    params.placement = kPlaceAutomatic;
    params.trim = true;
    return MeshBuilder::Build(parser.entities, params);
}

}  // namespace Trv
