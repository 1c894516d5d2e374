// The workbook package's entries stream as zip_fread gives them: the same
// chunks, the same outcome and the same error text, for sound entries and
// for damaged, stored and encrypted ones.
#include "xl/XlsxArchive.h"
#include "xl/Crc32.h"

#include <zip.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace {

// What one pass over an entry gave. Equality covers every member, so the chunk boundaries must
// agree and not just the joined bytes.
struct Reading {
    std::vector<std::string> chunks;
    // Starts as false, so a package that cannot be opened leaves a failed reading with no chunks
    // and no error text on either side.
    bool ok = false;
    std::string error;
    bool operator==(const Reading&) const = default;
};

// The sink keeps every chunk and stops after `stopAfter` of them (0: never).
std::function<bool(const char*, size_t)> Keep(Reading& reading, size_t stopAfter)
{
    // The reading is held by reference and must outlive the returned function.
    return [&reading, stopAfter](const char* data, size_t size) {
        reading.chunks.emplace_back(data, size);
        // The chunk is kept before the count is tested, so a limit of 1 leaves one chunk in the
        // reading and then refuses more.
        return stopAfter == 0 || reading.chunks.size() < stopAfter;
    };
}

// The entry read with zip_fread in 64 KB pieces alone.
Reading ByLibzip(const std::string& path, const std::string& name, size_t stopAfter)
{
    Reading reading;
    int code = 0;
    // ZIP_CHECKCONS makes libzip compare the headers on opening, so some damaged files are refused
    // here already. The archive has to refuse the same ones, or the two readings differ.
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (zip == nullptr)
        return reading;
    const auto sink = Keep(reading, stopAfter);
    zip_file_t* file = zip_fopen(zip, name.c_str(), 0);
    if (file == nullptr) {
        // These texts are compared letter for letter with those of Archive::Stream, so a change of
        // wording there has to be made here as well.
        reading.error = "cannot read part " + name + ": " + zip_strerror(zip);
    } else {
        std::vector<char> buffer(1 << 16);
        // Set before the loop and cleared on failure, so an empty entry, whose first read gives 0,
        // counts as read.
        reading.ok = true;
        for (;;) {
            const zip_int64_t got = zip_fread(file, buffer.data(), buffer.size());
            // An error may come after good chunks. Those stay in the reading, so the archive must
            // have handed out the same ones before it failed.
            if (got < 0) {
                reading.error = "damaged part " + name + ": " + zip_file_strerror(file);
                reading.ok = false;
                break;
            }
            if (got == 0)
                break;
            // A refusal counts even if no data would have followed: an entry of one chunk read
            // with a limit of 1 ends as "stopped reading", not as ok.
            if (!sink(buffer.data(), static_cast<size_t>(got))) {
                reading.error = "stopped reading part " + name;
                reading.ok = false;
                break;
            }
        }
        zip_fclose(file);
    }
    zip_discard(zip);
    return reading;
}

Reading ByArchive(const std::string& path, const std::string& name, size_t stopAfter)
{
    Reading reading;
    Xlsx::Archive archive;
    std::string error;
    // The text of a failed opening is dropped, as in ByLibzip, so only the fact of the failure is
    // compared.
    if (!archive.Open(path, error))
        return reading;
    reading.ok = archive.Stream(name, Keep(reading, stopAfter), reading.error);
    return reading;
}

// Gives size and CRC for each chunk, which shows where two readings part without printing binary
// data.
std::string Describe(const Reading& r)
{
    std::string text = (r.ok ? "ok " : "failed ") + r.error + ", chunks";
    for (const std::string& c : r.chunks)
        text += " " + std::to_string(c.size()) + ":" +
                std::to_string(Xlsx::Crc32(0, reinterpret_cast<const unsigned char*>(c.data()), c.size()));
    return text;
}

