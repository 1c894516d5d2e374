// The spreadsheet stand-in read directly: package structure, strings, cell
// types and which parts it reads.
#include <charconv>
#include <cstring>
#include <memory>
#include <random>

#include <gtest/gtest.h>

#include "WorkbookFixture.h"
#include "support/TempDir.h"
#include "xl/libxl.h"

using kxvtest::SheetXml;
using kxvtest::WorkbookBuilder;

namespace {

// A libxl book is given back through its own release(), not with delete. unique_ptr skips the
// deleter for null, so an empty BookPtr is fine.
struct BookDeleter {
    void operator()(libxl::Book* book) const { book->release(); }
};
using BookPtr = std::unique_ptr<libxl::Book, BookDeleter>;

class XlsxBook : public ::testing::Test {
protected:
    // Writes the workbook and loads it; null when loading fails.
    BookPtr Load(const WorkbookBuilder& builder)
    {
        // Numbered names let one test load many workbooks, as the loop over cell references does,
        // without one replacing another.
        const std::string path = dir_ / ("book" + std::to_string(++count_) + ".xlsx");
        EXPECT_TRUE(builder.Write(path));
        return LoadPath(path);
    }
    // Returns null on failure, so callers assert on the pointer and print lastError_. Tests that
    // need to question a book after a failed load create it themselves instead.
    BookPtr LoadPath(const std::string& path)
    {
        BookPtr book(xlCreateXMLBookA());
        // The char interface is used, and the expected texts in these tests are UTF-8 bytes.
        book->setLocale("en_US.UTF-8");
        lastError_ = "";
        if (!book->load(path.c_str())) {
            // The message is copied into a std::string here because the book is released as soon
            // as the function returns.
            lastError_ = book->errorMessage();
            return nullptr;
        }
        return book;
    }
    // Null becomes the visible text "<null>". That keeps a cell without text distinct from one
    // holding an empty string, and avoids building a std::string from a null pointer, which is
    // undefined.
    static std::string Str(libxl::Sheet* sheet, int row, int col)
    {
        const char* text = sheet->readStr(row, col);
        return text == nullptr ? "<null>" : text;
    }

    kxvtest::TempDir dir_;
    int count_ = 0;
    std::string lastError_;
};

}  // namespace

// Each shared string sits in the column of its own index, so column n shows how entry n of the
// table was read.
TEST_F(XlsxBook, SharedStringsJoinRunsSkipPhoneticsDecodeEscapesKeepBlanks)
{
    // In entry 3, _x000D_ and _x000A_ become CR and LF, and _x005F_ becomes an underscore whose
    // result "_x0041_" must not be decoded a second time. The pair D83C and DFE0 joins into one
    // character of four UTF-8 bytes. "_xZZZZ_" has no hex digits and the last "_x0041" lacks its
    // closing underscore, so both stay as written.
    const std::string sst = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                            "<si><t xml:space=\"preserve\">  padded  </t></si>"
                            "<si><r><rPr><b/></rPr><t>bold</t></r><r><t xml:space=\"preserve\"> and plain</t></r></si>"
                            "<si><t>\xE6\x9D\xB1\xE4\xBA\xAC</t><rPh sb=\"0\" "
                            "eb=\"2\"><t>\xE3\x83\x88\xE3\x82\xA6</t></rPh><phoneticPr fontId=\"1\"/></si>"
                            "<si><t>line_x000D__x000A_two _x005F_x0041_ _xD83C__xDFE0_ _xZZZZ_ _x0041</t></si>"
                            "<si><t>a &amp; b &lt;c&gt;</t></si>"
                            "<si/>"
                            "</sst>";
    // The cells carry no reference and so fill the columns from A onwards in the order they are
    // written.
    std::string rows = "<row r=\"1\">";
    for (int i = 0; i < 6; ++i)
        rows += "<c t=\"s\"><v>" + std::to_string(i) + "</v></c>";
    // The table has six entries, 0 to 5, so index 99 in column 6 points past it.
    rows += "<c t=\"s\"><v>99</v></c></row>";
    auto book = Load(WorkbookBuilder().SharedStrings(sst).Sheet("S", SheetXml(rows)));
    ASSERT_TRUE(book) << lastError_;
    libxl::Sheet* sheet = book->getSheet(0);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(Str(sheet, 0, 0), "  padded  ");
    EXPECT_EQ(Str(sheet, 0, 1), "bold and plain");
    // The phonetic text in rPh also contains a t element, but it is not part of the string.
    EXPECT_EQ(Str(sheet, 0, 2), "\xE6\x9D\xB1\xE4\xBA\xAC");
    EXPECT_EQ(Str(sheet, 0, 3), "line\r\ntwo _x0041_ \xF0\x9F\x8F\xA0 _xZZZZ_ _x0041");
    EXPECT_EQ(Str(sheet, 0, 4), "a & b <c>");
    // An empty si element is an empty string and still takes up an index; it does not read as
    // null.
    EXPECT_EQ(Str(sheet, 0, 5), "");
    // An index past the table is a damaged value, not a crash.
    EXPECT_EQ(sheet->cellType(0, 6), libxl::CELLTYPE_ERROR);
}

