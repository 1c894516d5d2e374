#pragma once
// The two ways Triangulate can reach its triangles. The sweep is the one the
// surface is defined by; where its work outgrows n log n (points along curves
// insert in an order that makes each point's in-circle tests grow with the
// points before it), the same triangles come from a divide-and-conquer
// Delaunay triangulation instead (DivideConquer.h, with CocircularCells.h for
// points tied on one circle). The sweep counts its work (in-circle tests and
// hull-walk steps) and, at stages an eighth of a doubling of the points
// inserted apart, projects the rest from how that work grew over the last
// doubling; it leaves as soon as the projection costs more than divide and
// conquer of the whole survey. Internal to the terrain code and its checks.
#include "trv/Surface.h"

namespace Trv::Terrain {

enum class Route {
    kChosen,  // the sweep while its projected work stays below the other route's, else divide and conquer
    kSweep,   // the sweep to its end, however much work it takes
    kDivide,  // divide and conquer, whatever the survey
};

// Which way a survey went, for checks and benchmarks.
struct RouteTaken {
    bool divided = false;        // the triangles came from divide and conquer
    int sweptBeforeLeaving = 0;  // the vertices the sweep inserted before it gave up (0: it did not)
};

Surface Triangulate(const MeshPlan& plan, Route route, RouteTaken* taken = nullptr);

}  // namespace Trv::Terrain
