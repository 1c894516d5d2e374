#pragma once
// Generate Documents planned in full before anything is written: one entry
// per project and template with its name, its path and what happens to it,
// or one sentence that refuses the whole request. Reads the file system,
// writes nothing.
#include <cstddef>
#include <string>
#include <vector>

#include "pvx/WorkbookSnapshot.h"

namespace Pvx::Batch {

struct Template {
    std::string path;
    std::string name;  // the file name without extension: {template}
};

struct GenerateRequest {
    std::vector<Template> templates;
    std::vector<Project> projects;
    std::string folder;
    bool subfolders = false;
    std::string pattern;
    int existing = 0;  // 0 skip, 1 replace after a backup, 2 a numbered new name
    std::string date;  // empty: today
};

struct PlannedDocument {
    enum Action : int { New = 0, Replace = 1, Numbered = 2, SkipExisting = 3, SkipOpenInWord = 4 };
    size_t templateIndex = 0;
    size_t projectIndex = 0;
    std::string path;
    std::string name;  // relative to the folder
    int action = New;
};

struct GeneratePlan {
    std::vector<PlannedDocument> documents;  // project-major
    std::string problem;
    int existingCount = 0;
    int openInWordCount = 0;
    // Documents the run will write.
    int ToMake() const;
};

GeneratePlan PlanGenerate(const GenerateRequest& request, const std::vector<std::string>& fieldNames);

}  // namespace Pvx::Batch
