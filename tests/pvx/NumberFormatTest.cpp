/*
 * Checks rendered numbers against tables of format code, value and expected text, which ExpectAll
 * passes to Format under one locale. Further tests change the separators, feed values that are not
 * finite or lie at the ends of the double range, and measure memory on huge codes. One test calls
 * Decimal directly to pin down digits and rounding apart from any format code. Each call of Format
 * here passes false as its last argument.
 */
#include <sys/resource.h>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "pvx/CellFormat.h"

using Pvx::CellFormat::Format;
using Pvx::CellFormat::Locale;

namespace {

// The code comes first here, while Format takes the value first; text is UTF-8.
struct Case {
    const char* code;
    double value;
    const char* text;
};

// Both separators change together; with only the decimal one replaced, a comma would stand for
// both.
Locale CommaDecimal()
{
    Locale locale;
    locale.decimalSeparator = ",";
    locale.groupingSeparator = ".";
    return locale;
}

// A mismatch doesn't stop the loop, so a run lists each failing row with its code and value.
void ExpectAll(const std::vector<Case>& cases, const Locale& locale = Locale())
{
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.value, c.code, locale, false), c.text) << c.code << " with " << c.value;
}

}  // namespace

// Rounding works on decimal digits: 2.675 is stored slightly below its written value and still
// gives 2.68. A negative that rounds to zero loses its sign, as -0.001 does, while -0.05 rounds
// away from zero to -0.1.
TEST(NumberFormat, DigitsGroupingScalingAndRounding)
{
    // A comma after the last digit place divides by 1000, but the one in "0,.00" does not. In
    // "0.5" the 5 is literal text: 0.5 rounds to 1, followed by ".5".
    ExpectAll({
        {"#,##0.00", 1234.567, "1,234.57"},
        {"#,##0.00", -1234.567, "-1,234.57"},
        {"#,##0,", 1234567, "1,235"},
        {"0.0,,", 1234567, "1.2"},
        {"0,.00", 1234, "1234.00"},
        {"0,0", 0.5, "01"},
        {"#,###", 0, ""},
        {"#,##0", 1234567890123.0, "1,234,567,890,123"},
        {"000,000", 12, "000,012"},
        {"0.00", -0.001, "0.00"},
        {"0.0", -0.05, "-0.1"},
        {"0.00", 2.675, "2.68"},
        {"0.00", 1.005, "1.01"},
        {"0.0", 999.96, "1000.0"},
        {"000", 7, "007"},
        {"??0", 7, "  7"},
        {"0", 12345, "12345"},
        {"#", 0.3, ""},
        {"#", 0.6, "1"},
        {"0.??", 2.5, "2.5 "},
        {"#.##", 2.5, "2.5"},
        {"0.##", 3, "3."},
        {"0.5", 0.5, "1.5"},
        {"00-00", 1234, "12-34"},
        {"0", 1e20, "100000000000000000000"},
    });
}

