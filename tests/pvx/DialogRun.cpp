/*
 * Drives a modal dialog from a prepared script and reads back what its items show. RunDialog
 * queues the steps and then invokes the dialog, and the readers are meant to be called from steps
 * while it is up. They look the item up in the dialog's state and answer an empty or zero value
 * when it is missing, so a check never dereferences null. Items, rows and fields count from 1, as
 * in the dialog interface.
 */
#include "DialogRun.h"

#include <gtest/gtest.h>

#include "app/Host.h"

namespace kxvtest {

void BootForPavoxDialogs()
{
    HostApp::Config config;
    config.resourcesDir = KXV_RESOURCES_DIR;
    HostApp::Boot(HostApp::AddOnEntries{}, config);
}

bool RunDialog(DG::ModalDialog& dialog, std::vector<DG::Host::Action> steps)
{
    // The script has to be in place before Invoke, which returns once the dialog has closed. Steps
    // left over mean that it closed earlier than the test planned; they are counted first and then
    // cleared, so that they cannot leak into the next dialog.
    DG::Host::Script(std::move(steps));
    const bool accepted = dialog.Invoke();
    EXPECT_EQ(DG::Host::ScriptLeft(), 0u);
    DG::Host::ClearScript();
    return accepted;
}

std::string Text(DG::Panel& dialog, short item)
{
    const DG::Detail::ItemState* s = dialog.FindItem(item);
    // A missing item reads the same as one with no text, so expecting an empty string does not
    // prove that the item exists.
    return s != nullptr ? s->text.ToUtf8() : std::string();
}

bool Enabled(DG::Panel& dialog, short item)
{
    const DG::Detail::ItemState* s = dialog.FindItem(item);
    return s != nullptr && s->enabled;
}

bool Checked(DG::Panel& dialog, short item)
{
    const DG::Detail::ItemState* s = dialog.FindItem(item);
    return s != nullptr && s->checked;
}

std::vector<std::string> PopupItems(DG::Panel& dialog, short item)
{
    DG::PopUp popup(dialog, item);
    std::vector<std::string> items;
    for (short i = 1; i <= popup.GetItemCount(); ++i)
        items.push_back(popup.IsSeparator(i) ? "-" : popup.GetItemText(i).ToUtf8());
    return items;
}

std::string Selected(DG::Panel& dialog, short popup)
{
    DG::PopUp p(dialog, popup);
    const short item = p.GetSelectedItem();
    // A selection below 1 means that nothing is selected.
    return item >= 1 ? p.GetItemText(item).ToUtf8() : std::string();
}

namespace {

// A list whose drawing is still held shows no rows at all.
bool DrawsRows(DG::Panel& dialog, short list)
{
    const DG::Detail::ItemState* s = dialog.FindItem(list);
    return s != nullptr && s->list.drawDisabled == 0;
}

}  // namespace

std::string Cell(DG::Panel& dialog, short list, short row, short field)
{
    // While drawing is held the text is empty even if the row exists, so a dialog that forgets to
    // release the list fails its checks.
    return DrawsRows(dialog, list) ? DG::ListBox(dialog, list).GetTabItemText(row, field).ToUtf8() : std::string();
}

short Rows(DG::Panel& dialog, short list)
{
    return DrawsRows(dialog, list) ? DG::ListBox(dialog, list).GetItemCount() : 0;
}

short CellIcon(DG::Panel& dialog, short list, short row, short field)
{
    const DG::Detail::ItemState* s = dialog.FindItem(list);
    // The row is checked before the cast: 0 or a negative number would otherwise turn into a huge
    // index. Unlike Cell, this reads the stored rows even while drawing is held.
    if (s == nullptr || row < 1 || static_cast<size_t>(row) > s->list.rows.size())
        return 0;
    const auto& cells = s->list.rows[static_cast<size_t>(row - 1)].cells;
    return field >= 1 && static_cast<size_t>(field) <= cells.size() ? cells[static_cast<size_t>(field - 1)].icon : 0;
}

short HeaderIcon(DG::Panel& dialog, short list)
{
    const DG::Detail::ItemState* s = dialog.FindItem(list);
    return s != nullptr && !s->list.header.empty() ? s->list.header.front().icon : 0;
}

std::optional<Gfx::Color> CellColor(DG::Panel& dialog, short list, short row, short field)
{
    const DG::Detail::ItemState* s = dialog.FindItem(list);
    if (s == nullptr || row < 1 || static_cast<size_t>(row) > s->list.rows.size())
        return std::nullopt;
    const DG::Detail::ListRow& r = s->list.rows[static_cast<size_t>(row - 1)];
    // A field out of range, like a cell without a colour of its own, falls through to the row's
    // colour.
    if (field >= 1 && static_cast<size_t>(field) <= r.cells.size() && r.cells[static_cast<size_t>(field - 1)].color)
        return r.cells[static_cast<size_t>(field - 1)].color;
    return r.color;
}

std::string Utf8(const GS::UniString& text) { return text.ToUtf8(); }

}  // namespace kxvtest
