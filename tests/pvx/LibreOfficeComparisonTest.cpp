// A second opinion: LibreOffice writes each sheet as CSV "as shown", and our
// rendered texts must match it, except for the differences listed below,
// which are the spreadsheet's own rules (Excel's, as the reader follows them)
// and not faults of ours.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include <gtest/gtest.h>

#include "WorkbookFixture.h"
#include "macos/CFLocale.h"
#include "pvx/ExcelReader.h"
#include "support/Soffice.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

const std::string kCorpus = std::string(KXV_CORPUS_DIR) + "/xlsx/";

// Custom formats of our own workbook: code and value, one per row.
const std::vector<std::pair<std::string, double>> kCustomFormats = {
    {"#,##0.00", 1234.567},
    {"#,##0.00", -1234.567},
    {"0%", 0.5},
    {"0.0%", 0.125},
    {"#,##0,", 1234567},
    {"0.0,,", 1234567},
    {"0.00E+00", 12345},
    {"0.00E+00", 0.000123},
    {"##0.0E+0", 12345},
    {"000", 7},
    {"0.00", 2.675},
    {"0.0", 999.96},
    {"0;(0)", -5},
    {"0.00;[Red]-0.00", -3.5},
    {"\"Total \"0.0", 4.25},
    {"0\" m\"", 12},
    {"[$\xE2\x82\xAC-407] #,##0.00", 1234.5},
    {"#,##0.00\\ [$CHF]", 99.5},
    {"0.##", 3},
    {"#.##", 2.5},
    {"0.??", 2.5},
    {"yyyy-mm-dd", 45292},
    {"d-mmm-yy", 45292},
    {"dddd, d mmmm yyyy", 45292},
    {"mmm mmmm", 45292},
    {"h:mm:ss AM/PM", 0.5},
    {"hh:mm", 45292.75},
    {"[h]:mm", 1.5},
    {"[mm]:ss", 2.0423611},
    {"hh:mm:ss.00", 45292.50006571},
    {"yyyy-mm-dd hh:mm:ss", 45292.99999999},
    {"d/m/yy h:mm AM/PM", 45292.75},
    {"General", 1234.5678},
    {"General", 0.1},
    {"@", 42},
    {"0.0\\%", 12.3456},
    {"#,###", 0},
    {"0_)", 12},
    {"0;-0;\"zero\"", 0},
    {"mm:ss", 45292.7534722},
    {"yyyy", 2958465},
};

// Walks the text once, with quoted deciding whether a comma or line break is data or a separator.
// The line a,"b""c, d" gives two fields: a and b"c, d.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text)
{
    // One open row from the start, so rows.back() is valid before the first separator.
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // A doubled quote has to be tested before a single one, or the first of the pair would
            // end the field.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().push_back(field);
            field.clear();
        } else if (c == '\n' || c == '\r') {
            // CR LF is one line break; taken as two it would add a row holding one empty field and
            // shift the rows below it.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            rows.back().push_back(field);
            field.clear();
            rows.emplace_back();
        } else {
            field += c;
        }
    }
    // Text without a final line break still has its last field pending. After a final break only
    // the freshly opened empty row is left, and it is dropped, so "a\n" gives one row and empty
    // text none.
    if (!field.empty() || !rows.back().empty())
        rows.back().push_back(field);
    else
        rows.pop_back();
    return rows;
}

// Takes zero-based indexes. Columns count from A = 1 with no zero digit, hence the c - 1: column
// 27 starts with c = 28, gives B, then c = 1 gives A in front, so row 0 reads AB1.
std::string CellName(int row, int col)
{
    std::string name;
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (c - 1) % 26));
    return name + std::to_string(row + 1);
}

// One cell whose two texts disagree; where is filled in only after the comparison failed.
struct Difference {
    std::string where;  // "file!Sheet!A1"
    std::string ours;
    std::string theirs;
};

// A difference that is the spreadsheet's rule, not our fault.
struct Explained {
    const char* where;   // "file!Sheet!A1"; a trailing "*" matches a prefix
    const char* ours;    // exact text, or null for any
    const char* theirs;  // exact text, or null for any
    const char* why;
};

// Judges by the prefix alone, so any text starting with # counts as an error code.
bool IsError(const std::string& text) { return (!text.empty() && text[0] == '#') || text.rfind("Err:", 0) == 0; }

