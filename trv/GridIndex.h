#pragma once
// Vertex lookup by millimetre grid position: an open-addressing table whose
// slots hold only vertex indices; the positions are read back from the grid
// arrays. Four bytes a slot keep the table small on million-point surveys,
// where fresh memory costs more than the extra read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "trv/KeyTable.h"

namespace Trv::Terrain {

class GridIndex {
public:
    // The table for about `expected` vertices whose grid coordinates are in
    // x and y (the arrays may grow while the table is filled).
    void Reset(size_t expected, const std::vector<int32_t>& x, const std::vector<int32_t>& y)
    {
        slots_.assign(SlotCount(expected), -1);
        mask_ = slots_.size() - 1;
        x_ = &x;
        y_ = &y;
    }

    // Gives the table's memory back; Find then finds nothing.
    void Release()
    {
        std::vector<int>().swap(slots_);
        mask_ = 0;
    }

    void Prefetch(int64_t x, int64_t y) const { __builtin_prefetch(&slots_[Home(x, y)]); }

    // Enters vertex `index`, whose position is already in the grid arrays,
    // unless a vertex holds that position; returns the vertex that holds it.
    // At most half the slots fill (Reset's `expected` is an upper bound).
    int Insert(int index)
    {
        const int64_t x = (*x_)[static_cast<size_t>(index)], y = (*y_)[static_cast<size_t>(index)];
        size_t i = Home(x, y);
        while (slots_[i] != -1) {
            if (At(slots_[i], x, y))
                return slots_[i];
            i = (i + 1) & mask_;
        }
        slots_[i] = index;
        return index;
    }

    // The vertex at (x, y), or -1.
    int Find(int64_t x, int64_t y) const
    {
        if (slots_.empty())
            return -1;
        size_t i = Home(x, y);
        while (slots_[i] != -1) {
            if (At(slots_[i], x, y))
                return slots_[i];
            i = (i + 1) & mask_;
        }
        return -1;
    }

private:
    bool At(int v, int64_t x, int64_t y) const
    {
        return (*x_)[static_cast<size_t>(v)] == x && (*y_)[static_cast<size_t>(v)] == y;
    }

    size_t Home(int64_t x, int64_t y) const
    {
        return static_cast<size_t>(MixKey((static_cast<uint64_t>(x) << 32) ^ static_cast<uint64_t>(y))) & mask_;
    }

    std::vector<int> slots_;
    size_t mask_ = 0;
    const std::vector<int32_t>* x_ = nullptr;
    const std::vector<int32_t>* y_ = nullptr;
};

}  // namespace Trv::Terrain
