#pragma once
// A sample project for Lumeno's scenarios: three stories, layers, layer
// combinations, renovation filters, and a floor plan of a few hundred
// elements of mixed types (rooms with zones, slabs and fills, walls with doors
// and windows, furniture, drafting and annotation, ducts, pipes and cable
// carriers with their terminals).
#include <vector>

#include "api/ACAPinc.h"

namespace HostApp {

struct SampleFloorPlan {
    std::vector<API_Guid> all;  // every element, in creation order
    API_Guid slab{};            // under the whole ground floor
    API_Guid hallZone{};        // a zone with a hole (an atrium)
    API_Coord inHole{};         // a point in that hole
    API_Guid roundFill{};       // a fill with an arc edge
    API_Guid wall{};
    API_Guid door{};
    API_Guid roomText{};    // a text the host lists
    API_Guid hiddenText{};  // a text the host's filter leaves out
    API_Guid duct{};        // runs along y = 9.0 at 2.8 m, 0.4 m wide
    API_Guid pipe{};
    API_Guid terminal{};
    API_Guid upstairsWall{};   // on the first floor
    int groundFloorCount = 0;  // elements in the ground floor's plan
};

// Replaces nothing: call it once on a fresh host model.
SampleFloorPlan SeedFloorPlan();

}  // namespace HostApp
