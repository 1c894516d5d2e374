#pragma once
// The triangulated survey: a constrained Delaunay triangulation of the plan's
// distinct ridge-line vertices and single points on an integer millimetre
// grid, with the ridge segments enforced as edges.
#include <cstdint>
#include <vector>

#include "trv/MeshPlan.h"

namespace Trv::Terrain {

// A plain record returned by value; a default Surface is empty.
//
// Half-edge h belongs to triangle h / 3 and runs from triangles[h] to
// triangles[next(h)]; halfedges[h] is the opposite half-edge, Tin::kNone on the hull.
struct Surface {
    std::vector<MeshPoint> vertices;  // distinct positions, ridge vertices first
    std::vector<int32_t> xMm, yMm;    // grid coordinates relative to vertex 0 (within 2^28)
    std::vector<int> triangles;       // three vertex indices each, counter-clockwise
    std::vector<int> halfedges;
    std::vector<int> hull;             // counter-clockwise
    std::vector<uint8_t> constrained;  // per half-edge: an enforced ridge segment
    std::vector<uint8_t> onLine;       // per half-edge: lies on a ridge or drawn line
    std::vector<uint8_t> crossed;      // per triangle: an unenforced ridge segment passes
    bool triangulated = false;         // every vertex is in some triangle
    int constraintCount = 0;
    int failedConstraints = 0;
    double medianEdge = 0;  // metres, over all edges
    double maxEdge = 0;     // metres, longest hull edge

    double EdgeMin() const { return 2 * medianEdge; }
    double EdgeMax() const { return maxEdge; }
    double AutoEdge() const;
    bool CanTrim() const;
};

// Reads the plan's ridgeLines, singles and drawnLines. A survey that cannot be
// triangulated (fewer than 3 distinct positions, coordinates beyond 2^28 mm of
// the first vertex, two positions on one millimetre, all on one line) comes
// back with `triangulated` false and no failure text. The sweep builds the
// triangles; a survey whose sweep would cost more than divide and conquer
// gets the same triangles from that instead, in another order of slots
// (TriangulationRoute.h).
Surface Triangulate(const MeshPlan& plan);

}  // namespace Trv::Terrain
