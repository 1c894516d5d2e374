#pragma once
// Open-addressing tables keyed by 64-bit values, for the triangulation's grid
// keys and edge keys. std::unordered_map allocates a node per entry, which
// dominated the run time on million-point surveys.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Trv::Terrain {

// Spreads a 64-bit key over all bits (the finaliser of MurmurHash3), so that
// the low bits that pick a slot depend on every bit of the key.
inline uint64_t MixKey(uint64_t key)
{
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    return key;
}

// Slots for an open-addressing table of `expected` entries: a power of two at
// least twice as many, so probes stay short.
inline size_t SlotCount(size_t expected)
{
    size_t want = 16;
    while (want < expected * 2)
        want <<= 1;
    return want;
}

// Map from a 64-bit key to a non-negative int. kEmptyKey is never a valid
// key: grid keys and edge keys both keep their top bit clear.
class KeyTable {
public:
    static constexpr uint64_t kEmptyKey = ~uint64_t{0};

    explicit KeyTable(size_t expected = 0) { Reserve(expected); }

    void Reserve(size_t expected)
    {
        const size_t want = SlotCount(expected);
        if (want <= slots_.size())
            return;
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(want, Slot{});
        mask_ = want - 1;
        size_ = 0;
        for (const Slot& s : old)
            if (s.key != kEmptyKey)
                Insert(s.key, s.value);
    }

    // Brings the key's first slot into the cache ahead of an Insert or Find.
    void Prefetch(uint64_t key) const { __builtin_prefetch(&slots_[Home(key)]); }

    // Inserts key -> value unless the key is present; returns the value
    // stored for the key (the earlier one when it was present).
    int Insert(uint64_t key, int value)
    {
        if ((size_ + 1) * 2 > slots_.size())
            Reserve(slots_.size());
        size_t i = Home(key);
        while (slots_[i].key != kEmptyKey) {
            if (slots_[i].key == key)
                return slots_[i].value;
            i = (i + 1) & mask_;
        }
        slots_[i] = Slot{key, value};
        ++size_;
        return value;
    }

    // The value for key, or -1.
    int Find(uint64_t key) const
    {
        if (size_ == 0)
            return -1;
        size_t i = Home(key);
        while (slots_[i].key != kEmptyKey) {
            if (slots_[i].key == key)
                return slots_[i].value;
            i = (i + 1) & mask_;
        }
        return -1;
    }

    bool Contains(uint64_t key) const { return Find(key) >= 0; }
    size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }

private:
    struct Slot {
        uint64_t key = kEmptyKey;
        int value = -1;
    };

    size_t Home(uint64_t key) const { return static_cast<size_t>(MixKey(key)) & mask_; }

    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t size_ = 0;
};

}  // namespace Trv::Terrain