// A cell without a reference follows the one before it, and a row without a number follows the
// previous row. The file counts rows from 1 and the reader from 0, so B2 is read as (1, 1).
TEST_F(XlsxBook, CellTypesFormulasAndReferencesLeftOut)
{
    const std::string rows = "<row r=\"2\">"
                             "<c r=\"B2\"><v>1.5</v></c>"
                             "<c t=\"inlineStr\"><is><r><t>in</t></r><r><t>line</t></r></is></c>"  // C2
                             "<c t=\"str\"><f>UPPER(\"x\")</f><v>X_x0021_</v></c>"                 // D2
                             "<c t=\"b\"><v>1</v></c>"                                             // E2
                             "<c t=\"b\"><f>FALSE()</f><v>0</v></c>"                               // F2
                             "<c t=\"e\"><v>#N/A</v></c>"                                          // G2
                             "<c t=\"d\"><v>2024-01-01T12:00:00</v></c>"                           // H2
                             "<c><f>1+1</f></c>"                   // I2: no cached value
                             "<c><f>2*3</f><v>6</v></c>"           // J2
                             "<c s=\"0\"/>"                        // K2: blank
                             "<c t=\"n\"><v>not a number</v></c>"  // L2
                             "</row>"
                             "<row><c><v>-7E-3</v></c></row>"                               // row 3, A3
                             "<row r=\"5\"><c r=\"C5\"><v>3</v></c><c><v>4</v></c></row>";  // D5
    auto book = Load(WorkbookBuilder().Sheet("S", SheetXml(rows)));
    ASSERT_TRUE(book) << lastError_;
    libxl::Sheet* sheet = book->getSheet(0);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->cellType(1, 1), libxl::CELLTYPE_NUMBER);
    EXPECT_EQ(sheet->readNum(1, 1), 1.5);
    EXPECT_EQ(Str(sheet, 1, 2), "inline");
    // Escapes are decoded in formula results too, not just in shared strings: _x0021_ is '!'.
    EXPECT_EQ(Str(sheet, 1, 3), "X!");
    EXPECT_EQ(sheet->cellType(1, 4), libxl::CELLTYPE_BOOLEAN);
    EXPECT_TRUE(sheet->readBool(1, 4));
    EXPECT_FALSE(sheet->readBool(1, 5));
    EXPECT_EQ(sheet->cellType(1, 6), libxl::CELLTYPE_ERROR);
    EXPECT_EQ(sheet->cellType(1, 7), libxl::CELLTYPE_NUMBER);
    // An ISO date becomes a serial number: 2024-01-01 is day 45292, and noon adds half a day.
    EXPECT_DOUBLE_EQ(sheet->readNum(1, 7), 45292.5);
    // Formulas are not calculated. Without a cached value the cell is blank, while the next one
    // gives its cached 6.
    EXPECT_EQ(sheet->cellType(1, 8), libxl::CELLTYPE_BLANK);
    EXPECT_EQ(sheet->readNum(1, 9), 6);
    EXPECT_EQ(sheet->cellType(1, 10), libxl::CELLTYPE_BLANK);
    // A value that does not parse makes the cell an error rather than a zero.
    EXPECT_EQ(sheet->cellType(1, 11), libxl::CELLTYPE_ERROR);
    EXPECT_EQ(sheet->readNum(2, 0), -0.007);
    EXPECT_EQ(sheet->readNum(4, 2), 3);
    EXPECT_EQ(sheet->readNum(4, 3), 4);
    // Both limits are one past the last used index and cover the whole sheet: row 5 has index 4,
    // and column L of row 2 has index 11.
    EXPECT_EQ(sheet->lastRow(), 5);
    EXPECT_EQ(sheet->lastCol(), 12);
    // Cells never written, and any row or column, read as empty.
    for (auto [r, c] : {std::pair{0, 0}, {3, 3}, {-1, 0}, {0, -1}, {2000000, 5}, {1, 20000}})
        EXPECT_EQ(sheet->cellType(r, c), libxl::CELLTYPE_EMPTY);
    // An empty cell gives null for its text and its format, so callers have to check before using
    // either.
    EXPECT_EQ(sheet->readStr(0, 0), nullptr);
    EXPECT_EQ(sheet->cellFormat(0, 0), nullptr);
}

