// Worksheet cells: <row r="n"> holds <c r="A1" s="xf" t="type"> with a
// value in <v> (numbers, shared-string indexes, booleans, errors, cached
// formula results) or inline text in <is><t>. Rows and cells may omit their
// references; they then follow the previous one.
#include "xl/XlsxSheet.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "xl/SpareBuffers.h"
#include "xl/XmlScan.h"

namespace Xlsx {

namespace {

constexpr uint32_t kMaxRows = 1048576;
constexpr uint32_t kMaxCols = 16384;

// "B12" -> column 1, row 11. A part missing or out of range is left at -1.
void ParseReference(std::string_view ref, long& row, long& col)
{
    row = col = -1;
    long c = 0;
    const char* p = ref.data();
    const char* end = p + ref.size();
    // A letter of either case is the one whose lower-case form is in a-z.
    for (unsigned letter; p < end && (letter = static_cast<unsigned char>(*p | 0x20) - unsigned('a')) < 26; ++p) {
        // Column letters count in base 26 with A as 1, not 0: "AB" gives 1 * 26 + 2 = 28, stored
        // as column 27. Stopping past the limit keeps a long run of letters from overflowing.
        c = c * 26 + static_cast<long>(letter) + 1;
        if (c > static_cast<long>(kMaxCols))
            return;
    }
    long r = 0;
    const char* digits = p;
    for (unsigned digit; p < end && (digit = static_cast<unsigned char>(*p) - unsigned('0')) < 10; ++p) {
        r = r * 10 + static_cast<long>(digit);
        if (r > static_cast<long>(kMaxRows))
            return;
    }
    // Anything left over voids both parts, so "B12x" yields neither a row nor a column, while "B"
    // alone still gives column 1.
    if (p != end)
        return;
    if (c > 0)
        col = c - 1;
    if (p != digits && r > 0)
        row = r - 1;
}

// A plain decimal ("-12.5", "40013"): at most 19 digits whose value is at
// most 2^53, with at most 22 of them after the point. Then both the digits and
// the power of ten are exact doubles, and one division rounds correctly: the
// same value the general conversion gives, at a fraction of its cost.
bool ParsePlainDecimal(const std::string& text, double& value)
{
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = text.data();
    const char* end = p + text.size();
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    uint64_t digits = 0;
    int count = 0;
    int decimals = 0;
    const char* wholeStart = p;
    for (; p < end && *p >= '0' && *p <= '9'; ++p, ++count)
        digits = digits * 10 + static_cast<uint64_t>(*p - '0');
    if (p == wholeStart || count > 19)
        return false;
    if (p < end && *p == '.') {
        const char* fractionStart = ++p;
        // The count runs on from the whole part; a twentieth digit stays unread and fails the p !=
        // end test below, which sends the text to the general conversion.
        for (; p < end && *p >= '0' && *p <= '9' && count < 19; ++p, ++count)
            digits = digits * 10 + static_cast<uint64_t>(*p - '0');
        decimals = static_cast<int>(p - fractionStart);
        if (decimals == 0 || decimals > 22)
            return false;
    }
    if (p != end || digits > (uint64_t(1) << 53))
        return false;
    // "-12.5" arrives as digits 125 with one decimal: 125 / 10 gives 12.5, and the sign is applied
    // last.
    const double magnitude = static_cast<double>(digits) / kPowers[decimals];
    value = negative ? -magnitude : magnitude;
    return true;
}

// Tries the cheap form first and leaves exponents, long digit runs and padded text to
// std::from_chars, which accepts neither leading spaces nor a plus sign, hence the trimming. The
// whole text must be used up: "12abc" returns false, though `value` may have been written by then.
bool ParseNumber(const std::string& text, double& value)
{
    if (ParsePlainDecimal(text, value))
        return true;
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r'))
        ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\n' || end[-1] == '\r'))
        --end;
    if (begin < end && *begin == '+')
        ++begin;
    const auto result = std::from_chars(begin, end, value);
    return result.ec == std::errc() && result.ptr == end && begin != end;
}

// A plain run of up to nine digits, the usual shared-string index: read
// without the general number conversion, to the same value.
bool ParseSmallIndex(const std::string& text, uint32_t& value)
{
    if (text.empty() || text.size() > 9)
        return false;
    uint32_t v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<uint32_t>(c - '0');
    }
    value = v;
    return true;
}

// A cell's format index as std::from_chars reads it into a uint32_t: the
// leading digits; 0 when there are none or their value does not fit.
uint32_t ParseFormatIndex(std::string_view text)
{
    uint64_t value = 0;
    bool fits = true;
    size_t i = 0;
    for (unsigned digit; i < text.size() && (digit = static_cast<unsigned char>(text[i]) - unsigned('0')) < 10; ++i) {
        value = value * 10 + digit;
        // Setting the sum back to 0 keeps it from overflowing 64 bits on a long run of digits,
        // while `fits` remembers the failure. "12x" gives 12 and "4294967296" gives 0.
        if (value > UINT32_MAX) {
            fits = false;
            value = 0;
        }
    }
    return fits ? static_cast<uint32_t>(value) : 0;
}

enum class ValueType { Number, Shared, Inline, FormulaText, Boolean, Error, Date };

// An unknown type becomes Error rather than Number, so its text is not taken for a value. A cell
// without the attribute does not come here and stays a Number.
ValueType TypeOf(std::string_view t)
{
    if (NameIs(t, "n"))
        return ValueType::Number;
    if (NameIs(t, "s"))
        return ValueType::Shared;
    if (NameIs(t, "inlineStr"))
        return ValueType::Inline;
    if (NameIs(t, "str"))
        return ValueType::FormulaText;
    if (NameIs(t, "b"))
        return ValueType::Boolean;
    if (NameIs(t, "e"))
        return ValueType::Error;
    if (NameIs(t, "d"))
        return ValueType::Date;
    return ValueType::Error;
}

// Days from 1970-01-01 in the Gregorian calendar. Years are counted from March, which puts the
// leap day at the end, and grouped in eras of 400 years or 146097 days. 1970-01-01 becomes year
// 1969, era 4, year 369 of the era and day 306 of the year: 584388 + 135080 - 719468 = 0.
long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    y -= m <= 2 ? 1 : 0;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Needs exactly `count` digits and leaves `p` after them. The terminating zero is not a digit, so
// on a C string the loop stops at its end.
bool ReadDigits(const char*& p, int count, int& value)
{
    value = 0;
    for (int i = 0; i < count; ++i, ++p) {
        if (*p < '0' || *p > '9')
            return false;
        value = value * 10 + (*p - '0');
    }
    return true;
}

}  // namespace

