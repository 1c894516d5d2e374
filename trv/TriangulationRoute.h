#pragma once
// The two ways Triangulate can reach its triangles. The sweep is the one the
// surface is defined by; where its work outgrows n log n (points along curves
// insert in an order that makes each point flip edges in proportion to the
// points before it), the same triangles come from a divide-and-conquer
// Delaunay triangulation instead. Internal to the terrain code and its checks.
#include "trv/Surface.h"

namespace Trv::Terrain {

enum class Route {
    kChosen,  // the sweep while its flips stay within budget, else divide and conquer
    kSweep,   // the sweep to its end, however many flips it takes
    kDivide,  // divide and conquer, whatever the survey
};

Surface Triangulate(const MeshPlan& plan, Route route);

}  // namespace Trv::Terrain
