/*
 * Checks how a serial day number and an Excel format code become text, in both the 1900 and the
 * 1904 date system. The first tests hand ExpectAll tables of code, value and expected text, which
 * it runs through Format under one Locale. The later ones cover where codes and locales come from:
 * BuiltInCode maps a numeric id to a code, DateCodeFromPattern rewrites a system date pattern as
 * one, and SystemLocale takes names, separators and the short date from the host's current locale.
 * A default-built Locale keeps the remaining results independent of the machine's settings.
 */
#include <gtest/gtest.h>

#include "macos/CFLocale.h"
#include "pvx/CellFormat.h"

using namespace Pvx::CellFormat;

namespace {

struct Case {
    const char* code;
    double value;
    const char* text;
};

// The 1904 system counts the same day as 45292 - 1462 = 43830, the value used in the 1904 table
// below.
constexpr double k2024 = 45292;  // 2024-01-01, 1900 system

// A failure prints the code and the value, which is enough to find the row in its table.
void ExpectAll(const std::vector<Case>& cases, const Locale& locale = Locale(), bool date1904 = false)
{
    for (const Case& c : cases) {
        EXPECT_EQ(Format(c.value, c.code, locale, date1904), c.text) << c.code << " with " << c.value;
    }
}

}  // namespace

TEST(DateFormat, CalendarAroundTheFictitiousLeapDay)
{
    // Serial 60 is 29 February 1900, a day that never existed but that Excel counts. Days 1 to 59
    // carry their true weekdays, so 60 repeats the Wednesday of 59 and 61 goes on with Thursday.
    // Day 0 is still a date, 1899-12-31, while a negative value falls back to General and prints
    // as -1.
    ExpectAll({
        {"yyyy-mm-dd", k2024, "2024-01-01"},
        {"yyyy-mm-dd ddd", 59, "1900-02-28 Wed"},
        {"yyyy-mm-dd ddd", 60, "1900-02-29 Wed"},
        {"yyyy-mm-dd ddd", 61, "1900-03-01 Thu"},
        {"yyyy-mm-dd ddd", 1, "1900-01-01 Mon"},
        {"yyyy-mm-dd", 0, "1899-12-31"},
        {"yyyy-mm-dd", 2958465, "9999-12-31"},
        {"yyyy-mm-dd", 25569, "1970-01-01"},
        {"yyyy-mm-dd", -1, "-1"},
        {"[>1]yyyy", 45292.25, "45292.25"},
        {"d-mmm-yy", k2024, "1-Jan-24"},
        {"yyy y", k2024, "2024 24"},
        {"mmm mmmm mmmmm", k2024, "Jan January J"},
        {"dddd, d mmmm yyyy", k2024, "Monday, 1 January 2024"},
        {"[$-409]mmmm d, yyyy", k2024, "January 1, 2024"},
        {"yyyy-mm-dd 0.0", k2024, "2024-01-01 0.0"},
        {"DD/MM/YY\\ HH:MM", 45292.5, "01/01/24 12:00"},
    });
    // Here day 0 is 1904-01-01, and the last day is 2958465 - 1462 = 2957003.
    ExpectAll({{"yyyy-mm-dd dddd", 0, "1904-01-01 Friday"},
               {"yyyy-mm-dd", 43830, "2024-01-01"},
               {"yyyy-mm-dd", 2957003, "9999-12-31"}},
              Locale(), true);
}

TEST(DateFormat, PastTheLastDayIsGeneral)
{
    // One past 9999-12-31 is shown as a plain number. Elapsed codes have a limit as well: 9e18
    // days would be about 2.2e20 hours, more than a 64-bit integer holds. In the last row the time
    // rounds up to midnight, which moves the value to day 2958466 and so out of range.
    ExpectAll({
        {"yyyy-mm-dd", 2958466, "2958466"},
        {"yyyy-mm-dd", 1e300, "1E+300"},
        {"[h]:mm", 9e18, "9E+18"},
        {"yyyy-mm-dd hh:mm:ss", 2958465.99999999, "2958466" /* rolls past the day */},
    });
    ExpectAll({{"yyyy-mm-dd", 2957004, "2957004"}}, Locale(), true);
}