// Text that deflates to a few percent, with random stretches that do not.
std::string Content(size_t size, unsigned seed)
{
    // mt19937 yields the same sequence everywhere for a given seed, so a failure can be repeated
    // with the same content.
    std::mt19937 rng(seed);
    std::string text;
    while (text.size() < size) {
        if (rng() % 8 == 0) {
            for (int i = 0; i < 40; ++i)
                text += static_cast<char>(rng());
        } else {
            text += "<c r=\"B" + std::to_string(rng() % 1000) + "\" t=\"s\"><v>" + std::to_string(rng() % 5000) +
                    "</v></c>";
        }
    }
    // The last round usually overshoots, so the text is cut to the exact size the caller is
    // testing.
    text.resize(size);
    return text;
}

struct Entry {
    std::string name;
    std::string content;
    bool stored = false;
    bool encrypted = false;
};

// Builds the package through libzip. False means that some step was refused, including an
// encryption this libzip was built without.
bool Write(const std::string& path, const std::vector<Entry>& entries)
{
    int code = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (zip == nullptr)
        return false;
    for (const Entry& e : entries) {
        // The final 0 leaves the buffer with the caller. libzip reads it only in zip_close, so the
        // entries must stay alive and unchanged until then.
        zip_source_t* source = zip_source_buffer(zip, e.content.data(), e.content.size(), 0);
        const zip_int64_t index = zip_file_add(zip, e.name.c_str(), source, 0);
        // The index is tested first, because a negative one must not reach the casts to unsigned
        // below.
        if (index < 0 ||
            zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), e.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                     0) != 0 ||
            (e.encrypted &&
             zip_file_set_encryption(zip, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256, "secret") != 0)) {
            zip_discard(zip);
            return false;
        }
    }
    // Compression and writing happen here, so this result decides whether the file exists as
    // asked.
    return zip_close(zip) == 0;
}

// Reads a little-endian value from its top byte down: 78 56 34 12 gives 0x12345678. The cast keeps
// bytes above 0x7F from being sign-extended.
uint32_t Get32(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return v;
}

// Overwrites four bytes in place, low byte first, so no other offset in the file moves.
void Put32(std::string& bytes, size_t at, uint32_t v)
{
    for (size_t i = 0; i < 4; ++i, v >>= 8)
        bytes[at + i] = static_cast<char>(v & 0xFF);
}

// Where an entry's data, local header and central record lie in the file.
struct Layout {
    // Zero is a valid place for the first entry's local header, so it cannot tell found from
    // missing. A central record is never at 0, as local headers precede it, and the caller tests
    // that field.
    size_t local = 0;
    size_t data = 0;
    size_t dataSize = 0;
    size_t central = 0;
};

Layout Locate(const std::string& bytes, const std::string& name)
{
    Layout layout;
    const std::string local = std::string("PK\x03\x04", 4);
    const std::string central = std::string("PK\x01\x02", 4);
    // Compressed bytes may contain the signature by chance, so a hit counts only if the name
    // behind it matches too; otherwise the search goes on one byte further.
    for (size_t at = bytes.find(local); at != std::string::npos; at = bytes.find(local, at + 1)) {
        const size_t nameLength = static_cast<unsigned char>(bytes[at + 26]) | (bytes[at + 27] << 8);
        const size_t extraLength = static_cast<unsigned char>(bytes[at + 28]) | (bytes[at + 29] << 8);
        if (bytes.compare(at + 30, nameLength, name) == 0 && nameLength == name.size()) {
            layout.local = at;
            // The fixed part of a local header is 30 bytes, followed by the name and the extra
            // field. The extra length is read from this header because the central record's may
            // differ.
            layout.data = at + 30 + nameLength + extraLength;
            layout.dataSize = Get32(bytes, at + 18);
            break;
        }
    }
    for (size_t at = bytes.find(central); at != std::string::npos; at = bytes.find(central, at + 1)) {
        // The central record has its own layout: the name length is at 28 and the name follows 46
        // fixed bytes.
        const size_t nameLength = static_cast<unsigned char>(bytes[at + 28]) | (bytes[at + 29] << 8);
        if (nameLength == name.size() && bytes.compare(at + 46, nameLength, name) == 0) {
            layout.central = at;
            break;
        }
    }
    return layout;
}