// A cell's reference and format index, read without the library's
// conversions: the letters of either case and nothing else, the limits of a
// sheet, the characters next to the letter and digit ranges; a format index
// as its leading digits, 0 when there are none or they do not fit 32 bits.
TEST_F(XlsxBook, ReferencesAndFormatIndexesAtTheirEdges)
{
    struct Case {
        const char* ref;
        int row, col;  // where the cell lands in <row r="3">
    };
    // Letters count in base 26 from A = 1, so "aB12" is 1 * 26 + 2 = 28, column index 27. XFD is
    // 16384, the last column. A reference that is rejected as a whole, such as "XFE1", "A0" or
    // "A1x", leaves the cell at its default place, row 3 and first column, or (2, 0). A part alone
    // still counts: "C" sets just the column and "12" just the row.
    const Case refs[] = {{"B2", 1, 1},       {"b2", 1, 1},   {"aB12", 11, 27},
                         {"Z1", 0, 25},      {"z1", 0, 25},  {"XFD1048576", 1048575, 16383},
                         {"xfd7", 6, 16383}, {"XFE1", 2, 0}, {"A1048577", 2, 0},
                         {"A0", 2, 0},       {"C", 2, 2},    {"12", 11, 0},
                         {"A1x", 2, 0},      {"@1", 2, 0},   {"[1", 2, 0},
                         {"`1", 2, 0},       {"{1", 2, 0},   {"A/", 2, 0},
                         {"A:", 2, 0},       {"", 2, 0},     {"AA01", 0, 26}};
    for (const Case& c : refs) {
        auto book = Load(WorkbookBuilder().Sheet("S", SheetXml(std::string("<row r=\"3\"><c r=\"") + c.ref +
                                                               "\"><v>7</v></c></row>")));
        ASSERT_TRUE(book) << lastError_;
        libxl::Sheet* sheet = book->getSheet(0);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->readNum(c.row, c.col), 7) << c.ref;
        // The limits show that the cell did not also leave a trace further out, which reading the
        // value alone would not reveal.
        EXPECT_EQ(sheet->lastRow(), c.row + 1) << c.ref;
        EXPECT_EQ(sheet->lastCol(), c.col + 1) << c.ref;
    }

    // The second value is the expected number format, with -1 for no format. Styles 0, 1 and 2
    // stand for 10, 14 and 22. 4294967297 is 2^32 + 1 and would turn into style 1 if cut to 32
    // bits; it must give style 0 instead. 4294967295 does fit, but lies past the three styles, as
    // "3" does, so there is no format.
    const std::pair<const char*, int> formats[] = {{"1", 14},
                                                   {"2", 22},
                                                   {"01", 14},
                                                   {"2x", 22},
                                                   {"", 10},
                                                   {"x", 10},
                                                   {"-1", 10},
                                                   {"+1", 10},
                                                   {"4294967297", 10},
                                                   {"4294967295", -1},
                                                   {"3", -1},
                                                   {"42949672961", 10},
                                                   {"99999999999999999999999", 10}};
    // Without references, the cell for formats[i] lands in column i, which the loop below relies
    // on.
    std::string row = "<row r=\"1\">";
    for (const auto& [s, id] : formats)
        row += std::string("<c s=\"") + s + "\"><v>1</v></c>";
    auto book = Load(WorkbookBuilder().Styles({}, {10, 14, 22}).Sheet("S", SheetXml(row + "</row>")));
    ASSERT_TRUE(book) << lastError_;
    libxl::Sheet* sheet = book->getSheet(0);
    ASSERT_NE(sheet, nullptr);
    for (size_t i = 0; i < std::size(formats); ++i) {
        const libxl::Format* format = sheet->cellFormat(0, static_cast<int>(i));
        EXPECT_EQ(format == nullptr ? -1 : format->numFormat(), formats[i].second) << formats[i].first;
    }
}

