#pragma once
// The structure parts of a workbook package: relationships, workbook.xml
// (sheet order and names, the 1904 flag), sharedStrings.xml and styles.xml
// (the workbook's number-format codes and each cell format's id).
#include <map>
#include <string>
#include <vector>

#include "xl/XlsxArchive.h"

namespace Xlsx {

struct SheetEntry {
    std::string name;
    std::string part;  // zip entry name, e.g. "xl/worksheets/sheet1.xml"
};

struct Workbook {
    std::vector<SheetEntry> sheets;  // in workbook order, hidden ones included
    bool date1904 = false;
    std::vector<std::string> sharedStrings;
    std::vector<int> cellFormatIds;  // number-format id of each cellXfs entry
    std::map<int, std::string> numberFormats;
};

// Reads everything but the worksheets. False with `error` set when the
// package is not a SpreadsheetML workbook or a structure part is damaged.
bool ReadWorkbook(const Archive& archive, Workbook& workbook, std::string& error);

// Decodes the _xHHHH_ escapes of OOXML string values (UTF-16 units, pairs
// joined; a lone surrogate becomes U+FFFD, NUL is dropped).
std::string DecodeEscapes(const std::string& text);

}  // namespace Xlsx
