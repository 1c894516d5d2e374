// The Pavox batches the stand-in application's session runs without the
// page and its dialogs (vantor-host looks them up by name; Archicad never
// calls them): Generate Documents for some projects, and Re-sync Documents
// of a folder as the Re-sync dialog would set it up.
#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>

#include "pvx/BatchNames.h"
#include "pvx/BatchRunners.h"
#include "pvx/DocumentSearch.h"
#include "pvx/OnlineOnly.h"
#include "pvx/WorkbookSnapshot.h"

namespace {

int Answer(const Pvx::BatchSummary& summary, char* message, int messageSize)
{
    const std::string text = summary.ok ? summary.report.ToUtf8() : "the batch was refused";
    const size_t n = std::min(text.size(), static_cast<size_t>(messageSize) - 1);
    std::memcpy(message, text.data(), n);
    message[n] = '\0';
    return summary.ok && !summary.jobFailed ? 0 : 1;
}

}  // namespace

// Projects are the column headers, one per line. The message is the report file's path.
extern "C" __attribute__((visibility("default"))) int KxvStandInPavoxGenerate(const char* workbook,
                                                                             const char* templatePath,
                                                                             const char* projects, const char* folder,
                                                                             char* message, int messageSize)
{
    if (!workbook || !templatePath || !projects || !folder || !message || messageSize <= 0) return -1;
    Pvx::GenerateSetup setup;
    setup.workbook = GS::UniString(workbook);
    setup.templates = {{templatePath, Pvx::Batch::BaseName(templatePath)}};
    std::istringstream lines(projects);
    for (std::string line; std::getline(lines, line);) setup.projects.push_back(line);
    setup.folder = folder;
    setup.subfolders = true;
    setup.pattern = "{project} - {template}";
    setup.existing = 1;
    return Answer(Pvx::RunGenerateBatch(setup), message, messageSize);
}

// Every document below the folder, classified against the workbook and
// re-synced in place when it fits one column.
extern "C" __attribute__((visibility("default"))) int KxvStandInPavoxResync(const char* workbook, const char* folder,
                                                                           char* message, int messageSize)
{
    if (!workbook || !folder || !message || messageSize <= 0) return -1;
    const Pvx::WorkbookSnapshot snapshot = Pvx::ReadWorkbookSnapshot(GS::UniString(workbook));
    if (!snapshot.ok) return -1;
    bool truncated = false;
    const std::vector<Pvx::Batch::FoundDocument> found = Pvx::Batch::FindDocuments(folder, true, 500, truncated);
    std::vector<std::string> paths;
    for (const Pvx::Batch::FoundDocument& f : found) paths.push_back(f.path);
    std::vector<Pvx::DocxPackage::Glance> glances;
    GS::UniString readMessage;
    Pvx::ReadDocuments(paths, snapshot.numberField, glances, readMessage);
    std::vector<Pvx::Batch::Column> columns;
    for (const Pvx::Batch::Project& p : snapshot.projects) columns.push_back({p.column, p.number});
    Pvx::ResyncSetup setup;
    setup.workbook = GS::UniString(workbook);
    setup.folder = folder;
    setup.subfolders = true;
    for (size_t i = 0; i < found.size() && i < glances.size(); ++i) {
        const bool open = Pvx::DocxPackage::WordOwnerFileExists(found[i].path);
        const Pvx::Batch::Classified c =
            Pvx::Batch::Classify(glances[i], Pvx::Batch::IsOnlineOnly(found[i].path), open, columns,
                                 snapshot.projects.front().fields);
        setup.documents.push_back({found[i].path, found[i].name,
                                   c.ticked ? columns[static_cast<size_t>(c.column)].name : "",
                                   c.ticked ? "" : Pvx::Batch::NotRunReason(c), open});
    }
    return Answer(Pvx::RunResyncBatch(setup), message, messageSize);
}
