// Lumeno's outline test over polygon memos as the host might hand them out:
// counts, contour ends and arc indices that disagree, coordinates that are no
// numbers. The input is read as little records of its own.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "api/ElementStore.h"
#include "api/ElementStoreData.h"
#include "lmn/ElementOutline.h"

namespace {

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) { }
    bool More() const { return at_ < size_; }
    template <typename T> T Take()
    {
        T value{};
        const size_t n = size_ - at_ < sizeof(T) ? size_ - at_ : sizeof(T);
        std::memcpy(&value, data_ + at_, n);
        at_ += n;
        return value;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in(data, size);
    HostApp::ElementSpec spec;
    spec.type = (in.Take<uint8_t>() & 1) ? API_SlabID : API_ZoneID;
    spec.onFloorPlan = false;
    spec.box = API_Box3D{-1e9, -1e9, 0, 1e9, 1e9, 0};
    const unsigned coords = in.Take<uint8_t>();
    const unsigned pends = in.Take<uint8_t>() % 16;
    const unsigned arcs = in.Take<uint8_t>() % 16;
    for (unsigned i = 0; i < coords && in.More(); ++i) {
        // Small whole coordinates mostly, so that edges meet; raw doubles now and then.
        const int8_t kind = in.Take<int8_t>();
        if (kind == -128)
            spec.coords.push_back({in.Take<double>(), in.Take<double>()});
        else
            spec.coords.push_back({static_cast<double>(kind), static_cast<double>(in.Take<int8_t>())});
    }
    for (unsigned i = 0; i < pends; ++i)
        spec.pends.push_back(in.Take<int16_t>());
    for (unsigned i = 0; i < arcs; ++i) {
        API_PolyArc arc;
        arc.begIndex = in.Take<int16_t>();
        arc.endIndex = in.Take<int16_t>();
        arc.arcAngle = in.Take<int8_t>() / 40.0;
        spec.arcs.push_back(arc);
    }
    const API_Guid guid = HostApp::AddElement(spec);
    if (const auto head = HostApp::ElementHead(guid)) {
        for (int i = 0; i < 4; ++i)
            (void)Lmn::ElementOutline::Test(*head, in.Take<int8_t>() / 2.0, in.Take<int8_t>() / 2.0);
    }
    // One element at a time: the store would otherwise grow with every input.
    HostApp::Store::Data& store = HostApp::Store::TheData();
    store.elements.clear();
    store.byGuid.clear();
    return 0;
}
