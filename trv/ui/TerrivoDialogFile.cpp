// The import dialog's exchange with the outside: the stored options, the DXF
// file, the Recent Files pop-up, the file chooser and what the project tells
// (working unit, survey frame).
#include <algorithm>
#include <ctime>

#include "api/ACAPinc.h"
#include "seams/Clock.h"
#include "trv/EngineReport.h"
#include "trv/MeshPlan.h"
#include "trv/ui/TerrivoDialog.h"
#include "trv/ui/TrvModule.h"

namespace Trv {

namespace {

// The options the stored record and the dialog's settings both hold, under
// the same names: one list for both ways.
template <typename From, typename To> void CopyOptions(const From& from, To& to)
{
    // A new option needs a line here and a member of the same name in both structs; without the
    // line it is neither loaded nor saved. trimEdgeFile is not in the list because the dialog
    // keeps it outside its settings, so LoadSettings and SaveSettings carry it over themselves.
    to.showPoints = from.showPoints;
    to.showLines = from.showLines;
    to.showPolylines = from.showPolylines;
    to.showSymbols = from.showSymbols;
    to.swapXY = from.swapXY;
    to.ignoreZeroZ = from.ignoreZeroZ;
    to.ignoreFarZ = from.ignoreFarZ;
    to.placement = from.placement;
    to.offsetX = from.offsetX;
    to.offsetY = from.offsetY;
    to.offsetZ = from.offsetZ;
    to.sort = from.sort;
    to.sortReversed = from.sortReversed;
    to.trimBays = from.trimBays;
    to.trimMaxEdge = from.trimMaxEdge;
    to.trimMinAngle = from.trimMinAngle;
}

// Maps a number that is neither offset nor survey point to automatic. Loading and saving both pass
// through it, so an unknown stored value does not reach the radio buttons.
int KnownPlacement(int placement)
{
    return placement == kPlaceOffset || placement == kPlaceSurveyPoint ? placement : kPlaceAutomatic;
}

}  // namespace

void TerrivoDialog::LoadSettings()
{
    settings = DialogSettings();
    CopyOptions(store, settings);
    settings.placement = KnownPlacement(settings.placement);
    // Sort keys run from 0 to 5, and reversal counts only from 1 up. A stored 7 with reversal
    // becomes 0 without it, and a stored 0 loses its reversal too.
    const bool sortOk = settings.sort >= 0 && settings.sort <= 5;
    if (!sortOk)
        settings.sort = 0;
    settings.sortReversed = sortOk && settings.sort >= 1 && settings.sortReversed;
    settings.trimMinAngle = std::clamp(settings.trimMinAngle, 0, 30);
    trimEdgeFile = store.trimEdgeFile;
}

void TerrivoDialog::ApplySettingsToControls()
{
    // The type switches are held twice, in settings for storing and in the layer table, and are
    // brought level here.
    layers.typeOn[kPointType] = settings.showPoints;
    layers.typeOn[kLineType] = settings.showLines;
    layers.typeOn[kPolylineType] = settings.showPolylines;
    layers.typeOn[kSymbolType] = settings.showSymbols;
    ApplyShowButtons();
    UpdateSortArrows();
    swapXYCheck.SetState(settings.swapXY);
    ignoreZeroZCheck.SetState(settings.ignoreZeroZ);
    ignoreFarZCheck.SetState(settings.ignoreFarZ);
    trimBaysCheck.SetState(settings.trimBays);
    if (settings.placement == kPlaceOffset)
        offsetRadio.Select();
    else if (settings.placement == kPlaceSurveyPoint)
        surveyPointRadio.Select();
    else
        automaticRadio.Select();
}

void TerrivoDialog::SaveSettings()
{
    // The limits below are applied to the store's copy after the transfer, so the dialog's own
    // settings keep their values: an angle of 35 would be stored as 30.
    CopyOptions(settings, store);
    store.placement = KnownPlacement(store.placement);
    store.trimMaxEdge = std::clamp(store.trimMaxEdge, 0.0, 1000000.0);
    store.trimMinAngle = std::clamp(store.trimMinAngle, 0, 30);
    store.trimEdgeFile = trimEdgeFile;
    SaveStore();
}

void TerrivoDialog::PopulateRecentPopup()
{
    // Rebuilt from nothing each time. Item 1 is a heading, so the recent file at index i sits at
    // item i + 2.
    recentPopUp.DeleteAllItems();
    recentPopUp.AppendItem();
    recentPopUp.SetItemText(1, store.recent.empty() ? "No Recent Files" : "Recent Files");
    recentPopUp.SetItemIcon(1, DG::Icon(resModule, 31142));
    for (const RecentFile& recent : store.recent) {
        recentPopUp.AppendItem();
        const short entry = recentPopUp.GetItemCount();
        recentPopUp.SetItemText(entry, GS::UniString(DisplayUtf8(FileNameOf(recent.path))));
        recentPopUp.SetItemIcon(entry, DG::Icon(resModule, 31141));
    }
    // Selecting the heading keeps the closed pop-up from showing a file name; with no recent files
    // it is disabled.
    recentPopUp.SelectItem(1);
    recentPopUp.SetStatus(!store.recent.empty());
}

void TerrivoDialog::BrowseForFile()
{
    IO::Location chosen;
    const DG::FileTypeEntry type{GS::UniString("DXF Files (*.dxf)"), GS::UniString("dxf")};
    // Cancelling, or a location that gives no path, leaves the current survey as it is.
    if (!DGGetOpenFile(&chosen, GS::UniString("Select DXF Survey File"), type, nullptr))
        return;
    GS::UniString path;
    if (chosen.ToPath(&path) != NoError)
        return;
    LoadFile(path.ToUtf8());
}

void TerrivoDialog::LoadFile(const std::string& path)
{
    filePath = path;
    lastBuildError.clear();
    pickedOrigin = PickedOrigin();
    ResetView();
    // The longest edge belongs to one survey. Reopening the path it was set for keeps it, while
    // another path returns it to 0, automatic. The comparison has to come before trimEdgeFile is
    // overwritten.
    if (path != trimEdgeFile)
        settings.trimMaxEdge = 0.0;
    trimEdgeFile = path;

    if (!parser.Parse(path)) {
        // Drops whatever a failed parse left behind, so the layer list and the plan do not work on
        // part of a file.
        parser.Clear();
        loadState = kUnreadable;
    } else if (parser.layers.empty()) {
        loadState = kNoEntities;
    } else {
        loadState = kLoaded;
        // A survey that is cut short or lacks some points still counts as loaded; the report only
        // records it.
        if (parser.cutShort)
            WriteEngineReport("Terrivo: " + CutShortText(path));
        if (parser.leftOutPoints > 0)
            WriteEngineReport("Terrivo: " + LeftOutText(path, parser));
        // Only a loaded survey enters the recent files. The entry is added before the store is
        // saved and before the pop-up is refilled from it.
        AddRecent(store, path, static_cast<int64_t>(Seams::WallNow()));
        SaveSettings();
        PopulateRecentPopup();
    }
    // Runs after failures too, so the list and the checks follow the new load state instead of the
    // previous survey.
    PopulateLayerList();
    UpdateAll();
}

namespace {

// Indexed by the API's length unit minus 1, so the order must follow that enumeration: unit 2
// reads entry 1, "centimeter".
const char* const kUnitNames[] = {"decimeter",
                                  "centimeter",
                                  "millimeter",
                                  "foot and fractional inch",
                                  "foot and decimal inch",
                                  "decimal foot",
                                  "fractional inch",
                                  "decimal inch",
                                  "kilometer",
                                  "yard"};

}  // namespace

// Leaves the hint empty when the preferences cannot be read or the unit is meter with at least 3
// decimals. Meter with 2 decimals gives "Working unit: meter with 2 decimals." and the advice.
void TerrivoDialog::ReadProjectSettings()
{
    unitHint.Clear();
    API_WorkingUnitPrefs units;
    if (ACAPI_ProjectSetting_GetPreferences(&units, APIPrefs_WorkingUnitsID) == NoError) {
        const int unit = static_cast<int>(units.lengthUnit);
        const char* const advice = " Meter with 3 decimals is recommended for survey data.";
        if (unit != API_MeterLength) {
            // The range check guards the array: a unit number outside 1 to 10 gets the plain word
            // "unit".
            const std::string name = unit >= 1 && unit <= 10 ? kUnitNames[unit - 1] : "unit";
            unitHint = GS::UniString("Working unit: " + name + "." + advice);
        } else if (units.lenDecimals <= 2) {
            unitHint = GS::UniString("Working unit: meter with " + std::to_string(units.lenDecimals) +
                                     (units.lenDecimals == 1 ? " decimal." : " decimals.") + advice);
        }
    }
    surveyFrameRead = MeshBuilder::ReadSurveyFrame(surveyFrame);
}

}  // namespace Trv
