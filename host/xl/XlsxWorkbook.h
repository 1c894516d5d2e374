#pragma once
// The structure parts of a workbook package: relationships, workbook.xml
// (sheet order and names, the 1904 flag), sharedStrings.xml and styles.xml
// (the workbook's number-format codes and each cell format's id).
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "xl/XlsxArchive.h"

namespace Xlsx {

struct SheetEntry {
    std::string name;
    std::string part;  // zip entry name, e.g. "xl/worksheets/sheet1.xml"
};

// Texts kept back to back, each followed by a NUL, so a workbook's hundred
// thousand shared strings cost two allocations rather than one each.
class StringPool {
public:
    size_t Size() const { return offsets_.size(); }
    const char* At(size_t index) const { return bytes_.data() + offsets_[index]; }
    // Appends the text with its _xHHHH_ escapes decoded.
    void AddDecoded(std::string_view text);
    void Reserve(size_t count, size_t bytes)
    {
        offsets_.reserve(count);
        bytes_.reserve(bytes);
    }
    // Reuse the storage of a pool released earlier on this thread.
    void TakeSpare();
    // Releases the texts, keeping the storage for the next pool.
    void GiveSpare();

private:
    std::string bytes_;
    std::vector<size_t> offsets_;
};

struct Workbook {
    std::vector<SheetEntry> sheets;  // in workbook order, hidden ones included
    bool date1904 = false;
    StringPool sharedStrings;
    std::vector<int> cellFormatIds;  // number-format id of each cellXfs entry
    std::map<int, std::string> numberFormats;
};

class XmlHandler;

// Parses a part of the package as it is inflated. False with `error` set
// when the part is missing, damaged or not well-formed XML.
bool ParsePart(const Archive& archive, const std::string& part, XmlHandler& handler, std::string& error);

// Reads everything but the worksheets. False with `error` set when the
// package is not a SpreadsheetML workbook or a structure part is damaged.
bool ReadWorkbook(const Archive& archive, Workbook& workbook, std::string& error);

// Appends `text` with the _xHHHH_ escapes of OOXML string values decoded
// (UTF-16 units, pairs joined; a lone surrogate becomes U+FFFD, NUL is dropped).
void AppendDecodedEscapes(std::string_view text, std::string& out);

}  // namespace Xlsx