// The usual cell and shared string take a shortcut past the general reader;
// where one is cut by the end of a 64 KB piece of the inflated part, or
// differs from the usual form in any way, the general path reads it: the same
// values either way.
TEST_F(XlsxBook, CellsAndStringsReadAlikeWhereverAPieceEnds)
{
    constexpr size_t kPiece = 65536;
    // Pads `xml` with blanks so that a piece ends `k` bytes into `item`.
    auto place = [](std::string& xml, const std::string& item, size_t k) {
        // Takes the next piece end beyond the current text. If fewer than k bytes of room remain
        // before it, the following end is used, because the unsigned padding length would
        // otherwise wrap to a huge number. With 100 bytes and k = 10 the item starts at 65526;
        // with 65530 bytes it starts at 131062.
        size_t boundary = (xml.size() / kPiece + 1) * kPiece;
        if (boundary - k < xml.size())
            boundary += kPiece;
        xml.append(boundary - k - xml.size(), ' ');
        xml += item;
    };
    // Holds the expected text of each entry in table order, so a position in this list is also the
    // shared string index used in the cells.
    std::vector<std::string> strings;
    std::string sst = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    // One plain entry, one empty, one with an entity and one with an escape, so that both the
    // usual form and the ones needing more work get cut.
    const std::vector<std::pair<std::string, std::string>> items = {{"<si><t>text of item 0</t></si>",
                                                                     "text of item 0"},
                                                                    {"<si><t></t></si>", ""},
                                                                    {"<si><t>a &amp; b</t></si>", "a & b"},
                                                                    {"<si><t>_x0041_ one</t></si>", "A one"}};
    // The longest item has 30 bytes, so going up to 40 puts the cut at every byte of each item.
    // The check on k skips those already used up.
    for (size_t k = 0; k < 40; ++k) {
        for (const auto& [xml, text] : items) {
            if (k < xml.size()) {
                place(sst, xml, k);
                strings.push_back(text);
            }
        }
    }
    sst += "</sst>";

    struct Expected {
        int row, col;
        libxl::CellType type;
        double number;
        std::string text;
        int format;
    };
    // Filled in step with the sheet's text, so each cell written has its expected type, value and
    // format recorded beside it.
    std::vector<Expected> expected;
    std::string rows;
    int row = 0;
    // The upper bound of 48 is above the length of the longest cell built below, so no shape runs
    // out of cut positions early.
    for (size_t k = 0; k < 48; ++k) {
        for (int shape = 0; shape < 4; ++shape) {
            const std::string r = std::to_string(row + 1);
            // Walks through the strings in turn and starts again at 0 after the last.
            const int index = row % static_cast<int>(strings.size());
            std::string cell;
            // The shape doubles as the column, A to D. Format 10 belongs to style 0, which applies
            // to a cell without an s attribute.
            Expected e{row, shape, libxl::CELLTYPE_NUMBER, 0, "", 10};
            if (shape == 0) {
                cell = "<c r=\"A" + r + "\" t=\"s\"><v>" + std::to_string(index) + "</v></c>";
                e.type = libxl::CELLTYPE_STRING;
                e.text = strings[static_cast<size_t>(index)];
            } else if (shape == 1) {
                // A fraction of .25 is exact in binary, so the value can be compared with plain
                // equality later.
                cell = "<c r=\"B" + r + "\" s=\"1\"><v>" + std::to_string(40000 + row) + ".25</v></c>";
                e.number = 40000 + row + 0.25;
                e.format = 14;
            } else if (shape == 2) {
                cell = "<c r=\"C" + r + "\" s=\"2\" t=\"n\"><v>-1.5E3</v></c>";
                e.number = -1500;
                e.format = 22;
            } else {
                cell = "<c r=\"D" + r + "\" t=\"b\"><v>1</v></c>";
                e.type = libxl::CELLTYPE_BOOLEAN;
            }
            // Skipping leaves the row counter alone, so the row numbers stay without gaps and the
            // next shape takes this one.
            if (k >= cell.size())
                continue;
            place(rows, "<row r=\"" + r + "\">" + cell + "</row>", k + 9 + r.size());
            expected.push_back(e);
            ++row;
        }
    }
    // Near the usual forms; the general path reads them. '#' stands for the
    // row's number.
    const char* const nearForms[] = {"<c r=\"A#\"  t=\"s\"><v>0</v></c>",
                                     "<c r=\"B#\" t=\"s\" ><v>0</v></c>",
                                     "<c r='C#' t='s'><v>0</v></c>",
                                     "<c r=\"D#\" x=\"1\"><v>5</v></c>",
                                     "<c r=\"E#\" t=\"s\" s=\"1\" r=\"F#\"><v>0</v></c>",
                                     "<c r=\"G#\"><v>1&#48;</v></c>",
                                     "<c r=\"H#\"><v>5</v ></c>",
                                     "<c r=\"I#\"><v/></c>",
                                     "<c r=\"J#\" t=\"s\"><v>1</v><extra/></c>",
                                     "<c r=\"K#\"><f>1+1</f><v>2</v></c>",
                                     "<c r=\"L#\" t=\"inlineStr\"><is><t>in</t></is></c>",
                                     "<c r=\"M#\" t=\"s\"><v>\r\n0</v></c>",
                                     "<c r=\"N#\" t=\"s\"><v>0</v></c >",
                                     "<c r=\"O#\" t=\"e\"><v>#N/A</v></c>",
                                     "<c r=\"P#\" t=\"s\"><v>9999</v></c>",
                                     "<c r=\"Q#\" t=\"s\"><v>2</v></c>",
                                     "<c r=\"R#\" t=\"str\"><v>a\r\nb</v></c>",
                                     "<c r=\"S#\" t=\"str\"><v>x &amp; y</v></c>"};
    const std::string r = std::to_string(row + 1);
    rows += "<row r=\"" + r + "\">";
    for (std::string form : nearForms) {
        // Replaces a '#' only where a quote follows it, which is the case in the references. The
        // ones in "&#48;" and "#N/A" must survive, since they are part of the test. The row number
        // holds no '#', so the loop ends.
        for (size_t at; (at = form.find("#\"")) != std::string::npos || (at = form.find("#'")) != std::string::npos;)
            form.replace(at, 1, r);
        rows += form;
    }
    rows += "</row>";
    const std::string first = strings[0];
    // The columns follow the letters of the forms. E names its reference twice and the later one,
    // F, counts, so it is expected in column 5 with style 1. "1&#48;" is 10, because the entity is
    // the digit 0. White space before an index is ignored, and CR LF inside a text becomes a
    // single LF, as XML requires. Index 9999 lies past the table and gives an error.
    for (const Expected& e : std::vector<Expected>{{row, 0, libxl::CELLTYPE_STRING, 0, first, 10},
                                                   {row, 1, libxl::CELLTYPE_STRING, 0, first, 10},
                                                   {row, 2, libxl::CELLTYPE_STRING, 0, first, 10},
                                                   {row, 3, libxl::CELLTYPE_NUMBER, 5, "", 10},
                                                   {row, 5, libxl::CELLTYPE_STRING, 0, first, 14},
                                                   {row, 6, libxl::CELLTYPE_NUMBER, 10, "", 10},
                                                   {row, 7, libxl::CELLTYPE_NUMBER, 5, "", 10},
                                                   {row, 8, libxl::CELLTYPE_BLANK, 0, "", 10},
                                                   {row, 9, libxl::CELLTYPE_STRING, 0, strings[1], 10},
                                                   {row, 10, libxl::CELLTYPE_NUMBER, 2, "", 10},
                                                   {row, 11, libxl::CELLTYPE_STRING, 0, "in", 10},
                                                   {row, 12, libxl::CELLTYPE_STRING, 0, first, 10},
                                                   {row, 13, libxl::CELLTYPE_STRING, 0, first, 10},
                                                   {row, 14, libxl::CELLTYPE_ERROR, 0, "", 10},
                                                   {row, 15, libxl::CELLTYPE_ERROR, 0, "", 10},
                                                   {row, 16, libxl::CELLTYPE_STRING, 0, strings[2], 10},
                                                   {row, 17, libxl::CELLTYPE_STRING, 0, "a\nb", 10},
                                                   {row, 18, libxl::CELLTYPE_STRING, 0, "x & y", 10}})
        expected.push_back(e);
    // Every shared string through a cell of its own.
    const std::string last = std::to_string(row + 2);
    rows += "<row r=\"" + last + "\">";
    // Again without references, so string i is found in column i.
    for (size_t i = 0; i < strings.size(); ++i)
        rows += "<c t=\"s\"><v>" + std::to_string(i) + "</v></c>";
    rows += "</row>";

    auto book = Load(WorkbookBuilder().Styles({}, {10, 14, 22}).SharedStrings(sst).Sheet("S", SheetXml(rows)));
    ASSERT_TRUE(book) << lastError_;
    libxl::Sheet* sheet = book->getSheet(0);
    ASSERT_NE(sheet, nullptr) << book->errorMessage();
    // Column E stays empty because its cell moved to F through the second reference.
    EXPECT_EQ(sheet->cellType(row, 4), libxl::CELLTYPE_EMPTY);
    // Each cell is asked for every kind of value, not just its own. A mismatched read must give
    // the neutral answer: 0 as a number, null as text, false as a boolean. A true boolean thus
    // reads as 0 through readNum.
    for (const Expected& e : expected) {
        const std::string where = std::to_string(e.row) + "," + std::to_string(e.col);
        ASSERT_EQ(sheet->cellType(e.row, e.col), e.type) << where;
        const libxl::Format* format = sheet->cellFormat(e.row, e.col);
        ASSERT_NE(format, nullptr) << where;
        EXPECT_EQ(format->numFormat(), e.format) << where;
        EXPECT_EQ(sheet->readNum(e.row, e.col), e.number) << where;
        EXPECT_EQ(Str(sheet, e.row, e.col), e.type == libxl::CELLTYPE_STRING ? e.text : "<null>") << where;
        EXPECT_EQ(sheet->readBool(e.row, e.col), e.type == libxl::CELLTYPE_BOOLEAN) << where;
    }
    for (size_t i = 0; i < strings.size(); ++i)
        ASSERT_EQ(Str(sheet, row + 1, static_cast<int>(i)), strings[i]) << i;
}

