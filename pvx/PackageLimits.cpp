/*
 * Decides whether a zip package stays within fixed size limits before anything else unpacks it.
 * Acceptable opens the file, ReadDirectory turns the central directory into a list of entries, and
 * the sizes stated there are tested first because that costs little. DataMatches then inflates
 * each deflated entry to confirm its stated size. A failed read at any of these steps makes the
 * answer false.
 */
#include "pvx/PackageLimits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>

namespace Pvx::PackageLimits {

namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kEnd64Signature = 0x06064b50;
constexpr std::uint32_t kLocator64Signature = 0x07064b50;
constexpr std::uint32_t kEntrySignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr size_t kEndSize = 22;
constexpr size_t kEntrySize = 46;
constexpr size_t kLocalSize = 30;
constexpr size_t kMaxComment = 0xFFFF;
constexpr std::uint32_t kWide = 0xFFFFFFFF;  // the real value is in the zip64 fields
constexpr std::uint16_t kZip64Extra = 1;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kEncrypted = 1;
constexpr size_t kChunk = 1 << 16;

// The bytes are put together one by one, so neither alignment nor the machine's byte order
// matters: 0x34 0x12 gives 0x1234.
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

std::uint32_t U32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(U16(p)) | static_cast<std::uint32_t>(U16(p + 2)) << 16;
}

std::uint64_t U64(const unsigned char* p)
{
    return static_cast<std::uint64_t>(U32(p)) | static_cast<std::uint64_t>(U32(p + 4)) << 32;
}

// Opened without blocking: a FIFO or device under the name is refused, never waited on.
class Archive {
public:
    explicit Archive(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
        struct stat info { };
        // The check is made on the open descriptor, so it describes the very file that is read
        // later, even if the path is replaced meanwhile.
        regular_ = fd_ >= 0 && ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
        if (regular_)
            size_ = static_cast<std::uint64_t>(info.st_size);
    }
    ~Archive()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool Regular() const { return regular_; }
    std::uint64_t Size() const { return size_; }

    bool Read(std::uint64_t offset, unsigned char* out, size_t length) const
    {
        // Written as a subtraction because offset + length could wrap around for large values
        // taken from the archive.
        if (offset > size_ || length > size_ - offset)
            return false;
        while (length > 0) {
            const ssize_t n = ::pread(fd_, out, length, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR)
                continue;
            // Zero means the file has become shorter than the size noted at opening.
            if (n <= 0)
                return false;
            out += n;
            offset += static_cast<std::uint64_t>(n);
            length -= static_cast<size_t>(n);
        }
        return true;
    }

private:
    int fd_;
    std::uint64_t size_ = 0;
    bool regular_ = false;
};

// An entry as the directory states it. The three 64-bit values start as 32-bit ones and may hold
// kWide until ReadZip64Extra has run.
struct Entry {
    std::string name;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint64_t compressed = 0;
    std::uint64_t size = 0;
    std::uint64_t local = 0;
};

// Fills in the fields that the zip64 extra field carries for this entry.
bool ReadZip64Extra(const unsigned char* extra, size_t length, Entry& entry)
{
    for (size_t x = 0; length - x >= 4;) {
        const std::uint16_t id = U16(extra + x);
        const size_t size = U16(extra + x + 2);
        // A block that claims more bytes than remain ends the scan. This also keeps x from passing
        // `length`, so the subtraction in the loop condition cannot wrap.
        if (length - x - 4 < size)
            return true;
        if (id == kZip64Extra) {
            const unsigned char* value = extra + x + 4;
            size_t left = size;
            // The block holds only the values marked kWide, in this fixed order. If only the
            // compressed size is marked, the first 8 bytes belong to it and the others stay as
            // they are.
            for (std::uint64_t* field : {&entry.size, &entry.compressed, &entry.local}) {
                if (*field != kWide)
                    continue;
                if (left < 8)
                    return false;
                *field = U64(value);
                value += 8;
                left -= 8;
            }
        }
        x += 4 + size;
    }
    return true;
}

