#pragma once
// One block of raw memory that the triangulation's stages take in turn for
// their working arrays. On a large survey each fresh page costs a fault that
// weighs more than the work done on it, so arrays whose lives do not overlap
// share the pages an earlier stage has touched. Pages no stage reaches are
// never touched.
#include <cassert>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

namespace Trv::Terrain {

class Scratch {
public:
    explicit Scratch(size_t bytes) : bytes_(bytes), data_(new std::byte[bytes]) { }

    // `count` uninitialised objects of T from byte `at` on; whatever lived
    // there before ends.
    template <class T> T* Array(size_t at, size_t count)
    {
        static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>);
        assert(at % alignof(T) == 0 && at <= bytes_ && count <= (bytes_ - at) / sizeof(T));
        return ::new (static_cast<void*>(data_.get() + at)) T[count];
    }

private:
    [[maybe_unused]] size_t bytes_;  // read by the assertions only
    std::unique_ptr<std::byte[]> data_;
};

}  // namespace Trv::Terrain