class XlsxArchive : public ::testing::Test {
protected:
    // Both readings of every entry alike, whole and stopped after one and two
    // chunks.
    void ExpectAlike(const std::string& path, const std::vector<Entry>& entries, const std::string& what)
    {
        for (const Entry& e : entries) {
            // 0 reads to the end; 1 and 2 check that an early stop gives the same chunks and
            // error.
            for (size_t stop : {0, 1, 2}) {
                const Reading expected = ByLibzip(path, e.name, stop);
                const Reading got = ByArchive(path, e.name, stop);
                EXPECT_EQ(got, expected) << what << ", " << e.name << ", stop " << stop << "\n got " << Describe(got)
                                         << "\n expected " << Describe(expected);
                // Counted even when the readings differ, so a test can demand that enough
                // comparisons took place.
                ++compared_;
            }
        }
    }

    kxvtest::TempDir dir_;
    int compared_ = 0;
};

TEST(XlsxArchiveCrc, FoldedCrcIsZlibsAtEveryLengthAndAlignment)
{
    std::mt19937 rng(7);
    std::vector<unsigned char> bytes(70000);
    for (auto& b : bytes)
        b = static_cast<unsigned char>(rng());
    for (size_t length = 0; length <= 300; ++length) {
        // Sixteen offsets cover every alignment to a 16-byte block, and lengths up to 300 every
        // tail behind several such blocks.
        for (size_t offset = 0; offset < 16; ++offset) {
            // Start values other than 0 stand for a checksum carried on from earlier data.
            for (const uint32_t start : {0u, 0xFFFFFFFFu, 0x1234ABCDu}) {
                ASSERT_EQ(Xlsx::Crc32(start, bytes.data() + offset, length),
                          static_cast<uint32_t>(crc32(start, bytes.data() + offset, static_cast<uInt>(length))))
                    << length << " at " << offset;
            }
        }
    }
    for (const size_t length : {size_t(4096), size_t(65536), size_t(65537), bytes.size() - 3}) {
        EXPECT_EQ(Xlsx::Crc32(0, bytes.data() + 3, length),
                  static_cast<uint32_t>(crc32(0, bytes.data() + 3, static_cast<uInt>(length))));
    }
    // Continued piece by piece as the archive checks an entry.
    uint32_t pieces = 0;
    // Each result is the start value of the next call, and the end must equal one pass over
    // everything.
    for (size_t at = 0; at < bytes.size(); at += 1000)
        pieces = Xlsx::Crc32(pieces, bytes.data() + at, std::min<size_t>(1000, bytes.size() - at));
    EXPECT_EQ(pieces, static_cast<uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size()))));
}

TEST_F(XlsxArchive, SoundEntriesStreamAsZipFreadGivesThem)
{
    std::vector<Entry> entries;
    // The sizes lie around the 65536-byte buffer: one byte short of it, exact, one byte over, two
    // buffers, and several with a remainder.
    for (const size_t size : {0, 1, 100, 65535, 65536, 65537, 131072, 300001})
        entries.push_back({"d" + std::to_string(size) + ".xml", Content(size, static_cast<unsigned>(size))});
    entries.push_back({"stored.xml", Content(70000, 1), true});
    entries.push_back({"empty-stored.xml", "", true});
    const std::string path = dir_ / "sound.zip";
    ASSERT_TRUE(Write(path, entries));
    ExpectAlike(path, entries, "sound");
    // A missing entry.
    EXPECT_EQ(ByArchive(path, "missing.xml", 0), ByLibzip(path, "missing.xml", 0));
    const Reading whole = ByArchive(path, "d300001.xml", 0);
    std::string joined;
    for (const std::string& c : whole.chunks)
        joined += c;
    // Entry 7 is the one of 300001 bytes. Comparing with the written content rules out that both
    // readers are wrong alike.
    EXPECT_EQ(joined, entries[7].content);
}

