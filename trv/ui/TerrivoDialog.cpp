/*
 * Runs the import dialog: it builds the controls, lays them out and turns their events into
 * changes of the settings, the layer table and the view. PanelOpened prepares the controls, loads
 * the settings and only then sets opened, which several handlers check before they act. Edits that
 * affect the result end in Changed, which refreshes the whole dialog; zooming and turning only
 * update the view controls and redraw the previews. Closing passes through PanelCloseRequested,
 * which can refuse, and PanelClosed, which saves the settings.
 */
#include "trv/ui/TerrivoDialog.h"

#include <algorithm>
#include <initializer_list>

#include "api/ACAPinc.h"
#include "core/Links.h"
#include "trv/GuideLink.h"

namespace Trv {

// Binds each member to its item of the dialog resource, sets the starting values and attaches the
// observers. The path is only stored here; PanelOpened loads it once the controls are ready.
TerrivoDialog::TerrivoDialog(Store& storeRef, const std::string& path)
    : DG::ModalDialog(ACAPI_GetOwnResModule(), ResourceId, ACAPI_GetOwnResModule()),
      resModule(ACAPI_GetOwnResModule()),
      store(storeRef),
      initialPath(path),
      makeMeshButton(*this, kMakeMesh),
      cancelButton(*this, kCancel),
      fileBar(*this, kFileBar),
      fileCard(*this, kFileCard),
      openButton(*this, kOpen),
      recentPopUp(*this, kRecent),
      layersBar(*this, kLayersBar),
      showPoints(*this, kShowPoints),
      showLines(*this, kShowLines),
      showPolylines(*this, kShowPolylines),
      showSymbols(*this, kShowSymbols),
      tickAllButton(*this, kTickAll),
      tickNoneButton(*this, kTickNone),
      layerList(*this, kLayerList),
      optionsBar(*this, kOptionsBar),
      swapXYCheck(*this, kSwapXY),
      ignoreZeroZCheck(*this, kIgnoreZeroZ),
      ignoreFarZCheck(*this, kIgnoreFarZ),
      placementBar(*this, kPlacementBar),
      automaticRadio(*this, kAutomatic),
      offsetRadio(*this, kOffset),
      surveyPointRadio(*this, kSurveyPoint),
      offsetXEdit(*this, kOffsetX),
      offsetYEdit(*this, kOffsetY),
      offsetZEdit(*this, kOffsetZ),
      placementNote(*this, kPlacementNote),
      unitHintText(*this, kUnitHint),
      previewBar(*this, kPreviewBar),
      topView(*this, kTopView),
      view3D(*this, kView3D),
      messageBar(*this, kMessageBar),
      guideButton(*this, kGuide),
      topCaption(*this, kTopCaption),
      topZoomOut(*this, kTopZoomOut),
      topZoomIn(*this, kTopZoomIn),
      topWhole(*this, kTopWhole),
      caption3D(*this, k3DCaption),
      turnLeft(*this, kTurnLeft),
      turnRight(*this, kTurnRight),
      zoomOut3D(*this, k3DZoomOut),
      zoomIn3D(*this, k3DZoomIn),
      whole3D(*this, k3DWhole),
      viewModePopUp(*this, kViewMode),
      trimBaysCheck(*this, kTrimBays),
      maxEdgeCaption(*this, kMaxEdgeCaption),
      maxEdgeSlider(*this, kMaxEdge),
      maxEdgeValue(*this, kMaxEdgeValue),
      minAngleCaption(*this, kMinAngleCaption),
      minAngleSlider(*this, kMinAngle),
      minAngleValue(*this, kMinAngleValue),
      pickOriginCheck(*this, kPickOrigin),
      listIcons{DG::Icon(resModule, 31150), DG::Icon(resModule, 31151), DG::Icon(resModule, 31152),
                DG::Icon(resModule, 31153), DG::Icon(resModule, 31154)}
{
    // The table's start: Symbols hidden until a file of symbols only asks for them.
    layers.typeOn[kPointType] = layers.typeOn[kLineType] = layers.typeOn[kPolylineType] = true;
    layers.typeOn[kSymbolType] = false;
    // kNoIndex stands for no point under the mouse and no layer highlighted; 0 would be a real
    // index.
    view.pickHover = DialogArt::kNoIndex;
    view.highlightLayer = DialogArt::kNoIndex;
    // A quarter turn in radians, the starting value of the north direction.
    surveyFrame.northAngle = 1.57079632679489661923;

    // The casts pick one observer base of the dialog for each kind of item. The destructor
    // detaches through the same bases, so an item added to a list here needs its place in the
    // matching list there.
    Attach(static_cast<DG::PanelObserver&>(*this));
    // The id is kept for two uses: PanelHotkeyPressed compares against it, and the destructor
    // unregisters it.
    escapeKey = RegisterHotKey(DG::Key::Code(DG::Key::Escape), DG::Key::NoModifier);
    for (DG::Item* item :
         std::initializer_list<DG::Item*>{&makeMeshButton, &cancelButton, &openButton, &tickAllButton, &tickNoneButton,
                                          &guideButton, &topZoomOut, &topZoomIn, &topWhole, &turnLeft, &turnRight,
                                          &zoomOut3D, &zoomIn3D, &whole3D})
        item->Attach(static_cast<DG::ButtonItemObserver&>(*this));
    for (DG::Item* item :
         std::initializer_list<DG::Item*>{&showPoints, &showLines, &showPolylines, &showSymbols, &swapXYCheck,
                                          &ignoreZeroZCheck, &ignoreFarZCheck, &trimBaysCheck, &pickOriginCheck})
        item->Attach(static_cast<DG::CheckItemObserver&>(*this));
    maxEdgeSlider.Attach(static_cast<DG::BarControlObserver&>(*this));
    minAngleSlider.Attach(static_cast<DG::BarControlObserver&>(*this));
    for (DG::Item* item : std::initializer_list<DG::Item*>{&automaticRadio, &offsetRadio, &surveyPointRadio})
        item->Attach(static_cast<DG::RadioItemObserver&>(*this));
    for (DG::Item* item : std::initializer_list<DG::Item*>{&offsetXEdit, &offsetYEdit, &offsetZEdit})
        item->Attach(static_cast<DG::TextEditBaseObserver&>(*this));
    for (DG::Item* item : std::initializer_list<DG::Item*>{&fileBar, &fileCard, &layersBar, &optionsBar, &placementBar,
                                                           &previewBar, &topView, &view3D, &messageBar})
        item->Attach(static_cast<DG::UserItemObserver&>(*this));
    // The slider captions and value texts have tooltips too.
    for (DG::Item* item :
         std::initializer_list<DG::Item*>{&maxEdgeCaption, &maxEdgeValue, &minAngleCaption, &minAngleValue})
        item->Attach(static_cast<DG::ItemObserver&>(*this));
    recentPopUp.Attach(static_cast<DG::PopUpObserver&>(*this));
    viewModePopUp.Attach(static_cast<DG::PopUpObserver&>(*this));
    layerList.Attach(static_cast<DG::ListBoxObserver&>(*this));
    // The callback holds this, so the handler must be removed before the dialog is gone; the
    // destructor does so.
    appearanceHandler = DG::GetAppearanceManager().onAppearanceChanged.Add([this] { AppearanceChanged(); });
}

// Undoes the constructor's registrations: the hot key and the appearance handler, then the item
// observers group by group, and the panel observer last.
TerrivoDialog::~TerrivoDialog()
{
    UnregisterHotKey(escapeKey);
    DG::GetAppearanceManager().onAppearanceChanged.Remove(appearanceHandler);
    for (DG::Item* item :
         std::initializer_list<DG::Item*>{&makeMeshButton, &cancelButton, &openButton, &tickAllButton, &tickNoneButton,
                                          &guideButton, &topZoomOut, &topZoomIn, &topWhole, &turnLeft, &turnRight,
                                          &zoomOut3D, &zoomIn3D, &whole3D})
        item->Detach(static_cast<DG::ButtonItemObserver&>(*this));
    for (DG::Item* item :
         std::initializer_list<DG::Item*>{&showPoints, &showLines, &showPolylines, &showSymbols, &swapXYCheck,
                                          &ignoreZeroZCheck, &ignoreFarZCheck, &trimBaysCheck, &pickOriginCheck})
        item->Detach(static_cast<DG::CheckItemObserver&>(*this));
    maxEdgeSlider.Detach(static_cast<DG::BarControlObserver&>(*this));
    minAngleSlider.Detach(static_cast<DG::BarControlObserver&>(*this));
    for (DG::Item* item : std::initializer_list<DG::Item*>{&automaticRadio, &offsetRadio, &surveyPointRadio})
        item->Detach(static_cast<DG::RadioItemObserver&>(*this));
    for (DG::Item* item : std::initializer_list<DG::Item*>{&offsetXEdit, &offsetYEdit, &offsetZEdit})
        item->Detach(static_cast<DG::TextEditBaseObserver&>(*this));
    for (DG::Item* item : std::initializer_list<DG::Item*>{&fileBar, &fileCard, &layersBar, &optionsBar, &placementBar,
                                                           &previewBar, &topView, &view3D, &messageBar})
        item->Detach(static_cast<DG::UserItemObserver&>(*this));
    for (DG::Item* item :
         std::initializer_list<DG::Item*>{&maxEdgeCaption, &maxEdgeValue, &minAngleCaption, &minAngleValue})
        item->Detach(static_cast<DG::ItemObserver&>(*this));
    recentPopUp.Detach(static_cast<DG::PopUpObserver&>(*this));
    viewModePopUp.Detach(static_cast<DG::PopUpObserver&>(*this));
    layerList.Detach(static_cast<DG::ListBoxObserver&>(*this));
    Detach(static_cast<DG::PanelObserver&>(*this));
}

void TerrivoDialog::PanelOpened(const DG::PanelOpenEvent& ev)
{
    // Events of other panels are ignored, here and in the other panel handlers.
    if (ev.GetSource() != this)
        return;
    openButton.SetIcon(DG::Icon(resModule, 31140));
    openButton.SetAlignment(DG::ButtonItem::Left);
    openButton.SetText("Open\u2026");
    // The icons are numbered in the order of the buttons, 31143 to 31146, so reordering the list
    // also changes which icon a button gets.
    short icon = 31143;
    for (DG::PushCheck* check : {&showPoints, &showLines, &showPolylines, &showSymbols}) {
        check->SetIcon(DG::Icon(resModule, icon++));
        check->SetAlignment(DG::ButtonItem::Left);
    }
    automaticRadio.SetIcon(DG::Icon(resModule, 31160));
    offsetRadio.SetIcon(DG::Icon(resModule, 31161));
    surveyPointRadio.SetIcon(DG::Icon(resModule, 31162));
    pickOriginCheck.SetIcon(DG::Icon(resModule, 31163));
    pickOriginCheck.SetAlignment(DG::ButtonItem::Left);

    guideButton.SetText(GS::UniString());
    guideButton.SetIcon(DG::Icon(resModule, 31101));
    const short zoomIcons[3] = {31173, 31174, 31175};
    DG::Button* topButtons[3] = {&topZoomOut, &topZoomIn, &topWhole};
    DG::Button* buttons3D[3] = {&zoomOut3D, &zoomIn3D, &whole3D};
    for (int i = 0; i < 3; ++i) {
        topButtons[i]->SetText(GS::UniString());
        topButtons[i]->SetIcon(DG::Icon(resModule, zoomIcons[i]));
        buttons3D[i]->SetText(GS::UniString());
        buttons3D[i]->SetIcon(DG::Icon(resModule, zoomIcons[i]));
    }
    turnLeft.SetText(GS::UniString());
    turnLeft.SetIcon(DG::Icon(resModule, 31176));
    turnRight.SetText(GS::UniString());
    turnRight.SetIcon(DG::Icon(resModule, 31177));

    // Starts from an empty list. Items count from 1, so the item count after AppendItem is the
    // index of the one just added, and SelectItem(1) chooses Wireframe.
    viewModePopUp.DeleteAllItems();
    for (const char* mode : {"Wireframe", "Shaded", "Height map"}) {
        viewModePopUp.AppendItem();
        viewModePopUp.SetItemText(viewModePopUp.GetItemCount(), mode);
    }
    viewModePopUp.SelectItem(1);

    // The previews need mouse moves for hovering, for example for the point to be picked as
    // origin.
    topView.EnableMouseMoveEvent();
    view3D.EnableMouseMoveEvent();

    // The order matters: the list is set up before it is filled, and the settings are loaded
    // before they are written to the controls.
    SetupLayerList();
    PopulateLayerList();
    LoadSettings();
    ApplySettingsToControls();
    PopulateRecentPopup();
    ReadProjectSettings();

    SetMinClientSize(kMinWidth, kMinHeight);
    // Until here CheckItemChanged, Changed and the resize handlers return at once, so setting up
    // the controls above cannot start a recalculation. It has to be true before the file is loaded
    // or the dialog is updated for the first time.
    opened = true;
    ApplyLayout();

    if (!initialPath.empty())
        LoadFile(initialPath);
    else
        UpdateAll();
}

// Moves an item to an absolute rectangle. The host call wants differences instead: an item at x =
// 12 and 100 wide that should be at 20 and 90 wide gets 8 and -10. An item already in place is not
// touched.
void TerrivoDialog::Place(short item, short x, short y, short width, short height)
{
    short left = 0, top = 0, right = 0, bottom = 0;
    if (DGGetItemRect(GetId(), item, &left, &top, &right, &bottom) &&
        (left != x || top != y || right - left != width || bottom - top != height))
        DGMoveGrowItem(0, GetId(), item, static_cast<short>(x - left), static_cast<short>(y - top),
                       static_cast<short>(width - (right - left)), static_cast<short>(height - (bottom - top)));
    // Remembered so that ApplyLayout can place other items relative to this one.
    placed[item] = DG::Rect(x, y, static_cast<short>(x + width), static_cast<short>(y + height));
}

// Works out the position of each item from the client size alone, so it can be repeated at will.
// The left column has a fixed width; extra width goes to the previews and bars on the right.
void TerrivoDialog::ApplyLayout()
{
    // Below the minimum size the layout stays that of the minimum, so no width or height turns
    // negative.
    const short W = std::max<short>(GetClientWidth(), kMinWidth);
    const short H = std::max<short>(GetClientHeight(), kMinHeight);
    // The extra height is shared by the two previews: T goes to the Top view and B to the 3D view.
    // B is the remainder, so an odd 101 splits into 50 and 51 and no point is lost.
    const short E = static_cast<short>(H > kMinHeight ? H - kMinHeight : 0);
    const short T = static_cast<short>(E / 2);
    const short B = static_cast<short>(E - T);
    auto s = [](int v) { return static_cast<short>(v); };

    // The moves up to DGEndMoveGrowItems are collected under this handle and belong together.
    const DGMoveGrowHandle handle = DGBeginMoveGrowItems(GetId());
    Place(kMakeMesh, s(W - 160), s(H - 43), 148, 28);
    Place(kCancel, s(W - 258), s(H - 43), 90, 28);
    // The list takes up all extra height of the left column: it ends at 184 + H - 486 = H - 302,
    // which is 12 above the options bar.
    Place(kLayerList, 12, 184, 600, s(H - 486));
    Place(kOptionsBar, 12, s(H - 290), 600, 24);
    Place(kSwapXY, 12, s(H - 258), 184, 22);
    Place(kIgnoreZeroZ, 204, s(H - 258), 168, 22);
    Place(kIgnoreFarZ, 380, s(H - 258), 232, 22);
    Place(kTrimBays, 12, s(H - 228), 150, 24);
    Place(kMaxEdgeCaption, 166, s(H - 228), 64, 24);
    Place(kMaxEdge, 232, s(H - 228), 120, 24);
    Place(kMaxEdgeValue, 356, s(H - 228), 58, 24);
    Place(kMinAngleCaption, 420, s(H - 228), 70, 24);
    Place(kMinAngle, 492, s(H - 228), 80, 24);
    Place(kMinAngleValue, 576, s(H - 228), 36, 24);
    Place(kPlacementBar, 12, s(H - 194), 478, 24);
    Place(kPickOrigin, 496, s(H - 194), 116, 24);
    Place(kAutomatic, 12, s(H - 162), 196, 24);
    Place(kOffset, 214, s(H - 162), 196, 24);
    Place(kSurveyPoint, 416, s(H - 162), 196, 24);
    const short fieldX[3] = {12, 214, 416};
    // Three groups of three consecutive items, starting at 23, 26 and 29. Within a group the items
    // lie 0, 18 and 162 points from the group's left edge, so the resource has to keep these
    // numbers in sequence.
    for (short i = 0; i < 3; ++i) {
        const short first = static_cast<short>(23 + 3 * i);
        Place(first, fieldX[i], s(H - 130), 14, 24);
        Place(static_cast<short>(first + 1), s(fieldX[i] + 18), s(H - 130), 140, 24);
        Place(static_cast<short>(first + 2), s(fieldX[i] + 162), s(H - 130), 14, 24);
    }
    // Must follow the loop above, since it reads the field's place from placed. With no bad offset
    // the mark waits beside the X field.
    const short markField = badOffsetItem != 0 ? badOffsetItem : static_cast<short>(kOffsetX);
    Place(kBadOffsetMark, s(placed[markField].GetLeft() + 162), s(H - 126), 16, 16);
    Place(kPlacementNote, 12, s(H - 100), 600, 16);
    Place(kUnitMark, 12, s(H - 83), 16, 16);
    Place(kUnitHint, 32, s(H - 84), 580, 16);
    Place(kPreviewBar, 628, 12, s(W - 672), 24);
    Place(kGuide, s(W - 36), 12, 24, 24);
    Place(kTopView, 628, 44, s(W - 640), s(T + 268));
    Place(kView3D, 628, s(T + 344), s(W - 640), s(B + 268));
    Place(kTopCaption, 628, s(T + 316), 52, 24);
    Place(kTopZoomOut, 682, s(T + 316), 24, 24);
    Place(kTopZoomIn, 708, s(T + 316), 24, 24);
    Place(kTopWhole, 734, s(T + 316), 24, 24);
    Place(kViewMode, s(W - 124), s(T + 316), 112, 24);
    // Listed from right to left: the first button lies at W - 152 and each further one 26 points
    // more to the left. The last, kTurnLeft, starts at W - 256, just after the caption that ends
    // at W - 258.
    const short rowButtons[5] = {k3DWhole, k3DZoomIn, k3DZoomOut, kTurnRight, kTurnLeft};
    for (short i = 0; i < 5; ++i)
        Place(rowButtons[i], s(W - 152 - 26 * i), s(T + 316), 24, 24);
    Place(k3DCaption, s(W - 310), s(T + 316), 52, 24);
    Place(39, 12, s(H - 57), s(W - 24), 2);
    Place(kMessageBar, 12, s(H - 46), s(W - 278), 34);
    DGEndMoveGrowItems(handle);

    // Relies on the item numbers running from 1 to kItemCount without a gap.
    for (short item = 1; item <= kItemCount; ++item)
        DGInvalidateItem(GetId(), item);
    Redraw();
}

void TerrivoDialog::PanelResized(const DG::PanelResizeEvent& ev)
{
    // Before PanelOpened is through, a resize is ignored, because ApplyLayout runs there anyway.
    if (ev.GetSource() == this && opened)
        ApplyLayout();
}

// Lays out once more when resizing ends, so that the final size is the one that counts.
void TerrivoDialog::PanelResizeExited(const DG::PanelResizeExitEvent& ev)
{
    if (ev.GetSource() == this && opened)
        ApplyLayout();
}

// Unticks the button and leaves pick mode. The two tests are independent, so pick mode ends
// whether or not Uncheck raises a change event of its own. A second call finds nothing to do,
// which lets UpdateViewControls call it freely.
void TerrivoDialog::EndPickMode()
{
    if (pickOriginCheck.IsChecked())
        pickOriginCheck.Uncheck();
    if (view.pickMode) {
        view.pickMode = false;
        view.pickHover = DialogArt::kNoIndex;
        UpdatePickNote();
        topView.Redraw();
    }
}

// Decides whether a close request goes through. Accepting passes only when resultText is filled;
// cancelling passes unless picking is on, so a first Esc ends picking and a second closes the
// dialog.
void TerrivoDialog::PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted)
{
    if (ev.GetSource() != this)
        return;
    if (ev.IsAccepted()) {
        if (!resultText.empty())
            return;
        // Enter makes the mesh, as the make-mesh button does; the dialog
        // closes only once one is made.
        *accepted = false;
        GenerateMesh();
        return;
    }
    if (view.pickMode) {
        // Esc only stops picking.
        EndPickMode();
        *accepted = false;
    }
}

