#pragma once
// The two batches carried out document by document: Generate fills every
// planned document from its template, Re-sync updates documents made
// earlier, in place or as copies. Every document ends as one outcome; no
// failure of one document ends the run. Host-free: runs on the batch thread.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "pvx/GeneratePlan.h"

namespace Pvx::Batch {

struct DocumentOutcome {
    enum Kind : int { Created = 0, Replaced = 1, Updated = 2, UpToDate = 3, Skipped = 4, Failed = 5, NotRun = 6 };
    Kind kind = NotRun;
    std::string name;
    std::string path;
    std::string message;
    std::string backup;
    int changed = 0;
    int unchanged = 0;
    std::vector<std::string> missing;
    std::vector<std::string> split;
    std::vector<std::string> notUpdated;
};

struct BatchResult {
    std::vector<DocumentOutcome> outcomes;
    bool stopped = false;
    int Count(DocumentOutcome::Kind kind) const;
    // Outcomes with something to check: missing fields, split placeholders
    // or bookmarks not updated.
    int Attention() const;
};

struct ResyncItem {
    std::string path;
    std::string name;
    int project = -1;  // index into the request's projects; -1: not updated
    std::string reason;
    bool openInWord = false;
};

struct ResyncRequest {
    std::vector<ResyncItem> items;
    std::vector<Project> projects;
    bool copies = false;
    std::string copiesFolder;
};

// (done, total, file name) before each document to write; false stops.
using Progress = std::function<bool(size_t, size_t, const std::string&)>;

BatchResult RunGenerate(const GenerateRequest& request, const GeneratePlan& plan, const std::string& version,
                        const Progress& progress);
BatchResult RunResync(const ResyncRequest& request, const std::string& version, const Progress& progress);

}  // namespace Pvx::Batch
