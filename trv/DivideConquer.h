#pragma once
// A Delaunay triangulation of a whole vertex set by divide and conquer: the
// vertices split in halves across x and y in turn, each half triangulated
// alone and the two merged along the edges that join them (Guibas and
// Stolfi's merge on a quad-edge structure, with Dwyer's alternating cuts). O(n log n) whatever the points' layout, with
// the exact predicates of Tin.h. Where more than three points lie on one empty circle it keeps whichever of the fitting
// triangulations the merge happens to build; CocircularCells.h settles those. Internal to the terrain code.
#include <vector>

#include "trv/Tin.h"

namespace Trv::Terrain::Tin {

// Vertices 0 .. n-1 of the plane: n >= 3, distinct, not all on one line.
// Triangles counter-clockwise, half-edges linked both ways (kNone on the
// hull), the hull counter-clockwise; ties the interior edges, each at its
// lower half-edge in increasing order, whose two triangles share one circle.
void DivideAndConquer(const Plane& plane, int n, std::vector<int>& triangles, std::vector<int>& halfedges,
                      std::vector<int>& hull, std::vector<int>& ties);

}  // namespace Trv::Terrain::Tin