bool ReadDirectory(const Archive& archive, std::vector<Entry>& entries)
{
    const std::uint64_t fileSize = archive.Size();
    if (fileSize < kEndSize)
        return false;
    // The end record starts at most 22 + 65535 = 65557 bytes before the end of the file, so no
    // more than that is read.
    const size_t tail = static_cast<size_t>(std::min<std::uint64_t>(fileSize, kEndSize + kMaxComment));
    std::vector<unsigned char> buffer(tail);
    if (!archive.Read(fileSize - tail, buffer.data(), tail))
        return false;
    // The last end record whose comment ends within the file.
    size_t at = tail - kEndSize + 1;
    // Searches backwards. When nothing matches, the last decrement wraps `at` to the largest
    // size_t, which the test after the loop recognises.
    while (at-- > 0) {
        if (U32(&buffer[at]) == kEndSignature && at + kEndSize + U16(&buffer[at + 20]) <= tail)
            break;
    }
    if (at == static_cast<size_t>(-1))
        return false;
    const unsigned char* end = &buffer[at];
    std::uint64_t count = U16(end + 10);
    std::uint64_t dirSize = U32(end + 12);
    std::uint64_t dirOffset = U32(end + 16);
    // One value at its limit is enough to take all three from the zip64 record. Its locator is the
    // 20 bytes directly before the end record.
    if (count == 0xFFFF || dirSize == kWide || dirOffset == kWide) {
        const std::uint64_t endAt = fileSize - tail + at;
        unsigned char locator[20];
        unsigned char end64[56];
        if (endAt < sizeof locator || !archive.Read(endAt - sizeof locator, locator, sizeof locator) ||
            U32(locator) != kLocator64Signature || !archive.Read(U64(locator + 8), end64, sizeof end64) ||
            U32(end64) != kEnd64Signature)
            return false;
        count = U64(end64 + 32);
        dirSize = U64(end64 + 40);
        dirOffset = U64(end64 + 48);
    }
    // Checked before the buffer is allocated, so a made-up directory size cannot ask for more
    // memory than the file is long.
    if (dirOffset > fileSize || dirSize > fileSize - dirOffset)
        return false;
    std::vector<unsigned char> directory(static_cast<size_t>(dirSize));
    if (!archive.Read(dirOffset, directory.data(), directory.size()))
        return false;
    size_t p = 0;
    // `count` comes from the file, but each turn uses up at least 46 bytes of the directory or
    // returns, so a huge count ends early.
    for (std::uint64_t n = 0; n < count; ++n) {
        if (directory.size() - p < kEntrySize || U32(&directory[p]) != kEntrySignature)
            return false;
        const unsigned char* e = &directory[p];
        const size_t nameLength = U16(e + 28);
        const size_t extraLength = U16(e + 30);
        const size_t commentLength = U16(e + 32);
        if (directory.size() - p - kEntrySize < nameLength + extraLength + commentLength)
            return false;
        Entry entry;
        entry.flags = U16(e + 8);
        entry.method = U16(e + 10);
        entry.compressed = U32(e + 20);
        entry.size = U32(e + 24);
        entry.local = U32(e + 42);
        entry.name.assign(reinterpret_cast<const char*>(e + kEntrySize), nameLength);
        // Must follow the 32-bit assignments above, since it replaces only values equal to kWide.
        if (!ReadZip64Extra(e + kEntrySize + nameLength, extraLength, entry))
            return false;
        entries.push_back(std::move(entry));
        p += kEntrySize + nameLength + extraLength + commentLength;
    }
    return true;
}

bool IsXml(const std::string& name)
{
    // Only ASCII letters are lowered, independent of the locale, so "Sheet1.XML" counts as XML.
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower.ends_with(".xml") || lower.ends_with(".rels");
}

