#pragma once
// Vertex lookup by millimetre grid position: an open-addressing table whose
// slots hold a vertex index and, in the bits the index leaves free, a few bits
// of the position's hash; the positions are read back from the grid arrays.
// Four bytes a slot keep the table small on million-point surveys, where fresh
// memory costs more than an extra read, and the hash bits spare nearly every
// read of a position that only shares a slot's neighbourhood: on a large
// survey each such read is a cache miss.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "trv/KeyTable.h"

namespace Trv::Terrain {

class GridIndex {
public:
    // The bytes of the table for `expected` vertices.
    static size_t Bytes(size_t expected) { return SlotCount(expected) * sizeof(int); }

    // The table for about `expected` vertices whose grid coordinates are in
    // x and y (the arrays may grow while the table is filled), in `memory`,
    // which holds Bytes(expected) and is the table's until Release.
    void Reset(size_t expected, int* memory, const std::vector<int32_t>& x, const std::vector<int32_t>& y)
    {
        const size_t count = SlotCount(expected);
        slots_ = memory;
        std::fill(slots_, slots_ + count, -1);
        mask_ = count - 1;
        // Indices below `expected` take indexBits_; the rest of 31 bits tag.
        indexBits_ = std::min(31, static_cast<int>(std::bit_width(expected)));
        indexMask_ = static_cast<int>((uint32_t{1} << indexBits_) - 1);
        x_ = &x;
        y_ = &y;
    }

    // Gives the table's memory back; Find then finds nothing.
    void Release()
    {
        slots_ = nullptr;
        mask_ = 0;
    }

    void Prefetch(int64_t x, int64_t y) const { __builtin_prefetch(&slots_[Hash(x, y) & mask_]); }

    // Enters vertex `index`, whose position is already in the grid arrays,
    // unless a vertex holds that position; returns the vertex that holds it.
    // At most half the slots fill (Reset's `expected` is an upper bound).
    int Insert(int index)
    {
        const int64_t x = (*x_)[static_cast<size_t>(index)], y = (*y_)[static_cast<size_t>(index)];
        const uint64_t hash = Hash(x, y);
        const int tag = Tag(hash);
        size_t i = hash & mask_;
        for (int s; (s = slots_[i]) != -1; i = (i + 1) & mask_)
            if ((s & ~indexMask_) == tag && At(s & indexMask_, x, y))
                return s & indexMask_;
        slots_[i] = tag | index;
        return index;
    }

    // The vertex at (x, y), or -1.
    int Find(int64_t x, int64_t y) const
    {
        if (slots_ == nullptr)
            return -1;
        const uint64_t hash = Hash(x, y);
        const int tag = Tag(hash);
        for (size_t i = hash & mask_; slots_[i] != -1; i = (i + 1) & mask_) {
            const int s = slots_[i];
            if ((s & ~indexMask_) == tag && At(s & indexMask_, x, y))
                return s & indexMask_;
        }
        return -1;
    }

private:
    bool At(int v, int64_t x, int64_t y) const
    {
        return (*x_)[static_cast<size_t>(v)] == x && (*y_)[static_cast<size_t>(v)] == y;
    }

    // The low bits pick the slot, the top bits tag it.
    static uint64_t Hash(int64_t x, int64_t y)
    {
        return MixKey((static_cast<uint64_t>(x) << 32) ^ static_cast<uint64_t>(y));
    }
    int Tag(uint64_t hash) const
    {
        return indexBits_ >= 31 ? 0 : static_cast<int>(hash >> (33 + indexBits_)) << indexBits_;
    }

    int* slots_ = nullptr;
    size_t mask_ = 0;
    int indexBits_ = 31;
    int indexMask_ = 0x7fffffff;
    const std::vector<int32_t>* x_ = nullptr;
    const std::vector<int32_t>* y_ = nullptr;
};

}  // namespace Trv::Terrain
