#pragma once
// The Generate and Re-sync batches and the quick look at documents, run on a
// thread of their own while the main thread shows the host's process
// window, passes its cancel button on and writes the report window's lines.
// Called on the main thread only, never nested.
#include <string>
#include <vector>

#include "gs/UniString.h"
#include "pvx/DocxPackage.h"
#include "pvx/GeneratePlan.h"

namespace Pvx {

struct GenerateSetup {
    GS::UniString workbook;
    std::vector<Batch::Template> templates;
    std::vector<std::string> projects;  // headers of the ticked columns
    std::string folder;
    bool subfolders = false;
    std::string pattern;
    int existing = 0;  // 0 skip, 1 replace after a backup, 2 a numbered new name
};

struct ResyncSetup {
    struct Document {
        std::string path;
        std::string name;
        std::string column;  // empty: not updated
        std::string reason;  // why not
        bool openInWord = false;
    };
    GS::UniString workbook;
    std::vector<Document> documents;
    std::string folder;  // empty when chosen one by one
    bool subfolders = false;
    bool copies = false;
    std::string copiesFolder;
};

struct BatchSummary {
    bool ok = false;  // the batch ran; false when it was refused
    int done = 0;
    int upToDate = 0;
    int skipped = 0;
    int failed = 0;
    int attention = 0;
    GS::UniString folder;
    GS::UniString report;
    // The batch's job stopped on an unexpected error: the counts say nothing
    // of what was written, so the page must not show them as a result.
    bool jobFailed = false;
};

// A quick look at each document; false with a message when it failed.
bool ReadDocuments(const std::vector<std::string>& paths, const GS::UniString& numberField,
                   std::vector<DocxPackage::Glance>& glances, GS::UniString& message);
BatchSummary RunGenerateBatch(const GenerateSetup& setup);
BatchSummary RunResyncBatch(const ResyncSetup& setup);

}  // namespace Pvx