// Esc is a cancelling close request, which the close rules then judge.
void TerrivoDialog::PanelHotkeyPressed(const DG::PanelHotKeyEvent& ev, bool* processed)
{
    if (ev.GetSource() != this || ev.GetKeyId() != escapeKey)
        return;
    // Sends the request through PanelCloseRequested instead of closing directly, so Esc follows
    // the same rules as other ways to cancel.
    PostCloseRequest(Cancel);
    *processed = true;
}

void TerrivoDialog::PanelClosed(const DG::PanelCloseEvent& ev)
{
    if (ev.GetSource() != this)
        return;
    // The fields are read once more before saving, so that text typed last is included. This
    // happens after accepting and after cancelling alike.
    ReadOffsetFields();
    SaveSettings();
}

void TerrivoDialog::ButtonClicked(const DG::ButtonClickEvent& ev)
{
    const short item = ev.GetSource()->GetId();
    switch (item) {
    case kMakeMesh:
        GenerateMesh();
        return;
    case kCancel:
        // Ends picking first; otherwise PanelCloseRequested would use up the request to stop
        // picking and the dialog would stay open.
        EndPickMode();
        PostCloseRequest(Cancel);
        return;
    case kOpen:
        BrowseForFile();
        return;
    case kTickAll:
    case kTickNone:
        if (item == kTickAll)
            layers.SelectAll();
        else
            layers.DeselectAll();
        // The rows are rebuilt so that their ticks match the table before Changed refreshes the
        // rest.
        RebuildLayerRows();
        Changed();
        return;
    case kGuide:
        Core::OpenURL(GS::UniString(GuideLink::Address()));
        return;
    case kTopZoomOut:
    case k3DZoomOut:
    case kTopZoomIn:
    case k3DZoomIn:
    case kTopWhole:
    case k3DWhole: {
        // Tells which preview the button belongs to; the references below then let one piece of
        // code change the zoom of either.
        const bool top = item == kTopZoomOut || item == kTopZoomIn || item == kTopWhole;
        double& zoom = top ? view.topZoom : view.zoom3d;
        bool& centred = top ? view.topCentred : view.centred3d;
        // Zoom doubles or halves between 1 and 32, so five clicks lead from the whole view to the
        // closest one.
        if (item == kTopZoomOut || item == k3DZoomOut)
            zoom = std::max(1.0, zoom / 2);
        else if (item == kTopZoomIn || item == k3DZoomIn)
            zoom = std::min(32.0, zoom * 2);
        else
            zoom = 1.0;
        // At zoom 1 the whole survey is shown, so a chosen centre is given up.
        if (zoom <= 1.0)
            centred = false;
        // Updates the buttons as well, since the new zoom may have reached a limit.
        UpdateViewControls();
        RedrawPreviews();
        return;
    }
    case kTurnLeft:
    case kTurnRight:
        // Twelve steps of 30 degrees make a full turn. Adding 11 goes one step back without going
        // below zero: from 0 to 11, from 3 to 2.
        view.turnSteps = (view.turnSteps + (item == kTurnLeft ? 1 : 11)) % 12;
        // A centre chosen for the old direction is dropped after a turn.
        view.centred3d = false;
        RedrawPreviews();
        return;
    default:
        return;
    }
}

