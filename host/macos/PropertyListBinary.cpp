// The binary form of a property list ("bplist00"), read by hand. An object
// that several containers reference is built once and shared, as
// CoreFoundation does, so a file of a few bytes cannot expand into millions
// of copies; a reference loop or an offset outside the object area makes the
// whole list unreadable.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "macos/CFObject.h"
#include "macos/PropertyListParse.h"
#include "xl/XmlScan.h"

namespace {

constexpr std::size_t kTrailerSize = 32;
constexpr std::size_t kHeaderSize = 8;

// Only the address matters: it differs from null, which means unreadable, and from every real
// object. It points at a char, so it must be compared before any call that treats a value as an
// object, such as CFRetain or CFGetTypeID.
const char kSkippedTag = 0;
const CFTypeRef kSkipped = &kSkippedTag;  // a kind left out (null, dates, UIDs)

// Document checks the trailer and asks for the top object; Object finds an index in the offset
// table and has Build decode the bytes there; Array and Dictionary call Object again for what they
// refer to. built_ and state_ run in parallel, one slot per object index.
class BinaryReader {
public:
    explicit BinaryReader(std::string_view bytes) : bytes_(bytes) { }

    // Drops the table's own reference to each object. What outlives the reader does so through
    // references taken with CFRetain, by a container or by Document for the root.
    ~BinaryReader()
    {
        for (CFTypeRef value : built_)
            if (value != kSkipped)
                HostCF::Release(value);
    }

    CFTypeRef Document()
    {
        // The shortest list is 8 + 1 + 32 = 41 bytes, so the trailer reads below stay in range.
        // Seven characters are compared, which leaves the last version digit open.
        if (bytes_.size() < kHeaderSize + 1 + kTrailerSize || bytes_.substr(0, 7) != "bplist0")
            return nullptr;
        const std::size_t trailer = bytes_.size() - kTrailerSize;
        offsetSize_ = Byte(trailer + 6);
        refSize_ = Byte(trailer + 7);
        const std::uint64_t count = Uint(trailer + 8, 8);
        const std::uint64_t top = Uint(trailer + 16, 8);
        tableOffset_ = Uint(trailer + 24, 8);
        // The order matters: the size tests come before the division by offsetSize_, and
        // tableOffset_ > trailer before the subtraction. The last test proves that the whole
        // offset table fits before the trailer, so Object reads its entries without another check,
        // and it bounds the two vectors by the size of the input.
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8 || count == 0 || top >= count ||
            tableOffset_ < kHeaderSize || tableOffset_ > trailer || count > (trailer - tableOffset_) / offsetSize_)
            return nullptr;
        built_.assign(count, nullptr);
        state_.assign(count, kUnvisited);
        CFTypeRef root = Object(top, 0);
        if (root == nullptr || root == kSkipped)
            return nullptr;
        // The reader's destructor releases built_, so the caller needs a reference of its own.
        return CFRetain(root);
    }

private:
    enum State : std::uint8_t { kUnvisited, kBuilding, kBuilt };

    // Goes through unsigned char so that a byte such as 0xFF reads as 255 and not as a negative
    // number.
    unsigned Byte(std::size_t at) const { return static_cast<unsigned char>(bytes_[at]); }

