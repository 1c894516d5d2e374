// The import dialog's layer list: one row per layer with its counts per type,
// ticks, ridge marks, sorting, and the tie between a row and the previews.
#include <algorithm>
#include <initializer_list>

#include "trv/ui/LayerColor.h"
#include "trv/ui/TerrivoDialog.h"

namespace Trv {

namespace {

// The values index listIcons, so their order has to match the order in which that array is filled.
enum ListIcon { kTicked = 0, kUnticked = 1, kPartly = 2, kRidgeOn = 3, kRidgeOff = 4 };

// Read as kHeaderTexts[h - 1], because the list numbers its headers from 1. The first header has
// no text; RebuildLayerRows puts the master tick icon there.
constexpr const char* kHeaderTexts[7] = {"", "Layer", "Points", "Lines", "Polylines", "Symbols", "Ridge"};
constexpr short kRowHeight = 22;
constexpr short kIconWidth = 22;
constexpr const char* kDash = "\u2014";

}  // namespace

// Lays out seven visible columns over thirteen tab fields. The Layer column takes the width the
// others leave: a 700 wide list gives L = 266 and edges 0, 30, 296, 366, 428, 514, 596, 700. Below
// a width of 544, L stays at 110 and the columns run past the list's edge.
void TerrivoDialog::SetupLayerList()
{
    const short w = layerList.GetItemWidth();
    const short L = std::max<short>(static_cast<short>(w - 434), 110);
    // Column c spans columnEdges[c - 1] to columnEdges[c]. ColumnAt uses the same edges to turn a
    // mouse position into a column, so they must follow every change of the layout.
    columnEdges = {0,
                   30,
                   static_cast<short>(L + 30),
                   static_cast<short>(L + 100),
                   static_cast<short>(L + 162),
                   static_cast<short>(L + 248),
                   static_cast<short>(L + 330),
                   static_cast<short>(L + 434)};
    // Each size is the distance between two neighbouring columnEdges, for example 62 = 162 - 100
    // for Lines. The fixed sizes add up to the 434 taken off the width above; change all three
    // together.
    const short headerSizes[7] = {30, L, 70, 62, 86, 82, 104};

    layerList.SetHeaderSynchronState(false);
    layerList.SetHeaderPushableButtons(true);
    layerList.SetHeaderItemCount(7);
    for (short h = 1; h <= 7; ++h) {
        layerList.SetHeaderItemText(h, kHeaderTexts[h - 1]);
        layerList.SetHeaderItemSize(h, headerSizes[h - 1]);
        if (h == 1)
            layerList.SetHeaderItemStyle(h, DG::ListBox::Center, DG::ListBox::NoTruncate);
        else
            layerList.SetHeaderItemStyle(h, DG::ListBox::Left, DG::ListBox::EndTruncate);
    }
    // Field 1 is the row tick, 2 the colour square, 3 the layer name. Fields 4 to 13 are five
    // pairs of icon and text, one pair for each column from Points to Ridge.
    layerList.SetTabFieldCount(13);
    auto centred = [this](short field, short begin, short end) {
        layerList.SetTabFieldProperties(field, begin, end, DG::ListBox::Center, DG::ListBox::NoTruncate, false);
    };
    auto text = [this](short field, short begin, short end) {
        layerList.SetTabFieldProperties(field, begin, end, DG::ListBox::Left, DG::ListBox::EndTruncate, true);
    };
    centred(1, 0, 30);
    centred(2, 30, 46);
    text(3, 46, static_cast<short>(L + 30));
    // c = 0 fills fields 4 and 5 in the Points column, c = 4 fills fields 12 and 13 in the Ridge
    // column, which ends at the last edge.
    for (short c = 0; c < 5; ++c) {
        const short left = columnEdges[2 + c];
        const short right = columnEdges[3 + c];
        centred(static_cast<short>(4 + 2 * c), left, static_cast<short>(left + kIconWidth));
        text(static_cast<short>(5 + 2 * c), static_cast<short>(left + kIconWidth), right);
    }
    layerList.SetItemHeight(kRowHeight);
    layerList.EnableMouseMoveEvent();
}

// Starts the layer model again from the stored options and the parsed file, then brings the
// controls into line. The order at the end matters: the counts need the rows that Load made, and
// the list's rows show those counts.
void TerrivoDialog::PopulateLayerList()
{
    layerRowByName.clear();
    allSymbols = false;
    // Stays true while no file is loaded; a loaded file has to prove it with at least one
    // coordinate whose z is not zero.
    hasHeights = true;
    layers.typeOn[kPointType] = settings.showPoints;
    layers.typeOn[kLineType] = settings.showLines;
    layers.typeOn[kPolylineType] = settings.showPolylines;
    layers.typeOn[kSymbolType] = settings.showSymbols;
    layers.rows.clear();
    layers.Touch();
    if (loadState == kLoaded) {
        if (parser.entities.empty()) {
            hasHeights = false;
        } else {
            hasHeights = false;
            bool lineHeights = false;
            bool anyInsert = false;
            bool anyPoint = false;
            // A height on any entity sets hasHeights, but lineHeights needs one on a line or
            // polyline. A file with flat contours and raised symbols therefore gives hasHeights
            // true and lineHeights false.
            for (const DxfEntity& e : parser.entities) {
                anyInsert = anyInsert || e.type == DxfEntityType::Insert;
                anyPoint = anyPoint || e.type == DxfEntityType::Point;
                for (const DxfPoint& p : e.points) {
                    if (p.z != 0.0) {
                        hasHeights = true;
                        if (e.type == DxfEntityType::Line || e.type == DxfEntityType::Polyline)
                            lineHeights = true;
                    }
                }
            }
            // All four conditions must hold: no line or polyline has a height, there are symbols,
            // there is no plain point, and symbols are switched off. A single Point entity is
            // enough to leave the user's choice alone.
            if (!lineHeights && anyInsert && !anyPoint && !layers.typeOn[kSymbolType]) {
                // A file whose survey points are all symbols: show them, without
                // changing the stored option.
                allSymbols = true;
                layers.typeOn[kSymbolType] = true;
            }
        }
        layers.Load(parser);
        // Holds the index into parser.layers, not the displayed row, so sorting the list does not
        // make it stale.
        for (std::size_t i = 0; i < parser.layers.size(); ++i)
            layerRowByName[parser.layers[i]] = static_cast<int>(i);
    }
    ApplyShowButtons();
    RecountLayers();
    RebuildLayerRows();
}

// The buttons follow typeOn rather than the settings, so symbols that PopulateLayerList switched
// on by itself show as on although the stored option is off.
void TerrivoDialog::ApplyShowButtons()
{
    showPoints.SetState(layers.typeOn[kPointType]);
    showLines.SetState(layers.typeOn[kLineType]);
    showPolylines.SetState(layers.typeOn[kPolylineType]);
    showSymbols.SetState(layers.typeOn[kSymbolType]);
}

// Takes the height bounds from all entities of the file, whatever is ticked, and hands them to the
// count together with the two height filters. Without a loaded file the old bounds and counts are
// left as they are.
void TerrivoDialog::RecountLayers()
{
    if (loadState != kLoaded)
        return;
    MeshBuilder::FileZBounds(parser.entities, settings.ignoreZeroZ, fileZLow, fileZHigh);
    MeshBuildParams params;
    params.dropZeroZ = settings.ignoreZeroZ;
    params.dropOutliers = settings.ignoreFarZ;
    params.boundsFromFile = true;
    params.zLow = fileZLow;
    params.zHigh = fileZHigh;
    layers.Recount(parser, params);
}

// Turns an index into parser.layers into the 1-based row that shows it, or 0 when no row does.
// With rowOrder {4, 0, 2}, layer 0 is in row 2 and layer 1 gives 0.
short TerrivoDialog::RowOfLayer(int layer) const
{
    // Negative means no layer. This has to come before the cast to size_t, which would turn it
    // into a huge index.
    if (layer < 0)
        return 0;
    // The search is linear, and an offset of 32766 is the last one whose row number, 32767, still
    // fits a short.
    const auto it = std::find(rowOrder.begin(), rowOrder.end(), static_cast<std::size_t>(layer));
    if (it == rowOrder.end() || it - rowOrder.begin() > 32766)
        return 0;
    return static_cast<short>(it - rowOrder.begin() + 1);
}

// Empties the list and fills it again in the current sort order, then restores selection and
// scroll position and sets the master tick and sort arrows. Row numbers from before the call mean
// nothing afterwards, while layer indexes stay valid.
void TerrivoDialog::RebuildLayerRows()
{
    const short scroll = layerList.GetScrollPosition();
    // Drawing is held back until the rows, colours and selection are complete; each path below
    // must reach EnableDraw.
    layerList.DisableDraw();
    layerList.DeleteAllItems();
    rowOrder.clear();
    tintedRow = 0;
    const DialogArt::Theme theme = DialogArt::CurrentTheme(*this);
    bool done = false;
    if (loadState == kLoaded) {
        rowOrder = layers.Order(static_cast<LayerSort>(settings.sort), settings.sortReversed,
                                settings.ignoreZeroZ || settings.ignoreFarZ, parser.layers);
        if (rowOrder.empty()) {
            layerList.DeselectItem(0);
            done = true;
        } else {
            // Set before the rows are made because PaintRowBackground compares each row with it.
            // The layer under the mouse in the list goes before the one hovered in a preview.
            tintedRow = RowOfLayer(listHoverLayer >= 0 ? listHoverLayer : hoverLayer);
            // Row numbers are shorts, so at most 32767 layers get a row, although rowOrder may
            // hold more.
            for (std::size_t r = 0; r < rowOrder.size() && r < 32767; ++r) {
                layerList.AppendItem();
                const short row = static_cast<short>(r + 1);
                layerList.SetTabItemText(row, 3, GS::UniString(DisplayUtf8(parser.layers[rowOrder[r]])));
                RefreshRow(row);
                PaintRowBackground(row);
            }
        }
    } else if (loadState != kNoFile) {
        // A file was chosen but is not loaded: the list stays empty, without the hint row.
        layerList.DeselectItem(0);
        done = true;
    } else {
        // The hint row has no entry in rowOrder, which is why clicks and hovers on it find no
        // layer.
        layerList.AppendItem();
        layerList.SetTabItemText(1, 3, "Open a DXF file to list its layers here.");
        layerList.SetTabItemColor(1, 3, theme.greyText);
    }
    if (!done) {
        const short pinnedRow = RowOfLayer(pinnedLayer);
        if (pinnedRow != 0)
            layerList.SelectItem(pinnedRow);
        else
            layerList.DeselectItem(0);
    }
    layerList.EnableDraw();
    layerList.Redraw();
    // Restored only if the list still has that many rows, since a new file or filter may have
    // shortened it.
    if (scroll > 1 && layerList.GetItemCount() >= scroll)
        layerList.SetScrollPosition(scroll);

    int listed = 0;
    int active = 0;
    for (std::size_t k : rowOrder) {
        // Greyed rows don't count for the master tick. With five rows, one of them greyed, four
        // active rows give a full tick, three give the partial one and none gives the empty one.
        if (layers.Greyed(k))
            continue;
        ++listed;
        if (layers.Active(k))
            ++active;
    }
    const int master = listed > 0 && active == listed ? kTicked : active > 0 ? kPartly : kUnticked;
    layerList.SetHeaderItemIcon(1, listIcons[master]);
    UpdateSortArrows();
}

// Fills everything in a row but the layer name, which RebuildLayerRows writes. It sets grey where
// needed but does not put the normal colour back, so it counts on a freshly appended row.
void TerrivoDialog::RefreshRow(short row)
{
    if (row < 1 || static_cast<std::size_t>(row) > rowOrder.size())
        return;
    const std::size_t k = rowOrder[row - 1];
    const LayerRowState& state = layers.rows[k];
    const DialogArt::Theme theme = DialogArt::CurrentTheme(*this);

    layerList.SetTabItemIcon(row, 1, listIcons[layers.Active(k) ? kTicked : kUnticked]);
    if (layers.Greyed(k))
        layerList.SetItemColor(row, theme.greyText);
    layerList.SetTabItemText(row, 2, "\u25A0");
    // Comes after the grey for the whole row, so that the square of a greyed layer is still given
    // its own layer colour.
    layerList.SetTabItemColor(row, 2, DialogArt::LayerColor(parser.LayerColor(parser.layers[k]), theme));
    for (int t = 0; t < 4; ++t) {
        const short iconField = static_cast<short>(4 + 2 * t);
        const short textField = static_cast<short>(5 + 2 * t);
        // The count decides whether the cell exists, while the number shown is the usable part. A
        // layer with 40 points of which none is usable keeps its tick box and does not get the
        // dash.
        if (state.count[t] > 0) {
            // The tick needs both the layer's own choice and the type's switch, so switching a
            // type off unticks its whole column without losing the choices per layer.
            layerList.SetTabItemIcon(row, iconField, listIcons[state.use[t] && layers.typeOn[t] ? kTicked : kUnticked]);
            layerList.SetTabItemText(row, textField, DialogArt::FormatCount(state.usable[t]));
            if (!layers.Avail(k, t))
                layerList.SetTabItemColor(row, textField, theme.greyText);
        } else {
            layerList.SetTabItemText(row, textField, kDash);
            layerList.SetTabItemColor(row, textField, theme.greyText);
        }
    }
    // Indexes 1 and 2 are lines and polylines. A layer with neither has nothing to use as a ridge
    // and gets a dash without an icon.
    if (state.count[1] > 0 || state.count[2] > 0) {
        layerList.SetTabItemIcon(row, 12, listIcons[state.ridge ? kRidgeOn : kRidgeOff]);
        layerList.SetTabItemText(row, 13, state.ridge ? "Ridge lines" : "Use as ridge");
    } else {
        layerList.SetTabItemText(row, 13, kDash);
        layerList.SetTabItemColor(row, 13, theme.greyText);
    }
}

// Gives the tinted row the lit colour, other odd rows the default and other even rows the stripe.
// Row 0 is accepted and does nothing, so SetHighlight can pass on "no row" unchecked.
void TerrivoDialog::PaintRowBackground(short row)
{
    if (row < 1 || static_cast<std::size_t>(row) > rowOrder.size() || row > layerList.GetItemCount())
        return;
    const DialogArt::Theme theme = DialogArt::CurrentTheme(*this);
    if (row == tintedRow)
        layerList.SetItemBackgroundColor(row, theme.litRow);
    else if (row % 2 == 1)
        layerList.ResetItemBackgroundColor(row);
    else
        layerList.SetItemBackgroundColor(row, theme.stripeRow);
    layerList.RedrawItem(row);
}

// Shows the arrow over the sorted column; sort key n belongs to header n + 1, and key 0 shows
// none. Key 1 starts with an up arrow and the others with a down arrow, each turned over by
// sortReversed.
void TerrivoDialog::UpdateSortArrows()
{
    for (short h = 2; h <= 6; ++h)
        layerList.SetHeaderItemArrowType(h, DG::ListBox::NoArrow);
    if (settings.sort != 0) {
        const bool up = (settings.sort == 1) != settings.sortReversed;
        layerList.SetHeaderItemArrowType(static_cast<short>(settings.sort + 1),
                                         up ? DG::ListBox::Up : DG::ListBox::Down);
    }
}

// Finds the clicked column, 1 to 7, from the mouse position and the tab field the event reports.
// In a 700 wide list x = 300 lies between edges 296 and 366, which is column 3, Points.
short TerrivoDialog::ColumnAt(const DG::ListBoxClickEvent& ev) const
{
    const short x = ev.GetMouseX();
    short byX = 7;
    for (short c = 1; c <= 6; ++c) {
        if (x < columnEdges[c]) {
            byX = c;
            break;
        }
    }
    const short tab = ev.GetTabFieldIndex();
    if (tab < 1 || tab > 13)
        return byX;
    // Two fields share each column after the first: 2 and 3 give 2, 4 and 5 give 3, 12 and 13 give
    // 7. An index of 5 with the mouse in column 5 stays 5, although it would map to 3 here.
    const short byTab = tab == 1 ? 1 : static_cast<short>(tab / 2 + 1);
    // The tab number equal to the x column keeps the x column.
    return tab == byX ? byX : byTab;
}

// Column 1 toggles the row, 2 pins or unpins the layer, 3 to 6 toggle one type and 7 toggles the
// ridge mark. The layer index is copied out first, because the rebuild at the end clears rowOrder.
void TerrivoDialog::ListBoxClicked(const DG::ListBoxClickEvent& ev)
{
    if (ev.GetSource() != &layerList)
        return;
    const short row = ev.GetListItem();
    if (row < 1 || static_cast<std::size_t>(row) > rowOrder.size())
        return;
    const std::size_t k = rowOrder[row - 1];
    const short column = ColumnAt(ev);
    bool changed = false;
    if (column == 1)
        changed = layers.ToggleRow(k);
    else if (column == 2)
        SetPinned(pinnedLayer == static_cast<int>(k) ? DialogArt::kNoIndex : static_cast<int>(k));
    else if (column <= 6)
        changed = layers.ToggleCell(k, column - 3);
    else
        changed = layers.ToggleRidge(k);
    // A click must not move the selection away from the pinned layer.
    const short pinnedRow = RowOfLayer(pinnedLayer);
    if (pinnedRow != 0)
        layerList.SelectItem(pinnedRow);
    else
        layerList.DeselectItem(0);
    // Pinning leaves changed false: it alters what is highlighted, not what is imported, so it
    // needs neither a rebuild nor Changed.
    if (changed) {
        RebuildLayerRows();
        Changed();
    }
}

void TerrivoDialog::ListBoxHeaderItemClicked(const DG::ListBoxHeaderItemClickEvent& ev)
{
    if (ev.GetSource() != &layerList || loadState != kLoaded)
        return;
    const short header = ev.GetHeaderItem();
    if (header == 1) {
        bool someOff = false;
        // One layer that is off and not greyed is enough to make the click select all; a second
        // click then finds none off and deselects all.
        for (std::size_t k : rowOrder)
            someOff = someOff || (!layers.Greyed(k) && !layers.Active(k));
        if (someOff)
            layers.SelectAll();
        else
            layers.DeselectAll();
        RebuildLayerRows();
        Changed();
    } else if (header >= 2 && header <= 6) {
        const int key = header - 1;
        // Clicks on one header go round in three steps. For Points, key 2, they give sort 2, then
        // sort 2 reversed, then sort 0. Another header starts at its own first step.
        if (key != settings.sort) {
            settings.sort = key;
            settings.sortReversed = false;
        } else if (!settings.sortReversed) {
            settings.sortReversed = true;
        } else {
            settings.sort = 0;
            settings.sortReversed = false;
        }
        // Sorting changes the order of the rows but not the selection, so Changed is not called.
        RebuildLayerRows();
    }
}

void TerrivoDialog::ListBoxMouseMoved(const DG::ListBoxMouseMoveEvent& ev)
{
    if (ev.GetSource() != &layerList)
        return;
    const short row = ev.GetListItem();
    // Keeps the layer, not the row, so that the hover still means the same layer after a new sort.
    listHoverLayer = row >= 1 && static_cast<std::size_t>(row) <= rowOrder.size() ? static_cast<int>(rowOrder[row - 1])
                                                                                  : DialogArt::kNoIndex;
    SetHighlight();
}

// Works out two highlights with different priorities. The previews light the hovered preview
// layer, then the pinned one, then the list's; the row tint puts the list's hover first. With
// layer 3 pinned and the mouse on the row of layer 5, the previews show 3 and row 5's layer is
// tinted. Returns whether the previews were redrawn.
bool TerrivoDialog::SetHighlight()
{
    const int lit = hoverLayer >= 0 ? hoverLayer : pinnedLayer >= 0 ? pinnedLayer : listHoverLayer;
    const short tint = RowOfLayer(listHoverLayer >= 0 ? listHoverLayer : hoverLayer);
    if (tint != tintedRow) {
        const short old = tintedRow;
        // Must change before the two paint calls, or the old row would be painted as lit once
        // more.
        tintedRow = tint;
        PaintRowBackground(old);
        PaintRowBackground(tint);
    }
    if (lit != view.highlightLayer) {
        view.highlightLayer = lit;
        RedrawPreviews();
        return true;
    }
    return false;
}

// Takes a layer index, or a negative value to unpin. A layer without a row stays pinned and is
// selected again once a rebuild lists it.
void TerrivoDialog::SetPinned(int layer)
{
    pinnedLayer = layer;
    const short row = RowOfLayer(layer);
    if (row != 0)
        layerList.SelectItem(row);
    else
        layerList.DeselectItem(0);
    const bool wasPinned = view.layerPinned;
    view.layerPinned = layer >= 0;
    const bool redrawn = SetHighlight();
    // Pinning the layer that the list hover already lights leaves the highlighted layer the same,
    // so SetHighlight redraws nothing, yet layerPinned has changed and the previews must show it.
    if (wasPinned != view.layerPinned && !redrawn)
        RedrawPreviews();
}

void TerrivoDialog::ShowTypeChanged(int type, bool on)
{
    if (on == layers.typeOn[type])
        return;
    // The order must match the type indexes: points, lines, polylines, symbols.
    bool* shows[4] = {&settings.showPoints, &settings.showLines, &settings.showPolylines, &settings.showSymbols};
    *shows[type] = on;
    // From here on the symbols follow the user's own choice, which has just been stored.
    if (type == kSymbolType)
        allSymbols = false;
    layers.SetType(type, on);
    RebuildLayerRows();
    Changed();
}

void TerrivoDialog::AppearanceChanged()
{
    // The list keeps the colours it was given; the drawn items take the new
    // theme at their next drawing pass.
    if (!opened)
        return;
    // Rows get their theme colours when they are made, so they have to be made again.
    RebuildLayerRows();
    for (DG::Item* item : std::initializer_list<DG::Item*>{&fileBar, &fileCard, &layersBar, &optionsBar, &placementBar,
                                                           &previewBar, &topView, &view3D, &messageBar})
        item->Redraw();
}

}  // namespace Trv