// Takes a date, a date with a time after 'T' or a space, or a time alone after 'T', and turns it
// into a day serial with the time as its fraction. `serial` is written on success alone.
bool SerialFromIso(const std::string& text, bool date1904, double& serial)
{
    const char* p = text.c_str();
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    double fraction = 0;
    bool hasDate = false;
    if (*p != 'T') {
        if (!ReadDigits(p, 4, year) || *p++ != '-' || !ReadDigits(p, 2, month) || *p++ != '-' || !ReadDigits(p, 2, day))
            return false;
        if (month < 1 || month > 12 || day < 1 || day > 31)
            return false;
        hasDate = true;
    }
    if (*p == 'T' || (*p == ' ' && hasDate)) {
        ++p;
        if (!ReadDigits(p, 2, hour) || *p++ != ':' || !ReadDigits(p, 2, minute))
            return false;
        if (*p == ':') {
            ++p;
            if (!ReadDigits(p, 2, second))
                return false;
            if (*p == '.') {
                double scale = 0.1;
                for (++p; *p >= '0' && *p <= '9'; ++p, scale /= 10)
                    fraction += (*p - '0') * scale;
            }
        }
        // Hour 24 and second 60 pass and carry over by plain addition: "T24:00" gives 1.0, the
        // next midnight.
        if (hour > 24 || minute > 59 || second > 60)
            return false;
    }
    if (*p == 'Z')
        ++p;
    if (*p != '\0' && *p != '+' && *p != '-')
        return false;
    const double time = (hour * 3600.0 + minute * 60.0 + second + fraction) / 86400.0;
    if (!hasDate) {
        serial = time;
        return true;
    }
    const long long days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // The offsets are the serials of 1970-01-01 in the two date systems. In the 1900 system
    // 1900-01-01 is day -25567, which gives 2 and is lowered to 1; 1900-02-28 gives 60 and becomes
    // 59; 1900-03-01 gives 61 and stays.
    long long whole = days + (date1904 ? 24107 : 25569);
    if (!date1904 && whole <= 60)
        whole -= 1;  // before the fictitious 1900-02-29
    serial = static_cast<double>(whole) + time;
    return true;
}

