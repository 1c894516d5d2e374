#pragma once
// The large buffers of the last book closed on this thread, kept for the next
// one. The page re-reads its workbook on every refresh; reusing the buffers
// spares touching thousands of fresh memory pages each time, which on some
// systems costs more than the parsing itself. One buffer per type is kept,
// the larger one, up to kMaxSpareBytes.
#include <cstddef>

namespace Xlsx::Spare {

constexpr size_t kMaxSpareBytes = size_t(64) << 20;

template <class Buffer> Buffer& Slot()
{
    thread_local Buffer slot;
    return slot;
}

// Swaps the spare in when it is larger than `into`; `into` ends up empty.
template <class Buffer> void Take(Buffer& into)
{
    Buffer& slot = Slot<Buffer>();
    into.clear();
    if (slot.capacity() > into.capacity())
        into.swap(slot);
    into.clear();
}

// Keeps `from`'s storage as the spare when it is the larger and within the
// cap; `from` is left empty either way.
template <class Buffer> void Give(Buffer& from)
{
    Buffer& slot = Slot<Buffer>();
    from.clear();
    if (from.capacity() > slot.capacity() && from.capacity() * sizeof(typename Buffer::value_type) <= kMaxSpareBytes)
        from.swap(slot);
    from.clear();
}

}  // namespace Xlsx::Spare
