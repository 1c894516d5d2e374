/*
 * Wraps the toolkit and file system calls that the dialogs have in common. Lists are laid out from
 * column widths, with tick icons in the first column and in its header. The folder pop-up is
 * filled together with a vector of codes, one for each item, which SelectedEntry() later uses to
 * turn the selection back into a meaning; a caller must therefore keep the vector from the latest
 * fill. The choosers return plain paths, and an empty result means that nothing was chosen.
 */
#include "pvx/ui/DialogKit.h"

#include <cstdlib>

#include "api/ACAPinc.h"
#include "dg/DGFileDialogs.h"
#include "ftm/FileTypeManager.h"
#include "io/FileSystem.h"
#include "pvx/ui/IconIds.h"
#include "seams/ProgramPaths.h"
#include "seams/Spawn.h"
#include "shell/Art.h"

namespace Pvx {

namespace {

constexpr short kPinnedIcon = IconIds::kDocument;
constexpr short kFolderIcon = IconIds::kFolder;
using IconIds::kNotTicked;
using IconIds::kPartlyTicked;
using IconIds::kTickDisabled;
using IconIds::kTicked;

bool FolderExists(const GS::UniString& folder)
{
    bool found = false;
    return !folder.IsEmpty() && IO::fileSystem.Contains(IO::Location(folder), &found) == NoError && found;
}

}  // namespace

namespace DialogKit {

GS::UniString Utf8(const char* text) { return Shell::Art::U(text); }
GS::UniString Uni(const std::string& text) { return GS::UniString(text); }
std::string U8(const GS::UniString& text) { return text.ToUtf8(); }
DG::Icon OwnIcon(short id) { return DG::Icon(ACAPI_GetOwnResModule(), id); }

void SetUpList(DG::ListBox& list, const std::vector<ListColumn>& columns)
{
    short row = list.GetItemWidth();
    // If the list reports no usable item width, its own width less 16 stands in, and 560 if even
    // that is below 1.
    if (row <= 0)
        row = static_cast<short>(list.GetWidth() - 16);
    if (row < 1)
        row = 560;
    const short n = static_cast<short>(columns.size());
    list.SetTabFieldCount(n);
    list.SetHeaderSynchronState(false);
    if (list.GetHeaderItemCount() != n)
        list.SetHeaderItemCount(n);
    short start = 0;
    for (short i = 1; i <= n; ++i) {
        const ListColumn& c = columns[static_cast<size_t>(i - 1)];
        // The last column takes the rest whatever its own width says. With a row of 560, widths
        // 28, 300 and 0 start at 0, 28 and 328, and the last one gets 232.
        const short width = c.width > 0 && i != n ? c.width : static_cast<short>(row - start);
        list.SetTabFieldProperties(i, start, static_cast<short>(start + width),
                                   i == 1 ? DG::ListBox::Center : DG::ListBox::DefaultJust, DG::ListBox::EndTruncate,
                                   false, true);
        // The header is not synchronised with the tab fields, so each item is given the same width
        // by hand.
        list.SetHeaderItemSize(i, width);
        list.SetHeaderItemText(i, Utf8(c.title));
        start = static_cast<short>(start + width);
    }
    list.SetHeaderItemStyle(1, DG::ListBox::Center, DG::ListBox::NoTruncate);
    list.SetHeaderPushableButtons(true);
}

short TickIcon(bool ticked, bool enabled)
{
    if (!enabled)
        return kTickDisabled;
    return ticked ? kTicked : kNotTicked;
}

void SetHeaderTick(DG::ListBox& list, size_t ticked, size_t tickable)
{
    // Zero is tested first, so that 0 of 0 shows as empty and not as full.
    const short icon = ticked == 0 || tickable == 0 ? kNotTicked : ticked == tickable ? kTicked : kPartlyTicked;
    list.SetHeaderItemIcon(1, OwnIcon(icon));
}

// Item n of the pop-up belongs to codes[n - 1], and `append` keeps the two in step. The folders
// must stay in the same order while the codes are in use, since those codes are indexes into the
// array.
std::vector<int> FillFolderPopup(DG::PopUp& popup, const GS::Array<GS::UniString>& folders,
                                 const GS::UniString& current, const std::vector<GS::UniString>& extras,
                                 const GS::UniString& pinned)
{
    std::vector<int> codes;
    popup.DisableDraw();
    popup.DeleteAllItems();
    short selected = 0;
    auto append = [&](const GS::UniString& text, short icon, int code) {
        popup.AppendItem();
        const short item = popup.GetItemCount();
        popup.SetItemText(item, text);
        if (icon != 0)
            popup.SetItemIcon(item, OwnIcon(icon));
        codes.push_back(code);
        return item;
    };
    // A pinned item is selected at once, which keeps the loop below from selecting the current
    // folder.
    if (!pinned.IsEmpty())
        selected = append(pinned, kPinnedIcon, -2);
    else if (folders.IsEmpty())
        selected = append("No folder", 0, -1);
    for (USize i = 0; i < folders.GetSize(); ++i) {
        const short item = append(FileNameOf(folders[i]), kFolderIcon, static_cast<int>(i));
        if (selected == 0 && folders[i] == current)
            selected = item;
    }
    if (!extras.empty()) {
        popup.AppendSeparator();
        // The separator is an item too; without a code of its own the extras behind it would be
        // read one place off.
        codes.push_back(-1);
        // The codes count upwards from -100: the first extra item has -100, the second -99.
        for (size_t j = 0; j < extras.size(); ++j)
            append(extras[j], 0, -100 + static_cast<int>(j));
    }
    // Reached only when nothing is pinned, there are folders, and none of them equals `current`.
    if (selected == 0)
        selected = current.IsEmpty() ? 1 : 2;
    popup.SelectItem(selected);
    popup.EnableDraw();
    return codes;
}

int SelectedEntry(const DG::PopUp& popup, const std::vector<int>& codes)
{
    const short item = popup.GetSelectedItem();
    if (item < 1 || static_cast<size_t>(item) > codes.size())
        return -1;
    return codes[static_cast<size_t>(item - 1)];
}

GS::UniString ShortPath(const GS::UniString& path)
{
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0')
        return path;
    const std::string text = path.ToUtf8();
    const std::string h = home;
    // The match must end at a path boundary. With the home folder "/Users/me", "/Users/me/Docs"
    // becomes "~/Docs", but "/Users/men" stays as it is.
    if (text.compare(0, h.size(), h) != 0 || (text.size() > h.size() && text[h.size()] != '/'))
        return path;
    return GS::UniString("~" + text.substr(h.size()));
}

}  // namespace DialogKit

GS::UniString FileNameOf(const GS::UniString& path)
{
    IO::Name name;
    if (IO::Location(path).GetLastLocalName(&name) != NoError)
        return path;
    return name.ToString();
}

// The last component is removed on a Location, so no separators are handled here; a failure in
// either step gives the empty result.
GS::UniString FolderOf(const GS::UniString& path)
{
    IO::Location location(path);
    GS::UniString folder;
    if (location.DeleteLastLocalName() != NoError || location.ToPath(&folder) != NoError)
        return GS::UniString();
    return folder;
}

GS::Array<GS::UniString> ChooseDocuments(bool templates, const GS::UniString& title, const GS::UniString& startFolder)
{
    FTM::FileTypeManager types("KESTRIX Pavox");
    const FTM::GroupID group = types.AddGroup("Pvx Word");
    types.AddType(FTM::FileType("Word document", "docx"), group);
    if (templates)
        types.AddType(FTM::FileType("Word template", "dotx"), group);

    DG::FileDialog dialog(DG::FileDialog::OpenMultiFile);
    const short filter = dialog.AddFilter(group);
    dialog.SetFilterText(filter, templates ? "Word Templates and Documents (.dotx, .docx)" : "Word Documents (.docx)");
    dialog.SetTitle(title);
    // The dialog's own starting folder is kept when the wanted one is empty or not there.
    if (FolderExists(startFolder))
        dialog.SetFolder(IO::Location(startFolder));
    GS::Array<GS::UniString> chosen;
    if (!dialog.Invoke())
        return chosen;
    for (USize i = 0; i < dialog.GetSelectionCount(); ++i) {
        GS::UniString path;
        // A selected file whose path cannot be formed is left out, so the result may be shorter
        // than the selection.
        if (dialog.GetSelectedFile(i).ToPath(&path) == NoError)
            chosen.Push(path);
    }
    return chosen;
}

GS::UniString ChooseFolder(const GS::UniString& title, const GS::UniString& startFolder)
{
    const IO::Location start(startFolder);
    IO::Location chosen;
    if (!DGBrowseForFolder(&chosen, title, FolderExists(startFolder) ? &start : nullptr))
        return GS::UniString();
    GS::UniString path;
    chosen.ToPath(&path);
    return path;
}

void RevealInFileBrowser(const GS::UniString& path)
{
    if (path.IsEmpty())
        return;
    // By absolute path from the program table: no search of PATH.
    Seams::SpawnAndWait({Seams::ProgramPath(Seams::Program::Open), "-R", path.ToUtf8()});
}

}  // namespace Pvx
