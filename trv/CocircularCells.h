#pragma once
// Where more than three vertices lie on one circle with no vertex inside, any
// triangulation of their polygon is Delaunay. The sweep's is that of inserting
// them one by one in its order: its first three form a triangle, and each
// later one a triangle with its two neighbours on the circle among those
// before it (a triangle of co-circular vertices is never flipped, and no
// vertex lies inside their circle). This puts that triangulation into any
// Delaunay triangulation of the same vertices. Internal to the terrain code.
#include <vector>

#include "trv/Tin.h"

namespace Trv::Terrain::Tin {

// The sweep inserts the seed triangle's vertices s0, s1, s2 first and then
// every other vertex in increasing index. ties: the interior edges whose four
// vertices lie on one circle, one half-edge each (as DivideAndConquer gives
// them). Changes only the triangles of such polygons, in their own slots.
void SettleCocircularCells(const std::vector<int>& ties, int s0, int s1, int s2, std::vector<int>& triangles,
                           std::vector<int>& halfedges);

}  // namespace Trv::Terrain::Tin
