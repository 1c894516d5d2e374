// Workbooks written by other programs, read in place.
#include <filesystem>

#include <gtest/gtest.h>

#include "macos/CFLocale.h"
#include "pvx/ExcelReader.h"

namespace {

// Ends in a slash because file names are appended to it directly.
const std::string kDir = std::string(KXV_CORPUS_DIR) + "/xlsx/";

class CorpusWorkbook : public ::testing::Test {
protected:
    // The expected texts are written for en_US, for example 9/15/11 with the month first. The
    // current locale outlives a single test, so TearDown puts it back for whatever runs next.
    void SetUp() override { HostLocale::SetCurrent("en_US"); }
    void TearDown() override { HostLocale::ResetCurrent(); }
};

}  // namespace

TEST_F(CorpusWorkbook, EverySheetOfEveryWorkbookOpens)
{
    int workbooks = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kDir)) {
        // Other files in the folder are passed over and do not count towards the minimum checked
        // at the end.
        if (entry.path().extension() != ".xlsx")
            continue;
        ++workbooks;
        Pvx::ExcelReader reader;
        reader.Open(GS::UniString(entry.path().string()));
        // Open reports failure through a null book, with the reason in lastError. This has to be
        // an ASSERT, since the lines below dereference the book.
        ASSERT_NE(reader.book, nullptr) << entry.path() << ": " << reader.lastError.ToUtf8();
        ASSERT_GE(reader.book->sheetCount(), 1) << entry.path();
        for (int i = 0; i < reader.book->sheetCount(); ++i) {
            libxl::Sheet* sheet = reader.book->getSheet(i);
            ASSERT_NE(sheet, nullptr) << entry.path() << " sheet " << i << ": " << reader.book->errorMessage();
            // Every cell renders without failing.
            for (int r = 0; r < std::min(sheet->lastRow(), 1000); ++r) {
                // Both limits are exclusive bounds on zero-based indexes. The caps keep a huge
                // sheet affordable, at most 1000 x 64 = 64,000 cells. The text is thrown away:
                // this loop looks for a crash or an exception, while the right values are the next
                // test's concern.
                for (int c = 0; c < std::min(sheet->lastCol(), 64); ++c)
                    reader.ReadCellAsString(sheet, r, c);
            }
        }
    }
    // Without a minimum, an empty corpus folder would let the loop run zero times and the test
    // pass.
    EXPECT_GE(workbooks, 20);
}

