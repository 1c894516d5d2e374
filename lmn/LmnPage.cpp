/*
 * Runs the tool's panel page: draw order commands, a list of the stack and the view settings, in
 * three folding sections. Host data enters through ShowStack, which keeps the view's stack in
 * viewStack_ and the listed one in listStack_, and Update then reads the selection and derives
 * card, button states and row tints from it. ShowStack has to come first, because Update looks the
 * selection up in viewStack_ and tints the rows just filled. Order commands and pop-up choices end
 * in the same pair, while project and view switches wait in pending_ for Idle.
 */
#include "lmn/LmnPage.h"

#include <algorithm>
#include <cmath>

#include "core/Links.h"
#include "core/MakerServer.h"
#include "core/SteadyNs.h"
#include "lmn/GuidSet.h"
#include "lmn/LmnModule.h"
#include "lmn/StackAtPoint.h"
#include "lmn/TypeIcons.h"
#include "lmn/WorkingLength.h"
#include "shell/ModalScope.h"

namespace Lmn {

namespace {

using DrawOrderUtils::StackItem;

constexpr short kResource = 30200;
constexpr short kFullHeight = 812;
// Just under 300 ms. Idle tests with >, so a gap of 300000000 ns is the first that counts.
constexpr std::int64_t kPeriodicNs = 299999999;
// The list box numbers its rows with shorts: a larger stack shows its top
// rows only (the card and the bar still count the whole stack).
constexpr USize kMaxListRows = 32767;

struct Designed {
    short x, y;
};
// Designed top-left of each item by its number (kGdlg); 0 unused.
constexpr Designed kGdlg[31] = {
    {0, 0},    {10, 8},   {10, 40},   {10, 104}, {142, 104}, {10, 132}, {142, 132}, {10, 160},
    {10, 192}, {10, 201}, {142, 201}, {10, 229}, {10, 263},  {10, 295}, {10, 527},  {10, 566},
    {52, 561}, {52, 580}, {10, 615},  {52, 610}, {52, 629},  {10, 664}, {52, 659},  {52, 678},
    {10, 713}, {52, 708}, {52, 727},  {10, 762}, {52, 757},  {52, 776}, {246, 8},
};

GS::UniString Format(const char* format, long long a) { return GS::UniString::Printf(format, a); }

GS::UniString CoursePage() { return GS::UniString(Core::MakerServer::DownloadServer() + "/courses/lumeno/"); }

void Fill(GuidSet& set, const GS::Array<API_Guid>& guids)
{
    set.Reset(guids.GetSize());
    for (const API_Guid& g : guids)
        set.Add(g);
}

// The host's selection, each GUID once in the host's order; `seen` ends up
// holding exactly those GUIDs.
GS::Array<API_Guid> ReadSelection(GuidSet& seen)
{
    GS::Array<API_Guid> out;
    API_SelectionInfo info;
    GS::Array<API_Neig> neigs;
    const GSErrCode err = ACAPI_Selection_Get(&info, &neigs, false, true, API_InsidePartially);
    // The host allocates the marquee's coords handle and leaves it to the caller, so it is freed
    // before the early return below.
    BMKillHandle(reinterpret_cast<GSHandle*>(&info.marquee.coords));
    const bool none = err != NoError || info.typeID == API_SelEmpty;
    seen.Reset(none ? 0 : neigs.GetSize());
    if (none)
        return out;
    // Add tells whether the GUID was new: neigs A, B, A give out A, B.
    for (const API_Neig& neig : neigs)
        if (seen.Add(neig.guid))
            out.Push(neig.guid);
    return out;
}

}  // namespace

// The number given to each item is its dialog item id, and the same number indexes items_ and
// kGdlg. Every observer attached here is detached in the destructor, so a new item needs a line in
// both.
LmnPage::LmnPage(Shell::PageHost& host, const DG::TabControl& tabs, short tabItem)
    : Shell::Page(host, tabs, tabItem, kResource),
      orderBar_(*this, 1),
      card_item_(*this, 2),
      front_(*this, 3),
      back_(*this, 4),
      forward_(*this, 5),
      backward_(*this, 6),
      reset_(*this, 7),
      separator_(*this, 8),
      above_(*this, 9),
      below_(*this, 10),
      pick_(*this, 11),
      stackBar_(*this, 12),
      list_(*this, 13),
      viewBar_(*this, 14),
      cutIcon_(*this, 15),
      cutLabel_(*this, 16),
      cut_(*this, 17),
      structureIcon_(*this, 18),
      structureLabel_(*this, 19),
      structure_(*this, 20),
      renovationIcon_(*this, 21),
      renovationLabel_(*this, 22),
      renovation_(*this, 23),
      combinationIcon_(*this, 24),
      combinationLabel_(*this, 25),
      combinations_(*this, 26),
      layerIcon_(*this, 27),
      layerLabel_(*this, 28),
      layers_(*this, 29),
      course_(*this, 30)
{
    const GSResModule module = ACAPI_GetOwnResModule();
    const std::pair<DG::ButtonItem*, short> icons[] = {{&front_, 30101},    {&back_, 30104},  {&forward_, 30102},
                                                       {&backward_, 30103}, {&reset_, 30105}, {&above_, 30106},
                                                       {&below_, 30107},    {&pick_, 30108},  {&course_, 30109}};
    for (const auto& [button, id] : icons) {
        button->SetIcon(DG::Icon(module, id));
        button->SetAlignment(DG::ButtonItem::Left);
    }
    course_.SetText(GS::UniString());
    // A page rebuilt while a point is picked shows the box checked. This comes before Attach, so
    // CheckItemChanged cannot take it for a click and start a new pick.
    if (State()->pickOn)
        pick_.Check();

    for (DG::ButtonItem* b : {&front_, &back_, &forward_, &backward_, &reset_, &above_, &below_, &course_})
        b->Attach(static_cast<DG::ButtonItemObserver&>(*this));
    pick_.Attach(static_cast<DG::CheckItemObserver&>(*this));
    for (DG::UserItem* u : {&orderBar_, &card_item_, &stackBar_, &viewBar_})
        u->Attach(static_cast<DG::UserItemObserver&>(*this));
    for (DG::UserItem* u : {&orderBar_, &stackBar_, &viewBar_})
        u->EnableMouseMoveEvent();
    list_.Attach(static_cast<DG::ListBoxObserver&>(*this));
    for (DG::PopUp* p : {&structure_.PopUp(), &renovation_.PopUp(), &combinations_.PopUp(), &layers_.PopUp()})
        p->Attach(static_cast<DG::PopUpObserver&>(*this));
    cut_.Field().Attach(static_cast<DG::RealEditObserver&>(*this));

    for (int g = 0; g < 25; ++g)
        listIcons_.Push(DG::Icon(module, TypeIcons::ListIconId(g)));
    // Slot n holds item n, and slot 0 stays null because ids start at 1. For the cut plane and the
    // pop-ups the slot takes the inner control, as ApplyLayout places and hides DG items.
    DG::Item* table[31] = {nullptr,
                           &orderBar_,
                           &card_item_,
                           &front_,
                           &back_,
                           &forward_,
                           &backward_,
                           &reset_,
                           &separator_,
                           &above_,
                           &below_,
                           &pick_,
                           &stackBar_,
                           &list_,
                           &viewBar_,
                           &cutIcon_,
                           &cutLabel_,
                           &cut_.Field(),
                           &structureIcon_,
                           &structureLabel_,
                           &structure_.PopUp(),
                           &renovationIcon_,
                           &renovationLabel_,
                           &renovation_.PopUp(),
                           &combinationIcon_,
                           &combinationLabel_,
                           &combinations_.PopUp(),
                           &layerIcon_,
                           &layerLabel_,
                           &layers_.PopUp(),
                           &course_};
    std::copy(std::begin(table), std::end(table), items_.begin());
    SetLayoutAnchor(orderBar_, 10, 8);
    SetPage(this);
    ApplyLayout(false);
    SetUpStackColumns();
    RefreshAll();
}

LmnPage::~LmnPage()
{
    // Only the registered page takes itself out: if a newer page has called SetPage by now, that
    // one must stay.
    if (CurrentPage() == this)
        SetPage(nullptr);
    for (DG::ButtonItem* b : {&front_, &back_, &forward_, &backward_, &reset_, &above_, &below_, &course_})
        b->Detach(static_cast<DG::ButtonItemObserver&>(*this));
    pick_.Detach(static_cast<DG::CheckItemObserver&>(*this));
    for (DG::UserItem* u : {&orderBar_, &card_item_, &stackBar_, &viewBar_})
        u->Detach(static_cast<DG::UserItemObserver&>(*this));
    list_.Detach(static_cast<DG::ListBoxObserver&>(*this));
    for (DG::PopUp* p : {&structure_.PopUp(), &renovation_.PopUp(), &combinations_.PopUp(), &layers_.PopUp()})
        p->Detach(static_cast<DG::PopUpObserver&>(*this));
    cut_.Field().Detach(static_cast<DG::RealEditObserver&>(*this));
}

// ---- layout -------------------------------------------------------------------------------------

void LmnPage::ApplyLayout(bool notify)
{
    const ToolState& state = *State();
    const bool showing = IsShowing();
    // c is the height of the sections closed so far, by which what lies below moves up. With only
    // the first one closed, stackBar_ goes to 263 - sectionHeights_[0], and the list, the view bar
    // and the view rows rise by the same amount.
    short c = 0;
    // Items are placed only while the page shows and their section is open; Shown and
    // UserItemMouseDown lay out again when that changes. Visibility is set in either case.
    auto section = [&](int from, int to, bool open, short lift) {
        for (int id = from; id <= to; ++id) {
            DG::Item& item = *items_[id];
            if (open && showing)
                Place(item, kGdlg[id].x, static_cast<short>(kGdlg[id].y - lift));
            item.SetVisibility(open);
        }
    };
    section(2, 11, state.sectionOpen[0], 0);
    if (!state.sectionOpen[0])
        c = sectionHeights_[0];
    if (showing)
        Place(stackBar_, 10, static_cast<short>(263 - c));
    section(13, 13, state.sectionOpen[1], c);
    if (!state.sectionOpen[1])
        c = static_cast<short>(c + sectionHeights_[1]);
    if (showing)
        Place(viewBar_, 10, static_cast<short>(527 - c));
    section(15, 29, state.sectionOpen[2], c);
    if (!state.sectionOpen[2])
        c = static_cast<short>(c + sectionHeights_[2]);
    if (showing)
        LogLayoutOffset();
    SetWantedHeight(static_cast<short>(kFullHeight - c), notify);
}

void LmnPage::SetUpStackColumns()
{
    short w = list_.GetItemWidth();
    // Column 3 starts at 56, so an item width of 56 or less leaves it no room; then the width
    // comes from the list itself, less 17.
    if (w <= 56)
        w = static_cast<short>(list_.GetWidth() - 17);
    const bool elev = elevationColumn_;
    list_.SetTabFieldCount(4);
    list_.SetTabFieldProperties(1, 0, 30, DG::ListBox::Left, DG::ListBox::EndTruncate, false, true);
    list_.SetTabFieldProperties(2, 32, 52, DG::ListBox::Center, DG::ListBox::NoTruncate, false, true);
    // With w = 200 and elevations, column 3 runs from 56 to 128 and column 4 from 132 to 196.
    // Without them column 3 takes all up to 200 and column 4 shrinks to 195 to 196, so that the
    // field count stays 4.
    list_.SetTabFieldProperties(3, 56, static_cast<short>(elev ? w - 72 : w), DG::ListBox::Left,
                                DG::ListBox::EndTruncate, false, true);
    list_.SetTabFieldProperties(4, static_cast<short>(elev ? w - 68 : w - 5), static_cast<short>(w - 4),
                                DG::ListBox::Right, DG::ListBox::NoTruncate, false, true);
}

void LmnPage::LogLayoutOffset()
{
    const DG::Rect r = orderBar_.GetRect();
    const int dx = r.GetLeft() - 10, dy = r.GetTop() - 8;
    if (dx == loggedDx_ && dy == loggedDy_)
        return;
    loggedDx_ = dx;
    loggedDy_ = dy;
    Log("layout offset " + std::to_string(dx) + "," + std::to_string(dy) + " (DG coordinates of the page's items)");
}

// ---- reading the host ------------------------------------------------------------------------------

void LmnPage::RefreshViewState()
{
    structure_.RefreshFromAC();
    if (cut_.RefreshFromAC(false))
        viewBar_.Redraw();
    renovation_.RefreshFromAC();
    combinations_.RefreshFromAC();
    layers_.RefreshFromAC();
}

void LmnPage::RefreshAll()
{
    pending_ = kRefreshNone;
    ShowStack(DrawOrderUtils::GetStack());
    Update();
    RefreshViewState();
}

// Passes viewStack_ as the stack to compare with, and rebuilds the list only on a difference. In
// pick mode too the view's stack decides: while it stays the same, the point is not read again.
void LmnPage::RefreshStackIfChanged()
{
    GS::Array<StackItem> stack;
    if (DrawOrderUtils::ReadStackIfChanged(viewStack_, stack))
        ShowStack(stack);
}

// Takes a fresh view stack and rebuilds the list from it or from the picked point. The new rows
// carry no tint, and the card and buttons are still those of the old stack, until the caller runs
// Update.
void LmnPage::ShowStack(const GS::Array<StackItem>& stack)
{
    viewStack_ = stack;
    const ToolState& state = *State();
    listIsView_ = !state.pickOn;
    if (state.pickOn) {
        listStack_ = DrawOrderUtils::GetStackAtPoint(state.pickX, state.pickY);
    } else {
        listStack_ = viewStack_;
        // Elevations go into the list's copy; viewStack_ keeps the stack as it was read, the base
        // for the next comparison.
        DrawOrderUtils::AddElevations(listStack_);
    }
    // Set before the two calls below, which both read it. One item with an elevation is enough for
    // the column.
    elevationColumn_ =
        std::any_of(listStack_.begin(), listStack_.end(), [](const StackItem& item) { return item.hasElevation; });
    SetUpStackColumns();
    FillList();
    stackBar_.Redraw();
}

// The cap keeps the casts to short in range: the last index is 32766 and its row 32767.
USize LmnPage::ListRows() const { return std::min(listStack_.GetSize(), kMaxListRows); }

void LmnPage::FillList()
{
    list_.DisableDraw();
    list_.DeleteAllItems();
    // The tinted rows went with DeleteAllItems; their numbers would now name other rows.
    tintedRows_.Clear();
    for (USize i = 0; i < ListRows(); ++i) {
        const StackItem& item = listStack_[i];
        list_.AppendItem();
        const short row = list_.GetItemCount();
        list_.SetTabItemText(row, 1, Format("%lld", item.position));
        list_.SetTabItemIcon(row, 2, listIcons_[static_cast<USize>(TypeIcons::GlyphFor(item.type))]);
        list_.SetTabItemText(row, 3, item.typeName);
        if (elevationColumn_ && item.hasElevation)
            list_.SetTabItemText(row, 4, WorkingLengthText(item.elevation, false));
    }
    list_.EnableDraw();
}

GS::Array<API_Guid> LmnPage::GetSelectedGuids() const
{
    GuidSet seen;
    return ReadSelection(seen);
}

// Gives the level suffix for the card's title, or nothing for an empty list, more than 300
// elements or one element without a level. A lo of 0 means not set yet: levels 8, 3, 10 take lo
// through 8, 3, 3 and hi through 8, 8, 10, so the text names levels 3 to 10.
GS::UniString LmnPage::LevelText(const GS::Array<API_Guid>& guids) const
{
    if (guids.IsEmpty() || guids.GetSize() > 300)
        return GS::UniString();
    int lo = 0, hi = 0;
    for (const API_Guid& g : guids) {
        const int level = DrawOrderUtils::StackLevel(g);
        if (level == 0)
            return GS::UniString();
        lo = lo == 0 ? level : std::min(lo, level);
        hi = std::max(hi, level);
    }
    if (lo == hi)
        return Format(" \u00B7 Level %lld", lo);
    return Format(" \u00B7 Levels %lld", lo) + GS::UniString("\u2013") + Format("%lld", hi);
}

void LmnPage::Update()
{
    // One set of the selection serves the card, the tints and the elevations.
    const GS::Array<API_Guid> sel = ReadSelection(selection_);
    const int n = static_cast<int>(viewStack_.GetSize());
    GS::Array<int> positions;
    GS::Array<API_Guid> found;
    GS::Array<GS::UniString> names;
    int first = 0, last = 0;
    const StackItem* firstItem = nullptr;
    // Which rows of the view's stack are selected: the tints read them again
    // while the list shows that stack.
    viewSelected_.assign(sel.IsEmpty() ? 0 : viewStack_.GetSize(), 0);
    // One pass along the stack collects the positions, type names and first item for the card.
    // first and last stay 0 if nothing selected is in the stack; with positions 2 and 4 of 5
    // selected they end as 2 and 4.
    for (std::size_t i = 0; i < viewSelected_.size(); ++i) {
        const StackItem& item = viewStack_[static_cast<USize>(i)];
        if (!selection_.Contains(item.guid))
            continue;
        viewSelected_[i] = 1;
        positions.Push(item.position);
        found.Push(item.guid);
        if (!names.Contains(item.typeName))
            names.Push(item.typeName);
        if (firstItem == nullptr) {
            firstItem = &item;
            first = item.position;
        }
        last = item.position;
    }
    Art::CardContent card;
    card.stackCount = n;
    if (sel.IsEmpty()) {
        card.title = "No element selected";
        card.text = "Select in the plan or click a row below";
    } else if (sel.GetSize() == 1 && firstItem != nullptr) {
        card.hasSelection = true;
        card.iconId = TypeIcons::CardIconId(TypeIcons::GlyphFor(firstItem->type));
        card.title = firstItem->typeName + LevelText(found);
        card.text = Format("Position %lld", first) + Format(" of %lld", n);
        card.positions.Push(first);
    } else if (sel.GetSize() == 1) {
        const DrawOrderUtils::ElementInfo info = DrawOrderUtils::GetInfo(sel[0]);
        card.hasSelection = true;
        card.iconId = TypeIcons::CardIconId(info.valid ? TypeIcons::GlyphFor(info.type) : 19);
        card.title = info.valid ? info.typeName : GS::UniString("Element");
        card.text = "Not in this view's stack";
    } else {
        card.hasSelection = true;
        card.iconId = TypeIcons::kSeveralIconId;
        GS::UniString joined;
        for (const GS::UniString& name : names)
            joined += (joined.IsEmpty() ? GS::UniString() : GS::UniString(", ")) + name;
        // The number counts the whole selection, while levels and type names come only from the
        // elements found in the stack: with 3 selected and 2 found, the title still says 3
        // elements.
        card.title =
            GS::UniString::Printf("%u elements", sel.GetSize()) + LevelText(found) + GS::UniString(": ") + joined;
        if (found.IsEmpty())
            card.text = "Not in this view's stack";
        else if (first == last)
            card.text = Format("Position %lld", last) + Format(" of %lld", n);
        else
            card.text = Format("Positions %lld", first) + GS::UniString("\u2013") + Format("%lld", last) +
                        Format(" of %lld", n);
        card.positions = positions;
    }
    card_ = card;
    card_item_.Redraw();

    const bool any = !sel.IsEmpty();
    for (DG::Item* item : {static_cast<DG::Item*>(&front_), static_cast<DG::Item*>(&back_),
                           static_cast<DG::Item*>(&forward_), static_cast<DG::Item*>(&backward_),
                           static_cast<DG::Item*>(&reset_), static_cast<DG::Item*>(&layers_.PopUp())})
        item->SetStatus(any);
    // There must be room on that side: in a stack of 5, a selection of 2 to 4 enables both, and
    // one holding position 1 turns above_ off. With nothing found first and last are 0, so both
    // buttons are off.
    above_.SetStatus(any && first > 1);
    below_.SetStatus(any && last > 0 && last < n);
    // Row flags fit only while the list shows the view's stack, where row and index agree. At a
    // picked point the rows are looked up by GUID instead.
    TintRows(selection_, listIsView_ && !sel.IsEmpty() ? &viewSelected_ : nullptr);
    RefreshElevations(selection_);
    if (cut_.RefreshFromAC(false))
        viewBar_.Redraw();
}

void LmnPage::ApplyRowTints(const GS::Array<API_Guid>& selected)
{
    Fill(selection_, selected);
    TintRows(selection_, nullptr);
}

// Moves the tint from the old rows to the chosen ones and brings the first of them into view.
// byRow, if given, must have an entry for each listed row; without it chosen decides.
void LmnPage::TintRows(const GuidSet& chosen, const std::vector<char>* byRow)
{
    const Art::Theme theme = Art::CurrentTheme(*this);
    list_.DisableDraw();
    // Every other row has the list's own colours already: only the rows
    // tinted last time go back to them.
    for (short row : tintedRows_) {
        list_.ResetItemBackgroundColor(row);
        list_.ResetItemColor(row);
    }
    tintedRows_.Clear();
    short remembered = 0;
    for (USize i = 0; i < ListRows(); ++i) {
        if (byRow != nullptr ? (*byRow)[i] == 0 : !chosen.Contains(listStack_[i].guid))
            continue;
        const short row = static_cast<short>(i + 1);
        list_.SetItemBackgroundColor(row, theme.rowTint);
        list_.SetItemColor(row, theme.rowTintText);
        tintedRows_.Push(row);
        if (remembered == 0)
            remembered = row;
    }
    const short highlighted = list_.GetSelectedItem();
    if (highlighted > 0)
        list_.DeselectItem(highlighted);
    // Reckons 22 units of height to a row and scrolls only if the first tinted row is out of
    // sight. At height 220 and scroll 1, rows 1 to 10 count as visible; row 50 scrolls to 50 - 5 =
    // 45, and max keeps a row near the top from giving a position below 1.
    if (remembered > 0) {
        const short scroll = list_.GetScrollPosition();
        const short height = list_.GetHeight();
        if (remembered < scroll || remembered >= scroll + height / 22)
            list_.SetScrollPosition(static_cast<short>(std::max(1, remembered - height / 44)));
    }
    list_.EnableDraw();
}

void LmnPage::RefreshSelectedElevations(const GS::Array<API_Guid>& selected)
{
    if (!elevationColumn_ || selected.IsEmpty() || selected.GetSize() > 50)
        return;
    Fill(selection_, selected);
    RefreshElevations(selection_);
}

// Reads the elevations of the chosen rows again, at the picked point if there is one. More than 50
// elements are skipped, which bounds the work that Idle repeats about three times a second. The
// column itself comes and goes only in ShowStack.
void LmnPage::RefreshElevations(const GuidSet& chosen)
{
    if (!elevationColumn_ || chosen.Size() == 0 || chosen.Size() > 50)
        return;
    const ToolState& state = *State();
    for (USize i = 0; i < ListRows(); ++i) {
        StackItem& item = listStack_[i];
        if (!chosen.Contains(item.guid))
            continue;
        if (DrawOrderUtils::RefreshElevation(item, state.pickOn, state.pickX, state.pickY))
            list_.SetTabItemText(static_cast<short>(i + 1), 4,
                                 item.hasElevation ? WorkingLengthText(item.elevation, false) : GS::UniString());
    }
}

// ---- actions --------------------------------------------------------------------------------------

void LmnPage::RunOrderCommand(Command command)
{
    const GS::Array<API_Guid> sel = GetSelectedGuids();
    if (sel.IsEmpty())
        return;
    switch (command) {
    case BringToFront:
        DrawOrderUtils::BringToFront(sel);
        break;
    case SendToBack:
        DrawOrderUtils::SendToBack(sel);
        break;
    case BringForward:
        DrawOrderUtils::BringForward(sel);
        break;
    case SendBackward:
        DrawOrderUtils::SendBackward(sel);
        break;
    case ResetOrder:
        DrawOrderUtils::ResetOrder(sel);
        break;
    case SelectAbove:
    case SelectBelow: {
        // The new selection comes back as a selection event.
        const GS::Array<API_Guid> next =
            command == SelectAbove ? DrawOrderUtils::ComputeAbove(sel) : DrawOrderUtils::ComputeBelow(sel);
        if (!next.IsEmpty())
            DrawOrderUtils::SelectOnly(next);
        return;
    }
    }
    ShowStack(DrawOrderUtils::GetStack());
    Update();
}

// Lets the user pick a point and switches the list to the stack there. The page may be replaced or
// destroyed while the host waits for the click, so after the pick only CurrentPage() is used, not
// this.
void LmnPage::PickInspectPoint()
{
    double x = 0.0, y = 0.0;
    GSErrCode err = NoError;
    {
        Shell::ModalScope modal;
        err = DrawOrderUtils::PickPointFromUser(x, y);
    }
    ToolState& state = *State();
    LmnPage* page = CurrentPage();
    if (err != NoError) {
        // Without an earlier point the box goes back to unchecked; with one, the old point stays
        // in force.
        if (page != nullptr && !state.pickOn)
            page->pick_.Uncheck();
        return;
    }
    state.pickOn = true;
    state.pickX = x;
    state.pickY = y;
    if (page != nullptr) {
        page->pick_.Check();
        page->ShowStack(DrawOrderUtils::GetStack());
        page->Update();
    }
}

// A choice can change what the view shows, so stack and card are read again afterwards.
// MoveToLayerKind is given the selection as it is at this moment.
void LmnPage::ApplyPopUp(PopUpKind kind)
{
    switch (kind) {
    case StructureKind:
        structure_.ApplyCurrentSelection();
        break;
    case RenovationKind:
        renovation_.ApplyCurrentSelection();
        break;
    case LayerCombKind:
        combinations_.ApplyCurrentSelection();
        break;
    case MoveToLayerKind:
        layers_.ApplyToSelection(GetSelectedGuids());
        break;
    }
    ShowStack(DrawOrderUtils::GetStack());
    Update();
}

void LmnPage::ApplyCutPlane()
{
    const GSErrCode err = cut_.ApplyCurrentValue();
    viewBar_.Redraw();
    if (err != NoError)
        DG::WarningAlert("Floor Plan Cut Plane",
                         GS::UniString::Printf("Archicad did not accept this cut plane height (error %d). The field "
                                               "shows the current value again.",
                                               static_cast<int>(err)),
                         "OK", GS::UniString(), GS::UniString());
}

// ---- the road of host events -------------------------------------------------------------------------

void LmnPage::QueueRefresh(int level) { pending_ = std::max(pending_, level); }

// Works at once, without the queue. The stack goes first: an element not yet in viewStack_ would
// be reported as not in the stack.
void LmnPage::SelectionChanged()
{
    RefreshStackIfChanged();
    Update();
}

// OnProject has cleared pickOn already; this brings the box into line, hidden page or not. The
// full read waits for Idle, and a hidden page does it in Shown.
void LmnPage::ProjectChanged()
{
    pick_.Uncheck();
    if (IsShowing() && pending_ <= kRefreshStack)
        pending_ = kRefreshAll;
}

void LmnPage::ElementsCreated()
{
    // The read below covers a queued stack refresh. A queued kRefreshAll stays, as it also covers
    // the view settings.
    if (pending_ == kRefreshStack)
        pending_ = kRefreshNone;
    RefreshStackIfChanged();
    Update();
    Log("stack read after a drawing action (" + std::to_string(viewStack_.GetSize()) + " in the stack)");
}

void LmnPage::ItemsEnabled()
{
    if (!IsShowing())
        return;
    // Update sets the buttons by the selection at once; the stack, which may be out of date,
    // follows in Idle.
    Update();
    pending_ = std::max<int>(pending_, kRefreshStack);
}

void LmnPage::Idle()
{
    if (!IsShowing())
        return;
    if (pending_ != kRefreshNone) {
        const int level = pending_;
        // Cleared before the reads, so a refresh queued while they run is kept for the next Idle.
        pending_ = kRefreshNone;
        const char* what = "stack";
        if (level == kRefreshAll) {
            RefreshAll();
            what = "everything";
        } else {
            RefreshStackIfChanged();
            Update();
        }
        Log(std::string(what) + " read after a switch (" + std::to_string(viewStack_.GetSize()) + " in the stack)");
    }
    const std::int64_t now = Core::SteadyNs();
    // The cut plane and the elevations are polled, the first time at once and then whenever more
    // than kPeriodicNs has passed. A change in them need not come with a selection or project
    // event.
    if (!periodicRan_ || now - lastPeriodic_ > kPeriodicNs) {
        periodicRan_ = true;
        lastPeriodic_ = now;
        if (cut_.RefreshFromAC(false))
            viewBar_.Redraw();
        if (elevationColumn_)
            RefreshSelectedElevations(GetSelectedGuids());
    }
}

void LmnPage::Shown()
{
    // Layout first: positions are skipped while the page is hidden. The module's handlers drop
    // most events for a hidden page, hence the full read.
    ApplyLayout(true);
    SetUpStackColumns();
    RefreshAll();
    orderBar_.Redraw();
}

void LmnPage::RedrawDrawnItems()
{
    for (DG::UserItem* u : {&orderBar_, &card_item_, &stackBar_, &viewBar_})
        u->Redraw();
    // Tints are colours stored in the list's rows, so a redraw alone would keep the old theme's;
    // the drawn items take the theme afresh in UserItemUpdate.
    ApplyRowTints(GetSelectedGuids());
}

// ---- item events ----------------------------------------------------------------------------------------

void LmnPage::ButtonClicked(const DG::ButtonClickEvent& ev)
{
    const DG::Item* source = ev.GetSource();
    if (source == &course_) {
        Core::OpenURL(CoursePage());
        return;
    }
    const std::pair<const DG::Item*, Command> commands[] = {{&front_, BringToFront},   {&back_, SendToBack},
                                                            {&forward_, BringForward}, {&backward_, SendBackward},
                                                            {&reset_, ResetOrder},     {&above_, SelectAbove},
                                                            {&below_, SelectBelow}};
    for (const auto& [button, command] : commands)
        if (source == button) {
            if (GetSelectedGuids().IsEmpty())
                return;
            // A plain copy, because before C++20 a lambda cannot capture a structured binding.
            const Command c = command;
            RunCommand([c](LmnPage& page) { page.RunOrderCommand(c); });
            return;
        }
}

void LmnPage::CheckItemChanged(const DG::CheckItemChangeEvent& ev)
{
    if (ev.GetSource() != &pick_)
        return;
    // pickOn is not set here: PickInspectPoint does so only when a point was really picked.
    if (pick_.IsChecked()) {
        RunCommand([](LmnPage& page) { page.PickInspectPoint(); });
        return;
    }
    State()->pickOn = false;
    ShowStack(DrawOrderUtils::GetStack());
    Update();
}

void LmnPage::ListBoxClicked(const DG::ListBoxClickEvent& ev)
{
    if (ev.GetSource() != &list_)
        return;
    const short row = list_.GetSelectedItem();
    if (row < 1 || static_cast<USize>(row) > ListRows())
        return;
    // Copied out first, as the selection event that SelectOnly causes can refill listStack_.
    const API_Guid guid = listStack_[static_cast<USize>(row - 1)].guid;
    RunCommand([guid](LmnPage&) {
        GS::Array<API_Guid> one;
        one.Push(guid);
        DrawOrderUtils::SelectOnly(one);
    });
}

void LmnPage::PopUpChanged(const DG::PopUpChangeEvent& ev)
{
    const DG::Item* source = ev.GetSource();
    const std::pair<const DG::Item*, PopUpKind> kinds[] = {{&structure_.PopUp(), StructureKind},
                                                           {&renovation_.PopUp(), RenovationKind},
                                                           {&combinations_.PopUp(), LayerCombKind},
                                                           {&layers_.PopUp(), MoveToLayerKind}};
    for (const auto& [popUp, kind] : kinds)
        if (source == popUp) {
            const PopUpKind k = kind;
            RunCommand([k](LmnPage& page) { page.ApplyPopUp(k); });
        }
}

void LmnPage::RealEditChanged(const DG::RealEditChangeEvent& ev)
{
    if (ev.GetSource() == &cut_.Field())
        RunCommand([](LmnPage& page) { page.ApplyCutPlane(); });
}

void LmnPage::UserItemMouseDown(const DG::UserItemMouseDownEvent& ev, bool* processed)
{
    DG::UserItem* bars[3] = {&orderBar_, &stackBar_, &viewBar_};
    for (int s = 0; s < 3; ++s) {
        if (ev.GetSource() != bars[s])
            continue;
        ToolState& state = *State();
        state.sectionOpen[s] = !state.sectionOpen[s];
        ApplyLayout(true);
        bars[s]->Redraw();
        // Idle keeps only the cut plane up to date, so the pop-ups are read when their section
        // opens.
        if (s == 2 && state.sectionOpen[2])
            RefreshViewState();
        if (processed != nullptr)
            *processed = true;
    }
}

void LmnPage::UserItemMouseEntered(const DG::UserItemMouseEnterEvent& ev)
{
    for (DG::UserItem* bar : {&orderBar_, &stackBar_, &viewBar_})
        if (ev.GetSource() == bar) {
            hovered_ = bar;
            bar->Redraw();
        }
}

// hovered_ is cleared before the redraw, because UserItemUpdate compares it with the bar to choose
// the look.
void LmnPage::UserItemMouseExited(const DG::UserItemMouseExitEvent& ev)
{
    if (hovered_ != nullptr && ev.GetSource() == hovered_) {
        DG::UserItem* was = hovered_;
        hovered_ = nullptr;
        was->Redraw();
    }
}

GS::UniString LmnPage::BarTitle(short bar) const
{
    switch (bar) {
    case 1:
        return "Draw Order";
    case 12:
        return State()->pickOn ? "Stack at Point" : "Draw Order Stack";
    case 14:
        return "View State";
    default:
        return GS::UniString();
    }
}

// At a picked point the note gives both counts, such as 3 of 40: the elements there and those in
// the view's stack.
GS::UniString LmnPage::BarNote(short bar) const
{
    if (bar == 12)
        return State()->pickOn ? GS::UniString::Printf("%u of %u", listStack_.GetSize(), viewStack_.GetSize())
                               : GS::UniString::Printf("%u", viewStack_.GetSize());
    if (bar == 14 && !cut_.LastText().IsEmpty())
        return GS::UniString("Cut plane ") + cut_.LastText();
    return GS::UniString();
}

// Draws from what the page has kept and reads no stack or selection. The index s also picks the
// fold flag, so the bars must stand in the order of sectionOpen: items 1, 12 and 14 for flags 0, 1
// and 2.
void LmnPage::UserItemUpdate(const DG::UserItemUpdateEvent& ev)
{
    const Art::Theme theme = Art::CurrentTheme(*this);
    NewDisplay::NativeContext& ctx = ev.GetNativeContext();
    const float w = ev.GetClientWidth(), h = ev.GetClientHeight();
    const DG::Item* source = ev.GetSource();
    if (source == &card_item_) {
        Art::DrawCard(ctx, w, h, theme, card_);
        return;
    }
    const std::pair<const DG::UserItem*, short> bars[] = {{&orderBar_, 1}, {&stackBar_, 12}, {&viewBar_, 14}};
    for (int s = 0; s < 3; ++s)
        if (source == bars[s].first)
            Art::DrawSectionBar(ctx, w, h, theme, BarTitle(bars[s].second), BarNote(bars[s].second),
                                State()->sectionOpen[s], hovered_ == bars[s].first);
}

}  // namespace Lmn
