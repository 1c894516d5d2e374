/*
 * Turns a setup into a finished batch. On the main thread the workbook is read into a snapshot and
 * the setup's column headers are matched against it; a setup that no longer fits is refused before
 * any job starts. The work then runs on a second thread, and the two meet in ProgressRun: the job
 * announces a document through Next and, with a window, waits for the loop in Run to answer. Once
 * the thread is joined and the window closed, Finish writes the report and turns the outcomes into
 * a BatchSummary. Reading documents shares the thread and window but ignores cancelling and writes
 * no report.
 */
#include "pvx/BatchRunners.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "api/ACAPinc.h"
#include "core/Version.h"
#include "pvx/BatchNames.h"
#include "pvx/BatchReport.h"
#include "pvx/BatchRun.h"
#include "pvx/U8.h"
#include "pvx/WorkbookSnapshot.h"

namespace Pvx {

namespace {

constexpr size_t kQuietReading = 20;  // documents read without a window
// The longest the main thread waits before it looks at the cancel button again, even while one
// document takes long.
constexpr auto kPoll = std::chrono::milliseconds(40);

GS::UniString U(const std::string& utf8) { return GS::UniString(utf8.c_str()); }

// The maker's name and version the documents record.
std::string Producer() { return std::string("KESTRIX Vantor ") + Core::kAddOnVersionText; }

// The format must hold exactly one %s, which the text fills. Text from outside goes in this way,
// so that a percent sign in a file name isn't read as a format.
void Report(const char* format, bool alert, const std::string& text)
{
    ACAPI_WriteReport(GS::UniString(format), alert, text.c_str());
}

// Here the line is the format itself, so it must be fixed text without a percent sign.
void Report(const char* line, bool alert) { ACAPI_WriteReport(GS::UniString(line), alert); }

// One job on a thread of its own while the main thread shows the process
// window, advances it as the job reports and passes the cancel button on.
class ProgressRun {
public:
    // A count of 0 means no window: the job still runs on its own thread, but it never waits and
    // can't be cancelled.
    ProgressRun(const char* title, size_t count) : shown(count != 0)
    {
        if (!shown)
            return;
        const GS::UniString text = U(title);
        Int32 phases = static_cast<Int32>(count);
        API_ProcessControlTypeID type = API_MenuCommandDisabled;
        ACAPI_ProcessWindow_InitProcessWindow(&text, &phases, &type);
    }
    ~ProgressRun()
    {
        if (shown)
            ACAPI_ProcessWindow_CloseProcessWindow();
    }
    ProgressRun(const ProgressRun&) = delete;
    ProgressRun& operator=(const ProgressRun&) = delete;

    // False when the job threw.
    bool Run(const std::function<void()>& job)
    {
        bool failed = false;
        std::thread worker([&] {
            bool threw = false;
            // An exception that left the thread's function would end the whole process, so it is
            // caught here and reaches the caller as false.
            try {
                job();
            } catch (...) {
                threw = true;
            }
            const std::lock_guard<std::mutex> lock(mutex);
            failed = threw;
            // Set in the same locked step as the failure flag, as the last thing the job's thread
            // does for the loop below.
            finished = true;
            changed.notify_all();
        });
        // One round waits, looks at the button, shows the phases and answers the job. The round
        // that finds the job finished still runs to its end, so phases left pending are shown
        // before the join.
        for (bool done = false; !done;) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                // Wakes early when the job asks or has finished; otherwise it times out and the
                // round is made anyway.
                changed.wait_for(lock, kPoll, [this] { return finished || asking; });
                done = finished;
            }
            // The button is looked at before a waiting job is let go, so a
            // press stops it before the next document, never after it.
            if (shown && ACAPI_ProcessWindow_IsProcessCanceled() == APIERR_CANCEL)
                cancel = true;
            ShowPhases();
            const std::lock_guard<std::mutex> lock(mutex);
            if (asking) {
                asking = false;
                changed.notify_all();
            }
        }
        // The job holds references to the callers' local variables, so Run must not return before
        // the thread has ended.
        worker.join();
        return !failed;
    }

