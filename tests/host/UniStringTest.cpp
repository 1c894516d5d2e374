/*
 * Pins down the conversions, edits, comparisons and formatting of GS::UniString, and the parsing
 * and word layout of GS::Guid, against fixed texts. Texts go in as UTF-8 and are mostly read back
 * through ToUtf8, so those checks cover both conversions. Lengths count UTF-16 units.
 */
#include <gtest/gtest.h>

#include "gs/Guid.h"
#include "gs/UniString.h"

TEST(UniString, Utf8RoundTripKeepsEveryPlane)
{
    const std::string text = "Terrivo — “Höhe” −1.5 m · 𝄞 ✓";
    GS::UniString s(text);
    EXPECT_EQ(s.ToUtf8(), text);
    EXPECT_EQ(s.GetLength(), 30u);                              // the clef is two UTF-16 units
    EXPECT_EQ(GS::UniString("\xC3").ToUtf8(), "\xEF\xBF\xBD");  // a cut sequence becomes U+FFFD
}

TEST(UniString, EditsAndComparisons)
{
    GS::UniString s("  Pavox\t\u3000");
    // Trimming covers both ends and takes the tab and the ideographic space U+3000 too.
    s.Trim();
    EXPECT_EQ(s, GS::UniString("Pavox"));
    s.DeleteFirst();
    s.DeleteLast();
    EXPECT_EQ(s.ToUtf8(), "avo");
    // Ignoring case folds one character to one: ß is not "ss".
    EXPECT_TRUE(GS::UniString("ÄRGER straße").IsEqual("ärger STRAẞE", GS::CaseInsensitive));
    EXPECT_FALSE(GS::UniString("straße").IsEqual("STRASSE", GS::CaseInsensitive));
    // Without case "abc" is a prefix of "ABCD", and the shorter text sorts first.
    EXPECT_LT(GS::UniString("abc").Compare("ABCD", GS::CaseInsensitive), 0);
    EXPECT_FALSE(GS::UniString("a").IsEqual("A"));
    EXPECT_EQ(GS::UniString("ärger").ToUpperCase().ToUtf8(), "ÄRGER");
    // Lowercasing may lengthen a text: İ becomes i and a combining dot, U+0307.
    EXPECT_EQ(GS::UniString("İSTANBUL").ToLowerCase().ToUtf8(), "i̇stanbul");
    GS::UniString empty;
    empty.DeleteLast();
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(UniString, PrintfTakesUtf8AndUniStringTexts)
{
    const GS::UniString fmt("%s: %d points, %u layers, %.3f m, %s");
    const GS::UniString name("“Gelände”");
    EXPECT_EQ(GS::UniString::Printf(fmt, "Terrivo", -3, 7u, 1.23456, name).ToUtf8(),
              "Terrivo: -3 points, 7 layers, 1.235 m, “Gelände”");
    const std::string longText(1000, 'x');
    EXPECT_EQ(GS::UniString::Printf("%s!", longText).GetLength(), 1001u);
}

TEST(Guid, TextAndWords)
{
    GS::Guid g("0aeb8d1c-7e91-4295-8797-a2761ecacdbb");
    EXPECT_EQ(g.ToUniString().ToUtf8(), "0AEB8D1C-7E91-4295-8797-A2761ECACDBB");
    const auto w = g.Words();
    EXPECT_EQ(w[0], 0x0AEB8D1Cu);
    // Words read the GUID's memory layout as little-endian: 7E91 lands in the low half and 4295 in
    // the high half.
    EXPECT_EQ(w[1], 0x42957E91u);
    EXPECT_EQ(w[2], 0x76A29787u);
    EXPECT_EQ(w[3], 0xBBCDCA1Eu);
    // Empty, a missing dash, and a last digit that is not hexadecimal.
    for (const char* bad : {"", "0AEB8D1C7E91-4295-8797-A2761ECACDBB", "0AEB8D1C-7E91-4295-8797-A2761ECACDBX"})
        EXPECT_TRUE(GS::Guid(bad).IsNull()) << bad;
}
