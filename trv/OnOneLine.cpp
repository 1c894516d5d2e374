#include "trv/OnOneLine.h"

#include <cstdint>

#include "trv/Tin.h"

namespace Trv::Terrain {

bool OnOneLine(std::span<const MeshPoint> first, std::span<const MeshPoint> then)
{
    const MeshPoint* origin = nullptr;
    // Slot 0 is the first point, slot 1 the first one off it, slot 2 the
    // point being tested against the line through those two.
    int32_t x[3] = {0, 0, 0}, y[3] = {0, 0, 0};
    const Tin::Grid grid{x, y};
    bool direction = false;
    for (const std::span<const MeshPoint> part : {first, then}) {
        for (const MeshPoint& p : part) {
            if (origin == nullptr)
                origin = &p;
            int64_t px = 0, py = 0;
            if (!Tin::ToGrid(p.x - origin->x, px) || !Tin::ToGrid(p.y - origin->y, py))
                return false;
            const int slot = direction ? 2 : 1;
            x[slot] = static_cast<int32_t>(px);
            y[slot] = static_cast<int32_t>(py);
            if (!direction)
                direction = px != 0 || py != 0;
            else if (grid.Orient(0, 1, 2) != 0)
                return false;
        }
    }
    return true;
}

}  // namespace Trv::Terrain