    // Big-endian: the bytes 01 02 give 258. The range is not checked here; callers establish it
    // first and pass at most 8 for `size`.
    std::uint64_t Uint(std::size_t at, std::size_t size) const
    {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < size; ++i)
            v = (v << 8) | Byte(at + i);
        return v;
    }

    // Whether [at, at + size) lies in the object area.
    bool InObjects(std::uint64_t at, std::uint64_t size) const
    {
        // Compares by subtraction, since at + size could wrap around for a huge size read from the
        // input. A size of zero is accepted, even right at the end of the area.
        return at >= kHeaderSize && at <= tableOffset_ && size <= tableOffset_ - at;
    }

    // The object `index`, built on first use; a borrowed reference.
    CFTypeRef Object(std::uint64_t index, int depth)
    {
        // An index comes straight from the input, so it may lie past the table. The depth test
        // bounds the recursion through Build and the containers.
        if (index >= built_.size() || depth > HostCF::kMaxPropertyListDepth)
            return nullptr;
        if (state_[index] == kBuilt)
            return built_[index];
        if (state_[index] == kBuilding)
            return nullptr;  // a reference loop
        state_[index] = kBuilding;
        const std::uint64_t offset = Uint(tableOffset_ + index * offsetSize_, offsetSize_);
        CFTypeRef value = InObjects(offset, 1) ? Build(offset, depth) : nullptr;
        // The state stays kBuilding after a failure, so a second reference to the same broken
        // object fails at once instead of decoding it again.
        if (value == nullptr)
            return nullptr;
        built_[index] = value;
        state_[index] = kBuilt;
        return value;
    }

    // Reads the count in a marker's low nibble or the integer after it.
    bool Count(std::uint64_t& at, unsigned nibble, std::uint64_t& count) const
    {
        // A nibble of 15 says that an integer object follows with the real count. For the bytes 5F
        // 10 14, `at` stands on 10: the size is 1 << 0 = 1, the count is 0x14 = 20, and `at` moves
        // on by 2 to the first character. For smaller nibbles `at` stays put.
        if (nibble != 0xF) {
            count = nibble;
            return true;
        }
        if (!InObjects(at, 1) || (Byte(at) & 0xF0) != 0x10)
            return false;
        const std::uint64_t size = 1ULL << (Byte(at) & 0x0F);
        if (size > 8 || !InObjects(at + 1, size))
            return false;
        count = Uint(at + 1, size);
        at += 1 + size;
        return true;
    }

    // Decodes the object whose marker byte is at `at`; the high nibble picks the kind, the low one
    // its size or count. Returns a new reference for built_, kSkipped for a well-formed value that
    // is left out, or null. The caller has checked only the marker byte, so each case checks its
    // own payload.
    CFTypeRef Build(std::uint64_t at, int depth)
    {
        const unsigned marker = Byte(at);
        const unsigned kind = marker >> 4;
        const unsigned nibble = marker & 0x0F;
        ++at;
        switch (kind) {
        case 0x0:
            if (marker == 0x08 || marker == 0x09)
                return new __CFBoolean(marker == 0x09);
            return marker == 0x00 ? kSkipped : nullptr;
        case 0x1: {
            const std::uint64_t size = 1ULL << nibble;
            if (nibble > 4 || !InObjects(at, size))
                return nullptr;
            // Sixteen-byte integers keep their low eight bytes.
            const std::uint64_t raw = Uint(at + (size == 16 ? 8 : 0), size == 16 ? 8 : size);
            // Integers of 1, 2 or 4 bytes are unsigned, longer ones signed: 10 FF is 255, while 13
            // followed by eight FF bytes is -1. The value is held as a double, so beyond 2^53 it
            // may be rounded.
            const double v = size >= 8 ? static_cast<double>(static_cast<std::int64_t>(raw)) : static_cast<double>(raw);
            return new __CFNumber(v);
        }
        case 0x2: {
            if ((nibble != 2 && nibble != 3) || !InObjects(at, 1ULL << nibble))
                return nullptr;
            double v = 0;
            if (nibble == 2) {
                const std::uint32_t raw = static_cast<std::uint32_t>(Uint(at, 4));
                float f = 0;
                // Uint has already put the bytes in value order, so copying the bit pattern gives
                // the float on any host byte order.
                std::memcpy(&f, &raw, sizeof f);
                v = f;
            } else {
                const std::uint64_t raw = Uint(at, 8);
                std::memcpy(&v, &raw, sizeof v);
            }
            return new __CFNumber(v);
        }
        case 0x3:
            return marker == 0x33 && InObjects(at, 8) ? kSkipped : nullptr;
        case 0x4:
        case 0x5: {
            std::uint64_t length = 0;
            if (!Count(at, nibble, length) || !InObjects(at, length))
                return nullptr;
            const std::string bytes(bytes_.substr(at, length));
            if (kind == 0x5)
                return HostCF::MakeString(bytes);
            auto* data = new __CFData;
            data->bytes = bytes;
            return data;
        }
        case 0x6: {
            std::uint64_t units = 0;
            // Bounding `units` first keeps units * 2 from overflowing: 2^63 units would otherwise
            // double to 0 and pass the range test.
            if (!Count(at, nibble, units) || units > tableOffset_ || !InObjects(at, units * 2))
                return nullptr;
            return HostCF::MakeString(Utf16ToUtf8(at, units));
        }
        case 0x8:
            return InObjects(at, nibble + 1ULL) ? kSkipped : nullptr;
        case 0xA:
            return Array(at, nibble, depth);
        case 0xD:
            return Dictionary(at, nibble, depth);
        default:
            return nullptr;
        }
    }

    std::string Utf16ToUtf8(std::uint64_t at, std::uint64_t units) const
    {
        std::string out;
        out.reserve(units);
        for (std::uint64_t i = 0; i < units; ++i) {
            const unsigned unit = static_cast<unsigned>(Uint(at + 2 * i, 2));
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600,
            // and the extra ++i steps over the second unit. A half without its partner falls
            // through and becomes U+FFFD.
            if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
                const unsigned low = static_cast<unsigned>(Uint(at + 2 * (i + 1), 2));
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    Xlsx::AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                    ++i;
                    continue;
                }
            }
            Xlsx::AppendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit);
        }
        return out;
    }

    // The references of a container, or false when they leave the object area.
    bool References(std::uint64_t& at, unsigned nibble, std::uint64_t perEntry, std::uint64_t& count) const
    {
        // The division bounds `count` before the product below is formed, so that cannot overflow,
        // and it keeps the callers' reserve within the size of the input. perEntry is 1 for arrays
        // and 2 for dictionaries.
        if (!Count(at, nibble, count) || count > tableOffset_ / (refSize_ * perEntry))
            return false;
        return InObjects(at, count * refSize_ * perEntry);
    }

    CFTypeRef Array(std::uint64_t at, unsigned nibble, int depth)
    {
        std::uint64_t count = 0;
        if (!References(at, nibble, 1, count))
            return nullptr;
        std::vector<CFTypeRef> values;
        values.reserve(count);
        for (std::uint64_t i = 0; i < count; ++i) {
            CFTypeRef value = Object(Uint(at + i * refSize_, refSize_), depth + 1);
            // One unreadable element spoils the whole array. The references gathered so far belong
            // to this method until MakeArray gets them, so they are released here.
            if (value == nullptr) {
                for (CFTypeRef v : values)
                    HostCF::Release(v);
                return nullptr;
            }
            // Object lends its result, so the array takes a reference of its own. A skipped
            // element leaves no gap: later ones move up by one index.
            if (value != kSkipped)
                values.push_back(CFRetain(value));
        }
        return HostCF::MakeArray(values);
    }

    CFTypeRef Dictionary(std::uint64_t at, unsigned nibble, int depth)
    {
        std::uint64_t count = 0;
        if (!References(at, nibble, 2, count))
            return nullptr;
        auto* dict = new __CFDictionary;
        dict->entries.reserve(count);
        for (std::uint64_t i = 0; i < count; ++i) {
            // All key references come first, then all value references. With 3 entries and
            // one-byte references, key 1 is at offset 1 and value 1 at offset 3 + 1 = 4.
            CFTypeRef key = Object(Uint(at + i * refSize_, refSize_), depth + 1);
            CFTypeRef value = Object(Uint(at + (count + i) * refSize_, refSize_), depth + 1);
            // kSkipped has to be ruled out before CFGetTypeID, which needs a real object. Keys of
            // any type but string make the list unreadable.
            if (key == nullptr || value == nullptr || key == kSkipped || CFGetTypeID(key) != HostCF::kString) {
                HostCF::Release(dict);
                return nullptr;
            }
            // An entry with a skipped value is dropped along with its key. Repeated keys are all
            // appended, in input order.
            if (value != kSkipped)
                dict->entries.emplace_back(static_cast<const __CFString*>(key)->utf8, CFRetain(value));
        }
        return dict;
    }

    std::string_view bytes_;
    unsigned offsetSize_ = 0;
    unsigned refSize_ = 0;
    std::uint64_t tableOffset_ = 0;
    std::vector<CFTypeRef> built_;  // one reference each, released at the end
    std::vector<State> state_;
};

}  // namespace

namespace HostCF {

// The temporary reader lives until the end of this statement, by which time Document has taken the
// root's reference.
CFTypeRef ParseBinaryPropertyList(std::string_view bytes) { return BinaryReader(bytes).Document(); }

}  // namespace HostCF