namespace {

// The general conversion a cell value gets: surrounding white space and a
// '+' allowed, the whole text a number.
bool FullConversion(std::string text, double& value)
{
    // from_chars accepts neither leading white space nor a '+', so both are removed first. Text of
    // white space alone has no first character; it becomes empty here, as substr would throw for
    // that position, and is refused at the end.
    const size_t first = text.find_first_not_of(" \t\r\n");
    const size_t last = text.find_last_not_of(" \t\r\n");
    text = first == std::string::npos ? "" : text.substr(first, last - first + 1);
    if (!text.empty() && text[0] == '+')
        text.erase(0, 1);
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The conversion must have used up the whole text: "1.2.3" stops at the second point and
    // "0x10" at the x, so neither is a number. In such a case value may already hold the part that
    // was read, so use it only when the result is true.
    return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// Comparing bytes tells -0 from 0 and lets a NaN equal itself, neither of which == does.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// Plain decimals and shared-string indexes take quick paths; every value must
// still read bit for bit as the general conversion reads it, and what the
// quick paths leave (exponents, blanks, signs, too many digits) as before.
TEST_F(XlsxBook, NumbersAndSharedIndexesReadAsTheGeneralConversion)
{
    // Chosen around the limits of a double and of 64-bit integers. 9007199254740993 is 2^53 + 1,
    // which a double cannot hold, so it has to round as the general conversion does. The texts
    // "nan" and "inf" are accepted by from_chars and so count as numbers here.
    std::vector<std::string> numbers = {"0",
                                        "-0",
                                        "007",
                                        "40013.250000",
                                        "-12.5",
                                        "0.1",
                                        "0.30000000000000004",
                                        "9007199254740992",
                                        "9007199254740993",
                                        "1234567890123456789",
                                        "12345678901234567890",
                                        "0.1234567890123456789012",
                                        "1.00000000000000000000001",
                                        "123456789.0123456789",
                                        "1e3",
                                        "-7E-3",
                                        " 5 ",
                                        "+5",
                                        "5.",
                                        ".5",
                                        "-",
                                        "1.2.3",
                                        "0x10",
                                        "nan",
                                        "inf",
                                        "1,5",
                                        "--1",
                                        "\n42\n"};
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937_64 random(13);
    for (int i = 0; i < 3000; ++i) {
        std::string text = random() % 3 == 0 ? "-" : "";
        // Up to 21 digits, more than a 64-bit integer can hold, so both short and overlong texts
        // occur.
        const int digits = 1 + static_cast<int>(random() % 21);
        const int point = static_cast<int>(random() % (digits + 1));
        for (int d = 0; d < digits; ++d) {
            // A point is written only between digits. With 5 digits and point 2 the text looks
            // like 12.345; a point of 0 or 5 leaves a whole number.
            if (d == point && d > 0)
                text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        numbers.push_back(text);
    }
    // The table has twelve strings, s0 to s11. Any spelling of a whole number in that range
    // counts: "011" is s11, "1.0" is s1, "5e0" is s5 and "-0" is s0. "12" is one past the end, and
    // 4294967296 is 2^32, which would become 0 if cut to 32 bits.
    const std::vector<std::string> indexes = {"0",  "011", "1.0", " 3",         "+4",           "5e0", "11", "12",
                                              "-1", "1.5", "",    "4294967296", "000000000007", "-0",  "2 ", "x"};
    std::string sst = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    for (int i = 0; i < 12; ++i)
        sst += "<si><t>s" + std::to_string(i) + "</t></si>";
    sst += "</sst>";
    std::string rows;
    // Row i holds numbers[i] in column A and, while there are indexes left, indexes[i] in column
    // B.
    for (size_t i = 0; i < numbers.size(); ++i) {
        rows += "<row r=\"" + std::to_string(i + 1) + "\"><c><v>" + numbers[i] + "</v></c>";
        if (i < indexes.size())
            rows += "<c t=\"s\"><v>" + indexes[i] + "</v></c>";
        rows += "</row>";
    }
    auto book = Load(WorkbookBuilder().SharedStrings(sst).Sheet("S", SheetXml(rows)));
    ASSERT_TRUE(book) << lastError_;
    libxl::Sheet* sheet = book->getSheet(0);
    ASSERT_NE(sheet, nullptr);
    for (size_t i = 0; i < numbers.size(); ++i) {
        double expected = 0;
        // The reference conversion decides whether the cell must be a number at all, and then
        // which bits it must have.
        const bool number = FullConversion(numbers[i], expected);
        const int row = static_cast<int>(i);
        ASSERT_EQ(sheet->cellType(row, 0), number ? libxl::CELLTYPE_NUMBER : libxl::CELLTYPE_ERROR) << numbers[i];
        if (number) {
            EXPECT_TRUE(SameBits(sheet->readNum(row, 0), expected)) << numbers[i];
        }
    }
    for (size_t i = 0; i < indexes.size(); ++i) {
        double index = -1;
        // The order of the tests matters: the index is only looked at after a successful
        // conversion, and the range is checked before the cast, because casting a double too large
        // for an int is undefined.
        const bool shared =
            FullConversion(indexes[i], index) && index >= 0 && index < 12 && index == static_cast<int>(index);
        const int row = static_cast<int>(i);
        EXPECT_EQ(Str(sheet, row, 1), shared ? "s" + std::to_string(static_cast<int>(index)) : "<null>") << indexes[i];
        EXPECT_EQ(sheet->cellType(row, 1), shared ? libxl::CELLTYPE_STRING : libxl::CELLTYPE_ERROR) << indexes[i];
    }
}

// Cells out of reading order are found where they belong; a cell given twice
// keeps the later value, whether the two are adjacent or rows apart.
TEST_F(XlsxBook, CellsOutOfOrderOrGivenTwice)
{
    // Row 2 comes first, is interrupted by row 1 and then continues, with its own cells running
    // from C back to A. C2 is repeated a row later, 3 then 33, and D1 directly after itself, 4
    // then 5.
    const std::string rows =
        "<row r=\"2\"><c r=\"C2\"><v>3</v></c><c r=\"A2\"><v>1</v></c></row>"
        "<row r=\"1\"><c r=\"B1\"><v>9</v></c><c r=\"D1\"><v>4</v></c><c r=\"D1\"><v>5</v></c></row>"
        "<row r=\"2\"><c r=\"C2\"><v>33</v></c></row>";
    auto book = Load(WorkbookBuilder().Sheet("S", SheetXml(rows)));
    ASSERT_TRUE(book) << lastError_;
    libxl::Sheet* sheet = book->getSheet(0);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->readNum(1, 2), 33);
    EXPECT_EQ(sheet->readNum(1, 0), 1);
    EXPECT_EQ(sheet->readNum(0, 1), 9);
    EXPECT_EQ(sheet->readNum(0, 3), 5);
    // A1 and B2 were never given, so sorting the cells must not fill the gaps between their
    // neighbours.
    EXPECT_EQ(sheet->cellType(0, 0), libxl::CELLTYPE_EMPTY);
    EXPECT_EQ(sheet->cellType(1, 1), libxl::CELLTYPE_EMPTY);
    // Repeated and unordered cells do not stretch the limits: two rows, and D as the last column.
    EXPECT_EQ(sheet->lastRow(), 2);
    EXPECT_EQ(sheet->lastCol(), 4);

    // Here nothing is out of order and the repeated A1 is the sole irregularity. B1 must still be
    // found after it.
    auto inOrder =
        Load(WorkbookBuilder().Sheet("S", SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"A1\"><v>2</v></c>"
                                                   "<c r=\"B1\"><v>3</v></c></row>")));
    ASSERT_TRUE(inOrder) << lastError_;
    libxl::Sheet* second = inOrder->getSheet(0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->readNum(0, 0), 2);
    EXPECT_EQ(second->readNum(0, 1), 3);
}

TEST_F(XlsxBook, FormatsDateSystemAndSheetOrder)
{
    // The s values are positions in the style list {0, 164, 14} below, not format ids: 1 leads to
    // 164 and 2 to 14, a cell without s uses position 0, and 9 lies past the end.
    const std::string rows = "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c><c r=\"B1\" s=\"2\"><v>2</v></c>"
                             "<c r=\"C1\"><v>3</v></c><c r=\"D1\" s=\"9\"><v>4</v></c></row>";
    auto book = Load(WorkbookBuilder()
                         .Styles({{164, "0.000\"m\""}, {14, "ignored"}}, {0, 164, 14})
                         .Date1904()
                         .Sheet("First", SheetXml(rows))
                         .Sheet("Hidden & \xC3\x9C", SheetXml("")));
    ASSERT_TRUE(book) << lastError_;
    EXPECT_TRUE(book->isDate1904());
    ASSERT_EQ(book->sheetCount(), 2);
    EXPECT_STREQ(book->getSheetName(0), "First");
    // The name has both an ampersand and a two-byte UTF-8 letter, and has to come back unchanged.
    EXPECT_STREQ(book->getSheetName(1), "Hidden & \xC3\x9C");
    EXPECT_EQ(book->getSheetName(2), nullptr);
    EXPECT_EQ(book->getSheet(-1), nullptr);
    // Custom format codes are looked up by format id, not by style position.
    EXPECT_STREQ(book->customNumFormat(164), "0.000\"m\"");
    EXPECT_EQ(book->customNumFormat(165), nullptr);
    libxl::Sheet* sheet = book->getSheet(0);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->cellFormat(0, 0)->numFormat(), 164);
    EXPECT_EQ(sheet->cellFormat(0, 1)->numFormat(), 14);
    EXPECT_EQ(sheet->cellFormat(0, 2)->numFormat(), 0);
    EXPECT_EQ(sheet->cellFormat(0, 3), nullptr);  // style index past cellXfs
    // A sheet without rows loads normally and reports 0 as its limit.
    EXPECT_EQ(book->getSheet(1)->lastRow(), 0);
}