    // On the job's thread: announces one phase; false once the user cancelled.
    // With a window the job waits until the main thread has shown the phase
    // and looked at the cancel button.
    bool Next(size_t index, size_t count, const std::string& name)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The index counts from 0: index 2 of 10 with Plan.docx gives "3 of 10: Plan.docx".
        phaseText = std::to_string(index + 1) + " of " + std::to_string(count) + ": " + name;
        ++pending;
        // Without a window nobody needs to answer, so the job goes straight on and a later text
        // simply replaces this one.
        if (shown) {
            asking = true;
            changed.notify_all();
            changed.wait(lock, [this] { return !asking; });
        }
        // The flag is never cleared, so after one press each later call gives false too.
        return !cancel;
    }

    // Takes the text and the number of phases under the lock and calls the host after letting it
    // go.
    void ShowPhases()
    {
        std::string text;
        int taken = 0;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            text = phaseText;
            taken = pending;
            pending = 0;
        }
        if (!shown || taken <= 0)
            return;
        const GS::UniString phase = U(text);
        // The window counts its phases itself, so it is moved on once for each announcement. If
        // two were pending, both steps show the latest text.
        for (int i = 0; i < taken; ++i) {
            Int32 maximum = 1;
            bool percent = false;
            ACAPI_ProcessWindow_SetNextProcessPhase(&phase, &maximum, &percent);
        }
    }

    // Fixed by the constructor before the thread starts, so both threads read it without the lock.
    const bool shown;
    std::mutex mutex;
    std::condition_variable changed;
    std::string phaseText;  // guarded by mutex, as are the three below
    int pending = 0;
    bool asking = false;  // the job waits for its answer
    bool finished = false;
    // Atomic because the main thread sets it without holding the mutex while the job's thread may
    // be reading it.
    std::atomic<bool> cancel{false};
};

// The default summary has ok false and all counts 0, which tells a refused batch from one that ran
// and found nothing to do.
BatchSummary Refused() { return BatchSummary(); }

// Reports that the workbook is read and reads it; a snapshot that is not ok
// is reported as an alert.
WorkbookSnapshot ReadSnapshot(const char* readingLine, const GS::UniString& workbook)
{
    Report(readingLine, false, U8(workbook));
    WorkbookSnapshot snapshot = ReadWorkbookSnapshot(workbook);
    // The alert is all that happens here: the snapshot goes back either way, and the caller must
    // test ok itself before using it.
    if (!snapshot.ok)
        Report("%s", true, U8(snapshot.message));
    return snapshot;
}

// One batch on its thread behind the process window, which is closed when
// this returns; false when the batch threw.
bool RunBatch(const char* title, size_t count, Batch::BatchResult& result,
              const std::function<Batch::BatchResult(const Batch::Progress&)>& batch)
{
    ProgressRun run(title, count);
    return run.Run([&] {
        // The result is assigned only when the batch returns. If it throws, the result stays as
        // the caller made it, without the outcomes of documents already handled.
        result = batch([&](size_t done, size_t total, const std::string& name) { return run.Next(done, total, name); });
    });
}

