/*
 * Carries out a generate plan or a re-sync list one document at a time and records what became of
 * each. Both runs work alike: entries not to be written are skipped, the progress callback is
 * asked, then a chain of checks ends in a save, and the first check that fails supplies the
 * message. Once the callback has said stop, the loop still goes through the remaining entries, so
 * that they too appear in the result. Generate opens each template once and fills copies of it,
 * with SaveNew for documents that are not to replace anything; re-sync opens each document itself.
 */
#include "pvx/BatchRun.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "pvx/BatchNames.h"
#include "pvx/DocxPackage.h"
#include "pvx/Utf8Path.h"

namespace Pvx::Batch {

namespace fs = std::filesystem;
using Utf8Path::FileKey;
using Utf8Path::PathOf;
using Utf8Path::Utf8Of;

namespace {

const char* const kStopped = "stopped before it";

// Creates missing folders along the whole path. The folder is looked for again afterwards, since
// the absence of an error alone does not show that a folder is there; in that case the message
// says "not a directory" in the system's words.
bool MakeParentFolder(const std::string& target, std::string& error)
{
    const std::string folder = ParentFolder(target);
    if (FolderExists(folder))
        return true;
    std::error_code ec;
    fs::create_directories(PathOf(folder), ec);
    if (!ec && FolderExists(folder))
        return true;
    error = "Couldn't create the folder " + Quoted(FileName(folder)) + " (" +
            (ec ? ec.message() : std::make_error_code(std::errc::not_a_directory).message()) + ").";
    return false;
}

// Device and inode together identify a file, whatever name it is reached by.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the path is still the empty file taken for a new document.
bool StillTaken(const std::string& path, const struct stat& taken)
{
    struct stat now { };
    return ::lstat(path.c_str(), &now) == 0 && SameFile(now, taken) && now.st_size == 0;
}

// Writes a new document without ever replacing a file. The name is taken
// with O_EXCL first, so that a file that came after the plan, or that the
// file system finds under another spelling, is reported; the package is
// saved under a name of its own beside it and moved over the empty file
// once that is still the one taken.
DocxPackage::Result SaveNew(DocxPackage& package, const std::vector<DocxXml::Field>& fields,
                            const DocxPackage::Project& project, const std::string& path)
{
    DocxPackage::Result result;
    const int taken = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (taken < 0) {
        // Kept at once, because building the message below may itself change errno.
        const int failure = errno;
        result.error = failure == EEXIST ? "another file of this name is there now; it was not replaced"
                                         : "Couldn't write into the folder of " + Quoted(FileName(path)) + " (" +
                                               std::strerror(failure) + ").";
        return result;
    }
    // The identity is read from the open descriptor, not from the path, so it is that of the file
    // just created even if the name has changed hands since.
    struct stat info { };
    const bool known = ::fstat(taken, &info) == 0;
    ::close(taken);
    std::error_code ec;
    if (!known) {
        fs::remove(PathOf(path), ec);
        result.error = "Couldn't write into the folder of " + Quoted(FileName(path)) + ".";
        return result;
    }
    // The inode number keeps the name apart from those of other documents being written in the
    // same folder: inode 4711 gives ".pvx-new-4711.docx". Being in the same folder also keeps the
    // later rename within one file system.
    const std::string stagedName = ".pvx-new-" + std::to_string(info.st_ino) + ".docx";
    const std::string staged = Join(ParentFolder(path), stagedName);
    fs::remove(PathOf(staged), ec);  // a leftover of a run that stopped
    result = package.Save(fields, project, staged);
    // Looked at after the save, which is the long step, and right before the rename, which would
    // replace whatever has the name.
    if (result.ok && !StillTaken(path, info)) {
        result = DocxPackage::Result();
        result.error = "another file of this name came while it was written; it was not replaced";
    } else if (result.ok) {
        fs::rename(PathOf(staged), PathOf(path), ec);
        if (!ec)
            return result;
        result = DocxPackage::Result();
        result.error = "Couldn't write " + Quoted(FileName(path)) + " (" + ec.message() + ").";
    }
    // The messages name the document, not the name it was saved under.
    for (size_t at; (at = result.error.find(stagedName)) != std::string::npos;)
        result.error.replace(at, stagedName.size(), FileName(path));
    // Reached only on failure. The staged file goes in any case, the empty one only while it is
    // still the one taken here; a file that somebody else put there stays.
    fs::remove(PathOf(staged), ec);
    if (StillTaken(path, info))
        fs::remove(PathOf(path), ec);
    return result;
}

// Copies the counts and lists of a save that succeeded. Kind and message are left to the caller,
// as they depend on the kind of run.
void TakeOutcome(const DocxPackage::Result& result, DocumentOutcome& outcome)
{
    outcome.changed = static_cast<int>(result.outcome.changed.size());
    outcome.unchanged = DocxXml::UnchangedFields(result.outcome);
    outcome.missing = result.outcome.missing;
    outcome.split = result.outcome.split;
    outcome.backup = result.backup;
    for (const DocxXml::Skip& skip : result.outcome.skips)
        outcome.notUpdated.push_back(DocxXml::Describe(skip));
}

// Asks the callback before a document; false once the run is stopped.
bool GoOn(BatchResult& result, const Progress& progress, size_t done, size_t total, const std::string& path)
{
    if (!result.stopped && progress && !progress(done, total, FileName(path)))
        result.stopped = true;
    return !result.stopped;
}

// Whether the path lies inside the folder, compared lexically.
bool Inside(const std::string& path, const std::string& folder)
{
    const fs::path relative = PathOf(path).lexically_normal().lexically_relative(PathOf(folder).lexically_normal());
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

}  // namespace

int BatchResult::Count(DocumentOutcome::Kind kind) const
{
    int count = 0;
    for (const DocumentOutcome& o : outcomes)
        count += o.kind == kind;
    return count;
}

// A document counts once, however many of the three lists have entries.
int BatchResult::Attention() const
{
    int count = 0;
    for (const DocumentOutcome& o : outcomes)
        count += !o.missing.empty() || !o.split.empty() || !o.notUpdated.empty();
    return count;
}

// The plan's indexes are used unchecked, so the plan has to belong to this very request. Skipped
// documents do not advance the progress count; failed ones do.
BatchResult RunGenerate(const GenerateRequest& request, const GeneratePlan& plan, const std::string& version,
                        const Progress& progress)
{
    BatchResult result;
    const size_t total = static_cast<size_t>(plan.ToMake());
    size_t done = 0;
    // A template is opened when the first document needs it. A failed opening is remembered as
    // well, so that every further document of that template gets the same message without another
    // try.
    std::map<size_t, std::unique_ptr<DocxPackage>> opened;
    std::map<size_t, std::string> openErrors;
    for (const PlannedDocument& planned : plan.documents) {
        DocumentOutcome outcome;
        outcome.name = planned.name;
        outcome.path = planned.path;
        if (planned.action == PlannedDocument::SkipExisting || planned.action == PlannedDocument::SkipOpenInWord) {
            outcome.kind = DocumentOutcome::Skipped;
            outcome.message = planned.action == PlannedDocument::SkipExisting ? "already exists"
                                                                              : "already exists and is open in Word";
            result.outcomes.push_back(std::move(outcome));
            continue;
        }
        if (!GoOn(result, progress, done, total, planned.path)) {
            // The kind stays at its default, NotRun.
            outcome.message = kStopped;
            result.outcomes.push_back(std::move(outcome));
            continue;
        }
        const Template& templ = request.templates[planned.templateIndex];
        const Project& project = request.projects[planned.projectIndex];
        // Failed is assumed from here on; only a successful save changes it, so every branch that
        // leaves early just has to set its message.
        outcome.kind = DocumentOutcome::Failed;
        if (!opened.count(planned.templateIndex) && !openErrors.count(planned.templateIndex)) {
            auto package = std::make_unique<DocxPackage>();
            if (package->Open(templ.path, DocxPackage::Generate))
                opened[planned.templateIndex] = std::move(package);
            else
                openErrors[planned.templateIndex] = package->error;
        }
        std::string error;
        if (const auto failed = openErrors.find(planned.templateIndex); failed != openErrors.end()) {
            outcome.message = failed->second;
        } else if (DocxPackage copy; !copy.OpenCopy(*opened[planned.templateIndex])) {
            outcome.message = copy.error;
        } else if (!MakeParentFolder(planned.path, error)) {
            outcome.message = error;
        } else {
            const DocxPackage::Project stamp{project.column, project.number, FileName(templ.path), version};
            // Only a planned replacement may write over a file. Everything else goes through
            // SaveNew, which refuses when the name has been taken since the plan was made.
            const DocxPackage::Result saved = planned.action == PlannedDocument::Replace
                                                  ? copy.Save(project.fields, stamp, planned.path)
                                                  : SaveNew(copy, project.fields, stamp, planned.path);
            if (saved.ok) {
                TakeOutcome(saved, outcome);
                // Decided by what the save did, not by the plan: a planned replacement that left
                // no backup is reported as created.
                outcome.kind = saved.backup.empty() ? DocumentOutcome::Created : DocumentOutcome::Replaced;
            } else {
                outcome.message = saved.error;
            }
        }
        result.outcomes.push_back(std::move(outcome));
        ++done;
    }
    return result;
}

BatchResult RunResync(const ResyncRequest& request, const std::string& version, const Progress& progress)
{
    BatchResult result;
    // The keys of all listed documents are collected before the first write, so that a copy is
    // also checked against documents that come later in the list.
    std::set<std::string> listed;
    size_t total = 0;
    for (const ResyncItem& item : request.items) {
        listed.insert(FileKey(Utf8Of(PathOf(item.path).lexically_normal())));
        total += item.project >= 0;
    }
    size_t done = 0;
    for (const ResyncItem& item : request.items) {
        DocumentOutcome outcome;
        outcome.name = item.name;
        outcome.path = item.path;
        // Covers the -1 of an item without a project as well as an index past the end, which would
        // otherwise read outside the vector.
        if (item.project < 0 || static_cast<size_t>(item.project) >= request.projects.size()) {
            outcome.kind = DocumentOutcome::Skipped;
            outcome.message = item.reason;
            result.outcomes.push_back(std::move(outcome));
            continue;
        }
        if (!GoOn(result, progress, done, total, item.path)) {
            outcome.message = kStopped;
            result.outcomes.push_back(std::move(outcome));
            continue;
        }
        const Project& project = request.projects[static_cast<size_t>(item.project)];
        const std::string target = request.copies ? Join(request.copiesFolder, item.name) : item.path;
        std::string error;
        DocxPackage package;
        outcome.kind = DocumentOutcome::Failed;
        // The refusals come before the package is opened and the folder made, so a refused item
        // leaves nothing behind on disk.
        if (request.copies && listed.count(FileKey(target))) {
            outcome.message = "the copy would replace " + Quoted(FileName(target)) + ", a document in the list";
        } else if (request.copies && !Inside(target, request.copiesFolder)) {
            // A listed name never leads out of the copies folder.
            outcome.message = "the copy would be written outside the folder " + Quoted(FileName(request.copiesFolder));
        } else if (!request.copies && !item.openInWord && DocxPackage::WordOwnerFileExists(item.path)) {
            outcome.kind = DocumentOutcome::Skipped;
            outcome.message = "open in Word";
        } else if (!package.Open(item.path, DocxPackage::Resync)) {
            outcome.message = package.error;
        } else if (!MakeParentFolder(target, error)) {
            outcome.message = error;
        } else {
            const DocxPackage::Result saved =
                package.Save(project.fields, {project.column, project.number, "", version}, target);
            if (saved.ok) {
                TakeOutcome(saved, outcome);
                // When nothing was written, the path remains that of the source, so the outcome
                // does not point to a copy that was not made.
                if (saved.written)
                    outcome.path = target;
                // A document written in place counts as updated even with no changed value. A copy
                // needs at least one: with 0 changed it is up to date, with the message "no value
                // changed, copy saved".
                if (saved.written && (!request.copies || outcome.changed > 0)) {
                    outcome.kind = DocumentOutcome::Updated;
                } else {
                    outcome.kind = DocumentOutcome::UpToDate;
                    outcome.message = saved.written ? "no value changed, copy saved" : "no value changed, not written";
                }
            } else {
                outcome.message = saved.error;
            }
        }
        result.outcomes.push_back(std::move(outcome));
        ++done;
    }
    return result;
}

}  // namespace Pvx::Batch
