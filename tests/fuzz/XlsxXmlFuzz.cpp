// The spreadsheet stand-in's XML scanner, fed in two pieces split where the
// first byte says.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "xl/XmlScan.h"

namespace {

// Adds up the lengths of what the parser hands over, keeping no view past its callback.
class Sink : public Xlsx::XmlHandler {
public:
    void Start(std::string_view, const Xlsx::XmlAttributes& attrs) override
    {
        for (size_t i = 0; i < attrs.Size(); ++i)
            bytes += attrs[i].value.size();
    }
    void End(std::string_view name) override { bytes += name.size(); }
    void Text(const char*, size_t length) override { bytes += length; }
    size_t bytes = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Also keeps the remainder below from dividing by zero.
    if (size < 1)
        return 0;
    // The remainder stays below size, so the split never passes the text: 10 bytes starting with
    // 23 give 3 bytes, then 6.
    const size_t split = data[0] % size;
    const char* text = reinterpret_cast<const char*>(data) + 1;
    const size_t length = size - 1;
    const size_t first = split < length ? split : length;
    Sink sink;
    Xlsx::XmlStreamParser parser(sink);
    // The closing piece follows only if the parser took the opening one; either may be empty.
    if (parser.Feed(text, first, false))
        (void)parser.Feed(text + first, length - first, true);
    return 0;
}
