#pragma once
// The two ways Triangulate can reach its triangles. The sweep is the one the
// surface is defined by; where its work outgrows n log n (points along curves
// insert in an order that makes each point's in-circle tests grow with the
// points before it), the same triangles come from a divide-and-conquer
// Delaunay triangulation instead (DivideConquer.h, with CocircularCells.h for
// points tied on one circle). The sweep counts its work (in-circle tests and
// hull-walk steps). A large survey is judged whole first: sweeps over samples
// of the whole insertion order foresee the sweep's work along it, and a sweep
// foreseen dearer than divide and conquer is not begun; otherwise the sweep
// holds its work to the forecast as it goes. A smaller one projects the rest,
// at stages an eighth of a doubling of the points inserted apart, from how its
// work grew over the last doubling. Either leaves as soon as the rest costs
// more than divide and conquer of the whole survey. Internal to the terrain
// code and its checks.
#include "trv/Surface.h"

namespace Trv::Terrain {

enum class Route {
    kChosen,  // the sweep while its projected work stays below the other route's, else divide and conquer
    kSweep,   // the sweep to its end, however much work it takes
    kDivide,  // divide and conquer, whatever the survey
    // The sweep to its end unless its work passes a few times what divide
    // and conquer would cost, then divide and conquer: for benchmarks that
    // time the sweep alone where it can be timed.
    kSweepWithin,
};

// Which way a survey went, for checks and benchmarks.
struct RouteTaken {
    bool divided = false;        // the triangles came from divide and conquer
    int sweptBeforeLeaving = 0;  // the vertices the sweep inserted before it gave up (0: it did not)
    // Costs in in-circle tests: the sweep's (its tests and hull-walk steps and
    // a fixed cost per vertex inserted) as far as it went, and what divide and
    // conquer of the whole survey is taken to cost.
    double sweepCost = 0;
    double divideCost = 0;
    // Large surveys are judged whole before the sweep (kChosen): the sweep's
    // foreseen cost (infinite where a sample's sweep already cost too much)
    // and the vertices the samples swept; 0 where the survey was not judged.
    double foreseenSweep = 0;
    int sampled = 0;
};

Surface Triangulate(const MeshPlan& plan, Route route, RouteTaken* taken = nullptr);

}  // namespace Trv::Terrain