// "9/15/2011 15:22" for our "9/15/11 15:22": LibreOffice's en-US short date
// has a four-digit year, the system's short date pattern ("M/d/yy") two.
bool LongYearOf(const std::string& ours, const std::string& theirs)
{
    // In "9/15/11 15:22" the slashes are at 1 and 4; putting "20" after the second gives
    // "9/15/2011 15:22". Only years of the 2000s are explained this way: a 1999 on the other side
    // stays a difference.
    const size_t first = ours.find('/');
    const size_t second = first == std::string::npos ? first : ours.find('/', first + 1);
    if (second == std::string::npos || theirs.size() != ours.size() + 2)
        return false;
    const std::string expanded = ours.substr(0, second + 1) + "20" + ours.substr(second + 1);
    return theirs == expanded;
}

// A star counts only as the last character; elsewhere it is compared literally. "book!Sheet!*"
// covers a whole sheet.
bool Matches(const char* pattern, const std::string& where)
{
    const std::string p(pattern);
    if (!p.empty() && p.back() == '*')
        return where.compare(0, p.size() - 1, p, 0, p.size() - 1) == 0;
    return where == p;
}

// Why a difference is expected, or null.
const char* Explain(const Difference& d)
{
    // Booleans show as "true"/"false" in Pavox, as the Parts ask; LibreOffice
    // writes TRUE/FALSE.
    if ((d.ours == "true" && d.theirs == "TRUE") || (d.ours == "false" && d.theirs == "FALSE"))
        return "boolean spelling";
    // Error cells read as empty texts; LibreOffice shows the error code.
    if (d.ours.empty() && IsError(d.theirs))
        return "error cell";
    // The general rules come before the list, so a difference they cover needs no entry there.
    if (LongYearOf(d.ours, d.theirs))
        return "system short date (built-in 14 and 22) with a two-digit year";
    // The long reasons are declared ahead of the list, where its included entries can refer to
    // them by name.
    static const char* const kLongDate =
        "[$-F800] (system long date) is rendered by its own tokens (\"dd\" keeps its zero); LibreOffice "
        "substitutes its own long date";
    static const char* const kLongDateBefore1900March =
        "[$-F800] is rendered by its own tokens, and serials before 1900-03-01 keep Excel's fictitious "
        "1900-02-29, so they show one day later than LibreOffice, which counts from 1899-12-30";
    static const Explained kList[] = {
#include "LibreOfficeDifferences.inc"
    };
    // The first matching entry gives the reason. A null text accepts anything, whereas "" demands
    // an empty cell.
    for (const Explained& e : kList) {
        if (Matches(e.where, d.where) && (e.ours == nullptr || d.ours == e.ours) &&
            (e.theirs == nullptr || d.theirs == e.theirs))
            return e.why;
    }
    return nullptr;
}

// Pins the locale to en_US for each test, since the short date and the separators in the expected
// texts belong to that locale, and resets it afterwards so that later tests don't inherit it.
class LibreOfficeComparison : public ::testing::Test {
protected:
    void SetUp() override { HostLocale::SetCurrent("en_US"); }
    void TearDown() override { HostLocale::ResetCurrent(); }
    kxvtest::TempDir dir_;
};

}  // namespace

