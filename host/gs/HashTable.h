#pragma once
// The host's hash table and hash set, kept on the standard unordered
// containers; keys need std::hash and ==.
#include <unordered_map>
#include <unordered_set>

#include "gs/GSTypes.h"

namespace GS {

template <typename Key, typename Value> class HashTable {
public:
    USize GetSize() const { return static_cast<USize>(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    void Clear() { items_.clear(); }
    // False (and nothing changed) when the key is there already.
    bool Add(const Key& key, const Value& value) { return items_.emplace(key, value).second; }
    void Put(const Key& key, const Value& value) { items_[key] = value; }
    bool ContainsKey(const Key& key) const { return items_.count(key) != 0; }
    // The value of the key, or null.
    const Value* GetPtr(const Key& key) const
    {
        auto it = items_.find(key);
        return it == items_.end() ? nullptr : &it->second;
    }
    bool Delete(const Key& key) { return items_.erase(key) != 0; }

private:
    std::unordered_map<Key, Value> items_;
};

template <typename Key> class HashSet {
public:
    USize GetSize() const { return static_cast<USize>(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    void Clear() { items_.clear(); }
    bool Add(const Key& key) { return items_.insert(key).second; }
    bool Contains(const Key& key) const { return items_.count(key) != 0; }
    bool Delete(const Key& key) { return items_.erase(key) != 0; }
    void EnsureCapacity(USize n) { items_.reserve(n); }

private:
    std::unordered_set<Key> items_;
};

}  // namespace GS