TEST_F(XlsxArchive, EncryptedEntriesFailAsZipFreadDoes)
{
    const std::vector<Entry> entries = {{"secret.xml", Content(5000, 3), false, true}};
    const std::string path = dir_ / "encrypted.zip";
    if (!Write(path, entries))
        GTEST_SKIP() << "this libzip cannot encrypt";
    ExpectAlike(path, entries, "encrypted");
    // Equal readings alone would also pass if both succeeded, so the failure is asserted
    // separately.
    EXPECT_FALSE(ByArchive(path, "secret.xml", 0).ok);
}

// Damage anywhere in an entry's compressed bytes, its CRC or its sizes: the
// outcome is libzip's, chunk for chunk, error text for error text.
TEST_F(XlsxArchive, DamagedEntriesFailAsZipFreadDoes)
{
    const std::vector<Entry> entries = {{"a.xml", Content(200000, 11)},
                                        {"b.xml", Content(65536, 12)},
                                        {"c.xml", Content(70, 13)},
                                        {"s.xml", Content(1000, 14), true}};
    const std::string path = dir_ / "good.zip";
    ASSERT_TRUE(Write(path, entries));
    const std::string good = kxvtest::ReadFile(path);
    int variant = 0;
    // Each variant gets a file of its own, and all four entries are read from it, so damage to one
    // must not change how its neighbours read.
    auto check = [&](const std::string& bytes, const std::string& what) {
        const std::string damaged = dir_ / ("damaged" + std::to_string(++variant) + ".zip");
        ASSERT_TRUE(kxvtest::WriteFile(damaged, bytes));
        ExpectAlike(damaged, entries, what);
    };
    for (const Entry& e : entries) {
        const Layout at = Locate(good, e.name);
        // Stops if the entry was not found, since zero offsets would put the damage in the wrong
        // place.
        ASSERT_GT(at.central, 0u) << e.name;
        // Flipped bits through the data, the first and last bytes included.
        const size_t steps = std::min<size_t>(at.dataSize, 24);
        for (size_t i = 0; i < steps; ++i) {
            // The last step is moved to the final byte. For the 1000 stored bytes of s.xml the
            // offsets are 0, 41, 83 and so on to 916, then 999. With fewer than 24 bytes every
            // byte is hit once.
            const size_t offset = at.data + (i + 1 == steps ? at.dataSize - 1 : i * at.dataSize / steps);
            for (const unsigned char mask : {0x01, 0x80, 0xFF}) {
                std::string bytes = good;
                bytes[offset] = static_cast<char>(bytes[offset] ^ mask);
                check(bytes, e.name + " byte " + std::to_string(offset - at.data) + " ^ " + std::to_string(mask));
            }
        }
        // A wrong CRC or size in the central record or the local header.
        for (const size_t field : {16, 20, 24}) {
            for (const int delta : {1, -1, 1000}) {
                std::string bytes = good;
                // A delta of -1 becomes 0xFFFFFFFF, and the unsigned sum wraps to one less.
                Put32(bytes, at.central + field, Get32(bytes, at.central + field) + static_cast<uint32_t>(delta));
                check(bytes, e.name + " central field " + std::to_string(field) + " + " + std::to_string(delta));
                bytes = good;
                // The local header holds the same three fields two bytes earlier, at 14, 18 and
                // 22. The message still names the central offset.
                Put32(bytes, at.local + field - 2, Get32(bytes, at.local + field - 2) + static_cast<uint32_t>(delta));
                check(bytes, e.name + " local field " + std::to_string(field) + " + " + std::to_string(delta));
            }
        }
        // The compressed bytes cut short by a smaller recorded size.
        for (const size_t cut : {size_t(1), at.dataSize / 2, at.dataSize - 1}) {
            std::string bytes = good;
            // Only the central record is changed, so it now disagrees with the local header as
            // well as with the data.
            Put32(bytes, at.central + 20, static_cast<uint32_t>(cut));
            check(bytes, e.name + " compressed size " + std::to_string(cut));
        }
    }
    // Keeps the loops from passing without work. Fields and cuts give 18 + 3 variants per entry,
    // each compared for 4 entries and 3 stops: 4 x 21 x 12 = 1008, before the flipped bytes.
    EXPECT_GT(compared_, 1000);
}

}  // namespace
