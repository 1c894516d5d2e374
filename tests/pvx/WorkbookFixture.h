#pragma once
// Small .xlsx workbooks written at test time, so each case shows its XML.
#include <map>
#include <string>
#include <vector>

namespace kxvtest {

// A cell of a grid sheet: text becomes an inline string, "" leaves no cell.
using Grid = std::vector<std::vector<std::string>>;

// Worksheet XML whose sheetData holds `rowsXml`.
std::string SheetXml(const std::string& rowsXml);
// Worksheet XML with one inline-string cell per non-empty grid entry.
std::string GridSheetXml(const Grid& grid);

class WorkbookBuilder {
public:
    // Sheets in workbook order; `xml` is the worksheet part.
    WorkbookBuilder& Sheet(const std::string& name, const std::string& xml);
    WorkbookBuilder& SharedStrings(const std::string& sstXml);
    // numFmts entries (id, code) and the number-format id of each cellXfs entry.
    WorkbookBuilder& Styles(const std::map<int, std::string>& numFmts, const std::vector<int>& xfIds);
    WorkbookBuilder& Date1904();
    // Replaces or adds a raw part; an empty content removes it.
    WorkbookBuilder& Part(const std::string& name, const std::string& content);
    bool Write(const std::string& path) const;

private:
    std::map<std::string, std::string> Parts() const;

    std::vector<std::pair<std::string, std::string>> sheets_;
    std::string sst_;
    std::string styles_;
    bool date1904_ = false;
    std::map<std::string, std::string> overrides_;
};

// Writes raw entries into a zip file.
bool WriteZip(const std::string& path, const std::map<std::string, std::string>& entries);

}  // namespace kxvtest
