#pragma once
// Points as the DXF reader keeps them: every point once, in one flat array
// (DxfPointArray, the parser's allPoints), and each entity's points a view of
// its run in that array (DxfPoints). A view stays valid as long as any parser
// or copy of one holding the array lives. A list filled by hand with push_back
// owns its points instead.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "trv/DxfName.h"

namespace Trv {

struct DxfPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    DxfName layer;
};

class DxfPoints {
public:
    DxfPoints() = default;
    DxfPoints(const DxfPoints& other)
    {
        if (other.capacity_ == 0) {
            data_ = other.data_;
            size_ = other.size_;
        } else {
            *this = other;
        }
    }
    DxfPoints(DxfPoints&& other) noexcept : data_(other.data_), size_(other.size_), capacity_(other.capacity_)
    {
        other.data_ = nullptr;
        other.size_ = other.capacity_ = 0;
    }
    DxfPoints& operator=(const DxfPoints& other);
    DxfPoints& operator=(DxfPoints&& other) noexcept
    {
        if (this != &other) {
            Release();
            data_ = other.data_;
            size_ = other.size_;
            capacity_ = other.capacity_;
            other.data_ = nullptr;
            other.size_ = other.capacity_ = 0;
        }
        return *this;
    }
    ~DxfPoints() { Release(); }

    // A view of count points kept elsewhere.
    static DxfPoints View(const DxfPoint* first, std::size_t count)
    {
        DxfPoints view;
        view.data_ = first;
        view.size_ = static_cast<std::uint32_t>(count);
        return view;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const DxfPoint* data() const { return data_; }
    const DxfPoint* begin() const { return data_; }
    const DxfPoint* end() const { return data_ + size_; }
    const DxfPoint& operator[](std::size_t i) const { return data_[i]; }
    const DxfPoint& front() const { return data_[0]; }
    const DxfPoint& back() const { return data_[size_ - 1]; }
    // Appends to a list of its own (a view is copied into one first).
    void push_back(DxfPoint point);

private:
    void Release()
    {
        if (capacity_ > 0)
            Free();
        data_ = nullptr;
        size_ = capacity_ = 0;
    }
    void Free();

    const DxfPoint* data_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 0;  // 0 for a view or an empty list
};

// A growing array of points shared by copies. It grows in place with realloc,
// so a large array is moved by remapping its pages rather than copied.
class DxfPointArray {
public:
    std::size_t size() const { return block_ ? block_->size : 0; }
    bool empty() const { return size() == 0; }
    const DxfPoint* data() const { return block_ ? block_->data : nullptr; }
    const DxfPoint* begin() const { return data(); }
    const DxfPoint* end() const { return data() + size(); }
    const DxfPoint& operator[](std::size_t i) const { return block_->data[i]; }
    const DxfPoint& front() const { return block_->data[0]; }
    const DxfPoint& back() const { return block_->data[block_->size - 1]; }

    // Starts a new array of its own (copies keep the old one).
    void clear() { block_.reset(); }
    // For the reader, which fills the array before anything else sees it.
    // Throws std::bad_alloc when it cannot grow.
    void push_back(DxfPoint point)
    {
        if (!block_ || block_->size == block_->capacity)
            Grow();
        block_->data[block_->size++] = point;
    }
    void resize_down(std::size_t size);
    std::size_t capacity() const { return block_ ? block_->capacity : 0; }
    // Room for count points (never less than there are). Throws
    // std::bad_alloc when it cannot have it.
    void reserve(std::size_t count);
    // Gives back unused room once the array is complete.
    void shrink_to_fit();
    DxfPoint* mutable_data() { return block_ ? block_->data : nullptr; }

private:
    struct Block {
        DxfPoint* data = nullptr;
        std::size_t size = 0;
        std::size_t capacity = 0;
        ~Block();
    };
    void Grow();

    std::shared_ptr<Block> block_;
};

}  // namespace Trv
