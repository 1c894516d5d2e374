#pragma once
// Whether survey points lie on one line as the triangulation sees them: on
// the millimetre grid relative to the first point, decided exactly. A survey
// written with a few decimals is seldom exactly on a line in floating point
// (102.7 is no double), so a line of points would otherwise pass for a sliver
// of a polygon that the host then refuses.
#include <span>

#include "trv/SurveyFrame.h"

namespace Trv::Terrain {

// True when every point of `first`, then `then`, rounded to whole millimetres
// from the first of them, lies on one line through it (all on one millimetre
// included). False when some point leaves the grid (beyond 2^28 mm, or not a
// number): the grid cannot judge those.
bool OnOneLine(std::span<const MeshPoint> first, std::span<const MeshPoint> then);

}  // namespace Trv::Terrain
