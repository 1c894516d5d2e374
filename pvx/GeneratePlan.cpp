/*
 * Turns a request for documents into a list of what would be written where, without creating or
 * changing a file. The request is checked first, then one document is named for each project and
 * template, and only when the whole set of names is settled is the disk consulted about existing
 * files. A map from file key to position in the document list runs through these steps: it exposes
 * two documents with one name and later keeps numbered names apart. The first problem found ends
 * the planning with a single sentence in place of a list.
 */
#include "pvx/GeneratePlan.h"

#include <map>

#include "pvx/BatchNames.h"
#include "pvx/DocxPackage.h"
#include "pvx/Utf8Path.h"

namespace Pvx::Batch {

using Utf8Path::FileKey;
using Utf8Path::PathOf;
using Utf8Path::Utf8Of;

namespace {

constexpr int kMaxNumber = 9999;

// A refused plan carries no documents and zero counts, so ToMake gives 0 for it.
GeneratePlan Refused(std::string problem)
{
    GeneratePlan plan;
    plan.problem = std::move(problem);
    return plan;
}

// A free numbered name beside the document, or false when 2 to 9999 are taken.
bool TakeNumberedName(PlannedDocument& document, std::map<std::string, size_t>& keys, size_t index)
{
    // The folder part of the relative name is kept: "A/Report.docx" can only become another name
    // under "A/".
    const std::string stem = BaseName(document.path);
    const size_t slash = document.name.rfind('/');
    const std::string prefix = slash == std::string::npos ? "" : document.name.substr(0, slash + 1);
    const std::string folder = ParentFolder(document.path);
    for (int n = 2; n <= kMaxNumber; ++n) {
        const std::string candidate = NumberedStem(stem, n) + ".docx";
        const std::string path = Join(folder, candidate);
        const std::string key = FileKey(path);
        // The disk alone is not enough: a name planned earlier in this run has no file yet and is
        // known only through `keys`. The key of the old name stays in the map, so no other
        // document can take it either.
        if (FileExists(path) || keys.count(key))
            continue;
        keys[key] = index;
        document.path = path;
        document.name = prefix + candidate;
        return true;
    }
    return false;
}

}  // namespace

// Relies on the order of PlannedDocument::Action: the values that write (0 to 2) come before
// SkipExisting. A new action has to be placed on the right side of it.
int GeneratePlan::ToMake() const
{
    int count = 0;
    for (const PlannedDocument& d : documents)
        count += d.action < PlannedDocument::SkipExisting;
    return count;
}

GeneratePlan PlanGenerate(const GenerateRequest& request, const std::vector<std::string>& fieldNames)
{
    if (std::string problem = CheckPattern(request.pattern, fieldNames); !problem.empty())
        return Refused(problem);
    if (!FolderExists(request.folder))
        return Refused("The folder " + Quoted(FileName(request.folder)) + " isn't there any more. Choose it again.");
    for (const Template& t : request.templates) {
        if (!FileExists(t.path))
            return Refused(Quoted(FileName(t.path)) + " isn't where it was. Remove it, then add it again.");
    }
    // Read once, so that a run planned across midnight gives one date to every name.
    const std::string date = request.date.empty() ? Today() : request.date;

    GeneratePlan plan;
    std::map<std::string, size_t> keys;
    for (size_t i = 0; i < request.projects.size(); ++i) {
        const Project& project = request.projects[i];
        const std::string subfolder = request.subfolders ? SafeFileName(project.column, "Project") : "";
        for (size_t j = 0; j < request.templates.size(); ++j) {
            NameParts parts;
            parts.project = project.column;
            parts.templateName = request.templates[j].name;
            parts.date = date;
            parts.fields = &project.fields;
            const std::string fileName = ExpandPattern(request.pattern, parts);
            const std::string name = subfolder.empty() ? fileName : subfolder + "/" + fileName;
            const std::string path = Join(request.folder, name);
            const std::string key = FileKey(path);
            // Each project and template pair comes up once, so a clash with the same template must
            // come from another project, and one with the same project from another template. That
            // tells which placeholder the pattern lacks.
            if (const auto clash = keys.find(key); clash != keys.end()) {
                const PlannedDocument& earlier = plan.documents[clash->second];
                if (earlier.templateIndex == j)
                    return Refused("Add {project} to the file names: " + Quoted(fileName) +
                                   " would be the name for several projects.");
                if (earlier.projectIndex == i)
                    return Refused("Add {template} to the file names: " + Quoted(fileName) +
                                   " would be the name for several templates.");
                return Refused("Two documents would be named " + Quoted(fileName) +
                               ". Add {project} and {template} to the file names.");
            }
            // The index is taken before the push, so it is the position the new document gets.
            keys[key] = plan.documents.size();
            plan.documents.push_back({j, i, path, name, PlannedDocument::New});
        }
    }
    // Applies under each policy for existing files, even the one that would skip the document.
    for (const PlannedDocument& document : plan.documents) {
        const std::string key = FileKey(document.path);
        for (const Template& t : request.templates) {
            if (key == FileKey(Utf8Of(PathOf(t.path).lexically_normal())))
                return Refused(Quoted(FileName(document.path)) +
                               " would replace the template. Choose another folder or other file names.");
        }
    }
    // Runs after every planned name is in `keys`; otherwise a numbered name could take one that a
    // later document needs.
    for (size_t k = 0; k < plan.documents.size(); ++k) {
        PlannedDocument& document = plan.documents[k];
        if (!FileExists(document.path))
            continue;
        ++plan.existingCount;
        // Counted under every policy, though only replacing depends on it.
        const bool open = DocxPackage::WordOwnerFileExists(document.path);
        plan.openInWordCount += open;
        if (request.existing == 1) {
            document.action = open ? PlannedDocument::SkipOpenInWord : PlannedDocument::Replace;
        } else if (request.existing == 2) {
            // With every numbered name taken, the document is skipped as under
            // policy 0: the existing file is never written over.
            document.action =
                TakeNumberedName(document, keys, k) ? PlannedDocument::Numbered : PlannedDocument::SkipExisting;
        } else {
            document.action = PlannedDocument::SkipExisting;
        }
    }
    return plan;
}

}  // namespace Pvx::Batch
