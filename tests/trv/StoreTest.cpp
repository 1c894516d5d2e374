/*
 * Checks how a settings Store is written as JSON text and read back, and how its recent list is
 * edited. Most tests parse a small text into a new Store and look at single fields, or write a
 * Store and search the text. The reader refuses a whole text over its format line or its syntax,
 * but a single bad value only costs that value. HasLastResult, AddRecent and RemoveRecent are
 * tested on the same type.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <string>

#include "trv/Store.h"

namespace {

using Trv::Store;

// The default Store's text, byte for byte: offsets are strings, and a missing last result is null.
// A new option needs a line here and a higher newline count in the first test.
const char* const kDefaultText = "{\n"
                                 "  \"format\": \"KESTRIX Vantor Terrivo settings\",\n"
                                 "  \"version\": 1,\n"
                                 "  \"options\": {\n"
                                 "    \"showPoints\": true,\n"
                                 "    \"showLines\": true,\n"
                                 "    \"showPolylines\": true,\n"
                                 "    \"showSymbols\": false,\n"
                                 "    \"swapXY\": false,\n"
                                 "    \"ignoreZeroZ\": true,\n"
                                 "    \"ignoreFarZ\": false,\n"
                                 "    \"placement\": 0,\n"
                                 "    \"offsetX\": \"0\",\n"
                                 "    \"offsetY\": \"0\",\n"
                                 "    \"offsetZ\": \"0\",\n"
                                 "    \"sort\": 0,\n"
                                 "    \"sortReversed\": false,\n"
                                 "    \"trimBays\": false,\n"
                                 "    \"trimMaxEdge\": 0,\n"
                                 "    \"trimMinAngle\": 0,\n"
                                 "    \"trimEdgeFile\": \"\"\n"
                                 "  },\n"
                                 "  \"recent\": [],\n"
                                 "  \"lastResult\": null\n"
                                 "}\n";

// Reads a settings text whose "options" object holds the given members.
Store WithOptions(const std::string& members)
{
    Store store;
    // EXPECT, not ASSERT: a failing ASSERT returns without a value, which does not compile in a
    // function that returns a Store.
    EXPECT_TRUE(
        Trv::StoreFromJson("{\"format\": \"KESTRIX Vantor Terrivo settings\", \"options\": {" + members + "}}", store));
    return store;
}

// Puts the members beside "format" instead of inside "options", as "recent" and "lastResult" need.
Store WithTop(const std::string& members)
{
    Store store;
    EXPECT_TRUE(Trv::StoreFromJson("{\"format\": \"KESTRIX Vantor Terrivo settings\", " + members + "}", store));
    return store;
}

// Values that the writer turns into one text count as equal here, such as trim edges of -3 and 0.
void ExpectSame(const Store& a, const Store& b) { EXPECT_EQ(Trv::StoreToJson(a), Trv::StoreToJson(b)); }

TEST(Store, DefaultTextIsExact)
{
    std::string text = Trv::StoreToJson(Store());
    EXPECT_EQ(text, kDefaultText);
    // Four lines up to "options", 17 options and four closing lines make 25.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
    Store back;
    // A value other than the default shows that reading overwrites what the store held.
    back.placement = 2;
    ASSERT_TRUE(Trv::StoreFromJson(text, back));
    ExpectSame(back, Store());
}

TEST(Store, EveryFieldRoundTripsInAnyLocale)
{
    // German uses a decimal comma, so a number formatted by the locale would come out as 12,500
    // and break the JSON. The test does not set the locale back.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    Store s;
    s.showPoints = false;
    s.showLines = false;
    s.showPolylines = false;
    s.showSymbols = true;
    s.swapXY = true;
    s.ignoreZeroZ = false;
    s.ignoreFarZ = true;
    s.placement = 1;
    // A UTF-8 minus sign, U+2212, then 12,5. The literal is split because a hex escape takes every
    // hex digit after it, so \x92 would swallow the 12.
    s.offsetX = "\xE2\x88\x92"
                "12,5";
    // The quote, the backslash and the tab each need an escape in JSON.
    s.offsetY = "a\"b\\c\td";
    s.offsetZ = "";
    s.sort = 3;
    s.sortReversed = true;
    s.trimBays = true;
    s.trimMaxEdge = 12.5;
    s.trimMinAngle = 25;
    s.trimEdgeFile = "/Users/Ann/Surveys/Site \xC3\xA9.dxf";
    s.recent = {{"/a.dxf", 1700000000}, {"/b.dxf", 0}};
    // Filled in member order, so reordering the struct changes what this line sets. The time must
    // not be 0, or the writer puts null.
    s.lastResult = {1700000123, "site.dxf", "Terrain", 1234, 2, true};
    std::string text = Trv::StoreToJson(s);
    // A fraction is written with three decimals, while a whole value such as 0 has none.
    EXPECT_NE(text.find("    \"trimMaxEdge\": 12.500,\n"), std::string::npos);
    EXPECT_NE(text.find("    { \"path\": \"/a.dxf\", \"opened\": 1700000000 },\n"), std::string::npos);
    EXPECT_NE(text.find("  \"lastResult\": {\n    \"made\": 1700000123,\n"), std::string::npos);
    Store back;
    ASSERT_TRUE(Trv::StoreFromJson(text, back));
    EXPECT_EQ(back.offsetX, s.offsetX);
    EXPECT_EQ(back.offsetY, s.offsetY);
    EXPECT_EQ(back.trimMaxEdge, 12.5);
    EXPECT_EQ(back.recent.size(), 2u);
    EXPECT_EQ(back.lastResult.layer, "Terrain");
    EXPECT_TRUE(back.lastResult.surveyPointSet);
    // Writing the store again also covers the fields not compared above.
    EXPECT_EQ(Trv::StoreToJson(back), text);
}

TEST(Store, WriterLimitsEdgeAngleAndRecentList)
{
    Store s;
    s.trimMaxEdge = -3;
    // The writer pulls 40 down to 30, whereas the reader drops an angle that is too large: 45 is
    // read as 0.
    s.trimMinAngle = 40;
    for (int i = 0; i < 7; ++i)
        s.recent.push_back({"/f" + std::to_string(i), i});
    s.lastResult.file = "no-time.dxf";  // made 0: no last result
    std::string text = Trv::StoreToJson(s);
    EXPECT_NE(text.find("\"trimMaxEdge\": 0,"), std::string::npos);
    EXPECT_NE(text.find("\"trimMinAngle\": 30,"), std::string::npos);
    // Of /f0 to /f6 the writer keeps the first five, so /f4 is the last one written.
    EXPECT_NE(text.find("/f4"), std::string::npos);
    EXPECT_EQ(text.find("/f5"), std::string::npos);
    EXPECT_NE(text.find("\"lastResult\": null\n"), std::string::npos);
    s.trimMaxEdge = 5e6;
    EXPECT_NE(Trv::StoreToJson(s).find("\"trimMaxEdge\": 1000000,"), std::string::npos);
}

TEST(Store, RejectedTextsGiveTheDefaults)
{
    std::string good = kDefaultText;
    std::string withSymbols = good;
    // 20 is the length of the replaced text, quotes included.
    withSymbols.replace(withSymbols.find("\"showSymbols\": false"), 20, "\"showSymbols\": true");
    // Shows that the edited text is accepted before it is damaged, so the rejections of its
    // variants come from the damage alone.
    Store probe;
    ASSERT_TRUE(Trv::StoreFromJson(withSymbols, probe));
    ASSERT_TRUE(probe.showSymbols);
    // In order: a byte order mark, a text cut before its closing brace, a comment, a format name
    // with one letter in the wrong case, one with an extra space, an array, and an object without
    // a format.
    const std::string bad[] = {
        "\xEF\xBB\xBF" + withSymbols,
        withSymbols.substr(0, withSymbols.size() - 3),
        "// settings\n" + withSymbols,
        [&] {
            std::string t = withSymbols;
            t.replace(t.find("Terrivo"), 7, "terrivo");
            return t;
        }(),
        [&] {
            std::string t = withSymbols;
            t.replace(t.find("settings\""), 9, "settings \"");
            return t;
        }(),
        "[1, 2]",
        "{\"showSymbols\": true}",
    };
    for (const auto& text : bad) {
        Store s;
        // Set beforehand, so the comparison fails if a rejected text leaves the store as it was.
        s.showSymbols = true;
        EXPECT_FALSE(Trv::StoreFromJson(text, s)) << text;
        ExpectSame(s, Store());
    }
    // "version" is not read.
    Store s;
    EXPECT_TRUE(Trv::StoreFromJson("{\"format\": \"KESTRIX Vantor Terrivo settings\", \"version\": \"x\"}", s));
}

TEST(Store, OptionValuesAreCheckedOneByOne)
{
    struct Case {
        const char* members;
        int placement;
        int sort;
        bool sortReversed;
        double trimMaxEdge;
        int trimMinAngle;
    };
    // Placement takes the whole numbers 0 to 2, and anything else gives 0. A reversed sort needs a
    // sort order: with sort 0, or with 6, which is refused, it falls back to false, even where it
    // comes first in the text. The trim edge is limited to 1000000 and rounded to three decimals,
    // so 0.0005 becomes 0.001.
    const Case cases[] = {
        {"\"placement\": 3", 0, 0, false, 0, 0},
        {"\"placement\": 1.5", 0, 0, false, 0, 0},
        {"\"placement\": \"1\"", 0, 0, false, 0, 0},
        {"\"placement\": 2", 2, 0, false, 0, 0},
        {"\"placement\": -1", 0, 0, false, 0, 0},
        {"\"sort\": 3, \"sortReversed\": true", 0, 3, true, 0, 0},
        {"\"sort\": 0, \"sortReversed\": true", 0, 0, false, 0, 0},
        {"\"sortReversed\": true, \"sort\": 6", 0, 0, false, 0, 0},
        {"\"trimMaxEdge\": 2000000", 0, 0, false, 1000000, 0},
        {"\"trimMaxEdge\": 12.34567", 0, 0, false, 12.346, 0},
        {"\"trimMaxEdge\": 0.0005", 0, 0, false, 0.001, 0},
        {"\"trimMaxEdge\": -1", 0, 0, false, 0, 0},
        {"\"trimMinAngle\": 45", 0, 0, false, 0, 0},
        {"\"trimMinAngle\": 30", 0, 0, false, 0, 30},
    };
    for (const auto& c : cases) {
        Store s = WithOptions(c.members);
        EXPECT_EQ(s.placement, c.placement) << c.members;
        EXPECT_EQ(s.sort, c.sort) << c.members;
        EXPECT_EQ(s.sortReversed, c.sortReversed) << c.members;
        // An exact comparison: the rounded edge must be the very double that the literal 12.346
        // gives.
        EXPECT_EQ(s.trimMaxEdge, c.trimMaxEdge) << c.members;
        EXPECT_EQ(s.trimMinAngle, c.trimMinAngle) << c.members;
    }
    // Values of the wrong kind are not converted: 0 and 1 are no booleans and 5 is no offset text,
    // so the defaults stay. The valid member after them is still read.
    Store kinds = WithOptions("\"showPoints\": 0, \"swapXY\": 1, \"offsetX\": 5, \"showSymbols\": true");
    EXPECT_TRUE(kinds.showPoints);
    EXPECT_FALSE(kinds.swapXY);
    EXPECT_EQ(kinds.offsetX, "0");
    EXPECT_TRUE(kinds.showSymbols);
}

TEST(Store, RecentListIsReadUniqueAndCutToFive)
{
    Store seven = WithTop("\"recent\": [{\"path\": \"/1\"}, {\"path\": \"/2\"}, {\"path\": \"/3\"},"
                          "{\"path\": \"/4\"}, {\"path\": \"/5\"}, {\"path\": \"/6\"}, {\"path\": \"/7\"}]");
    ASSERT_EQ(seven.recent.size(), 5u);
    EXPECT_EQ(seven.recent[4].path, "/5");
    // The second /1 is dropped and the first keeps its time, 10. The number 3 and the empty path
    // are skipped without using up a place, so /5 is still the fifth entry and /6 is cut. A time
    // that is negative, fractional or as large as 1e13 becomes 0, but its path stays.
    Store dup = WithTop("\"recent\": [{\"path\": \"/1\", \"opened\": 10}, {\"path\": \"/1\", \"opened\": 20},"
                        "3, {\"path\": \"\"}, {\"path\": \"/2\", \"opened\": -5},"
                        "{\"path\": \"/3\", \"opened\": 1e13}, {\"path\": \"/4\", \"opened\": 9999999999999},"
                        "{\"path\": \"/5\", \"opened\": 1.5}, {\"path\": \"/6\"}]");
    ASSERT_EQ(dup.recent.size(), 5u);
    EXPECT_EQ(dup.recent[0].path, "/1");
    EXPECT_EQ(dup.recent[0].opened, 10);
    EXPECT_EQ(dup.recent[1].opened, 0);
    EXPECT_EQ(dup.recent[2].opened, 0);
    EXPECT_EQ(dup.recent[3].opened, 9999999999999);
    EXPECT_EQ(dup.recent[4].path, "/5");
    EXPECT_EQ(dup.recent[4].opened, 0);
}

TEST(Store, LastResultNeedsAFile)
{
    // An empty file name discards the whole result, so the 7 points are not kept either.
    Store noFile = WithTop("\"lastResult\": {\"made\": 5, \"file\": \"\", \"points\": 7}");
    EXPECT_FALSE(Trv::HasLastResult(noFile));
    EXPECT_EQ(noFile.lastResult.points, 0);
    // Without a time the fields are still read, but the result does not count as one and is
    // written as null. Placement 3 is out of range and gives 0.
    Store noTime = WithTop("\"lastResult\": {\"file\": \"a.dxf\", \"points\": 7, \"placement\": 3}");
    EXPECT_EQ(noTime.lastResult.file, "a.dxf");
    EXPECT_EQ(noTime.lastResult.made, 0);
    EXPECT_EQ(noTime.lastResult.points, 7);
    EXPECT_EQ(noTime.lastResult.placement, 0);
    EXPECT_FALSE(Trv::HasLastResult(noTime));
    EXPECT_NE(Trv::StoreToJson(noTime).find("\"lastResult\": null"), std::string::npos);
    // A point count that is too large becomes 0 without costing the rest of the result.
    Store big = WithTop("\"lastResult\": {\"made\": 1, \"file\": \"a\", \"points\": 2000000001}");
    EXPECT_EQ(big.lastResult.points, 0);
    EXPECT_TRUE(Trv::HasLastResult(big));
}

TEST(Store, AddAndRemoveRecent)
{
    Store s;
    // Each path goes to the front, so the list ends up as /a, /b, /c, /d, /e.
    for (const char* p : {"/e", "/d", "/c", "/b", "/a"})
        Trv::AddRecent(s, p, 1);
    // A known path moves to the front with its new time instead of appearing twice: /c, /a, /b,
    // /d, /e.
    Trv::AddRecent(s, "/c", 99);
    ASSERT_EQ(s.recent.size(), 5u);
    EXPECT_EQ(s.recent[0].path, "/c");
    EXPECT_EQ(s.recent[0].opened, 99);
    EXPECT_EQ(s.recent[3].path, "/d");
    Trv::AddRecent(s, "/f", 2);
    ASSERT_EQ(s.recent.size(), 5u);
    EXPECT_EQ(s.recent[0].path, "/f");
    EXPECT_EQ(s.recent[4].path, "/d");  // "/e", the oldest, is gone
    // An empty path is ignored. The list is full, so its size would be 5 either way; /a at index 2
    // after the removal shows that nothing moved.
    Trv::AddRecent(s, "", 3);
    EXPECT_EQ(s.recent.size(), 5u);
    Trv::RemoveRecent(s, "/b");
    ASSERT_EQ(s.recent.size(), 4u);
    EXPECT_EQ(s.recent[2].path, "/a");
}

}  // namespace
