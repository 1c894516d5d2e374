#pragma once
// Bay trimming: peels long and thin triangles off the outside of a surface and
// gives the outline of what is left. Never fails: whatever cannot be trimmed
// cleanly comes back as the convex hull with `trimmed` false.
#include <cstdint>
#include <vector>

#include "trv/Surface.h"

namespace Trv::Terrain {

struct TrimSettings {
    bool enabled = false;
    double maxEdge = 0;   // metres; 0 or less: automatic
    double minAngle = 0;  // degrees, used within 0 to 30
};

struct Outline {
    std::vector<int> ring;      // vertex indices into the surface, counter-clockwise
    std::vector<uint8_t> keep;  // per triangle: 1 kept, 0 peeled
    bool trimmed = false;
    double area = 0;      // square metres, signed, inside ring
    double hullArea = 0;  // square metres
    double maxEdge = 0;   // metres actually used, 0 when trimming did not run
    double minAngle = 0;  // degrees actually used, 0 when trimming did not run
};

Outline Trim(const Surface& surface, const TrimSettings& settings);

// True when ring is a simple counter-clockwise polygon of distinct surface
// vertices without collinear consecutive triples.
bool IsSimpleRing(const Surface& surface, const std::vector<int>& ring);

}  // namespace Trv::Terrain
