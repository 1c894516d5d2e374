/*
 * Answers file and folder choosers from the script instead of showing a window. Each entry point
 * describes its request in a ChooserRecord and passes it to Ask, which fills in the answer and
 * logs it; the returned paths then become locations. An empty answer means cancelled.
 */
#include "dg/DGFileDialogs.h"

#include "dg/DGHost.h"

#include <sys/stat.h>

namespace DG::Host::Internal {
std::vector<ChooserRecord>& MutableChoosers();
}

namespace {

// Gives an empty string for a null location or a failed conversion, so callers need only one test.
std::string PathOf(const IO::Location* location)
{
    GS::UniString path;
    if (location == nullptr || location->ToPath(&path) != NoError)
        return std::string();
    return path.ToUtf8();
}

// Records the chooser and takes its scripted answer: the chosen paths, or
// none for a cancel.
std::vector<std::string> Ask(DG::Host::ChooserRecord record)
{
    DG::Host::CheckMainThread("DG chooser");
    if (auto answer = DG::Host::TakeScripted(DG::Host::ActionKind::Choose))
        record.answer = answer->paths;
    // Logged after the answer is filled in, so cancelled choosers are recorded too, with no paths.
    DG::Host::Internal::MutableChoosers().push_back(record);
    return record.answer;
}

}  // namespace

namespace DG {

FileDialog::FileDialog(Type type) : type_(type) { }

bool FileDialog::SetFolder(const IO::Location& folder)
{
    struct stat st { };
    const std::string path = PathOf(&folder);
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    // Reached only for an existing directory, so a refused folder leaves the earlier one in place.
    folder_ = folder;
    return true;
}

short FileDialog::AddFilter(FTM::GroupID group)
{
    filters_.emplace_back(group, GS::UniString());
    // The index is 1-based: the first filter gets 1.
    return static_cast<short>(filters_.size());
}

void FileDialog::SetFilterText(short filter, const GS::UniString& text)
{
    // With two filters, 1 and 2 map to slots 0 and 1, while 0 and 3 are ignored.
    if (filter >= 1 && static_cast<std::size_t>(filter) <= filters_.size())
        filters_[filter - 1].second = text;
}

bool FileDialog::Invoke()
{
    Host::ChooserRecord record;
    record.kind = type_ == OpenMultiFile ? "open files" : type_ == OpenFolder ? "folder" : "open file";
    record.title = title_;
    record.startFolder = PathOf(folder_.IsEmpty() ? nullptr : &folder_);
    // Flattens each filter into its text followed by its group's extensions; an unset text still
    // adds an empty entry.
    for (const auto& [group, text] : filters_) {
        record.filters.push_back(text.ToUtf8());
        for (const std::string& ext : FTM::GroupExtensions(group))
            record.filters.push_back(ext);
    }
    // Drops the previous choice first, so a cancelled rerun reports nothing selected.
    selection_.clear();
    std::vector<std::string> chosen = Ask(record);
    // Three scripted paths shrink to the first here, though the log keeps all three.
    if (type_ != OpenMultiFile && chosen.size() > 1)
        chosen.resize(1);
    for (const std::string& path : chosen)
        selection_.emplace_back(GS::UniString(path));
    return !selection_.empty();
}

}  // namespace DG

bool DGGetOpenFile(IO::Location* file, const GS::UniString& title, const DG::FileTypeEntry& type,
                   const IO::Location* startFolder)
{
    // Filled by position, so the values must follow the field order of ChooserRecord.
    DG::Host::ChooserRecord record{"open file",
                                   title,
                                   PathOf(startFolder),
                                   {type.text.ToUtf8(), type.extension.ToUtf8()},
                                   {}};
    const std::vector<std::string> chosen = Ask(record);
    if (chosen.empty() || file == nullptr)
        return false;
    *file = IO::Location(GS::UniString(chosen.front()));
    return true;
}

bool DGBrowseForFolder(IO::Location* folder, const GS::UniString& title, const IO::Location* startFolder)
{
    DG::Host::ChooserRecord record{"folder", title, PathOf(startFolder), {}, {}};
    const std::vector<std::string> chosen = Ask(record);
    // Tested after Ask, so a null target still uses up a scripted answer; on cancel the target is
    // untouched.
    if (chosen.empty() || folder == nullptr)
        return false;
    *folder = IO::Location(GS::UniString(chosen.front()));
    return true;
}
