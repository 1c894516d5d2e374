/*
 * Wraps a std::vector behind 32-bit sizes and indexes. Element access goes straight to the vector
 * without a range check, so the caller must keep the index below the size and must not ask an
 * empty array for its first or last item. Insertion and deletion accept any position.
 */
#pragma once
// The host's growable array, kept on std::vector.
#include <algorithm>
#include <initializer_list>
#include <vector>

#include "gs/GSTypes.h"

namespace GS {

template <typename T> class Array {
public:
    Array() = default;
    Array(std::initializer_list<T> items) : items_(items) { }

    USize GetSize() const { return static_cast<USize>(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    void Clear() { items_.clear(); }

    T& operator[](USize i) { return items_[i]; }
    const T& operator[](USize i) const { return items_[i]; }
    T& GetFirst() { return items_.front(); }
    T& GetLast() { return items_.back(); }
    const T& GetFirst() const { return items_.front(); }
    const T& GetLast() const { return items_.back(); }

    void Push(const T& item) { items_.push_back(item); }
    void Push(T&& item) { items_.push_back(std::move(item)); }
    void Insert(USize at, const T& item)
    {
        // A position past the end appends: 9 on three items inserts at 3. std::min gets its type
        // spelled out because at and size() may differ in type.
        items_.insert(items_.begin() + std::min<std::size_t>(at, items_.size()), item);
    }
    void Delete(USize at)
    {
        // Erasing at or past the end is undefined for a vector, so such an index is ignored.
        if (at < items_.size())
            items_.erase(items_.begin() + at);
    }
    void DeleteLast()
    {
        if (!items_.empty())
            items_.pop_back();
    }
    // Index of the first equal item, MaxUSize when absent.
    USize FindFirst(const T& item) const
    {
        auto it = std::find(items_.begin(), items_.end(), item);
        return it == items_.end() ? MaxUSize : static_cast<USize>(it - items_.begin());
    }
    bool Contains(const T& item) const { return FindFirst(item) != MaxUSize; }

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    bool operator==(const Array& other) const { return items_ == other.items_; }

private:
    std::vector<T> items_;
};

}  // namespace GS
