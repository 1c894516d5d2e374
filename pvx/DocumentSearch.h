#pragma once
// The documents a Re-sync can work on: found in a folder, then classified
// by what they record against the workbook's project columns. Host-free and
// read-only.
#include <cstddef>
#include <string>
#include <vector>

#include "pvx/DocxPackage.h"

namespace Pvx::Batch {

struct FoundDocument {
    std::string path;
    std::string name;  // relative to the scanned folder
};

struct Column {
    std::string name;    // the column header
    std::string number;  // its Project Number
};

enum Status : int {
    WillUpdate = 0,
    ByProjectNumber = 1,
    NoProjectRecorded = 2,
    NotInWorkbook = 3,
    SeveralColumnsFit = 4,
    OpenInWord = 5,
    NotFromPvx = 6,
    OnlineOnly = 7,
    CantBeRead = 8,
};

struct Classified {
    Status status = CantBeRead;
    int column = -1;
    std::string detail;  // what the document names as its project
    bool madeByTool = false;
    bool ticked = false;
};

// Documents below the folder in name order; at most maxCount, and at most
// 50,000 entries visited (`truncated` tells when either cut).
std::vector<FoundDocument> FindDocuments(const std::string& folder, bool subfolders, size_t maxCount, bool& truncated);
Classified Classify(const DocxPackage::Glance& glance, bool onlineOnly, bool openInWord,
                    const std::vector<Column>& columns, const std::vector<DocxXml::Field>& fields);
// The list's word for a status; "" outside 0 to 8.
const char* StatusText(Status status);
// Why an unticked document is not re-synced, for the report.
std::string NotRunReason(const Classified& classified);
// The text ends with the number, after a blank, TAB, "#" or ":" or alone.
bool BookmarkHasNumber(const std::string& text, const std::string& number);

}  // namespace Pvx::Batch