TEST_F(CorpusWorkbook, StringsNumbersAndDatesComeBackRight)
{
    // Sheet, row and column count from zero, so sheet 4, row 5, column 1 is cell B6 of the fifth
    // sheet.
    const struct {
        const char* file;
        int sheet;
        int row;
        int col;
        // The text as a reader would see it, not the stored number: a duration stays 255:10:10
        // instead of wrapping at 24 hours, a cached formula result of true reads "true", and 1900
        // has a 29 February as in Excel's calendar. An empty string stands for a cell that shows
        // nothing.
        const char* text;
    } cases[] = {
        {"excel2007_1904_datetimes.xlsx", 0, 0, 0, "9/15/11 15:22"},
        {"excel2007_custom_date_formats.xlsx", 0, 0, 0, "41333.5"},
        {"excel2007_custom_date_formats.xlsx", 0, 3, 0, "28-2-2013"},
        {"excel2007_custom_date_formats.xlsx", 0, 4, 0, "28/02/13 12:00"},
        {"excel2007_custom_date_formats.xlsx", 0, 6, 0, "Feb 28 2013 12:00 PM"},
        {"excel2007_formula_cached_values.xlsx", 0, 0, 0, "2"},
        {"excel2007_formula_cached_values.xlsx", 0, 1, 0, "Foo"},
        {"excel2007_formula_cached_values.xlsx", 0, 2, 0, "true"},
        {"excel2007_formula_cached_values.xlsx", 0, 4, 0, ""},
        {"excel2007_percent_red_literal.xlsx", 0, 0, 0, "12300.0% a"},
        {"excel2008mac_1904_accounting_5sheets.xlsx", 4, 5, 1, "DEF"},
        {"excel2010_richtext_runs.xlsx", 0, 1, 0, "tvalrval1rval2"},
        {"excel365_fraction_formulas_2sheets.xlsx", 0, 9, 0, "19/12/1960"},
        {"excel365_fraction_formulas_2sheets.xlsx", 0, 10, 0, "1.5"},
        {"excel365_fraction_formulas_2sheets.xlsx", 0, 3, 0, "Test with (;) in string"},
        {"excel365_fraction_formulas_2sheets.xlsx", 1, 1, 0, "2"},
        {"excel365_percent_accounting.xlsx", 0, 391, 8, "(EUR)"},
        {"excel365_percent_accounting.xlsx", 0, 395, 12, "-"},
        {"excel_mac2016_types_1904_7sheets.xlsx", 0, 1, 2, "2/27/17"},
        {"excel_mac2016_types_1904_7sheets.xlsx", 2, 3, 1, "1.3"},
        {"excel_mac2016_types_1904_7sheets.xlsx", 2, 12, 1, ""},
        {"excel_mac2016_types_1904_7sheets.xlsx", 6, 8, 0, "36436153"},
        {"excel_mac_currency_chf_eur.xlsx", 0, 2, 1, "10,000.00 EUR"},
        {"excel_mac_currency_chf_eur.xlsx", 0, 1, 2, "0.50 CHF"},
        {"excel_mac_leapyear1900_longdate.xlsx", 0, 4, 0, "Wednesday, February 29, 1900"},
        {"excel_mac_leapyear1900_longdate.xlsx", 0, 5, 0, "Thursday, March 01, 1900"},
        {"excel_mac_leapyear1900_longdate.xlsx", 1, 1, 0, "1899-12-29 08:00:00"},
        {"gnumeric_inline_strings_custom_props.xlsx", 0, 0, 4, "City "},
        {"gnumeric_inline_strings_custom_props.xlsx", 0, 1, 7, "1.201"},
        {"google_sheets_iris.xlsx", 0, 150, 4, "virginica"},
        {"google_sheets_iris.xlsx", 0, 1, 0, "5.1"},
        {"libreoffice5_dates_1900.xlsx", 0, 0, 0, "1/1/00"},
        {"libreoffice5_dates_1900.xlsx", 0, 0, 2, "01/Jan"},
        {"libreoffice5_dates_1900.xlsx", 0, 0, 3, "January 1, 2000"},
        {"libreoffice5_dates_1900.xlsx", 0, 0, 4, "01/01/00 00:00"},
        {"libreoffice7_1904_durations.xlsx", 0, 0, 0, "2021-01-01"},
        {"libreoffice7_1904_durations.xlsx", 0, 2, 0, "255:10:10"},
        {"locale_datefmt_inlinestr_3sheets.xlsx", 0, 1, 0, "Some data"},
        {"openpyxl_quoted_locale_date_formats.xlsx", 0, 0, 0, "January 2021"},
        {"openpyxl_quoted_locale_date_formats.xlsx", 0, 2, 0, "January 1, 2021"},
        {"windward_inline_strings.xlsx", 0, 1, 4, "RQ11610"},
        {"windward_inline_strings.xlsx", 0, 1, 0, "1"},
        {"wps_cny_accounting_percent.xlsx", 0, 0, 0, "23/1/1"},
        {"wps_cny_accounting_percent.xlsx", 0, 1, 0, "1/1/23"},
    };
    for (const auto& c : cases) {
        // A new reader for each case, even when the file repeats, keeps one case from depending on
        // what an earlier one left open.
        Pvx::ExcelReader reader;
        reader.Open(GS::UniString(kDir + c.file));
        ASSERT_NE(reader.book, nullptr) << c.file;
        libxl::Sheet* sheet = reader.book->getSheet(c.sheet);
        ASSERT_NE(sheet, nullptr) << c.file;
        // A mismatch is reported and the loop goes on, so one run lists all wrong cells; a
        // workbook or sheet that fails to open ends the test instead.
        EXPECT_EQ(reader.ReadCellAsString(sheet, c.row, c.col).ToUtf8(), c.text)
            << c.file << " sheet " << c.sheet << " row " << c.row << " col " << c.col;
    }
}

TEST_F(CorpusWorkbook, FormattedBlankCellsDoNotStretchTheSheet)
{
    // Gnumeric formats every cell up to the sheet's last row and column.
    Pvx::ExcelReader reader;
    reader.Open(GS::UniString(kDir + "gnumeric_inline_strings_custom_props.xlsx"));
    ASSERT_NE(reader.book, nullptr);
    libxl::Sheet* sheet = reader.book->getSheet(0);
    ASSERT_NE(sheet, nullptr);
    // Content ends in row index 1 and column index 10, and the limits are one past those. If
    // formatted blanks counted, loops bounded by lastRow and lastCol, like the one in the first
    // test, would walk long stretches of empty cells.
    EXPECT_EQ(sheet->lastRow(), 2);
    EXPECT_EQ(sheet->lastCol(), 11);
}