// The sheet uses a namespace prefix and the strict variant's namespace, and is reached through an
// absolute target, yet must read like the usual form.
TEST_F(XlsxBook, PrefixedStrictAndAbsoluteTargetsReadAlike)
{
    const std::string sheet =
        "<x:worksheet xmlns:x=\"http://purl.oclc.org/ooxml/spreadsheetml/main\"><x:sheetData>"
        "<x:row r=\"1\"><x:c r=\"A1\" t=\"inlineStr\"><x:is><x:t>strict</x:t></x:is></x:c></x:row>"
        "</x:sheetData></x:worksheet>";
    // The leading slash makes the target start at the package root. Resolving ".." and "." gives
    // xl/worksheets/data.xml.
    const std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rIdS1\" Type=\"http://purl.oclc.org/ooxml/officeDocument/relationships/worksheet\" "
        "Target=\"/xl/other/../worksheets/./data.xml\"/></Relationships>";
    // The usual sheet part is given empty content, so the text "strict" can only come from
    // data.xml.
    auto book = Load(WorkbookBuilder()
                         .Sheet("S", "")
                         .Part("xl/worksheets/sheet1.xml", "")
                         .Part("xl/worksheets/data.xml", sheet)
                         .Part("xl/_rels/workbook.xml.rels", rels));
    ASSERT_TRUE(book) << lastError_;
    libxl::Sheet* s = book->getSheet(0);
    ASSERT_NE(s, nullptr) << book->errorMessage();
    EXPECT_EQ(Str(s, 0, 0), "strict");
}

