/*
 * Loads a workbook with LibXL and turns its project table into lists of names, values and
 * warnings. Open must succeed before the reads give anything: it picks a sheet, finds the columns
 * by their headers, and leaves the sheet pointer and column numbers that the reads depend on.
 * Cells pass through ReadCellAsString, which renders numbers by their Excel number format. A
 * project is addressed by its offset from the field name column, so header and value reads must
 * count columns the same way. Rows and columns are zero-based.
 */
#include "pvx/ExcelReader.h"

#include <sys/stat.h>

#include <set>
#include <string>

namespace Pvx {

namespace {

const char* const kInitFailed = "Could not initialise the Excel reader.";
const char* const kLoadFailed =
    "Could not open the Excel file. It may be open in another application, or it is not a valid "
    ".xlsx workbook.";
// Also given when no sheet has the expected name and the first sheet, tried instead, lacks the
// "Field Name" header.
const char* const kNoProjectInfo =
    "The workbook does not contain a valid \"Project Info\" sheet. Please make sure the project "
    "database table is placed on a sheet named \"Project Info\" with a \"Field Name\" column "
    "header.";

bool SameNoCase(const GS::UniString& text, const char* word)
{
    return text.IsEqual(GS::UniString(word), GS::CaseInsensitive);
}

}  // namespace

GS::UniString Trimmed(GS::UniString text)
{
    text.Trim();
    return text;
}

ExcelReader::~ExcelReader() { ReleaseBook(); }

// The book is freed by its own release(), not by delete. Setting the pointer to null lets the
// destructor run after Close or a failed load without releasing twice. Sheets belong to the book,
// so `sheet` must not be used after this; Close sets it to null.
void ExcelReader::ReleaseBook()
{
    if (book != nullptr) {
        book->release();
        book = nullptr;
    }
}

void ExcelReader::Close()
{
    ReleaseBook();
    sheet = nullptr;
    headerRow = 0;
    fieldNameColumn = customColumn = categoryColumn = -1;
    duplicates.Clear();
    warnings.Clear();
}

bool ExcelReader::Open(const GS::UniString& path)
{
    // Resets first, so a failed second Open cannot leave the previous workbook's sheet or columns
    // readable.
    Close();
    book = xlCreateXMLBookA();
    if (book == nullptr) {
        lastError = kInitFailed;
        return false;
    }
    // Makes the library's char strings UTF-8, the encoding of the path passed to load.
    book->setLocale("en_US.UTF-8");
    locale = CellFormat::SystemLocale();
    const std::string utf8Path = path.ToUtf8();
    // Only a regular file goes to the library, which would wait on a FIFO
    // under a remembered workbook's name.
    struct stat info { };
    if (stat(utf8Path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !book->load(utf8Path.c_str(), nullptr)) {
        lastError = kLoadFailed;
        ReleaseBook();
        return false;
    }
    sheet = LocateProjectInfoSheet();
    // A null sheet is what makes IsValid false and the table reads return empty lists. The book
    // itself stays loaded after this failure, until Close, the next Open or the destructor
    // releases it.
    if (sheet == nullptr || !LocateColumns()) {
        sheet = nullptr;
        fieldNameColumn = -1;
        lastError = kNoProjectInfo;
        return false;
    }
    lastError.Clear();
    return true;
}

bool ExcelReader::IsValid() const { return sheet != nullptr && fieldNameColumn >= 0; }

// Sheet names are compared without case or outer blanks, and the first match wins. Without a match
// the first sheet is returned, and LocateColumns then decides whether it holds the table. Null
// when no book is loaded or it has no sheets.
libxl::ISheetT<char>* ExcelReader::LocateProjectInfoSheet()
{
    if (book == nullptr || book->sheetCount() < 1)
        return nullptr;
    const int count = book->sheetCount();
    for (int i = 0; i < count; ++i) {
        const char* name = book->getSheetName(i);
        if (name == nullptr)
            continue;
        if (SameNoCase(Trimmed(GS::UniString(name)), "Project Info"))
            return book->getSheet(i);
    }
    return book->getSheet(0);
}

// The first column with a given header wins; later ones of the same name are ignored. Only "Field
// Name" is required. A missing "Custom" or "Category" leaves its number at -1, which the row read
// tests before using that column.
bool ExcelReader::LocateColumns()
{
    headerRow = 0;
    fieldNameColumn = customColumn = categoryColumn = -1;
    if (sheet == nullptr)
        return false;
    // lastCol and lastRow are one past the last used cell, hence the `<` in the loops over them.
    const int lastCol = sheet->lastCol();
    for (int col = 0; col < lastCol; ++col) {
        const GS::UniString text = Trimmed(ReadCellAsString(sheet, headerRow, col));
        if (text.IsEmpty())
            continue;
        if (fieldNameColumn == -1 && SameNoCase(text, "Field Name"))
            fieldNameColumn = col;
        else if (customColumn == -1 && SameNoCase(text, "Custom"))
            customColumn = col;
        else if (categoryColumn == -1 && SameNoCase(text, "Category"))
            categoryColumn = col;
    }
    return fieldNameColumn >= 0;
}

// Blank and error cells fall to the default case and give an empty text, so callers cannot tell
// them from an empty string.
GS::UniString ExcelReader::ReadCellAsString(libxl::ISheetT<char>* fromSheet, int row, int col)
{
    if (fromSheet == nullptr)
        return GS::UniString();
    switch (fromSheet->cellType(row, col)) {
    case libxl::CELLTYPE_NUMBER: {
        const double value = fromSheet->readNum(row, col, nullptr);
        const libxl::IFormatT<char>* format = fromSheet->cellFormat(row, col);
        const int id = format != nullptr ? format->numFormat() : 0;
        std::string code;
        // Number format ids from 164 up are defined by the workbook, so their codes come from the
        // book; lower ids are built in. A cell without a format counts as id 0, and a custom id
        // without a code as "General".
        if (id >= 164) {
            const char* custom = book != nullptr ? book->customNumFormat(id) : nullptr;
            code = custom != nullptr ? custom : "General";
        } else {
            code = CellFormat::BuiltInCode(id, locale);
        }
        // In a workbook that counts dates from 1904, the same serial number names a day 1462 days
        // later than in the 1900 system.
        const bool date1904 = book != nullptr && book->isDate1904();
        return GS::UniString(CellFormat::Format(value, code, locale, date1904));
    }
    case libxl::CELLTYPE_BOOLEAN:
        return GS::UniString(fromSheet->readBool(row, col, nullptr) ? "true" : "false");
    case libxl::CELLTYPE_STRING: {
        const char* text = fromSheet->readStr(row, col, nullptr);
        return text != nullptr ? GS::UniString(text) : GS::UniString();
    }
    default:
        return GS::UniString();
    }
}

// The first blank header ends the list, even when more columns follow. The list therefore has no
// gaps, and entry k stands in column fieldNameColumn + 1 + k: with field names in column 2, entry
// 0 is column 3.
GS::Array<GS::UniString> ExcelReader::ReadProjectNames()
{
    GS::Array<GS::UniString> names;
    if (sheet == nullptr || fieldNameColumn < 0)
        return names;
    const int lastCol = sheet->lastCol();
    for (int col = fieldNameColumn + 1; col < lastCol; ++col) {
        const GS::UniString name = Trimmed(ReadCellAsString(sheet, headerRow, col));
        if (name.IsEmpty())
            break;
        names.Push(name);
    }
    return names;
}

int ExcelReader::GetProjectCount() { return static_cast<int>(ReadProjectNames().GetSize()); }

GS::Array<ProjectInfoField> ExcelReader::ReadProjectInfoForColumn(int projectIndex)
{
    // Cleared before the validity check, so after the call both lists describe this column alone.
    duplicates.Clear();
    warnings.Clear();
    GS::Array<ProjectInfoField> fields;
    if (sheet == nullptr || fieldNameColumn < 0)
        return fields;
    const int valueColumn = fieldNameColumn + 1 + projectIndex;
    std::set<std::string> seen;
    const int lastRow = sheet->lastRow();
    for (int row = headerRow + 1; row < lastRow; ++row) {
        ProjectInfoField field;
        field.name = Trimmed(ReadCellAsString(sheet, row, fieldNameColumn));
        if (field.name.IsEmpty())
            continue;
        // Names that differ only in case count as one field, and the first row wins. With "City"
        // in row 3 and "CITY" in row 7, row 7 goes to `duplicates` and its other cells are not
        // read.
        if (!seen.insert(field.name.ToUpperCase().ToUtf8()).second) {
            duplicates.Push(field.name);
            continue;
        }
        field.value = ReadCellAsString(sheet, row, valueColumn);
        if (categoryColumn >= 0)
            field.category = Trimmed(ReadCellAsString(sheet, row, categoryColumn));
        // A text that is neither word only adds a warning: the field is still returned, with its
        // kind at kNotStated. An empty cell gives the same kind without a warning.
        if (customColumn >= 0) {
            const GS::UniString custom = Trimmed(ReadCellAsString(sheet, row, customColumn));
            if (SameNoCase(custom, "Custom")) {
                field.kind = ProjectInfoField::kCustom;
            } else if (SameNoCase(custom, "Standard")) {
                field.kind = ProjectInfoField::kStandard;
            } else if (!custom.IsEmpty()) {
                warnings.Push(GS::UniString("Invalid Custom value \"") + custom + "\" for field \"" + field.name +
                              "\"");
            }
        }
        fields.Push(field);
    }
    return fields;
}

GS::Array<ProjectInfoField> ExcelReader::ReadProjectInfo() { return ReadProjectInfoForColumn(0); }

// Blank cells are kept as empty entries, so entry k belongs to name k of ReadProjectNames. The
// list is empty when no row has the name.
GS::Array<GS::UniString> ExcelReader::ReadFieldForAllProjects(const GS::UniString& fieldName)
{
    GS::Array<GS::UniString> values;
    const GS::UniString wanted = Trimmed(fieldName);
    if (sheet == nullptr || fieldNameColumn < 0 || wanted.IsEmpty())
        return values;
    const int count = GetProjectCount();
    const int lastRow = sheet->lastRow();
    for (int row = headerRow + 1; row < lastRow; ++row) {
        const GS::UniString name = Trimmed(ReadCellAsString(sheet, row, fieldNameColumn));
        if (!name.IsEqual(wanted, GS::CaseInsensitive))
            continue;
        for (int j = 1; j <= count; ++j)
            values.Push(Trimmed(ReadCellAsString(sheet, row, fieldNameColumn + j)));
        // Later rows of the same name are ignored, as ReadProjectInfoForColumn does with
        // duplicates.
        break;
    }
    return values;
}

}  // namespace Pvx