// Turns the reader's events for one worksheet into cells appended to the sheet. StartRow and
// StartCell settle a cell's place, type and format, Text gathers its value, and EndCell converts
// and stores it; Shortcut runs the same start and end steps on a cell it recognises whole. Index
// must run afterwards before lookups work.
class SheetHandler : public XmlHandler {
public:
    // `cellBound`: the most cells the part's size allows.
    SheetHandler(SheetImpl& sheet, const Workbook& workbook, size_t cellBound)
        : sheet_(sheet),
          workbook_(workbook),
          cellBound_(cellBound)
    {
        readsShortcuts_ = true;
    }

    // The usual cell, <c r="B2" s="1" t="s"><v>12</v></c>: attributes r, s
    // and t only, their values letters and digits, a value without
    // references or CRs. Read as its five events would read it: most of a
    // sheet is cells like this one, and one pass over it costs a fraction
    // of the reader's general path.
    const char* Shortcut(const char* p, const char* end) override
    {
        // `p` is at the cell's '<'. Returning nullptr declines the cell, and since no member is
        // touched before StartCellWith, the general path can start afresh.
        if (end - p < 14 || p[1] != 'c' || p[2] != ' ')
            return nullptr;
        XmlAttributes::Attribute attrs[3];
        size_t count = 0;
        const char* q = p + 2;
        for (;;) {
            if (end - q < 5)
                return nullptr;
            if (*q == '>')
                break;
            if (*q != ' ' || (q[1] != 'r' && q[1] != 's' && q[1] != 't') || q[2] != '=' || q[3] != '"' ||
                count == std::size(attrs))
                return nullptr;
            const char* value = q + 4;
            q = value;
            while (q < end && IsLetterOrDigit(*q))
                ++q;
            if (q >= end || *q != '"')
                return nullptr;
            attrs[count++] = {std::string_view(value - 3, 1), std::string_view(value, static_cast<size_t>(q - value))};
            ++q;
        }
        // q is at the start tag's '>'; then <v>, the value, </v></c>.
        if (q[1] != '<' || q[2] != 'v' || q[3] != '>')
            return nullptr;
        const char* text = q + 4;
        const char* textEnd = PlainTextBefore(text, end, "</v></c>");
        if (textEnd == nullptr)
            return nullptr;
        // All checks have passed, so the handler's state may change now. The value is set after
        // StartCellWith because that clears it.
        StartCellWith(count, [&](size_t i) -> const XmlAttributes::Attribute& { return attrs[i]; });
        inValue_ = hasValue_ = true;
        value_.assign(text, static_cast<size_t>(textEnd - text));
        inValue_ = false;
        EndCell();
        return textEnd + 8;
    }

