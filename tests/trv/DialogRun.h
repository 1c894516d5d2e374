#pragma once
// Runs Terrivo's import dialog modally through the driver's script, as a user
// would, with checks of what the user sees between the steps.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dg/DGHost.h"
#include "trv/Store.h"
#include "trv/ui/TerrivoDialog.h"

namespace kxvtest {

// One POINT, INSERT, LINE or LWPOLYLINE (at one elevation) of an R12 survey,
// and a survey of such entities.
std::string DxfPoint(const std::string& layer, double x, double y, double z);
std::string DxfInsert(const std::string& layer, double x, double y, double z);
std::string DxfLine(const std::string& layer, double x1, double y1, double z1, double x2, double y2, double z2);
std::string DxfPolyline(const std::string& layer, double elevation, const std::vector<std::pair<double, double>>& xy);
std::string DxfSurvey(const std::string& entities);

// Boots the stand-in host on the add-on's resources.
void BootForDialog();
// A survey written by make_dialog_surveys.py.
std::string DialogSurvey(const std::string& name);
// The dialog running now (the innermost modal dialog).
Trv::TerrivoDialog& LiveDialog();
// A script step that runs the check on the live dialog.
DG::Host::Action Check(std::function<void(Trv::TerrivoDialog&)> check);
// Builds the dialog on the store and path and runs it with the steps; the
// run ends with a cancel when the steps do not close it. Answers Invoke.
bool RunDialog(Trv::Store& store, const std::string& path, std::vector<DG::Host::Action> steps);

// What a user reads off the dialog's items.
std::string MessageOf(const Trv::TerrivoDialog& dialog);
std::string ItemText(Trv::TerrivoDialog& dialog, short item);
bool ItemEnabled(Trv::TerrivoDialog& dialog, short item);
bool ItemVisible(Trv::TerrivoDialog& dialog, short item);
bool ItemChecked(Trv::TerrivoDialog& dialog, short item);
// The list's cell text and the row's names in list order.
std::string Cell(Trv::TerrivoDialog& dialog, short row, short field);
std::vector<std::string> ListedNames(Trv::TerrivoDialog& dialog);
// A drawn item as the host's update event draws it now: its texts, and every
// recorded operation in one text, so that two pictures compare whole.
std::vector<std::string> DrawnTexts(Trv::TerrivoDialog& dialog, short item);
std::string Picture(Trv::TerrivoDialog& dialog, short item);
// The message bar's drawn lines.
std::vector<std::string> MessageBarLines(Trv::TerrivoDialog& dialog);

// Where a plan point lies in the Top view, relative to the view.
struct Pixel {
    short x = 0;
    short y = 0;
};
Pixel TopPixel(Trv::TerrivoDialog& dialog, double x, double y);

}  // namespace kxvtest
