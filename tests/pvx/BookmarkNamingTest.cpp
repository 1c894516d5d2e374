// Field bookmark names and the next free bookmark number of a document.
#include <gtest/gtest.h>

#include "pvx/BookmarkNaming.h"
#include "pvx/DocxXml.h"
#include "pvx/XmlScan.h"

namespace Pvx::DocxXml {
namespace {

// Characters that can't stand in the name collapse with their neighbours into one underscore, and
// one left at the end is dropped. A leading digit gets "F_" in front, and a field with nothing
// usable becomes "Field". "__" and the number follow. The last case is the longest that fits
// unhashed: 36 + 4 = 40.
TEST(BookmarkNaming, NamesFromFieldNames)
{
    struct Case {
        std::string field;
        int number;
        std::string name;
    };
    const Case cases[] = {
        {"Project Number", 7, "Project_Number__7"},
        {"Stra\xC3\x9F"
         "e & Hausnummer",
         12,
         "Stra\xC3\x9F"
         "e_Hausnummer__12"},
        {"2nd Address", 3, "F_2nd_Address__3"},
        {"&%$!", 4, "Field__4"},
        {"\xE5\x9C\xB0\xE5\x9D\x80", 4, "Field__4"},
        {"Total. ", 9, "Total__9"},
        {"A _ B", 1, "A_B__1"},
        {std::string(36, 'a'), 12, std::string(36, 'a') + "__12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeBookmarkName(c.field, c.number, false), c.name) << c.field;
}

TEST(BookmarkNaming, LongAndSharedNamesAreHashed)
{
    // The second argument is the longest base allowed. "_" and four hash characters take five
    // places, so 7 leaves two letters of the name, while 37 leaves room for all three.
    EXPECT_EQ(HashedBookmarkBase("abc", 7), "ab_f34c");
    EXPECT_EQ(HashedBookmarkBase("abc", 37), "abc_f34c");
    // true asks for the hash even though the name is short, for names that are shared.
    EXPECT_EQ(MakeBookmarkName("abc", 5, true), "abc_f34c__5");

    // The suffix "__12" leaves 36 of the 40 places, and the hash part takes five of those, so 31
    // letters remain.
    const std::string long45(45, 'x');
    const std::string name = MakeBookmarkName(long45, 12, false);
    EXPECT_EQ(name.size(), 40u);
    EXPECT_EQ(name.substr(0, 32), std::string(31, 'x') + "_");
    EXPECT_EQ(name.substr(36), "__12");

    // One letter more than fits beside a four-character suffix, so hashing starts here.
    const std::string name37 = MakeBookmarkName(std::string(37, 'a'), 12, false);
    EXPECT_EQ(name37.size(), 40u);
    EXPECT_EQ(name37.substr(0, 32), std::string(31, 'a') + "_");

    // A nine-character suffix leaves 31 code points for the base.
    const std::string big = MakeBookmarkName(std::string(40, 'b'), 1000000, false);
    EXPECT_EQ(big.size(), 40u);
    EXPECT_EQ(big.substr(31), "__1000000");
    // Code points, not bytes, are counted.
    std::string umlaut36;
    for (int i = 0; i < 36; ++i)
        umlaut36 += "\xC3\xA4";
    const std::string umlauts = MakeBookmarkName(umlaut36, 12, false);
    EXPECT_EQ(CodePoints(umlauts), 40u);
    EXPECT_EQ(umlauts.substr(umlauts.size() - 4), "__12");
    EXPECT_EQ(umlauts, umlaut36 + "__12");
}

TEST(BookmarkNaming, MaxIdSeesOnlyDoubleQuotedAttributes)
{
    // 40 is passed over for the spaces around "=", and 50 for its single quotes.
    EXPECT_EQ(MaxId("<a w:id=\"12\"/><b w:id = \"40\"/><c w:id='50'/>"), 12);
    EXPECT_EQ(MaxId("<a/>"), -1);
    // A value too large for an id is capped at 2^30 - 1 instead of overflowing.
    EXPECT_EQ(MaxId("<a w:id=\"12345678901\"/>"), 1073741823);
    // Plain text, another attribute ending in "w:id" and a negative value don't count, which gives
    // the same -1 as no id at all.
    EXPECT_EQ(MaxId("w:id=\"99\" <a xw:id=\"98\"/><b\tw:id=\" -3\"/>"), -1);
}

TEST(BookmarkNaming, MaxBookmarkSuffix)
{
    // Only "Total__12" counts: the others have no number after a double underscore, or one of ten
    // digits.
    const std::string xml = "<w:bookmarkStart w:id=\"1\" w:name=\"Total__12\"/>"
                            "<w:bookmarkStart w:id=\"2\" w:name=\"_GoBack\"/>"
                            "<w:bookmarkStart w:id=\"3\" w:name=\"Big__1234567890\"/>"
                            "<w:bookmarkStart w:id=\"4\" w:name=\"Bare__\"/>";
    EXPECT_EQ(MaxBookmarkSuffix(xml), 12);
    // Bookmarks before the point where scanning stops still count.
    EXPECT_EQ(MaxBookmarkSuffix("<w:bookmarkStart w:name=\"X__5\"/><broken"), 5);
    EXPECT_EQ(MaxBookmarkSuffix(""), -1);
}

}  // namespace
}  // namespace Pvx::DocxXml
