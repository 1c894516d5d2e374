/*
 * Turns the outcomes of a batch into text and puts finished lines into a new file. ReportLines and
 * Summary both read the same outcomes, one document by document, the other as counts per kind.
 * WriteReportFile knows nothing of the result: the caller passes it the lines, so what goes into
 * the file is decided there. The words for a kind come from two tables indexed by the enum's
 * numbers, so a change to DocumentOutcome::Kind has to be followed in both. No state is kept
 * between calls.
 */
#include "pvx/BatchReport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "pvx/BatchNames.h"
#include "pvx/Utf8Path.h"

namespace Pvx::Batch {

namespace fs = std::filesystem;
using Utf8Path::PathOf;
using Utf8Path::Utf8Of;

namespace {

constexpr size_t kWordColumn = 13;
constexpr int kMaxReportNumber = 99;
const char* const kDot = " \xC2\xB7 ";

// The table follows the order of the enumerators. A value outside the enum gives an empty word
// instead of reading past the table.
const char* Word(DocumentOutcome::Kind kind)
{
    static const char* const kWords[] = {"Created", "Replaced", "Updated", "Up to date",
                                         "Skipped", "Failed",   "Not run"};
    return kind >= 0 && kind <= DocumentOutcome::NotRun ? kWords[kind] : "";
}

// Shortens the backup's path to what is seen from the document's folder: for /a/x.docx and
// /a/old/x.docx it gives "old/x.docx". Where no relative path can be formed, as between a relative
// and an absolute path, the full one is shown.
std::string BackupShown(const DocumentOutcome& outcome)
{
    const std::string relative = Utf8Of(PathOf(outcome.backup).lexically_relative(PathOf(outcome.path).parent_path()));
    return relative.empty() ? outcome.backup : relative;
}

std::string Placeholders(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) {
        if (!text.empty())
            text += ", ";
        text += "{{" + name + "}}";
    }
    return text;
}

std::string Counted(int n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Writes the whole content into a file that must not exist yet.
bool WriteNew(const fs::path& path, const std::string& content)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = true;
    // A write may take only part of the data, so the loop goes on from what was taken. An
    // interrupted call is repeated; a return of 0 counts as a failure, since it would otherwise
    // loop forever.
    for (size_t done = 0; ok && done < content.size();) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<size_t>(n);
    }
    // The close comes first in the expression so that it also runs after a failed write; its own
    // error fails the report too. A partly written file is then removed.
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        ::unlink(path.c_str());
    return ok;
}

}  // namespace

std::vector<std::string> ReportLines(const BatchResult& result)
{
    std::vector<std::string> lines;
    const std::string indent(kWordColumn, ' ');
    for (const DocumentOutcome& o : result.outcomes) {
        std::string line = Word(o.kind);
        // Pads the word to the name column, with at least one blank should a word ever fill it:
        // "Up to date" has 10 characters, so max(13, 11) - 10 gives 3 blanks.
        line.append(std::max(kWordColumn, line.size() + 1) - line.size(), ' ');
        line += o.name;
        std::string detail;
        switch (o.kind) {
        case DocumentOutcome::Created:
        case DocumentOutcome::Replaced:
            detail = Counted(o.changed, "field", "fields");
            if (!o.backup.empty())
                detail += kDot + std::string("old file kept as ") + BackupShown(o);
            break;
        case DocumentOutcome::Updated:
            detail = std::to_string(o.changed) + " updated, " + std::to_string(o.unchanged) + " unchanged";
            if (!o.backup.empty())
                detail += kDot + std::string("backup ") + BackupShown(o);
            break;
        // The remaining kinds explain themselves through their message, and no field counts are
        // shown for them.
        default:
            detail = o.message;
            // A copy can replace an earlier copy of the same name: say where that went.
            if (!o.backup.empty())
                detail += kDot + std::string("backup ") + BackupShown(o);
        }
        if (!detail.empty())
            line += kDot + detail;
        lines.push_back(line);
        if (!o.missing.empty())
            lines.push_back(indent + "no field in the workbook: " + Placeholders(o.missing));
        if (!o.split.empty())
            lines.push_back(indent + "split by formatting, retype each in one go: " + Placeholders(o.split));
        for (const std::string& reason : o.notUpdated)
            lines.push_back(indent + "not updated: " + reason);
    }
    return lines;
}

std::string Summary(const BatchResult& result)
{
    static const char* const kWords[] = {"created", "replaced", "updated",          "up to date",
                                         "skipped", "failed",   "not run (stopped)"};
    std::string text;
    // Kinds come in enum order and those without documents are left out: two created and one not
    // run give "2 created, 1 not run (stopped)".
    for (int kind = DocumentOutcome::Created; kind <= DocumentOutcome::NotRun; ++kind) {
        const int n = result.Count(static_cast<DocumentOutcome::Kind>(kind));
        if (n == 0)
            continue;
        if (!text.empty())
            text += ", ";
        text += std::to_string(n) + " " + kWords[kind];
    }
    return text.empty() ? "No documents" : text;
}

std::string WriteReportFile(const std::string& folder, const std::string& title, const std::vector<std::string>& lines)
{
    const std::string base = "Pvx " + title + " Report " + Stamp("%Y-%m-%d %H.%M");
    std::string content = "\xEF\xBB\xBF";
    for (const std::string& line : lines)
        content += line + "\n";
    // A name taken between the look and the write is never written over:
    // the file is created only when it does not exist.
    for (int n = 1; n <= kMaxReportNumber; ++n) {
        // The first try has no number, the second ends in " (2)". Only a name seen as taken leads
        // to the next number; a failed write ends the search with "".
        const std::string path = Join(folder, n == 1 ? base + ".txt" : base + " (" + std::to_string(n) + ").txt");
        if (FileExists(path))
            continue;
        return WriteNew(PathOf(path), content) ? path : "";
    }
    return "";
}

}  // namespace Pvx::Batch
