#pragma once
// Survey entities written by hand, for the tests of the mesh's planning and
// building.
#include <array>
#include <string>
#include <vector>

#include "trv/DxfParser.h"

namespace kxvtest {

// An entity of the given type on a layer, each point on that layer too.
inline Trv::DxfEntity Entity(Trv::DxfEntityType type, const std::string& layer, int layerIndex,
                             const std::vector<std::array<double, 3>>& points)
{
    Trv::DxfEntity e;
    e.type = type;
    e.layer = layer;
    e.layerIndex = layerIndex;
    for (const auto& p : points)
        e.points.push_back(Trv::DxfPoint{p[0], p[1], p[2], layer});
    return e;
}

}  // namespace kxvtest
