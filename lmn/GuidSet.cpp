/*
 * Fills and resizes an open-addressing table whose size is a power of two, as SlotOf's mask needs,
 * and which keeps free slots to end its probes.
 */
#include "lmn/GuidSet.h"

#include <algorithm>

namespace Lmn {

namespace {

constexpr std::size_t kMinSlots = 16;

// The slot count for `count` GUIDs: a power of two at least twice the count.
std::size_t SlotsFor(std::size_t count)
{
    std::size_t slots = kMinSlots;
    while (slots < 2 * count)
        slots *= 2;
    return slots;
}

}  // namespace

void GuidSet::Reset(std::size_t count)
{
    const std::size_t wanted = SlotsFor(count);
    // For 100 GUIDs 256 slots are wanted: a table of 256 to 1024 is wiped and reused, another is
    // replaced.
    if (slots_.size() < wanted || slots_.size() > 4 * wanted)
        std::vector<API_Guid>(wanted).swap(slots_);
    else
        std::fill(slots_.begin(), slots_.end(), APINULLGuid);
    hasNull_ = false;
    size_ = 0;
}

void GuidSet::Grow()
{
    std::vector<API_Guid> old(std::max(kMinSlots, slots_.size() * 2));
    old.swap(slots_);
    for (const API_Guid& guid : old)
        if (!KeyOf(guid).IsNull())
            slots_[SlotOf(KeyOf(guid))] = guid;
}

bool GuidSet::Add(const API_Guid& guid)
{
    const Key key = KeyOf(guid);
    if (key.IsNull()) {
        if (hasNull_)
            return false;
        hasNull_ = true;
        ++size_;
        return true;
    }
    // Growing before the table is over half full guarantees SlotOf a free slot to stop at.
    if (2 * (size_ + 1) > slots_.size())
        Grow();
    API_Guid& slot = slots_[SlotOf(key)];
    if (!KeyOf(slot).IsNull())
        return false;
    slot = guid;
    ++size_;
    return true;
}

}  // namespace Lmn