void TerrivoDialog::CheckItemChanged(const DG::CheckItemChangeEvent& ev)
{
    if (!opened)
        return;
    switch (ev.GetSource()->GetId()) {
    // The number passed on is the type's place in the row of boxes: points, lines, polylines,
    // symbols.
    case kShowPoints:
        ShowTypeChanged(0, showPoints.IsChecked());
        return;
    case kShowLines:
        ShowTypeChanged(1, showLines.IsChecked());
        return;
    case kShowPolylines:
        ShowTypeChanged(2, showPolylines.IsChecked());
        return;
    case kShowSymbols:
        ShowTypeChanged(3, showSymbols.IsChecked());
        return;
    case kPickOrigin: {
        const bool on = pickOriginCheck.IsChecked();
        // Acts only on a real difference, so a change event that arrives after the mode was
        // already set does not redraw again.
        if (on != view.pickMode) {
            view.pickMode = on;
            view.pickHover = DialogArt::kNoIndex;
            UpdatePickNote();
            topView.Redraw();
        }
        return;
    }
    case kSwapXY:
        settings.swapXY = swapXYCheck.IsChecked();
        Changed();
        return;
    case kIgnoreZeroZ:
    case kIgnoreFarZ:
        // Either box reads both states. Unlike swapping X and Y, these settings also need the
        // layers recounted, and that has to happen before the rows are rebuilt.
        settings.ignoreZeroZ = ignoreZeroZCheck.IsChecked();
        settings.ignoreFarZ = ignoreFarZCheck.IsChecked();
        layers.Touch();
        RecountLayers();
        RebuildLayerRows();
        Changed();
        return;
    case kTrimBays:
        settings.trimBays = trimBaysCheck.IsChecked();
        Changed();
        return;
    default:
        return;
    }
}

