#pragma once
// Making the mesh: plan the survey once more, drop duplicate positions,
// choose the outline (the convex hull, or the outline with its empty bays
// trimmed), turn ridge lines and inner points into level lines, create the
// Mesh (falling back to the hull when the host refuses a trimmed outline) and
// keep the Survey Point in step with Automatic and Offset placement.
#include <span>
#include <string>
#include <vector>

#include "trv/DxfParser.h"
#include "trv/MeshPlan.h"

namespace Trv {

struct MeshBuildResult {
    int error = 0;           // 0 on success, else a host error code
    int points = 0;          // survey points used (the plan's pointCount)
    int boundaryPoints = 0;  // vertices of the Mesh polygon as created
    int ridgeLines = 0;
    int singlePoints = 0;       // inner single points sent as one-point level lines
    bool trimmed = false;       // the Mesh has the trimmed outline
    bool hullFallback = false;  // a trimmed outline was given up for the hull
    std::string layer;          // the Mesh's layer name, "unknown" when unreadable
    std::string message;        // the sentence the user reads
};

namespace MeshBuilder {

MeshBuildResult Build(const std::vector<DxfEntity>& entities, const MeshBuildParams& params);

// Indices of the convex hull, counter-clockwise from the lowest x (then y),
// collinear points left out; empty for fewer than 3 points or all on a line,
// where points count as on a line when they are once rounded to whole
// millimetres from the first (as the triangulation takes them).
std::vector<int> ConvexHull2D(const std::vector<MeshPoint>& points);
// The same for `first` followed by `then`, indices into the two as one list.
std::vector<int> ConvexHull2D(std::span<const MeshPoint> first, std::span<const MeshPoint> then);

}  // namespace MeshBuilder
}  // namespace Trv