// With "##0.0E+0" the exponent moves in steps of three, so 12345 is 12.3E+3. 9.99 rounds up to
// 10.0 and is shifted again to 1.0E+1. An E without a sign after it is plain text.
TEST(NumberFormat, PercentScientificAndLiterals)
{
    // A lone section gets an automatic minus, so "(0)" gives -(5); a second section writes its own
    // sign, so "0;(0)" gives (5). An escaped percent sign doesn't multiply by 100.
    ExpectAll({
        {"0%", 0.5, "50%"},
        {"0.0%", 0.125, "12.5%"},
        {"0.0\\%", 12.3456, "12.3%"},
        {"0.00E+00", 12345, "1.23E+04"},
        {"0.00E+00", 0.000123, "1.23E-04"},
        {"0.00E+00", 0, "0.00E+00"},
        {"0.00E-00", 1234.5, "1.23E03"},
        {"##0.0E+0", 12345, "12.3E+3"},
        {"##0.00E+00", 12345678, "12.35E+06"},
        {"0.0E+0", 9.99, "1.0E+1"},
        {"0.0e+0", 1234.5, "1.2E+3"},
        {"0.0E0", 1234.5, "1234.5E0"},
        {"0.00E+00", 1000, "1.00E+03"},
        {"0_)", 12, "12 "},
        {"[Red]0.00", 5, "5.00"},
        {"[$\xE2\x82\xAC-407] #,##0.00", 1234.5, "\xE2\x82\xAC 1,234.50"},
        {"#,##0.00\\ [$CHF]", 12.5, "12.50 CHF"},
        {"\"Total: \"0", 3, "Total: 3"},
        {"\"unclosed 0", 3, "unclosed 0"},
        {"0\\", 3, "3"},
        {"0_", 3, "3 "},
        {"**0", 3, "3"},
        {"\\\xC3\xA9 0", 3, "\xC3\xA9 3"},
        {"$#,##0.00", -5, "-$5.00"},
        {"0;(0)", -5, "(5)"},
        {"(0)", -5, "-(5)"},
        {"\"up\";\"down\"", 0, "up"},
        {"\"up\";\"down\"", -2, "down"},
        {"0;\\;0", -2, ";2"},
    });
}

TEST(NumberFormat, GeneralOfWhatIsNoNumberIsEmpty)
{
    for (double v : {HUGE_VAL, -HUGE_VAL, std::nan("")})
        EXPECT_EQ(Pvx::CellFormat::General(v, Locale()), "");
}

// Conditions, fractions and an unclosed bracket make the whole code fall back to General: 5 under
// "[>=100]0;0.00" is "5", not "5.00". An empty section is different, as it deliberately shows
// nothing.
TEST(NumberFormat, SectionsGeneralAndWhatFallsBackToGeneral)
{
    ExpectAll({
        {"[>=100]0;0.00", 5, "5"},
        {"# ?/?", 3.5, "3.5"},
        {"[Red", 5, "5"},
        {"0;;", 0, ""},
        {"0;;", -3, ""},
        {"0;-0;\"zero\"", 0, "zero"},
        {"0;-0;0;@", -1, "-1"},
        {"@", -3, "-3"},
        {"General;-General", -5, "-5"},
        {"General", 1234.5678, "1234.5678"},
        {"general", 1.23456789e11, "1.23457E+11"},
        {"GENERAL", 0.1 + 0.2, "0.3"},
        {"", 1234.5, "1234.5"},
        {"General", 1e-10, "1E-10"},
        {"General", 123456789012.0, "1.23457E+11"},
        {"General", 12345678901.0, "12345678901"},
        {"General", 2.0 / 3.0, "0.666666667"},
        {"General", -1.0 / 3.0, "-0.333333333"},
        {"General", 123456.7891234, "123456.7891"},
        {"General %", 0.25, "25 %"},
    });
}

TEST(NumberFormat, ACodeLongerThanAnySpreadsheetWritesShowsGeneral)
{
    const std::string quoted = "0\"" + std::string(1021, 'x') + "\"";  // 1024 bytes
    // The longest code still honoured. One more byte gives plain "5"; otherwise the added
    // semicolon would only open an empty negative section and the x's would remain.
    EXPECT_EQ(Format(5, quoted, Locale(), false), "5" + std::string(1021, 'x'));
    EXPECT_EQ(Format(5, quoted + ";", Locale(), false), "5");
    // Cut into sections or pieces, 16 MiB of these took gigabytes.
    for (const char c : {'#', '0', ';'}) {
        const std::string code(16u << 20, c);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        // The peak never falls, so the later difference is growth beyond all earlier use. The code
        // string already exists here and isn't counted.
        const long before = usage.ru_maxrss;
        const std::string text = Format(-1234.5, code, CommaDecimal(), false);
        // Compared as a condition and cut to 40 characters, so a failure can't print megabytes of
        // text.
        EXPECT_TRUE(text == "-1234,5") << c << ": " << text.substr(0, 40);
        getrusage(RUSAGE_SELF, &usage);
        EXPECT_LT(usage.ru_maxrss - before, 64 * 1024) << c;  // KiB
    }
}

