#include "pvx/BatchRun.h"

#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "core/Ascii.h"
#include "pvx/BatchNames.h"
#include "pvx/DocxPackage.h"
#include "pvx/Utf8Path.h"

namespace Pvx::Batch {

namespace fs = std::filesystem;
using Core::LowerAscii;
using Utf8Path::PathOf;
using Utf8Path::Utf8Of;

namespace {

const char* const kStopped = "stopped before it";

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

int BatchResult::Attention() const
{
    int count = 0;
    for (const DocumentOutcome& o : outcomes)
        count += !o.missing.empty() || !o.split.empty() || !o.notUpdated.empty();
    return count;
}

BatchResult RunGenerate(const GenerateRequest& request, const GeneratePlan& plan, const std::string& version,
                        const Progress& progress)
{
    BatchResult result;
    const size_t total = static_cast<size_t>(plan.ToMake());
    size_t done = 0;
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
            outcome.message = kStopped;
            result.outcomes.push_back(std::move(outcome));
            continue;
        }
        const Template& templ = request.templates[planned.templateIndex];
        const Project& project = request.projects[planned.projectIndex];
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
            const DocxPackage::Result saved =
                copy.Save(project.fields, {project.column, project.number, FileName(templ.path), version},
                          planned.path);
            if (saved.ok) {
                TakeOutcome(saved, outcome);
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
    std::set<std::string> listed;
    size_t total = 0;
    for (const ResyncItem& item : request.items) {
        listed.insert(LowerAscii(Utf8Of(PathOf(item.path).lexically_normal())));
        total += item.project >= 0;
    }
    size_t done = 0;
    for (const ResyncItem& item : request.items) {
        DocumentOutcome outcome;
        outcome.name = item.name;
        outcome.path = item.path;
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
        if (request.copies && listed.count(LowerAscii(target))) {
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
                if (saved.written)
                    outcome.path = target;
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
