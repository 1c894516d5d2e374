#pragma once
// The whole workbook as plain UTF-8 records, read once on the main thread and
// handed by value to the document batches.
#include <string>
#include <vector>

#include "gs/UniString.h"
#include "pvx/DocxXml.h"

namespace Pvx {

namespace Batch {

// One project column.
struct Project {
    std::string column;                  // the column's header: the project's name
    std::string number;                  // trimmed value of the first `numberField` row; may be empty
    std::vector<DocxXml::Field> fields;  // every row, in row order, values untrimmed
};

}  // namespace Batch

struct WorkbookSnapshot {
    bool ok = false;        // read, with at least one project column
    GS::UniString message;  // why not
    std::vector<Batch::Project> projects;
    std::vector<std::string> fieldNames;  // the first column's row names, in row order
    // The row that holds a project's number: the open project's Project Number
    // label, or "Project Number".
    GS::UniString numberField;
};

WorkbookSnapshot ReadWorkbookSnapshot(const GS::UniString& path);

// Shared with the page's view of the workbook.
extern const char* const kNoProjectColumns;

}  // namespace Pvx