    void Start(std::string_view name, const XmlAttributes& attrs) override
    {
        if (NameIs(name, "c")) {
            StartCell(attrs);
        } else if (NameIs(name, "v")) {
            if (inCell_) {
                inValue_ = hasValue_ = true;
                value_.clear();
            }
        } else if (NameIs(name, "row")) {
            StartRow(attrs);
        } else if (NameIs(name, "is")) {
            // value_ is cleared once for the whole <is>, so the <t> pieces of a rich text add up
            // to one string.
            if (inCell_) {
                inInline_ = hasValue_ = true;
                value_.clear();
            }
        } else if (NameIs(name, "t")) {
            // Text inside <rPh> is a reading aid and not part of the cell's string, and a <t>
            // outside <is> is ignored.
            if (inInline_ && phonetic_ == 0)
                inValue_ = true;
        } else if (NameIs(name, "rPh")) {
            ++phonetic_;
        } else if (NameIs(name, "dimension")) {
            ReserveFor(Attr(attrs, "ref").value_or(""));
        } else if (NameIs(name, "sheetData") && !reserved_) {
            // Without a usable declared range the bound from the part's size serves instead, set
            // before the cells arrive.
            sheet_.cells_.reserve(cellBound_);
            reserved_ = true;
        }
    }

    void End(std::string_view name) override
    {
        if (NameIs(name, "c")) {
            if (inCell_)
                EndCell();
        } else if (NameIs(name, "v") || NameIs(name, "t")) {
            inValue_ = false;
        } else if (NameIs(name, "is")) {
            inInline_ = false;
        } else if (NameIs(name, "rPh")) {
            --phonetic_;
        }
    }

    void Text(const char* data, size_t length) override
    {
        if (inValue_)
            value_.append(data, length);
    }

private:
    // The used range the writer declares ("A1:SM301") bounds the cell count.
    void ReserveFor(std::string_view ref)
    {
        const size_t colon = ref.find(':');
        if (colon == std::string_view::npos)
            return;
        long firstRow, firstCol, lastRow, lastCol;
        ParseReference(ref.substr(0, colon), firstRow, firstCol);
        ParseReference(ref.substr(colon + 1), lastRow, lastCol);
        if (firstRow < 0 || firstCol < 0 || lastRow < firstRow || lastCol < firstCol)
            return;
        // "A1:SM301" gives 301 rows by 507 columns, 152607 cells. A sparse sheet can declare far
        // more than it holds, so cellBound_ caps the reservation.
        const auto declared = static_cast<size_t>(lastRow - firstRow + 1) * static_cast<size_t>(lastCol - firstCol + 1);
        sheet_.cells_.reserve(std::min(declared, cellBound_));
        reserved_ = true;
    }

    void StartRow(const XmlAttributes& attrs)
    {
        long row = static_cast<long>(row_) + 1;
        if (const auto r = Attr(attrs, "r")) {
            long parsed = 0;
            // Stopping once the limit is passed keeps `parsed` from overflowing. An r of 0 or
            // beyond 1048576 is ignored and the row follows the previous one.
            for (size_t i = 0;
                 i < r->size() && (*r)[i] >= '0' && (*r)[i] <= '9' && parsed <= static_cast<long>(kMaxRows); ++i)
                parsed = parsed * 10 + ((*r)[i] - '0');
            if (parsed >= 1 && parsed <= static_cast<long>(kMaxRows))
                row = parsed - 1;
        }
        row_ = row;
        col_ = -1;
    }

    static bool IsLetterOrDigit(char c)
    {
        return static_cast<unsigned char>((c | 0x20) - 'a') < 26 || static_cast<unsigned char>(c - '0') < 10;
    }

    void StartCell(const XmlAttributes& attrs)
    {
        StartCellWith(attrs.Size(), [&](size_t i) -> const XmlAttributes::Attribute& { return attrs[i]; });
    }