BatchSummary Finish(const char* title, std::vector<std::string> lines, const Batch::BatchResult& result,
                    const std::string& folder, const char* stoppedLine)
{
    // A job that stopped on an error says so in the report too, so that no
    // one reads the counts below as what happened.
    if (stoppedLine)
        lines.push_back(stoppedLine);
    lines.push_back("");
    for (std::string& line : Batch::ReportLines(result))
        lines.push_back(std::move(line));
    lines.push_back("");
    lines.push_back(Batch::Summary(result) + ".");
    // An empty path means that the file couldn't be saved. The lines still go to the report window
    // and the batch still counts as having run.
    const std::string report = Batch::WriteReportFile(folder, title, lines);
    Report("-------------------------------", false);
    for (const std::string& line : lines)
        Report("%s", false, line);
    if (report.empty())
        Report("The report couldn't be saved in %s.", false, folder);
    else
        Report("Report: %s", false, report);

    BatchSummary summary;
    // True even when the job stopped on an error; jobFailed is what tells the two apart.
    summary.ok = true;
    using Kind = Batch::DocumentOutcome::Kind;
    // With 4 created, 1 replaced, 2 skipped and 3 not run, done is 5 and skipped is 5: documents
    // that were never reached count as skipped.
    summary.done = result.Count(Kind::Created) + result.Count(Kind::Replaced) + result.Count(Kind::Updated);
    summary.upToDate = result.Count(Kind::UpToDate);
    summary.skipped = result.Count(Kind::Skipped) + result.Count(Kind::NotRun);
    summary.failed = result.Count(Kind::Failed);
    summary.attention = result.Attention();
    summary.folder = U(folder);
    summary.report = U(report);
    summary.jobFailed = stoppedLine != nullptr;
    return summary;
}

}  // namespace

bool ReadDocuments(const std::vector<std::string>& paths, const GS::UniString& numberField,
                   std::vector<DocxPackage::Glance>& glances, GS::UniString& message)
{
    // 20 paths give a count of 0 and no window; 21 paths open one with 21 phases.
    ProgressRun run("Reading Documents", paths.size() > kQuietReading ? paths.size() : 0);
    const std::string field = U8(numberField);
    std::string text;
    bool read = false;
    const bool ran = run.Run([&] {
        read = DocxPackage::Peek(paths, field, glances, text, [&](size_t index, size_t count) {
            // Peek cannot be stopped: the answer is not passed on.
            run.Next(index, count, index < paths.size() ? Batch::FileName(paths[index]) : "");
        });
    });
    if (!ran) {
        text = "The documents couldn't be read (an unexpected error).";
        read = false;
    }
    message = U(text);
    return read;
}

BatchSummary RunGenerateBatch(const GenerateSetup& setup)
{
    const std::string workbook = U8(setup.workbook);
    const WorkbookSnapshot snapshot = ReadSnapshot("Generate Documents: reading %s", setup.workbook);
    if (!snapshot.ok)
        return Refused();
    Batch::GenerateRequest request;
    request.templates = setup.templates;
    request.folder = setup.folder;
    request.subfolders = setup.subfolders;
    request.pattern = setup.pattern;
    request.existing = setup.existing;
    // The setup names its columns by header, so each is looked up again in the workbook as it is
    // now. One missing header refuses the whole batch rather than leaving a project out.
    for (const std::string& header : setup.projects) {
        const Batch::Project* found = nullptr;
        for (const Batch::Project& project : snapshot.projects) {
            if (project.column == header)
                found = &project;  // the last of equal headers
        }
        if (!found) {
            Report("The workbook no longer has the column \"%s\". Open Generate Documents again.", true, header);
            return Refused();
        }
        request.projects.push_back(*found);
    }
    // The request goes into the plan and later into the run, so it must be complete here and stay
    // unchanged afterwards.
    const Batch::GeneratePlan plan = Batch::PlanGenerate(request, snapshot.fieldNames);
    if (!plan.problem.empty()) {
        Report("Generate Documents: %s", true, plan.problem);
        return Refused();
    }
    std::string templates;
    for (const Batch::Template& t : setup.templates)
        templates += (templates.empty() ? "" : ", ") + Batch::FileName(t.path);
    // A value other than 1 or 2 is described as skipping.
    const char* const existing = setup.existing == 1   ? "replaced, the old ones kept in Pvx Backups"
                                 : setup.existing == 2 ? "kept, the new ones get a number"
                                                       : "skipped";
    // Built before the batch runs, so the timestamp is that of the start.
    const std::vector<std::string> header{
        "Generate Documents \xC2\xB7 " + Batch::Timestamp(),
        "Workbook:       " + workbook,
        "Templates:      " + templates,
        "Folder:         " + setup.folder + (setup.subfolders ? " (a subfolder per project)" : ""),
        "File names:     " + setup.pattern,
        std::string("Existing files: ") + existing,
    };
    Batch::BatchResult result;
    // With nothing to make the count is 0: no window opens, but the batch still runs and its
    // report is written.
    const bool ran = RunBatch("Generate Documents", static_cast<size_t>(plan.ToMake()), result,
                              [&](const Batch::Progress& progress) {
                                  return Batch::RunGenerate(request, plan, Producer(), progress);
                              });
    const char* const stopped =
        "Generate Documents stopped on an unexpected error. Check the folder before generating again.";
    if (!ran)
        Report(stopped, true);
    return Finish("Generate", header, result, setup.folder, ran ? nullptr : stopped);
}