// Writes a workbook of the custom formats, has LibreOffice convert it together with the corpus,
// then reads each book again through ExcelReader and compares cell by cell. Unexplained
// differences are gathered and reported at the end, so one run shows them all.
TEST_F(LibreOfficeComparison, RenderedTextsMatchLibreOfficeAsShown)
{
    if (kxvtest::FindSoffice().empty())
        GTEST_SKIP() << "LibreOffice is not installed";

    std::map<int, std::string> codes;
    // Entry 0 stays the default format, which makes the style index equal to the row number.
    std::vector<int> xfs = {0};
    std::string rows;
    for (size_t i = 0; i < kCustomFormats.size(); ++i) {
        // Ids below 164 belong to the built-in formats. For i = 2 the code "0%" gets id 166 and
        // style 3, and its value goes to A3.
        const int id = 164 + static_cast<int>(i);
        codes[id] = kCustomFormats[i].first;
        xfs.push_back(id);
        char value[64];
        // Seventeen significant digits bring a double back unchanged, which matters for values on
        // a rounding edge such as 2.675.
        std::snprintf(value, sizeof value, "%.17g", kCustomFormats[i].second);
        rows += "<row r=\"" + std::to_string(i + 1) + "\"><c r=\"A" + std::to_string(i + 1) + "\" s=\"" +
                std::to_string(i + 1) + "\"><v>" + value + "</v></c></row>";
    }
    const std::string own = dir_ / "custom_formats.xlsx";
    ASSERT_TRUE(kxvtest::WorkbookBuilder().Styles(codes, xfs).Sheet("Formats", kxvtest::SheetXml(rows)).Write(own));

    std::vector<std::string> books = {own};
    for (const auto& entry : fs::directory_iterator(kCorpus)) {
        if (entry.path().extension() == ".xlsx")
            books.push_back(entry.path().string());
    }
    // Directory order is unspecified; sorting keeps the conversion and the report in the same
    // order on each run.
    std::sort(books.begin(), books.end());

    const std::string out = dir_ / "out";
    fs::create_directories(out);
    std::vector<std::string> args = {// UTF-8, first line 1, as shown, every sheet to a file of its own.
                                     "--convert-to",
                                     "csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,true,false,false,-1",
                                     "--outdir", out};
    args.insert(args.end(), books.begin(), books.end());
    // Output files are named after book and sheet, here custom_formats-Formats.csv; the comparison
    // below builds its paths by the same pattern.
    ASSERT_TRUE(kxvtest::RunSoffice(args, {out + "/" + fs::path(own).stem().string() + "-Formats.csv"}));

    std::vector<Difference> unexplained;
    // Keyed by the reason's text, so entries sharing a reason are counted together.
    std::map<std::string, int> explainedCounts;
    int compared = 0;
    for (const std::string& path : books) {
        Pvx::ExcelReader reader;
        reader.Open(GS::UniString(path));
        ASSERT_NE(reader.book, nullptr) << path;
        const std::string stem = fs::path(path).stem().string();
        for (int s = 0; s < reader.book->sheetCount(); ++s) {
            const std::string sheetName = reader.book->getSheetName(s);
            const std::string csvPath = out + "/" + stem + "-" + sheetName + ".csv";
            // A sheet without its CSV ends the test here; read as empty, it would turn each filled
            // cell into a difference.
            ASSERT_TRUE(fs::exists(csvPath)) << csvPath;
            const auto theirs = ParseCsv(kxvtest::ReadFile(csvPath));
            libxl::Sheet* sheet = reader.book->getSheet(s);
            ASSERT_NE(sheet, nullptr);
            // The larger extent of the two sides, so a cell that only one of them has is compared
            // as well. The loop stops after 2000 rows of a sheet.
            const int lastRow = std::max<int>(sheet->lastRow(), static_cast<int>(theirs.size()));
            for (int r = 0; r < lastRow && r < 2000; ++r) {
                int lastCol = sheet->lastCol();
                if (r < static_cast<int>(theirs.size()))
                    lastCol = std::max<int>(lastCol, static_cast<int>(theirs[r].size()));
                for (int c = 0; c < lastCol; ++c) {
                    Difference d;
                    d.ours = reader.ReadCellAsString(sheet, r, c).ToUtf8();
                    // Cells beyond the CSV's rows or columns leave theirs empty, which matches a
                    // blank cell of ours.
                    if (r < static_cast<int>(theirs.size()) && c < static_cast<int>(theirs[r].size()))
                        d.theirs = theirs[r][c];
                    // Counts matching and blank cells too, before the early continue.
                    ++compared;
                    if (d.ours == d.theirs)
                        continue;
                    d.where = stem + "!" + sheetName + "!" + CellName(r, c);
                    if (const char* why = Explain(d))
                        ++explainedCounts[why];
                    else
                        unexplained.push_back(d);
                }
            }
        }
    }
    for (const auto& [why, count] : explainedCounts)
        std::cout << "explained: " << count << " x " << why << "\n";
    std::cout << "compared " << compared << " cells\n";
    for (const Difference& d : unexplained)
        ADD_FAILURE() << d.where << ": ours '" << d.ours << "', LibreOffice '" << d.theirs << "'";
    // Guards against passing on next to nothing: with an empty corpus only the few dozen cells of
    // our own workbook would be compared.
    EXPECT_GT(compared, 1000);
}
