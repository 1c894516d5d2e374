/*
 * Feeds the property-list reader XML and binary lists, from libplist, from test files and built by
 * hand, and checks what it reads and what it refuses. Parse and ReadPropertyListFile give an
 * object the caller releases, or null for an unreadable list. Get and the array calls give objects
 * that belong to their container, so they are used before the root is released and never released
 * themselves. Binary and Bytes build lists that no ordinary writer would produce.
 */
#include <gtest/gtest.h>

#include <plist/plist.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "macos/CFBundle.h"
#include "macos/CFData.h"
#include "macos/CFDictionary.h"
#include "macos/CFNumber.h"
#include "macos/CFPropertyList.h"
#include "support/TempDir.h"

namespace {

const std::string kData = std::string(KXV_TEST_DATA_DIR) + "/host/plist/";

// The caller owns the result. The data object can go right after the parsing, since the list does
// not need it any more.
CFTypeRef Parse(const std::string& bytes)
{
    CFDataRef data =
        CFDataCreate(nullptr, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<CFIndex>(bytes.size()));
    CFTypeRef out = CFPropertyListCreateWithData(nullptr, data, kCFPropertyListImmutable, nullptr, nullptr);
    CFRelease(data);
    return out;
}

std::string Text(CFTypeRef value)
{
    // Checked before the cast, so that a value of another type fails the comparison with a
    // readable text.
    if (CFGetTypeID(value) != CFStringGetTypeID())
        return "<not a string>";
    char buffer[256];
    return CFStringGetCString(static_cast<CFStringRef>(value), buffer, sizeof buffer, kCFStringEncodingUTF8)
               ? std::string(buffer)
               : "<too long>";
}

// The key is only needed for the lookup. The value stays the dictionary's: the caller must not
// release it, nor use it once the dictionary is gone.
CFTypeRef Get(CFTypeRef dict, const char* key)
{
    CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    const void* value = CFDictionaryGetValue(static_cast<CFDictionaryRef>(dict), k);
    CFRelease(k);
    return value;
}

// A binary list from raw objects (each its marker and payload) with one-byte
// references and two-byte offsets; the first object is the top.
std::string Binary(const std::vector<std::string>& objects, std::size_t top = 0)
{
    // Objects start right behind these eight bytes, so the first offset in the table is 8.
    std::string out = "bplist00";
    std::vector<std::size_t> offsets;
    for (const std::string& o : objects) {
        offsets.push_back(out.size());
        out += o;
    }
    const std::size_t table = out.size();
    for (std::size_t off : offsets) {
        // High byte first, as the format wants: offset 300 is written as 1, 44.
        out += static_cast<char>(off >> 8);
        out += static_cast<char>(off & 0xFF);
    }
    // The trailer is 32 bytes: six zeros, the width of an offset, the width of a reference, then
    // three eight-byte numbers, high byte first: the object count, the top object and the table's
    // position. The reader starts from it, so a wrong count or top here is what some of the cases
    // below rely on.
    out.append(6, '\0');
    out += '\2';
    out += '\1';
    for (std::uint64_t v : {std::uint64_t(objects.size()), std::uint64_t(top), std::uint64_t(table)})
        for (int shift = 56; shift >= 0; shift -= 8)
            out += static_cast<char>((v >> shift) & 0xFF);
    return out;
}

// Takes ints so that bytes above 0x7F can be listed without a cast for each.
std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

TEST(PropertyList, ReadsWhatLibplistWritesInBothForms)
{
    // Setting or appending an item hands it to its container, so the single plist_free at the end
    // frees the whole tree.
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "Name", plist_new_string("Gr\xC3\xBC\xC3\x9F <&> \xF0\x9F\x98\x80"));
    plist_dict_set_item(dict, "Count", plist_new_uint(42));
    plist_dict_set_item(dict, "Scale", plist_new_real(-2.5));
    plist_dict_set_item(dict, "On", plist_new_bool(1));
    // The length is given because the bytes hold a NUL, which must survive both forms.
    plist_dict_set_item(dict, "Blob", plist_new_data("\x01\x02\x03\x00\xFF", 5));
    plist_t list = plist_new_array();
    plist_array_append_item(list, plist_new_string("a"));
    plist_array_append_item(list, plist_new_dict());
    plist_dict_set_item(dict, "List", list);
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "XML");
        char* bytes = nullptr;
        uint32_t length = 0;
        // Both writers allocate the buffer. Parse is given a copy in a string, so the buffer is
        // freed before the checks, which may leave the test early.
        binary ? plist_to_bin(dict, &bytes, &length) : plist_to_xml(dict, &bytes, &length);
        CFTypeRef root = Parse(std::string(bytes, length));
        std::free(bytes);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(Text(Get(root, "Name")), "Gr\xC3\xBC\xC3\x9F <&> \xF0\x9F\x98\x80");
        double number = 0;
        // Whole and real numbers are both asked for as doubles; 42 and -2.5 are exact in binary,
        // so comparing with == is sound.
        ASSERT_TRUE(CFNumberGetValue(static_cast<CFNumberRef>(Get(root, "Count")), kCFNumberDoubleType, &number));
        EXPECT_EQ(number, 42);
        ASSERT_TRUE(CFNumberGetValue(static_cast<CFNumberRef>(Get(root, "Scale")), kCFNumberDoubleType, &number));
        EXPECT_EQ(number, -2.5);
        CFDataRef blob = static_cast<CFDataRef>(Get(root, "Blob"));
        ASSERT_EQ(CFDataGetLength(blob), 5);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(blob)), 5),
                  std::string("\x01\x02\x03\x00\xFF", 5));
        CFArrayRef array = static_cast<CFArrayRef>(Get(root, "List"));
        ASSERT_EQ(CFArrayGetCount(array), 2);
        EXPECT_EQ(Text(CFArrayGetValueAtIndex(array, 0)), "a");
        EXPECT_EQ(CFGetTypeID(Get(root, "On")), CFBooleanGetTypeID());
        // Last in the round, because blob, array and the texts' sources all belong to the root.
        CFRelease(root);
    }
    plist_free(dict);
}

