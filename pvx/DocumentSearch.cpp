/*
 * Finds Word documents in a folder, matches them to workbook columns and words the outcome.
 * FindDocuments only walks the file system; Classify opens no file and works on a Glance the
 * caller passes in, comparing its recorded data with the columns. The resulting status, column and
 * detail then feed StatusText for a short label and NotRunReason for an explanation. No state is
 * kept between calls.
 */
#include "pvx/DocumentSearch.h"

#include <algorithm>
#include <filesystem>

#include "core/Ascii.h"
#include "pvx/BatchNames.h"
#include "pvx/Utf8Path.h"

namespace Pvx::Batch {

namespace fs = std::filesystem;
using Core::LowerAscii;
using Utf8Path::Utf8Of;

namespace {

// Counts every entry met, folders and unlisted files included, so a huge tree ends the walk even
// if it holds few documents.
constexpr size_t kMaxVisited = 50000;
constexpr int kMaxDepth = 8;

// Names starting with "~$" are the owner files Word keeps beside an open document. If the file
// status can't be read, the entry counts as not regular and is left out.
bool Listed(const fs::directory_entry& entry)
{
    const std::string name = Utf8Of(entry.path().filename());
    if (name.empty() || name[0] == '.' || name.compare(0, 2, "~$") == 0 || !EndsWithDocx(name))
        return false;
    std::error_code ec;
    return entry.is_regular_file(ec);
}

// The one entry of a list that decides, or -1 for none and -2 for several.
int OneOf(const std::vector<int>& list) { return list.empty() ? -1 : list.size() == 1 ? list[0] : -2; }

// Expects the result of OneOf: an index sets the column and the given status, while -1 and -2 set
// a status and leave the column untouched.
void Decide(Classified& c, int found, Status one)
{
    if (found >= 0) {
        c.status = one;
        c.column = found;
    } else {
        c.status = found == -1 ? NotInWorkbook : SeveralColumnsFit;
    }
}

}  // namespace

std::vector<FoundDocument> FindDocuments(const std::string& folder, bool subfolders, size_t maxCount, bool& truncated)
{
    truncated = false;
    std::vector<FoundDocument> found;
    if (!FolderExists(folder))
        return found;
    const fs::path root = Utf8Path::PathOf(folder);
    size_t visited = 0;
    const auto add = [&](const fs::directory_entry& entry) {
        if (Listed(entry))
            found.push_back({Utf8Of(entry.path()), Utf8Of(entry.path().lexically_relative(root))});
    };
    // An iteration error ends the loop without throwing, and the documents found so far are kept.
    std::error_code ec;
    const auto options = fs::directory_options::skip_permission_denied;
    if (subfolders) {
        fs::recursive_directory_iterator it(root, options, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            if (++visited > kMaxVisited) {
                truncated = true;
                break;
            }
            const fs::directory_entry& entry = *it;
            std::error_code statusError;
            if (entry.is_directory(statusError)) {
                const std::string name = Utf8Of(entry.path().filename());
                // is_directory follows symbolic links, so a link to a folder gets here too and has
                // to be refused by its own test. Entries directly in the root have depth 0.
                const bool enter = !name.empty() && name[0] != '.' && name != "Pvx Backups" &&
                                   !entry.is_symlink(statusError) && it.depth() < kMaxDepth;
                if (!enter)
                    it.disable_recursion_pending();
                continue;
            }
            add(entry);
        }
    } else {
        fs::directory_iterator it(root, options, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            if (++visited > kMaxVisited) {
                truncated = true;
                break;
            }
            add(*it);
        }
    }
    // The exact name breaks ties between names that differ only in case, which keeps the order the
    // same from run to run.
    std::sort(found.begin(), found.end(), [](const FoundDocument& a, const FoundDocument& b) {
        const std::string ka = LowerAscii(a.name);
        const std::string kb = LowerAscii(b.name);
        return ka != kb ? ka < kb : a.name < b.name;
    });
    // Cutting after the sort keeps the first names in order, not the first ones the file system
    // returned.
    if (found.size() > maxCount) {
        found.resize(maxCount);
        truncated = true;
    }
    return found;
}

Classified Classify(const DocxPackage::Glance& glance, bool onlineOnly, bool openInWord,
                    const std::vector<Column>& columns, const std::vector<DocxXml::Field>& fields)
{
    Classified c;
    // Tested before the glance, whose content plays no part for an online-only file.
    if (onlineOnly) {
        c.status = OnlineOnly;
        return c;
    }
    if (!glance.readable)
        return c;
    const std::string column = Trim(glance.info.column);
    const std::string number = Trim(glance.info.number);
    const std::string version = Trim(glance.info.version);
    if (column.empty() && number.empty() && version.empty() && !DocxXml::HasFieldBookmark(glance.bookmarks, fields)) {
        c.status = NotFromPvx;
        return c;
    }
    c.madeByTool = true;
    if (!column.empty() || !number.empty()) {
        // Three grades of match. A column that fits by number and name beats one that fits by
        // number, which beats one that fits by name.
        std::vector<int> both, byNumber, byName;
        for (size_t k = 0; k < columns.size(); ++k) {
            const bool numberHit = !number.empty() && SameText(columns[k].number, number);
            const bool nameHit = !column.empty() && Trim(columns[k].name) == column;
            const int index = static_cast<int>(k);
            if (numberHit && nameHit)
                both.push_back(index);
            if (numberHit)
                byNumber.push_back(index);
            if (nameHit)
                byName.push_back(index);
        }
        // The best non-empty list decides alone. If the number fits columns 2 and 5 and the name
        // only 5, both holds just 5 and it wins; if the name fits neither, the result is
        // SeveralColumnsFit.
        Decide(c, OneOf(!both.empty() ? both : !byNumber.empty() ? byNumber : byName), WillUpdate);
        c.detail = column.empty() ? number : column;
    } else {
        const std::string shown = Trim(glance.info.numberShown);
        if (shown.empty()) {
            c.status = NoProjectRecorded;
        } else {
            std::vector<int> exact, contained;
            for (size_t k = 0; k < columns.size(); ++k) {
                if (Trim(columns[k].number).empty())
                    continue;
                // An exact match outranks a number at the end of the shown text: for "A 12", a
                // column numbered "A 12" wins over one numbered "12".
                if (SameText(columns[k].number, shown))
                    exact.push_back(static_cast<int>(k));
                else if (BookmarkHasNumber(shown, columns[k].number))
                    contained.push_back(static_cast<int>(k));
            }
            Decide(c, OneOf(!exact.empty() ? exact : contained), ByProjectNumber);
            c.detail = shown;
        }
    }
    c.ticked = c.status == WillUpdate || c.status == ByProjectNumber;
    // Comes last so that the status replaces the match result while column and detail stay filled
    // in. The early returns above keep their own status even for an open document.
    if (openInWord) {
        c.status = OpenInWord;
        c.ticked = false;
    }
    return c;
}

const char* StatusText(Status status)
{
    // Indexed by the Status value, so the order here must follow the enum, with CantBeRead last.
    static const char* const kWords[] = {"Will update",         "By Project Number",   "No project recorded",
                                         "Not in the workbook", "Several columns fit", "Open in Word",
                                         "Not from Pvx",        "Online only",         "Can't be read"};
    return status >= 0 && status <= CantBeRead ? kWords[status] : "";
}

std::string NotRunReason(const Classified& classified)
{
    switch (classified.status) {
    case NoProjectRecorded:
        return "not ticked (no project recorded)";
    case NotInWorkbook:
        return "not ticked (made for " + Quoted(classified.detail) + ", not in the workbook)";
    case SeveralColumnsFit:
        return "not ticked (several columns fit " + Quoted(classified.detail) + ")";
    case OpenInWord:
        return "not ticked (open in Word)";
    case NotFromPvx:
        return "not made by Pvx";
    case OnlineOnly:
        return "online only: download it first";
    case CantBeRead:
        return "can't be read as a Word document";
    // WillUpdate and ByProjectNumber end here: they had a match, so there is no further reason to
    // give.
    default:
        return "not ticked";
    }
}

// True if the text ends with the number, ignoring ASCII case and outer blanks, and the number
// starts there as a whole word. "Project: 1234" has 1234 but not 234, since a 1 stands before it.
bool BookmarkHasNumber(const std::string& text, const std::string& number)
{
    const std::string t = LowerAscii(Trim(text));
    const std::string n = LowerAscii(Trim(number));
    if (n.empty() || n.size() > t.size() || t.compare(t.size() - n.size(), n.size(), n) != 0)
        return false;
    if (t.size() == n.size())
        return true;
    // The sizes differ at this point, so a character before the number exists.
    const char before = t[t.size() - n.size() - 1];
    return before == '\t' || before == ' ' || before == '#' || before == ':';
}

}  // namespace Pvx::Batch