// The entry's data unpacks to exactly the size the directory states; the
// output is counted and thrown away, and counting stops past that size.
bool DataMatches(const Archive& archive, const Entry& entry, std::vector<unsigned char>& in,
                 std::vector<unsigned char>& out)
{
    unsigned char local[kLocalSize];
    if (!archive.Read(entry.local, local, sizeof local) || U32(local) != kLocalSignature)
        return false;
    // The local header has its own name and extra lengths, which may differ from the directory's,
    // so the start of the data is computed from these.
    const std::uint64_t data = entry.local + kLocalSize + U16(local + 26) + U16(local + 28);
    if (data > archive.Size() || entry.compressed > archive.Size() - data)
        return false;
    // Stored data is not compressed, so both sizes must agree and nothing needs reading.
    if (entry.method == kStored)
        return entry.compressed == entry.size;
    z_stream stream{};
    // Negative window bits select raw deflate data, which is how zip stores it, without a zlib
    // header.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    std::uint64_t read = 0;
    std::uint64_t produced = 0;
    int status = Z_OK;
    // Equality keeps the loop going because the end marker may come after the last output byte.
    // Output is at most one chunk past the stated size when counting stops.
    while (status != Z_STREAM_END && produced <= entry.size) {
        if (stream.avail_in == 0) {
            // Input used up before the end marker leaves the status short of Z_STREAM_END, so the
            // entry fails below.
            if (read == entry.compressed)
                break;
            const size_t n = static_cast<size_t>(std::min<std::uint64_t>(in.size(), entry.compressed - read));
            if (!archive.Read(data + read, in.data(), n))
                break;
            read += n;
            stream.next_in = in.data();
            stream.avail_in = static_cast<uInt>(n);
        }
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        status = inflate(&stream, Z_NO_FLUSH);
        produced += out.size() - stream.avail_out;
        // Z_BUF_ERROR only says that no progress was possible this time; the next turn supplies
        // new input or finds that there is none.
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
            break;
    }
    // Each break above leads here, so zlib's memory is released on failure too.
    inflateEnd(&stream);
    return status == Z_STREAM_END && produced == entry.size;
}

}  // namespace

bool Acceptable(const std::filesystem::path& path, const std::vector<std::string>& only)
{
    const Archive archive(path);
    std::vector<Entry> entries;
    if (!archive.Regular() || !ReadDirectory(archive, entries))
        return false;
    // Entries not named in `only` are left out of every test below, including the total; an empty
    // list keeps them all.
    if (!only.empty()) {
        std::erase_if(entries,
                      [&](const Entry& e) { return std::find(only.begin(), only.end(), e.name) == only.end(); });
    }
    std::uint64_t total = 0;
    for (const Entry& entry : entries) {
        if ((entry.flags & kEncrypted) || (entry.method != kStored && entry.method != kDeflated))
            return false;
        // `total` never exceeds kMaxPackage, so the subtraction cannot wrap, while adding first
        // could.
        if (entry.size > kMaxPackage - total)
            return false;
        total += entry.size;
        // The ratio is tested by division to avoid an overflowing product. If the limit were 100,
        // a part of 1000000 bytes would need at least 10000 compressed bytes; parts up to
        // kRatioFloor are exempt.
        if (IsXml(entry.name) &&
            (entry.size > kMaxXmlPart || (entry.size > kRatioFloor && entry.size / kMaxXmlRatio > entry.compressed)))
            return false;
    }
    // Both buffers are shared by all entries, so memory use does not grow with the sizes of their
    // data.
    std::vector<unsigned char> in(kChunk);
    std::vector<unsigned char> out(kChunk);
    // Runs last because it inflates data; by now the stated sizes are known to fit the limits, and
    // the first mismatch ends it.
    return std::all_of(entries.begin(), entries.end(),
                       [&](const Entry& entry) { return DataMatches(archive, entry, in, out); });
}

}  // namespace Pvx::PackageLimits