// Each of these once aborted the process or ran away with the stack; now each
// is an unreadable list.
TEST(PropertyList, RefusesWhatTheRealReaderRefuses)
{
    const std::string deepXml = "<plist>" + std::string(50000 * 7, ' ') + "</plist>";
    std::string nestedXml;
    for (int i = 0; i < 50000; ++i)
        nestedXml += "<array>";
    std::vector<std::string> deepBinary;
    for (int i = 0; i < 600; ++i)
        deepBinary.push_back(Bytes({0xA1, i + 1}));
    deepBinary.push_back(Bytes({0x09}));
    // The NUL cases carry their length, 18 and 32 bytes, or the string would end at the NUL. In
    // the binary cases the numbers after a marker are object indexes: in the loop, object 0 holds
    // object 1, which holds object 0; the reference out of range names object 7 in a list of one.
    // The truncated case keeps 30 of 43 bytes, so the trailer is cut short.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"NUL in a string", std::string("<string>\0</string>", 18)},
        {"NUL in a key", std::string("<dict><key>\0</key><true/></dict>", 32)},
        {"NUL as a character reference", "<string>&#0;</string>"},
        {"unknown entity", "<string>&nbsp;</string>"},
        {"unclosed", "<plist><dict><key>a</key><string>b</string>"},
        {"mismatched close", "<plist><array></dict></plist>"},
        {"text after the list", "<plist><true/></plist>junk"},
        {"a key without a value", "<dict><key>a</key></dict>"},
        {"bad number", "<integer>12x</integer>"},
        {"bad data", "<data>@@@@</data>"},
        {"50 000 nested arrays", nestedXml},
        {"empty plist", deepXml},
        {"binary nested 600 deep", Binary(deepBinary)},
        {"binary reference loop", Binary({Bytes({0xA1, 1}), Bytes({0xA1, 0})})},
        {"binary reference out of range", Binary({Bytes({0xA1, 7})})},
        {"binary count past the objects", Binary({Bytes({0xAF, 0x13, 0x7F, 0xFF, 0xFF, 0xFF})})},
        {"binary key not a string", Binary({Bytes({0xD1, 1, 1}), Bytes({0x09})})},
        {"binary truncated trailer", Binary({Bytes({0x09})}).substr(0, 30)},
        {"binary top past the table", Binary({Bytes({0x09})}, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFTypeRef value = Parse(c.bytes);
        EXPECT_EQ(value, nullptr);
        // Reached with a value only when the expectation above has failed; CFRelease aborts on
        // null, so the check has to stay.
        if (value != nullptr)
            CFRelease(value);
    }
}

// A few hundred bytes whose object graph doubles at every level: shared
// objects are built once, so reading stays instant and small.
TEST(PropertyList, SharedBinaryObjectsAreBuiltOnce)
{
    const auto start = std::chrono::steady_clock::now();
    CFTypeRef root = HostCF::ReadPropertyListFile(kData + "shared-refs.bplist");
    ASSERT_NE(root, nullptr);
    // Walks down one path only. Visiting both entries of each of the 60 arrays would take 2^60
    // steps, the very growth the test is about.
    CFTypeRef level = root;
    for (int i = 0; i < 60; ++i) {
        ASSERT_EQ(CFArrayGetCount(static_cast<CFArrayRef>(level)), 2);
        const void* first = CFArrayGetValueAtIndex(static_cast<CFArrayRef>(level), 0);
        // Compares the pointers: equal contents would not show that the object was built once.
        EXPECT_EQ(first, CFArrayGetValueAtIndex(static_cast<CFArrayRef>(level), 1));
        level = first;
    }
    EXPECT_EQ(Text(level), "x");
    // Releasing the root is enough; the levels below were only borrowed.
    CFRelease(root);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));  // 2^60 copies never end
}

TEST(PropertyList, FilesThatAreNoListReadAsNone)
{
    kxvtest::TempDir dir;
    ASSERT_EQ(mkdir((dir / "folder.plist").c_str(), 0755), 0);
    // A pipe nobody writes to: a plain blocking open for reading would wait here for ever, so
    // returning at all is part of the check.
    ASSERT_EQ(mkfifo((dir / "pipe.plist").c_str(), 0644), 0);
    // The two data files exist but hold lists that must be refused; the other paths are a folder,
    // a pipe and nothing. All must end in the same null.
    for (const std::string& path : {kData + "nul-string.plist", kData + "nul-key.plist", dir / "folder.plist",
                                    dir / "pipe.plist", dir / "missing.plist"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(HostCF::ReadPropertyListFile(path), nullptr);
    }
}

}  // namespace
