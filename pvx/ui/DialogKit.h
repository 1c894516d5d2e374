#pragma once
// What the Pavox page and its dialogs share: text conversions, the add-on's
// icons, list boxes with a tick column, pop-ups of recent folders, the short
// form of a path, the choosers for Word files and folders, and revealing an
// item in the file browser. Main thread only.
#include <string>
#include <vector>

#include "dg/DG.h"
#include "gs/Array.h"
#include "gs/UniString.h"

namespace Pvx {

namespace DialogKit {

struct ListColumn {
    short width = 0;         // 0 or less: the rest of the row
    const char* title = "";  // UTF-8
};

GS::UniString Utf8(const char* text);
GS::UniString Uni(const std::string& text);
std::string U8(const GS::UniString& text);
DG::Icon OwnIcon(short id);

// Tab fields and header of a list whose first column holds ticks.
void SetUpList(DG::ListBox& list, const std::vector<ListColumn>& columns);
// The tick icon for a row: disabled, ticked or not ticked.
short TickIcon(bool ticked, bool enabled);
// Header item 1: empty, full or partial tick.
void SetHeaderTick(DG::ListBox& list, size_t ticked, size_t tickable);

// Refills the pop-up: the pinned item or "No folder", the folders by name,
// then the extra command items. One code per item: the folder's index, -1
// for "No folder" and separators, -2 for the pinned item, -100 - j for the
// j-th extra item.
std::vector<int> FillFolderPopup(DG::PopUp& popup, const GS::Array<GS::UniString>& folders,
                                 const GS::UniString& current, const std::vector<GS::UniString>& extras,
                                 const GS::UniString& pinned);
// The selected item's code; -1 when there is none.
int SelectedEntry(const DG::PopUp& popup, const std::vector<int>& codes);

// The home folder written "~".
GS::UniString ShortPath(const GS::UniString& path);

}  // namespace DialogKit

// The last component; the input when there is none.
GS::UniString FileNameOf(const GS::UniString& path);
// Without the last component; empty when that cannot be formed.
GS::UniString FolderOf(const GS::UniString& path);
// Word documents (and templates when `templates`), several at once; empty
// when cancelled.
GS::Array<GS::UniString> ChooseDocuments(bool templates, const GS::UniString& title, const GS::UniString& startFolder);
// Empty when cancelled.
GS::UniString ChooseFolder(const GS::UniString& title, const GS::UniString& startFolder);
// Shows the item selected in a file browser window; waits for the browser to
// be asked. Failures are ignored.
void RevealInFileBrowser(const GS::UniString& path);

}  // namespace Pvx