    // `attr(i)`: the cell's attributes in document order.
    template <class Attr> void StartCellWith(size_t count, Attr attr)
    {
        inCell_ = true;
        hasValue_ = false;
        value_.clear();
        type_ = ValueType::Number;
        xf_ = 0;
        // The defaults for a cell without a reference: the current row, or row 0 before any <row>,
        // and the column after the last cell. The halves of a reference override them separately.
        long row = row_ < 0 ? 0 : row_;
        long col = col_ + 1;
        for (size_t i = 0; i < count; ++i) {
            const std::string_view key = attr(i).name;
            const std::string_view value = attr(i).value;
            if (NameIs(key, "r")) {
                long refRow, refCol;
                ParseReference(value, refRow, refCol);
                if (refCol >= 0)
                    col = refCol;
                if (refRow >= 0)
                    row = refRow;
            } else if (NameIs(key, "s")) {
                xf_ = ParseFormatIndex(value);
            } else if (NameIs(key, "t")) {
                type_ = TypeOf(value);
            }
        }
        // A cell without a reference after column 16383 would fall off the sheet; it is held at
        // the last column, where Index lets the later cell win.
        if (col >= static_cast<long>(kMaxCols))
            col = kMaxCols - 1;
        cellRow_ = static_cast<uint32_t>(row);
        cellCol_ = static_cast<uint32_t>(col);
        col_ = col;
        // row_ stays with the <row> element even if the reference names another row; it is set
        // here once, when no <row> came first.
        if (row_ < 0)
            row_ = row;
    }

    void EndCell()
    {
        inCell_ = inValue_ = inInline_ = false;
        Cell cell;
        cell.row = cellRow_;
        cell.xf = xf_;
        cell.col = static_cast<uint16_t>(cellCol_);
        cell.type = libxl::CELLTYPE_BLANK;
        cell.sharedText = false;
        cell.number = 0.0;
        // A formula without a cached value, or a cell without any value,
        // stays blank with its format.
        if (hasValue_) {
            switch (type_) {
            case ValueType::Number:
                // An empty <v> leaves the cell blank, while text that is not a number makes it an
                // error.
                if (ParseNumber(value_, cell.number)) {
                    cell.type = libxl::CELLTYPE_NUMBER;
                } else if (!value_.empty()) {
                    cell.type = libxl::CELLTYPE_ERROR;
                }
                break;
            case ValueType::Shared: {
                uint32_t small = 0;
                if (ParseSmallIndex(value_, small)) {
                    if (small < workbook_.sharedStrings.Size()) {
                        cell.type = libxl::CELLTYPE_STRING;
                        cell.sharedText = true;
                        cell.text = small;
                    } else {
                        cell.type = libxl::CELLTYPE_ERROR;
                    }
                    break;
                }
                // Takes indexes ParseSmallIndex declines, such as " 12 " or "12.0". The range
                // tests come before the cast because converting a double that does not fit a
                // uint32_t is undefined, and the last test rejects fractions such as 1.5.
                double index = -1;
                if (ParseNumber(value_, index) && index >= 0 &&
                    index < static_cast<double>(workbook_.sharedStrings.Size()) &&
                    index == static_cast<double>(static_cast<uint32_t>(index))) {
                    cell.type = libxl::CELLTYPE_STRING;
                    cell.sharedText = true;
                    cell.text = static_cast<uint32_t>(index);
                } else {
                    cell.type = libxl::CELLTYPE_ERROR;
                }
                break;
            }
            case ValueType::Inline:
            case ValueType::FormulaText:
                cell.type = libxl::CELLTYPE_STRING;
                // The size before the addition is the index the new string gets.
                cell.text = static_cast<uint32_t>(sheet_.strings_.Size());
                sheet_.strings_.AddDecoded(value_);
                break;
            case ValueType::Boolean:
                cell.type = libxl::CELLTYPE_BOOLEAN;
                cell.number = (value_ == "1" || value_ == "true") ? 1 : 0;
                break;
            case ValueType::Error:
                cell.type = libxl::CELLTYPE_ERROR;
                break;
            case ValueType::Date:
                if (SerialFromIso(value_, workbook_.date1904, cell.number)) {
                    cell.type = libxl::CELLTYPE_NUMBER;
                } else {
                    cell.type = libxl::CELLTYPE_ERROR;
                }
                break;
            }
        }
        // Cells nearly always come in reading order; the index then needs
        // neither sorting nor a search for duplicates.
        if (!sheet_.cells_.empty()) {
            const Cell& previous = sheet_.cells_.back();
            // An equal place counts as out of order too, so Index goes on to look for duplicates.
            if (cell.row < previous.row || (cell.row == previous.row && cell.col <= previous.col))
                sheet_.inOrder_ = false;
        }
        sheet_.cells_.push_back(cell);
    }

