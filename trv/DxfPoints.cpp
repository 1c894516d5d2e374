/*
 * Manages the memory behind two point lists: one that owns its buffer or, at capacity 0, merely
 * views another's, and one whose buffer is shared by its copies. Both get room through Reallocate,
 * which may move the points. Views into the shared array therefore have to be taken after its last
 * growth or shrink.
 */
#include "trv/DxfPoints.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace Trv {
namespace {

// Arrays are moved with realloc and memcpy.
static_assert(std::is_trivially_copyable_v<DxfPoint>);

constexpr std::size_t kFirstRoom = 1024;

DxfPoint* Reallocate(DxfPoint* data, std::size_t count)
{
    void* moved = std::realloc(data, count * sizeof(DxfPoint));
    // The old buffer survives a failed realloc, and callers store the result only afterwards, so
    // their list stays intact.
    if (!moved)
        throw std::bad_alloc();
    return static_cast<DxfPoint*>(moved);
}

}  // namespace

DxfPoints& DxfPoints::operator=(const DxfPoints& other)
{
    if (this == &other)
        return *this;
    if (other.capacity_ == 0 || other.size_ == 0) {
        Release();
        if (other.capacity_ == 0) {
            data_ = other.data_;
            size_ = other.size_;
        }
        return *this;
    }
    // Allocated before Release, so a throw leaves the target unchanged.
    DxfPoint* copy = Reallocate(nullptr, other.size_);
    std::memcpy(static_cast<void*>(copy), other.data_, other.size_ * sizeof(DxfPoint));
    Release();
    data_ = copy;
    size_ = capacity_ = other.size_;
    return *this;
}

void DxfPoints::push_back(DxfPoint point)
{
    if (capacity_ == 0 || size_ == capacity_) {
        // A view of 3 points gets room for 4, a view of 5 gets 10; a full owned list of 4 goes to
        // 8.
        const std::uint32_t room = capacity_ == 0 ? (size_ < 4 ? 4 : size_ * 2) : capacity_ * 2;
        DxfPoint* grown;
        if (capacity_ == 0) {
            grown = Reallocate(nullptr, room);
            if (size_ > 0)
                std::memcpy(static_cast<void*>(grown), data_, size_ * sizeof(DxfPoint));
        } else {
            // Only an owned buffer may go to realloc; a view's memory belongs to another holder.
            grown = Reallocate(const_cast<DxfPoint*>(data_), room);
        }
        data_ = grown;
        capacity_ = room;
    }
    const_cast<DxfPoint*>(data_)[size_++] = point;
}

void DxfPoints::Free() { std::free(const_cast<DxfPoint*>(data_)); }

DxfPointArray::Block::~Block() { std::free(data); }

void DxfPointArray::Grow()
{
    if (!block_)
        block_ = std::make_shared<Block>();
    const std::size_t room = block_->capacity == 0 ? kFirstRoom : block_->capacity * 2;
    block_->data = Reallocate(block_->data, room);
    block_->capacity = room;
}

void DxfPointArray::reserve(std::size_t count)
{
    if (count <= capacity())
        return;
    if (!block_)
        block_ = std::make_shared<Block>();
    block_->data = Reallocate(block_->data, count);
    block_->capacity = count;
}

void DxfPointArray::resize_down(std::size_t size)
{
    if (block_ && size < block_->size)
        block_->size = size;
}

void DxfPointArray::shrink_to_fit()
{
    if (!block_ || block_->size == block_->capacity)
        return;
    // Realloc to zero bytes may return null, which Reallocate would report as bad_alloc.
    if (block_->size == 0) {
        block_.reset();
        return;
    }
    block_->data = Reallocate(block_->data, block_->size);
    block_->capacity = block_->size;
}

}  // namespace Trv
