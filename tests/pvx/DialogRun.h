#pragma once
// Pavox's two batch dialogs run modally through the driver's script, as a
// user would, with checks of what the user sees between the steps.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dg/DGHost.h"
#include "pvx/ui/GenerateDialog.h"
#include "pvx/ui/ResyncDialog.h"

namespace kxvtest {

// Boots the stand-in host on the add-on's resources (no add-on started).
void BootForPavoxDialogs();

// The innermost modal dialog as T; throws when another runs.
template <class T> T& Live()
{
    auto* dialog = DG::Host::ModalStack().empty() ? nullptr : dynamic_cast<T*>(DG::Host::ModalStack().back());
    if (dialog == nullptr)
        throw std::runtime_error("the dialog does not run");
    return *dialog;
}

// A script step that runs the check on the live dialog.
template <class T> DG::Host::Action Check(std::function<void(T&)> check)
{
    return DG::Host::Call([check] { check(Live<T>()); });
}

// Runs the dialog with the steps; a run the steps do not close ends as a
// cancel. Answers Invoke.
bool RunDialog(DG::ModalDialog& dialog, std::vector<DG::Host::Action> steps);

// What a user reads off a dialog's items.
std::string Text(DG::Panel& dialog, short item);
bool Enabled(DG::Panel& dialog, short item);
bool Checked(DG::Panel& dialog, short item);
std::vector<std::string> PopupItems(DG::Panel& dialog, short item);
std::string Selected(DG::Panel& dialog, short popup);
// A list's cells and rows as shown: none while its drawing is held.
std::string Cell(DG::Panel& dialog, short list, short row, short field);
short Rows(DG::Panel& dialog, short list);
// The icon of a cell; 0 when there is none.
short CellIcon(DG::Panel& dialog, short list, short row, short field);
short HeaderIcon(DG::Panel& dialog, short list);
// The colour a cell's text is drawn in: its own, else its row's; nothing
// for the list's plain text colour.
std::optional<Gfx::Color> CellColor(DG::Panel& dialog, short list, short row, short field);
std::string Utf8(const GS::UniString& text);

}  // namespace kxvtest
