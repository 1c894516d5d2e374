#pragma once
// A set of element GUIDs in one flat table. The page looks up every row of a
// stack of many thousand elements on each selection change; a table of nodes
// would cost an allocation per GUID and a pointer chase per look-up.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "api/ACAPinc.h"

namespace Lmn {

class GuidSet {
public:
    // Empties the set and makes room for about `count` GUIDs. The table is
    // kept between uses and shrinks when it was made for far more.
    void Reset(std::size_t count);
    // False when the GUID was there already.
    bool Add(const API_Guid& guid);
    bool Contains(const API_Guid& guid) const
    {
        const Key key = KeyOf(guid);
        if (key.IsNull())
            return hasNull_;
        return !slots_.empty() && !KeyOf(slots_[SlotOf(key)]).IsNull();
    }
    std::size_t Size() const { return size_; }

private:
    // A GUID's 16 bytes as two words, compared without a call.
    struct Key {
        std::uint64_t a, b;
        bool IsNull() const { return (a | b) == 0; }
        bool operator==(const Key& o) const { return a == o.a && b == o.b; }
    };
    static Key KeyOf(const API_Guid& guid)
    {
        Key key;
        std::memcpy(&key.a, &guid, 8);
        std::memcpy(&key.b, reinterpret_cast<const char*>(&guid) + 8, 8);
        return key;
    }

    // The slot that holds the key, or the free slot where it would go.
    std::size_t SlotOf(const Key& key) const
    {
        // The finaliser of splitmix64: GUIDs made of small numbers spread too.
        std::uint64_t h = key.a ^ (key.b * 0x9E3779B97F4A7C15ull);
        h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
        h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
        h ^= h >> 31;
        const std::size_t mask = slots_.size() - 1;
        std::size_t slot = static_cast<std::size_t>(h) & mask;
        for (Key held = KeyOf(slots_[slot]); !held.IsNull() && !(held == key); held = KeyOf(slots_[slot]))
            slot = (slot + 1) & mask;
        return slot;
    }
    void Grow();

    std::vector<API_Guid> slots_;  // the null GUID marks a free slot
    bool hasNull_ = false;         // the null GUID itself is held here
    std::size_t size_ = 0;
};

}  // namespace Lmn