TEST(DateFormat, TimesTwelveHourElapsedAndFractions)
{
    // 43,205,678 ms is 12 hours (43,200,000) plus 5.678 seconds. Written fractions are cut, so .00
    // gives 05.67, and .0000 pads to 05.6780; with no fraction in the code the seconds round,
    // giving 06.
    const double fiveSecondsPastNoon = k2024 + 43205678.0 / 86400000.0;
    // An m means minutes beside h or s and the month otherwise: the same value gives 18:5 for h:m
    // but 1 for m alone. Rounding carries all the way up, so 45292.99999999 becomes midnight of 2
    // January, and 2.0423611 days, just under 2941 minutes, becomes 2941:00.
    ExpectAll({
        {"d/m/yy h:mm AM/PM", 45292.75, "1/1/24 6:00 PM"},
        {"[h]:mm", 1.5, "36:00"},
        {"[mm]:ss", 2.0423611, "2941:00"},
        {"[ss]", 0.5, "43200"},
        {"h:mm:ss AM/PM", 0.5, "12:00:00 PM"},
        {"h AM/PM", 0, "12 AM"},
        {"h a/p", 0.25, "6 A"},
        {"hh:mm AM/PM", 45292.3, "07:12 AM"},
        {"yyyy-mm-dd hh:mm:ss", 45292.99999999, "2024-01-02 00:00:00"},
        {"hh:mm:ss.000", fiveSecondsPastNoon, "12:00:05.678"},
        {"hh:mm:ss.00", fiveSecondsPastNoon, "12:00:05.67"},
        {"hh:mm:ss.0000", fiveSecondsPastNoon, "12:00:05.6780"},
        {"hh:mm:ss", fiveSecondsPastNoon, "12:00:06"},
        {"h:m", 45292.7534722, "18:5"},
        {"mm:ss", 45292.7534722, "05:00"},
        {"m", 45292.7534722, "1"},
        {"mm:ss.0", 0.5 / 86400, "00:00.5"},
    });
    Locale comma;
    comma.decimalSeparator = ",";
    ExpectAll({{"ss.00", fiveSecondsPastNoon, "05,67"}, {"h:mm AM/PM", 0.75, "6:00 PM"}}, comma);
}