    SheetImpl& sheet_;
    const Workbook& workbook_;
    size_t cellBound_;
    bool reserved_ = false;
    std::string value_;
    long row_ = -1;
    long col_ = -1;
    // Place of the cell being read, which its reference may set apart from row_.
    uint32_t cellRow_ = 0;
    uint32_t cellCol_ = 0;
    uint32_t xf_ = 0;
    ValueType type_ = ValueType::Number;
    // Depth of open <rPh> elements; inline text counts while it is 0.
    int phonetic_ = 0;
    bool inCell_ = false;
    bool inValue_ = false;
    bool inInline_ = false;
    // Set by <v> or <is> even when they are empty, so an empty formula string stays a string cell
    // and does not turn blank.
    bool hasValue_ = false;
};

SheetImpl::SheetImpl(const Workbook& workbook, std::vector<FormatImpl>& formats)
    : workbook_(workbook),
      formats_(formats)
{
    Spare::Take(cells_);
}

SheetImpl::~SheetImpl()
{
    Spare::Give(cells_);
    strings_.GiveSpare();
}

bool SheetImpl::Read(const Archive& archive, const std::string& part, std::string& error)
{
    if (part.empty() || !archive.Has(part)) {
        error = "the sheet's part is missing";
        return false;
    }
    // A cell takes 25 bytes of XML at the least; reserving from that bound
    // (or the declared range, when smaller) spares the copies of a growing
    // vector on large sheets.
    const auto cellBound = static_cast<size_t>(std::min<unsigned long long>(archive.Size(part) / 25, 1ull << 26));
    SheetHandler handler(*this, workbook_, cellBound);
    if (!ParsePart(archive, part, handler, error))
        return false;
    Index();
    return true;
}

// Brings the cells into row and column order without duplicates, then records each row's span and
// the used range. Find's binary searches depend on that order.
void SheetImpl::Index()
{
    const auto before = [](const Cell& a, const Cell& b) { return a.row != b.row ? a.row < b.row : a.col < b.col; };
    if (!inOrder_ && !std::is_sorted(cells_.begin(), cells_.end(), before))
        std::stable_sort(cells_.begin(), cells_.end(), before);
    // A cell given twice: the later one wins (the sort kept file order).
    const auto samePlace = [](const Cell& a, const Cell& b) { return a.row == b.row && a.col == b.col; };
    if (!inOrder_ && std::adjacent_find(cells_.begin(), cells_.end(), samePlace) != cells_.end()) {
        std::vector<Cell> unique;
        for (size_t i = 0; i < cells_.size(); ++i) {
            // Every cell but the last of an equal run is skipped: B2 with 1 and then B2 with 5
            // leaves the 5.
            if (i + 1 < cells_.size() && samePlace(cells_[i], cells_[i + 1]))
                continue;
            unique.push_back(cells_[i]);
        }
        cells_.swap(unique);
    }

    rows_.clear();
    lastRow_ = lastCol_ = 0;
    for (uint32_t i = 0; i < cells_.size(); ++i) {
        const Cell& cell = cells_[i];
        // A span is half-open: three cells in row 0 and two in row 4 give {0, 0, 3} and {4, 3, 5}.
        // Rows without cells have no span.
        if (rows_.empty() || rows_.back().row != cell.row)
            rows_.push_back({cell.row, i, i});
        rows_.back().end = i + 1;
        // Formatted cells without a value do not extend the used range (some
        // writers format whole rows and columns up to the sheet's limits).
        if (cell.type == libxl::CELLTYPE_BLANK)
            continue;
        // Both are counts, one past the last index: a value in B12, row 11 and column 1, gives at
        // least 12 and 2.
        lastRow_ = std::max(lastRow_, static_cast<int>(cell.row) + 1);
        lastCol_ = std::max(lastCol_, static_cast<int>(cell.col) + 1);
    }
}