// Loading succeeds although two of the three sheets are unusable, because a sheet's part is read
// when getSheet asks for it. A bad sheet therefore gives null by itself and leaves the others
// readable.
TEST_F(XlsxBook, ReadsOnlyTheSheetAskedFor)
{
    auto book = Load(WorkbookBuilder()
                         .Sheet("Good", SheetXml("<row r=\"1\"><c><v>1</v></c></row>"))
                         .Sheet("Broken", "<worksheet><sheetData><row>")
                         .Sheet("Missing", SheetXml(""))
                         .Part("xl/worksheets/sheet3.xml", ""));
    ASSERT_TRUE(book) << lastError_;
    ASSERT_NE(book->getSheet(0), nullptr);
    EXPECT_EQ(book->getSheet(0)->readNum(0, 0), 1);
    EXPECT_EQ(book->getSheet(1), nullptr);
    // The message names the part that failed, so a user can be told which sheet is damaged.
    EXPECT_NE(std::strstr(book->errorMessage(), "sheet2.xml"), nullptr) << book->errorMessage();
    EXPECT_EQ(book->getSheet(2), nullptr);
}

TEST_F(XlsxBook, WhatIsNotAWorkbookFailsToLoad)
{
    const std::string text = dir_ / "notes.xlsx";
    ASSERT_TRUE(kxvtest::WriteFile(text, "just text"));
    // The eight signature bytes plus 4088 zeros make 4096 bytes, which is enough to look like that
    // format without being a zip.
    const std::string encrypted = dir_ / "encrypted.xlsx";  // an OLE compound file
    ASSERT_TRUE(
        kxvtest::WriteFile(encrypted, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(4088, '\0')));
    // A proper zip, but without a workbook part.
    const std::string otherZip = dir_ / "other.zip";
    ASSERT_TRUE(kxvtest::WriteZip(otherZip, {{"readme.txt", "hello"}}));
    // Here the workbook part exists and is well formed, but its root element is not a workbook.
    const std::string notSpreadsheet = dir_ / "doc.xlsx";
    ASSERT_TRUE(kxvtest::WriteZip(notSpreadsheet, {{"xl/workbook.xml", "<document/>"}}));
    const std::string badXml = dir_ / "badxml.xlsx";
    ASSERT_TRUE(WorkbookBuilder().Sheet("S", SheetXml("")).Part("xl/workbook.xml", "<workbook><sheets>").Write(badXml));

    const std::string good = dir_ / "good.xlsx";
    ASSERT_TRUE(WorkbookBuilder().Sheet("S", SheetXml("<row><c><v>1</v></c></row>")).Write(good));
    std::string bytes = kxvtest::ReadFile(good);
    // A zip keeps its central directory at the end, so half the file has lost it.
    std::string truncated = bytes.substr(0, bytes.size() / 2);
    const std::string cut = dir_ / "cut.xlsx";
    ASSERT_TRUE(kxvtest::WriteFile(cut, truncated));
    // Damage the stored bytes of the workbook part (its local header comes
    // first in the file, the central directory last).
    std::string flipped = bytes;
    // The part's name is 15 bytes long, so changing bytes from 20 onwards leaves the name intact
    // and alters up to 20 bytes after it. XOR with a value other than zero is certain to change
    // each byte.
    const size_t at = flipped.find("xl/workbook.xml");
    ASSERT_NE(at, std::string::npos);
    for (size_t i = at + 20; i < at + 40 && i < flipped.size(); ++i)
        flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
    const std::string damaged = dir_ / "damaged.xlsx";
    ASSERT_TRUE(kxvtest::WriteFile(damaged, flipped));

    // dir_.Path() is a directory, so the list also covers a path that exists but is not a file.
    for (const std::string& path :
         {dir_ / "missing.xlsx", dir_.Path(), text, encrypted, otherZip, notSpreadsheet, badXml, cut, damaged}) {
        // The book is created directly rather than through LoadPath, because it has to be
        // questioned after the failure. It must report an error other than "ok" and show no sheets
        // from a partly read file.
        BookPtr book(xlCreateXMLBookA());
        EXPECT_FALSE(book->load(path.c_str())) << path;
        EXPECT_STRNE(book->errorMessage(), "ok") << path;
        EXPECT_EQ(book->sheetCount(), 0) << path;
        EXPECT_EQ(book->getSheet(0), nullptr) << path;
    }
    // A book that failed can load again.
    BookPtr book(xlCreateXMLBookA());
    // The same object goes from a failed load to a good one, so nothing of the failure may remain
    // in it.
    EXPECT_FALSE(book->load(text.c_str()));
    ASSERT_TRUE(book->load(good.c_str())) << book->errorMessage();
    EXPECT_EQ(book->getSheet(0)->readNum(0, 0), 1);
}