TEST(NumberFormat, LocaleSeparators)
{
    // The quoted point stays a point in the comma locale, and the decimals run on past it: 1.25
    // puts 2 before it and 5 after.
    ExpectAll(
        {
            {"#,##0.00", 1234.567, "1.234,57"},
            {"General", 0.5, "0,5"},
            {"0.00E+00", 12345, "1,23E+04"},
            {"0.0 \".\" 0", 1.25, "1,2 . 5"},
        },
        CommaDecimal());
    Locale noGrouping;
    noGrouping.groupingSeparator = "";
    EXPECT_EQ(Format(1234567, "#,##0", noGrouping, false), "1234567");
    Locale swiss;
    // Three bytes long in UTF-8, so grouping has to insert a whole string, not one char.
    swiss.groupingSeparator = "\xE2\x80\x99";  // right single quotation mark
    // The literal is split because a hex escape takes in all hex digits that follow; unsplit, \x99
    // would swallow the 234.
    EXPECT_EQ(Format(1234567.5, "#,##0.0", swiss, false), "1\xE2\x80\x99"
                                                          "234\xE2\x80\x99"
                                                          "567.5");
}

TEST(NumberFormat, NonFiniteAndOverflowingValuesShowNothing)
{
    const double specials[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity()};
    for (double v : specials) {
        for (const char* code : {"General", "0.00", "yyyy-mm-dd", "@", ""})
            EXPECT_EQ(Format(v, code, Locale(), false), "") << code;
    }
    // The value becomes infinite inside the rendering.
    EXPECT_EQ(Format(1e300, "0%%%%%%%%%%", Locale(), false), "");
    // The smallest positive double shows nothing, whereas 1e-310 below, also subnormal, renders.
    EXPECT_EQ(Format(4.9e-324, "0.00E+00", Locale(), false), "");
    // Extreme but finite values render completely.
    EXPECT_EQ(Format(1e-310, "0.00E+00", Locale(), false), "1.00E-310");
    EXPECT_EQ(Format(1.7976931348623157e308, "0.0E+0", Locale(), false), "1.8E+308");
    EXPECT_EQ(Format(1.7976931348623157e308, "General", Locale(), false), "1.79769E+308");
    // A minus, 309 digits and (309 - 1) / 3 = 102 separators.
    EXPECT_EQ(Format(-1.7976931348623157e308, "#,##0", Locale(), false).size(), 1 + 309 + 102u);
}

// A zero integer part comes back as an empty string, while the fraction has exactly the requested
// number of digits. A negative value gives the digits of zero, so the sign has to be taken off
// beforehand, and negative decimals count as none.
TEST(NumberFormat, DecimalRoundsOnFifteenDigits)
{
    using Pvx::CellFormat::Decimal;
    struct DecimalCase {
        double value;
        int decimals;
        const char* integer;
        const char* fraction;
    };
    // 0.96 and 999.5 check the carry, into the integer part and into a new digit.
    const DecimalCase cases[] = {
        {2.675, 2, "2", "68"}, {0.3, 0, "", ""}, {0.6, 0, "1", ""},        {0.05, 1, "", "1"},   {0.96, 1, "1", "0"},
        {0, 3, "", "000"},     {-4, 1, "", "0"}, {1234.5, -2, "1235", ""}, {1e-20, 2, "", "00"}, {999.5, 0, "1000", ""},
    };
    for (const DecimalCase& c : cases) {
        const auto digits = Decimal(c.value, c.decimals);
        EXPECT_EQ(digits.integerDigits, c.integer) << c.value;
        EXPECT_EQ(digits.fractionDigits, c.fraction) << c.value;
    }
}