BatchSummary RunResyncBatch(const ResyncSetup& setup)
{
    const std::string workbook = U8(setup.workbook);
    const WorkbookSnapshot snapshot = ReadSnapshot("Re-sync Documents: reading %s", setup.workbook);
    if (!snapshot.ok)
        return Refused();
    Batch::ResyncRequest request;
    request.copies = setup.copies;
    request.copiesFolder = setup.copiesFolder;
    for (const ResyncSetup::Document& document : setup.documents) {
        // Project -1 marks a document that isn't updated. It stays in the request with its reason.
        Batch::ResyncItem item{document.path, document.name, -1, document.reason, document.openInWord};
        if (!document.column.empty()) {
            // Each column enters the request once and items refer to it by index. Documents with
            // columns B, A, B give the projects B, A and the indexes 0, 1, 0.
            for (size_t k = 0; k < request.projects.size() && item.project < 0; ++k) {
                if (request.projects[k].column == document.column)
                    item.project = static_cast<int>(k);
            }
            if (item.project < 0) {
                for (const Batch::Project& project : snapshot.projects) {
                    if (project.column != document.column)
                        continue;  // the first of equal headers
                    item.project = static_cast<int>(request.projects.size());
                    request.projects.push_back(project);
                    break;
                }
            }
            // Still negative here means that neither the request nor the snapshot has the column.
            if (item.project < 0) {
                Report("The workbook no longer has the column \"%s\". Open Re-sync Documents again.", true,
                       document.column);
                return Refused();
            }
        }
        request.items.push_back(std::move(item));
    }
    // Where the report goes: the copies' folder, else the chosen folder, else the folder of the
    // first document when they were chosen one by one.
    std::string folder = setup.copies ? setup.copiesFolder : setup.folder;
    if (folder.empty() && !setup.documents.empty())
        folder = Batch::ParentFolder(setup.documents.front().path);
    const std::vector<std::string> header{
        "Re-sync Documents \xC2\xB7 " + Batch::Timestamp(),
        "Workbook:  " + workbook,
        "Documents: " + (setup.folder.empty() ? std::to_string(setup.documents.size()) + " chosen"
                                              : setup.folder + (setup.subfolders ? " (with subfolders)" : "")),
        "Saved:     " + (setup.copies ? "as copies in " + setup.copiesFolder
                                      : std::string("in place; each changed document is kept in Pvx Backups first")),
    };
    // Only documents with a project count as phases: three documents, one of them without a
    // column, give 2.
    size_t count = 0;
    for (const Batch::ResyncItem& item : request.items)
        count += item.project >= 0;
    Batch::BatchResult result;
    const bool ran = RunBatch("Re-sync Documents", count, result, [&](const Batch::Progress& progress) {
        return Batch::RunResync(request, Producer(), progress);
    });
    const char* const stopped =
        "Re-sync Documents stopped on an unexpected error. Check the documents before re-syncing again.";
    if (!ran)
        Report(stopped, true);
    return Finish("Re-sync", header, result, folder, ran ? nullptr : stopped);
}

}  // namespace Pvx
