// The import dialog's drawn items, the pop-ups, the view reset, and the
// pointer over the file card, the layer list and the previews.
#include <algorithm>
#include <cmath>

#include "trv/ui/LayerColor.h"
#include "trv/ui/TerrivoDialog.h"
#include "trv/ui/TopView.h"
#include "trv/ui/View3D.h"

namespace Trv {

namespace {

// The unit words carry their own leading space, and 1 alone takes the singular: zero layers get "
// layers".
GS::UniString Count(std::int64_t n, const char* one, const char* many)
{
    return DialogArt::FormatCount(n) + GS::UniString(n == 1 ? one : many);
}

}  // namespace

// The card is rebuilt from loadState, filePath and the parser at each draw, so a change to them
// shows as soon as the item is redrawn.
DialogArt::CardContent TerrivoDialog::FileCard() const
{
    DialogArt::CardContent card;
    // A path can hold bytes that aren't UTF-8, so both parts go through DisplayUtf8 before they
    // become text.
    const std::string name = DisplayUtf8(FileNameOf(filePath));
    const std::string folder = DisplayUtf8(FolderOf(filePath));
    switch (loadState) {
    case kNoFile:
        card.title = "No DXF file";
        card.detail = "Click here or use Open\u2026 to choose a topographic survey.";
        card.folder = "POINT, INSERT, LINE and POLYLINE entities, for example in Stereo 70";
        return card;
    case kLoaded: {
        card.loaded = true;
        card.hasFile = true;
        card.title = GS::UniString(name);
        // The slots follow the numeric entity type: 0 point, 1 line, 2 polyline, 3 symbol. The
        // index isn't checked, so a new type needs a larger array here.
        int counts[4] = {0, 0, 0, 0};
        std::int64_t vertices = 0;
        for (const DxfEntity& e : parser.entities) {
            ++counts[static_cast<int>(e.type)];
            vertices += static_cast<std::int64_t>(e.points.size());
        }
        GS::UniString detail = Count(static_cast<std::int64_t>(parser.layers.size()), " layer", " layers");
        detail += GS::UniString(" \u00B7 ") + Count(counts[0], " point", " points");
        // Layers, points and vertices are named even at zero; polylines, lines and symbols just
        // when the file has some. The counts cover the whole file, whatever is ticked or filtered.
        if (counts[2] > 0)
            detail += GS::UniString(" \u00B7 ") + Count(counts[2], " polyline", " polylines");
        if (counts[1] > 0)
            detail += GS::UniString(" \u00B7 ") + Count(counts[1], " line", " lines");
        if (counts[3] > 0)
            detail += GS::UniString(" \u00B7 ") + Count(counts[3], " symbol", " symbols");
        detail += GS::UniString(" \u00B7 ") + Count(vertices, " vertex", " vertices");
        card.detail = detail;
        card.folder = GS::UniString(folder);
        return card;
    }
    // Reached by a file that couldn't be opened and by one that held nothing usable, so the card
    // names the file and invites another choice.
    default:
        card.hasFile = true;
        card.title = GS::UniString(name);
        card.detail = loadState == kUnreadable ? "Couldn\u2019t open this file. Click here to choose another one."
                                               : "No points, lines or polylines. Click here to choose another file.";
        card.folder = GS::UniString(folder);
        return card;
    }
}

GS::UniString TerrivoDialog::LayersNote() const
{
    if (loadState != kLoaded)
        return GS::UniString();
    // The total is the number of rows in the list, not of layers in the file. Layers hidden by the
    // Z filters are counted separately below.
    const std::int64_t listed = static_cast<std::int64_t>(rowOrder.size());
    GS::UniString note = DialogArt::FormatCount(activeLayerCount) + GS::UniString(" of ") +
                         DialogArt::FormatCount(listed) +
                         GS::UniString(listed == 1 ? " layer \u00B7 " : " layers \u00B7 ") +
                         Count(uniquePointCount, " point", " points");
    const bool hiding = settings.ignoreZeroZ || settings.ignoreFarZ;
    const int hidden = layers.HiddenCount(hiding);
    if (hidden > 0) {
        // "all Z = 0" when every layer left out for its entities is flat.
        bool allFlat = true;
        // A layer counts as left out when its index isn't in rowOrder. Layers without data are
        // passed over, since they say nothing about heights, and one left-out layer that isn't
        // flat is enough to change the wording.
        for (std::size_t k = 0; k < layers.rows.size(); ++k) {
            const bool listedRow = std::find(rowOrder.begin(), rowOrder.end(), k) != rowOrder.end();
            if (!listedRow && layers.HasData(k) && !layers.rows[k].flat)
                allFlat = false;
        }
        note += GS::UniString(" \u00B7 ") + DialogArt::FormatCount(hidden) +
                GS::UniString(allFlat ? " hidden (all Z = 0)" : " hidden by the Z filters");
    }
    return note;
}

GS::UniString TerrivoDialog::OptionsNote() const
{
    GS::UniString note;
    if (loadState != kLoaded)
        return note;
    if (plan.droppedZeroZ >= 1)
        note = Count(plan.droppedZeroZ, " point at Z = 0 removed", " points at Z = 0 removed");
    if (plan.droppedOutliers >= 1) {
        // The separator depends on the first part being there, so a note about outliers alone
        // doesn't start with a dot.
        if (!note.IsEmpty())
            note += GS::UniString(" \u00B7 ");
        note += Count(plan.droppedOutliers, " outlier removed", " outliers removed");
    }
    return note;
}

GS::UniString TerrivoDialog::PreviewNote() const
{
    if (loadState != kLoaded || scene.points.empty())
        return GS::UniString();
    // The limits start at the first point rather than at 0, which would stretch the extent of a
    // survey lying away from the origin. The empty test above makes this index valid.
    double minX = scene.points[0].x, maxX = minX, minY = scene.points[0].y, maxY = minY;
    for (const DialogArt::ScenePoint& p : scene.points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return GS::UniString(FixedText(maxX - minX, 0) + " \u00D7 " + FixedText(maxY - minY, 0) + " m \u00B7 Z " +
                         FixedText(scene.zMin, 1) + "\u2013" + FixedText(scene.zMax, 1) + " m");
}

// One handler draws all the custom items, chosen by id. The theme and the notes are read afresh at
// each draw, so changing what an item shows means changing the dialog's state and then redrawing
// that item.
void TerrivoDialog::UserItemUpdate(const DG::UserItemUpdateEvent& ev)
{
    NewDisplay::UserItemUpdateNatPlane plane(ev);
    NewDisplay::NativeContext& ctx = plane.GetContext();
    const DialogArt::Theme theme = DialogArt::CurrentTheme(*this);
    const float w = ev.GetClientWidth();
    const float h = ev.GetClientHeight();
    switch (ev.GetSource()->GetId()) {
    case kFileBar:
        DialogArt::DrawSectionBar(ctx, w, h, theme, "DXF File", GS::UniString());
        return;
    case kFileCard:
        DialogArt::DrawFileCard(ctx, w, h, theme, FileCard());
        return;
    case kLayersBar:
        DialogArt::DrawSectionBar(ctx, w, h, theme, "Layers", LayersNote());
        return;
    case kOptionsBar:
        DialogArt::DrawSectionBar(ctx, w, h, theme, "Import Options", OptionsNote());
        return;
    case kPlacementBar:
        DialogArt::DrawSectionBar(ctx, w, h, theme, "Placement",
                                  settings.placement == kPlaceSurveyPoint ? "Keeps the Survey Point"
                                                                          : "Sets the Survey Point");
        return;
    case kPreviewBar:
        DialogArt::DrawSectionBar(ctx, w, h, theme, "Preview", PreviewNote());
        return;
    case kTopView:
        DialogArt::DrawTopView(ctx, w, h, theme, scene, view);
        return;
    case kView3D:
        DialogArt::Draw3DView(ctx, w, h, theme, scene, view, view3DCache);
        return;
    case kMessageBar:
        DialogArt::DrawMessageBar(ctx, w, h, theme, severity, message);
        return;
    default:
        return;
    }
}

// The tests run from the most specific target to the least: file card, Z scale label, pick mode,
// layer under the pointer, empty space. In the previews, processed is set when the click had an
// effect and otherwise isn't set to true.
void TerrivoDialog::UserItemMouseDown(const DG::UserItemMouseDownEvent& ev, bool* processed)
{
    const short item = ev.GetSource()->GetId();
    if (item == kFileCard) {
        // With a survey loaded the card ignores clicks, in line with its text, which invites one
        // in the other states.
        if (loadState != kLoaded) {
            BrowseForFile();
            *processed = true;
        }
        return;
    }
    if ((item != kTopView && item != kView3D) || !scene.valid)
        return;
    const bool inTop = item == kTopView;
    const DG::UserItem& drawn = inTop ? topView : view3D;
    const float w = drawn.GetClientWidth();
    const float h = drawn.GetClientHeight();
    const float x = ev.GetPosition().GetX();
    const float y = ev.GetPosition().GetY();

    // The label lies over the terrain, so it is tested before the layers; otherwise a click on it
    // could select a point behind it.
    if (!inTop && DialogArt::HitsZScale(w, h, x, y)) {
        view.zScale = DialogArt::NextZScale(view.zScale);
        // The stored centre was found under the old height stretch, so it isn't carried over to
        // the new one.
        view.centred3d = false;
        UpdateViewControls();
        RedrawPreviews();
        *processed = true;
        return;
    }
    const bool zoomed = (inTop ? view.topZoom : view.zoom3d) > 1;
    // In pick mode a click in the Top view doesn't select layers: it takes a point as origin,
    // centres a zoomed view, or does nothing.
    if (inTop && view.pickMode) {
        const DialogArt::PreviewHit hit = DialogArt::TopViewHitAt(scene, view, w, h, x, y, true);
        if (hit.kind == DialogArt::kPointHit) {
            PickOrigin(hit.index);
            *processed = true;
        } else if (zoomed) {
            *processed = CentreView(inTop, w, h, x, y);
        }
        return;
    }

    const DialogArt::PreviewHit hit = inTop ? DialogArt::TopViewHitAt(scene, view, w, h, x, y, false)
                                            : DialogArt::View3DHitAt(scene, view, w, h, x, y, false);
    // A layer hit comes first, then centring, then clearing the selection. So a click on empty
    // space in a zoomed view moves the view and keeps the selection; at zoom 1 it lets the
    // selection go.
    if (hit.layer >= 0) {
        // A second click on the selected layer lets it go.
        const int next = hit.layer == pinnedLayer ? DialogArt::kNoIndex : hit.layer;
        // Letting a layer go leaves the list where it is; a newly selected one is brought into
        // view.
        if (next >= 0)
            ScrollListToLayer(next);
        // The hover is dropped and the layer remembered before SetPinned runs. Without this, a
        // layer just let go would stay lit because the pointer is still on it.
        hoverLayer = DialogArt::kNoIndex;
        clickedLayer = hit.layer;
        SetPinned(next);
        *processed = true;
    } else if (zoomed) {
        *processed = CentreView(inTop, w, h, x, y);
    } else if (pinnedLayer >= 0) {
        SetPinned(DialogArt::kNoIndex);
        *processed = true;
    }
}

// Turns the click into view coordinates under the current zoom and centre, then stores them as the
// new centre. When the position can't be converted the view stays unchanged, and the false result
// goes back to the caller's processed flag.
bool TerrivoDialog::CentreView(bool inTop, float w, float h, float x, float y)
{
    double a = 0.0, b = 0.0;
    if (inTop) {
        if (!DialogArt::TopViewPointAt(scene, view, w, h, x, y, a, b))
            return false;
        view.topCentred = true;
        view.topCentreX = a;
        view.topCentreY = b;
    } else {
        if (!DialogArt::View3DPointAt(scene, view, w, h, x, y, a, b))
            return false;
        view.centred3d = true;
        view.centre3dU = a;
        view.centre3dV = b;
    }
    RedrawPreviews();
    return true;
}

void TerrivoDialog::ScrollListToLayer(int layer)
{
    // List rows count from 1, so 0 means the layer has no row, for example when a filter hides it.
    const short row = RowOfLayer(layer);
    if (row == 0)
        return;
    // The division rounds down and the result is at least 1: a height of 244 gives (244 - 24) / 22
    // = 10 rows.
    const int visible = std::max(1, (placed[kLayerList].GetHeight() - 24) / 22);
    const int first = layerList.GetScrollPosition();
    // A row already in the window doesn't move the list. Otherwise it lands near the middle: with
    // 10 visible rows, row 40 scrolls to 35 and row 3 to 1.
    if (row < first || row >= first + visible)
        layerList.SetScrollPosition(static_cast<short>(std::max(1, row - visible / 2)));
}

void TerrivoDialog::UserItemMouseMoved(const DG::UserItemMouseMoveEvent& ev, bool*)
{
    const short item = ev.GetSource()->GetId();
    if (item == kTopView || item == kView3D)
        PreviewMouseMoved(item, ev.GetPosition().GetX(), ev.GetPosition().GetY());
}

void TerrivoDialog::UserItemMouseExited(const DG::UserItemMouseExitEvent& ev)
{
    const short item = ev.GetSource()->GetId();
    if (item == kTopView || item == kView3D)
        PreviewMouseLeft();
}

// A preview can be left through this event as well as through UserItemMouseExited. The second call
// to PreviewMouseLeft finds nothing left to clear and doesn't redraw.
void TerrivoDialog::ItemMouseExited(const DG::ItemMouseExitEvent& ev)
{
    const short item = ev.GetSource()->GetId();
    if (item == kTopView || item == kView3D) {
        PreviewMouseLeft();
    } else if (item == kLayerList) {
        listHoverLayer = DialogArt::kNoIndex;
        SetHighlight();
    }
}

// Follows two things at once: the point under the pointer in pick mode, and the layer to light up.
// Each can need a redraw, so the requests are gathered and the Top view isn't drawn twice for one
// move.
void TerrivoDialog::PreviewMouseMoved(short item, float x, float y)
{
    if (!scene.valid)
        return;
    const bool inTop = item == kTopView;
    const bool pick = inTop && view.pickMode;
    const DG::UserItem& drawn = inTop ? topView : view3D;
    const float w = drawn.GetClientWidth();
    const float h = drawn.GetClientHeight();
    const DialogArt::PreviewHit hit = inTop ? DialogArt::TopViewHitAt(scene, view, w, h, x, y, pick)
                                            : DialogArt::View3DHitAt(scene, view, w, h, x, y, false);
    bool redrawTop = false;
    if (pick) {
        const int hover = hit.kind == DialogArt::kPointHit ? hit.index : DialogArt::kNoIndex;
        // Moves that stay on the same point change nothing, which spares the note and the preview
        // needless updates.
        if (hover != view.pickHover) {
            view.pickHover = hover;
            UpdatePickNote();
            redrawTop = true;
        }
    }

    int layer = hit.layer;
    // With no layer under the pointer and none just clicked, both are kNoIndex; this branch then
    // runs too and changes nothing.
    if (layer == clickedLayer) {
        // The layer just clicked does not light up again until the pointer leaves it.
        layer = DialogArt::kNoIndex;
    } else {
        clickedLayer = DialogArt::kNoIndex;
        if (layer >= 0) {
            // This is the last position on a layer, and moves over empty space don't update it.
            // The slip distance is therefore measured from the layer and can't creep along with
            // the pointer.
            hoverInTop = inTop;
            hoverX = x;
            hoverY = y;
        }
    }
    // A small slip off a lit point onto empty space keeps its layer lit.
    const bool sticky = layer < 0 && hoverLayer >= 0 && hoverInTop == inTop && hit.kind == DialogArt::kNoHit &&
                        std::hypot(x - hoverX, y - hoverY) < 12.0f;
    // With the last hit at (100, 50), an empty spot at (108, 56) is 10 away and keeps the layer
    // lit; (110, 60) is about 14 away and lets it go. A changed pick point must still be drawn
    // before returning.
    if (sticky || layer == hoverLayer) {
        if (redrawTop)
            topView.Redraw();
        return;
    }
    hoverLayer = layer;
    // SetHighlight reports whether it redrew the previews; if it did, the new pick point is
    // already on screen.
    if (!SetHighlight() && redrawTop)
        topView.Redraw();
}

// Forgetting the clicked layer lets it light up again when the pointer comes back. The selected
// layer isn't touched here.
void TerrivoDialog::PreviewMouseLeft()
{
    clickedLayer = DialogArt::kNoIndex;
    bool pickCleared = false;
    if (view.pickHover >= 0) {
        view.pickHover = DialogArt::kNoIndex;
        UpdatePickNote();
        pickCleared = true;
    }
    bool redrawn = false;
    if (hoverLayer >= 0) {
        hoverLayer = DialogArt::kNoIndex;
        redrawn = SetHighlight();
    }
    if (pickCleared && !redrawn)
        topView.Redraw();
}

void TerrivoDialog::PopUpChanged(const DG::PopUpChangeEvent& ev)
{
    if (ev.GetSource() == &viewModePopUp) {
        const short entry = viewModePopUp.GetSelectedItem();
        // Entry 1 gives the wireframe, as does a selection that is neither 2 nor 3.
        view.mode = entry == 2 ? DialogArt::kShaded : entry == 3 ? DialogArt::kHeightMap : DialogArt::kWireframe;
        RedrawPreviews();
    } else if (ev.GetSource() == &recentPopUp) {
        const short entry = recentPopUp.GetSelectedItem();
        // Files start at entry 2, so entry n is store.recent[n - 2]. With three files, entries 2
        // to 4 pass and 5 is refused.
        if (entry < 2 || static_cast<std::size_t>(entry) > store.recent.size() + 1)
            return;
        // A copy of the path, so that it doesn't depend on the recent list while LoadFile runs.
        const std::string path = store.recent[entry - 2].path;
        recentPopUp.SelectItem(1);
        LoadFile(path);
    }
}

void TerrivoDialog::ResetView()
{
    // Pick mode lives in the view, so it has to end properly before the view is replaced by a
    // fresh one.
    EndPickMode();
    const short mode = view.mode;
    const double zScale = view.zScale;
    view = DialogArt::PreviewView();
    view.mode = mode;
    view.zScale = zScale;
    // These are indexes into the layer list and would point at the wrong layers once another
    // file's list takes its place.
    listHoverLayer = hoverLayer = clickedLayer = pinnedLayer = DialogArt::kNoIndex;
    tintedRow = 0;
    UpdateViewControls();
}

}  // namespace Trv
