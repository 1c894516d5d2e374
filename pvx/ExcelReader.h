#pragma once
// The project workbook: a "Project Info" sheet with one row per Project Info
// field and one column per project, right of the "Field Name" column. Every
// cell comes back as the text Excel shows for it.
#include "gs/Array.h"
#include "gs/UniString.h"
#include "pvx/CellFormat.h"
#include "xl/libxl.h"

namespace Pvx {

// The text without the blanks at its ends, as the reader gives names and
// values and as they are matched.
GS::UniString Trimmed(GS::UniString text);

// One workbook row of one project column.
struct ProjectInfoField {
    GS::UniString name;      // trimmed, never empty
    GS::UniString value;     // as rendered, not trimmed
    GS::UniString category;  // trimmed; empty without a "Category" column
    int kind = 0;            // kNotStated (or invalid), kStandard or kCustom

    static constexpr int kNotStated = 0;
    static constexpr int kStandard = 1;  // "Standard"
    static constexpr int kCustom = 2;    // "Custom"
};

// One open-read-close sequence per caller, on the main thread. After a failed
// Open, lastError holds the sentence for the user and every read is empty.
class ExcelReader {
public:
    ExcelReader() = default;
    ~ExcelReader();
    ExcelReader(const ExcelReader&) = delete;
    ExcelReader& operator=(const ExcelReader&) = delete;

    bool Open(const GS::UniString& path);
    // Releases the book; keeps locale and lastError.
    void Close();
    bool IsValid() const;

    GS::Array<GS::UniString> ReadProjectNames();
    int GetProjectCount();
    // `projectIndex` counts the columns ReadProjectNames lists; it is not
    // checked, so pass only an index that list gave.
    GS::Array<ProjectInfoField> ReadProjectInfoForColumn(int projectIndex);
    GS::Array<ProjectInfoField> ReadProjectInfo();
    // One trimmed value per project column for the first row of that name.
    GS::Array<GS::UniString> ReadFieldForAllProjects(const GS::UniString& fieldName);
    GS::UniString ReadCellAsString(libxl::ISheetT<char>* fromSheet, int row, int col);

    libxl::ISheetT<char>* LocateProjectInfoSheet();
    bool LocateColumns();

    libxl::IBookT<char>* book = nullptr;
    libxl::ISheetT<char>* sheet = nullptr;
    int headerRow = 0;
    int fieldNameColumn = -1;
    int customColumn = -1;
    int categoryColumn = -1;
    CellFormat::Locale locale;
    GS::UniString lastError;
    GS::Array<GS::UniString> duplicates;  // names the last column read skipped
    GS::Array<GS::UniString> warnings;    // of the last column read

private:
    void ReleaseBook();
};

}  // namespace Pvx