TEST(DateFormat, SystemNamesWithEnglishStandIns)
{
    Locale french;
    french.monthNames = {"janvier",
                         "f\xC3\xA9vrier",
                         "mars",
                         "avril",
                         "mai",
                         "juin",
                         "juillet",
                         "ao\xC3\xBBt",
                         "septembre",
                         "octobre",
                         "novembre",
                         "d\xC3\xA9"
                         "cembre"};
    french.weekdayNames = {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"};
    french.shortWeekdayNames = {"dim.", ""};  // short list with an empty entry
    // Missing names are replaced one by one. Sunday has a short name and prints "dim.", Monday's
    // entry is empty and gives "Mon", and with no short month names set February gives "Feb". The
    // one-letter month is taken from the full name: 45689 is 1 February 2025, hence "f".
    ExpectAll({{"dddd mmmm", k2024, "lundi janvier"},
               {"ddd", k2024, "Mon"},
               {"ddd", k2024 - 1, "dim."},
               {"mmm", k2024 + 31, "Feb"},
               {"mmmmm", 45689, "f"}},
              french);
    Locale accented;
    accented.monthNames = {"\xC3\xA9t\xC3\xA9"};
    // The first letter takes two bytes in UTF-8, and cutting after one byte would leave invalid
    // text.
    EXPECT_EQ(Format(k2024, "mmmmm", accented, false), "\xC3\xA9");
}

TEST(DateFormat, BuiltInCodes)
{
    Locale locale;
    EXPECT_EQ(BuiltInCode(14, locale), "m/d/yyyy");
    EXPECT_EQ(BuiltInCode(22, locale), "m/d/yyyy h:mm");
    // Ids without a code of their own answer General rather than an empty string.
    for (int id : {0, 23, 30, 36, 50, 163, -1})
        EXPECT_EQ(BuiltInCode(id, locale), "General") << id;
    locale.shortDate = "dd.mm.yy";
    // Ids 14 and 22 follow the locale's short date; 22 adds the time to it.
    EXPECT_EQ(BuiltInCode(22, locale), "dd.mm.yy h:mm");
    // Every built-in id from 0 to 49 renders through the number renderer.
    const struct {
        int id;
        double value;
        // The trailing space in "12 " keeps positive numbers aligned with negatives such as
        // "(12)". Times are fractions of a day: 0.5 / 24 is 30 minutes, and 1.25 is 30 elapsed
        // hours.
        const char* text;
    } shown[] = {{1, 3.7, "4"},
                 {3, 1234.5, "1,235"},
                 {4, -1234.5, "-1,234.50"},
                 {5, -12, "-12"},
                 {7, 1.5, "1.50"},
                 {9, 0.255, "26%"},
                 {10, 0.255, "25.50%"},
                 {11, 12345, "1.23E+04"},
                 {12, 0.75, "0.75"},
                 {14, k2024, "1/1/2024"},
                 {15, k2024, "1-Jan-24"},
                 {16, k2024, "1-Jan"},
                 {17, k2024, "Jan-24"},
                 {18, 0.75, "6:00 PM"},
                 {19, 0.5, "12:00:00 PM"},
                 {20, 0.75, "18:00"},
                 {21, 0.75, "18:00:00"},
                 {22, 45292.5, "1/1/2024 12:00"},
                 {37, -12, "(12)"},
                 {38, 12, "12 "},
                 {39, -1.5, "(1.50)"},
                 {41, 0, "-"},
                 {43, 0, "-"},
                 {44, 1234, "1,234.00 "},
                 {45, 0.5 / 24, "30:00"},
                 {46, 1.25, "30:00:00"},
                 {47, 0.5 / 86400, "00:00.5"},
                 {48, 12345, "12.3E+3"},
                 {49, 7.5, "7.5"},
                 {40, 3, "3.00"}};
    Locale defaults;
    for (const auto& s : shown)
        EXPECT_EQ(Format(s.value, BuiltInCode(s.id, defaults), defaults, false), s.text) << s.id;
}

TEST(DateFormat, PatternsBecomeExcelCodes)
{
    const struct {
        const char* pattern;
        // A single y becomes yyyy, and text outside ASCII is put in quotes. Era and hour fields
        // are dropped while the spaces around them stay. A doubled quote stands for one
        // apostrophe, and a quote left open is closed at the end.
        const char* code;
    } cases[] = {
        {"M/d/yy", "m/d/yy"},
        {"dd.MM.yy", "dd.mm.yy"},
        {"y-MM-dd", "yyyy-mm-dd"},
        {"EEE, d MMM y", "ddd, d mmm yyyy"},
        {"d 'de' MMMM 'de' y", "d \"de\" mmmm \"de\" yyyy"},
        {"y/M/d", "yyyy/m/d"},
        {"", ""},
        {"EEEE d LLLL uuuu", "dddd d mmmm yyyy"},
        {"y\xE5\xB9\xB4M\xE6\x9C\x88"
         "d\xE6\x97\xA5",
         "yyyy\"\xE5\xB9\xB4\"m\"\xE6\x9C\x88\"d\"\xE6\x97\xA5\""},
        {"d.M.yy G", "d.m.yy "},
        {"dd''MM", "dd\"'\"mm"},
        {"'o''clock' h", "\"o'clock\" "},
        {"d 'open", "d \"open\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateCodeFromPattern(c.pattern), c.code) << c.pattern;
}

TEST(DateFormat, SystemLocaleFromTheSystemSettings)
{
    HostLocale::SetCurrent("de_DE");
    Locale german = SystemLocale();
    EXPECT_EQ(german.decimalSeparator, ",");
    EXPECT_EQ(german.groupingSeparator, ".");
    EXPECT_EQ(german.shortDate, "dd.mm.yy");
    ASSERT_EQ(german.monthNames.size(), 12u);
    EXPECT_EQ(german.monthNames[2], "M\xC3\xA4rz");
    // The list starts with Sunday, so index 0 is Sonntag.
    ASSERT_EQ(german.weekdayNames.size(), 7u);
    EXPECT_EQ(german.weekdayNames[0], "Sonntag");
    EXPECT_EQ(Format(45292.5, BuiltInCode(22, german), german, false), "01.01.24 12:00");
    EXPECT_EQ(Format(1234.5, "#,##0.00", german, false), "1.234,50");

    HostLocale::SetCurrent("en_US");
    const Locale us = SystemLocale();
    EXPECT_EQ(us.shortDate, "m/d/yy");
    EXPECT_EQ(us.shortWeekdayNames.front(), "Sun");

    // With no current locale the result has the same separators and short date as a default
    // Locale, and empty name lists make Format use the English names.
    HostLocale::SetNoCurrent();
    const Locale none = SystemLocale();
    EXPECT_EQ(none.decimalSeparator, ".");
    EXPECT_EQ(none.groupingSeparator, ",");
    EXPECT_EQ(none.shortDate, "m/d/yyyy");
    EXPECT_TRUE(none.monthNames.empty());
}