const Cell* SheetImpl::Find(int row, int col) const
{
    if (row < 0 || col < 0)
        return nullptr;
    const auto r = static_cast<uint32_t>(row);
    const auto c = static_cast<uint32_t>(col);
    // Rows are usually dense from the top: try the direct slot first.
    const RowSpan* span = nullptr;
    // With no gaps above it, row r sits at position r; after a gap the binary search finds it.
    if (r < rows_.size() && rows_[r].row == r) {
        span = &rows_[r];
    } else {
        const auto it =
            std::lower_bound(rows_.begin(), rows_.end(), r, [](const RowSpan& s, uint32_t v) { return s.row < v; });
        if (it == rows_.end() || it->row != r)
            return nullptr;
        span = &*it;
    }
    const Cell* begin = cells_.data() + span->begin;
    const Cell* end = cells_.data() + span->end;
    // The same shortcut within a row. With columns 0, 1, 2 and 5, column 2 is found directly,
    // while column 5 exceeds the four cells and goes to the search.
    if (c < span->end - span->begin && begin[c].col == c)
        return begin + c;
    const Cell* it = std::lower_bound(begin, end, c, [](const Cell& cell, uint32_t v) { return cell.col < v; });
    return it != end && it->col == c ? it : nullptr;
}

libxl::IFormatT<char>* SheetImpl::FormatOf(const Cell* cell) const
{
    // A missing cell or a format index beyond the table has no format. The pointer refers to the
    // book's own list, so the caller does not own it.
    if (cell == nullptr || cell->xf >= formats_.size())
        return nullptr;
    return &formats_[cell->xf];
}

libxl::CellType SheetImpl::cellType(int row, int col) const
{
    const Cell* cell = Find(row, col);
    // No stored cell is EMPTY; a cell that exists without a value is BLANK.
    return cell == nullptr ? libxl::CELLTYPE_EMPTY : static_cast<libxl::CellType>(cell->type);
}

double SheetImpl::readNum(int row, int col, libxl::IFormatT<char>** format) const
{
    // `format` is filled whatever the cell's type, and with nullptr when there is no cell. A
    // returned 0.0 can be a real zero or a cell that is not a number; cellType tells them apart.
    const Cell* cell = Find(row, col);
    if (format != nullptr)
        *format = FormatOf(cell);
    return cell != nullptr && cell->type == libxl::CELLTYPE_NUMBER ? cell->number : 0.0;
}

const char* SheetImpl::readStr(int row, int col, libxl::IFormatT<char>** format)
{
    const Cell* cell = Find(row, col);
    if (format != nullptr)
        *format = FormatOf(cell);
    if (cell == nullptr || cell->type != libxl::CELLTYPE_STRING)
        return nullptr;
    // cell->text indexes one of two tables: the workbook's shared strings or this sheet's own
    // inline and formula strings.
    return cell->sharedText ? workbook_.sharedStrings.At(cell->text) : strings_.At(cell->text);
}

bool SheetImpl::readBool(int row, int col, libxl::IFormatT<char>** format) const
{
    const Cell* cell = Find(row, col);
    if (format != nullptr)
        *format = FormatOf(cell);
    return cell != nullptr && cell->type == libxl::CELLTYPE_BOOLEAN && cell->number != 0;
}

libxl::IFormatT<char>* SheetImpl::cellFormat(int row, int col) const { return FormatOf(Find(row, col)); }

}  // namespace Xlsx
