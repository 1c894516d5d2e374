#pragma once
// Points kept in a list elsewhere, found again by their exact (x, y)
// position: an open-addressing table of 32-bit indices into that list. A set
// of positions would allocate a node per point, and a sort of every point
// costs more than one pass through the table. The caller says when an index's
// point is at the position looked for, so that each keeps its own idea of
// equal (a coordinate that is not a number, for one).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "trv/KeyTable.h"

namespace Trv::Terrain {

class PositionTable {
public:
    static constexpr uint32_t kEmpty = ~uint32_t{0};

    explicit PositionTable(size_t expected) : slots_(SlotCount(expected), kEmpty), mask_(slots_.size() - 1) { }

    // The hash a position is looked up by; -0.0 and +0.0 hash alike.
    static uint64_t Hash(double x, double y)
    {
        x += 0.0;
        y += 0.0;
        uint64_t a = 0, b = 0;
        std::memcpy(&a, &x, sizeof a);
        std::memcpy(&b, &y, sizeof b);
        return MixKey(a * 0x9e3779b97f4a7c15ULL ^ b);
    }

    // Brings a position's first slot into the cache ahead of its Slot.
    void Prefetch(uint64_t hash) const { __builtin_prefetch(&slots_[hash & mask_]); }

    // The slot of the position with this hash: the one holding an index for
    // which same(index) is true, or the empty slot where its index would go.
    template <class Same> size_t Slot(uint64_t hash, Same same) const
    {
        size_t k = hash & mask_;
        while (slots_[k] != kEmpty && !same(slots_[k]))
            k = (k + 1) & mask_;
        return k;
    }
    uint32_t At(size_t slot) const { return slots_[slot]; }
    void Put(size_t slot, uint32_t index) { slots_[slot] = index; }

private:
    std::vector<uint32_t> slots_;
    size_t mask_ = 0;
};

}  // namespace Trv::Terrain