// The common end of edits that affect the result. The offset fields are read first so that
// UpdateAll works with what they show now, and the last build error is cleared because it belongs
// to the earlier input.
void TerrivoDialog::Changed()
{
    if (!opened)
        return;
    ReadOffsetFields();
    lastBuildError.clear();
    UpdateAll();
}

// Enables the preview controls to fit the load state and the zoom. Only a loaded file with points
// returns early; in the other cases control reaches the end, where picking is stopped and its
// button disabled.
void TerrivoDialog::UpdateViewControls()
{
    if (loadState == kLoaded) {
        // The limits 1 and 32 are those of ButtonClicked and have to change together with them.
        topZoomIn.SetStatus(view.topZoom < 32);
        topZoomOut.SetStatus(view.topZoom > 1);
        // A moved centre is reason enough to offer the whole view, even at zoom 1.
        topWhole.SetStatus(view.topZoom > 1 || view.topCentred);
        zoomIn3D.SetStatus(view.zoom3d < 32);
        zoomOut3D.SetStatus(view.zoom3d > 1);
        whole3D.SetStatus(view.zoom3d > 1 || view.centred3d);
        turnLeft.Enable();
        turnRight.Enable();
        viewModePopUp.Enable();
        // A loaded file can leave no points in the scene; zooming and turning then stay available,
        // but there is nothing to pick.
        if (!scene.points.empty()) {
            pickOriginCheck.Enable();
            return;
        }
    } else {
        for (DG::Item* item :
             std::initializer_list<DG::Item*>{&topZoomOut, &topZoomIn, &topWhole, &turnLeft, &turnRight, &zoomOut3D,
                                              &zoomIn3D, &whole3D, &viewModePopUp})
            item->Disable();
    }
    // Picking ends before the button is disabled, so the button is not left ticked while it cannot
    // be clicked.
    EndPickMode();
    pickOriginCheck.Disable();
}

void TerrivoDialog::RedrawPreviews()
{
    topView.Redraw();
    view3D.Redraw();
}

}  // namespace Trv
