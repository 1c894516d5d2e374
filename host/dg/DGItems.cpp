/*
 * Implements item objects as light handles: an object holds a panel pointer and an item number,
 * and its methods fetch the item's state from the panel when called, then read or change it in
 * place. State() is the common gate and yields null once the panel or the item is gone, so setters
 * then do nothing and getters return a neutral default. Changed text edits, number edits and
 * sliders also raise an event, after the new value is stored. Positions in pop-ups, lists and
 * headers are 1-based, and a stored selection shifts when entries before it are inserted or
 * deleted.
 */
#include "dg/DGItems.h"

#include "dg/DGHost.h"

#include <algorithm>
#include <cmath>

namespace DG {

namespace {

// Rows and fields are 1-based; out-of-range numbers reach nothing.
bool RowOk(const Detail::ListModel& list, short row)
{
    // The lower bound is tested first, so a negative row is rejected before the cast to an
    // unsigned type could turn it into a huge number.
    return row >= 1 && static_cast<std::size_t>(row) <= list.rows.size();
}

// Calls fn for the item's observers of type ObserverT, passing the observer and the item object to
// name as the event's source. Callers store the new value first and do nothing with the state
// afterwards, so an observer that reads the item back sees the new value.
template <typename ObserverT, typename Fn> void Raise(Panel* panel, short number, Fn fn)
{
    Detail::ForEachItemObserver<ObserverT>(*panel, number, fn);
}

}  // namespace

// Binding does not look the item up: an object for a number the panel lacks is allowed and simply
// reports IsValid() as false. The const_cast lets code that holds a const panel make item objects,
// through which the panel's state can still be changed.
Item::Item(const Panel& panel, short item) : panel_(const_cast<Panel*>(&panel)), item_(item)
{
    Host::CheckMainThread("DG::Item");
}

// Removes the observer entries made through this object, and only those. Entries for the same item
// made through another Item object stay, because the object's address is part of the entry.
Item::~Item()
{
    // An item object may outlive its panel, so the pointer must be looked up among the live panels
    // before it is followed.
    if (!Detail::IsAlive(panel_))
        return;
    if (Detail::ItemState* s = panel_->FindItem(item_)) {
        auto& obs = s->observers;
        obs.erase(std::remove_if(obs.begin(), obs.end(), [this](const auto& e) { return e.first == this; }), obs.end());
    }
}

// The answer can change during the object's life, for instance when a dynamic item is removed from
// the panel.
bool Item::IsValid() const { return State() != nullptr; }

// Looks the state up afresh on each call instead of caching a pointer, since the item or its whole
// panel can disappear between two calls. The result should be used at once and not kept across
// code that may remove items.
Detail::ItemState* Item::State() const
{
    Host::CheckMainThread("DG::Item");
    // The liveness test must come first: FindItem on a destroyed panel would read freed memory.
    return Detail::IsAlive(panel_) ? panel_->FindItem(item_) : nullptr;
}

// Entries pair this object with the observer. Attaching the same observer twice through one object
// leaves one entry, but attaching it through two objects for the same item leaves two, each with
// its own source. Without a state the call has no effect and is not remembered for later.
void Item::Attach(ItemObserver& observer)
{
    if (Detail::ItemState* s = State()) {
        const auto entry = std::make_pair(static_cast<Item*>(this), &observer);
        if (std::find(s->observers.begin(), s->observers.end(), entry) == s->observers.end())
            s->observers.push_back(entry);
    }
}

// Matches the whole pair, so an observer must be detached through the object it was attached with;
// through another object for the same item nothing is removed.
void Item::Detach(ItemObserver& observer)
{
    if (Detail::ItemState* s = State()) {
        const auto entry = std::make_pair(static_cast<Item*>(this), &observer);
        s->observers.erase(std::remove(s->observers.begin(), s->observers.end(), entry), s->observers.end());
    }
}

void Item::Show() { SetVisibility(true); }
void Item::Hide() { SetVisibility(false); }

// Changes the flag only and requests no redraw; Show and Hide are shorthands for it.
void Item::SetVisibility(bool show)
{
    if (Detail::ItemState* s = State())
        s->visible = show;
}

// Tells the item's own flag; a missing item counts as hidden.
bool Item::IsVisible() const
{
    const Detail::ItemState* s = State();
    return s != nullptr && s->visible;
}

void Item::Enable() { SetStatus(true); }
void Item::Disable() { SetStatus(false); }

// Sets the item's own flag, which is separate from the panel-wide switch behind
// Panel::DisableItems.
void Item::SetStatus(bool enable)
{
    if (Detail::ItemState* s = State())
        s->enabled = enable;
}

bool Item::IsEnabled() const
{
    const Detail::ItemState* s = State();
    return s != nullptr && s->enabled;
}

// Returns a copy, so changing the result does not move the item; SetRect is needed for that.
Rect Item::GetRect() const
{
    const Detail::ItemState* s = State();
    return s != nullptr ? s->rect : Rect();
}

void Item::SetRect(const Rect& rect)
{
    if (Detail::ItemState* s = State())
        s->rect = rect;
}

// Moves the left top corner and keeps the size by recomputing the far edges. An item at (10, 20,
// 110, 40) set to (0, 5) ends at (0, 5, 100, 25). If the item is gone, GetRect gives a default
// rectangle and SetRect then drops the result.
void Item::SetPosition(short x, short y)
{
    const Rect r = GetRect();
    SetRect(Rect(x, y, static_cast<short>(x + r.GetWidth()), static_cast<short>(y + r.GetHeight())));
}

void Item::Move(short dx, short dy)
{
    const Rect r = GetRect();
    // Sums of shorts are computed as int, hence the casts back. SetPosition carries the size over,
    // so only the corner is worked out here.
    SetPosition(static_cast<short>(r.GetLeft() + dx), static_cast<short>(r.GetTop() + dy));
}

// Keeps the left top corner and moves the right and bottom edges. SetWidth and SetHeight pass the
// present value of the other dimension, so they change one edge each.
void Item::SetSize(short width, short height)
{
    const Rect r = GetRect();
    SetRect(Rect(r.GetLeft(), r.GetTop(), static_cast<short>(r.GetLeft() + width),
                 static_cast<short>(r.GetTop() + height)));
}

void Item::SetWidth(short width) { SetSize(width, GetRect().GetHeight()); }
void Item::SetHeight(short height) { SetSize(GetRect().GetWidth(), height); }

// Nothing is painted here: the request is recorded by raising a counter in the item's state.
void Item::Redraw()
{
    if (Detail::ItemState* s = State())
        ++s->redraws;
}

void Item::Invalidate() { Redraw(); }

// Stores the text without raising an event. TextEdit has its own SetText because a change there
// must be announced.
void ItemText::SetText(const GS::UniString& text)
{
    if (Detail::ItemState* s = item_.HostState())
        s->text = text;
}

GS::UniString ItemText::GetText() const
{
    const Detail::ItemState* s = item_.HostState();
    return s != nullptr ? s->text : GS::UniString();
}

// Only the resource id is stored. GetIcon pairs it with the panel's icon module when asked, so the
// module of the icon passed in is not kept.
void ButtonItem::SetIcon(const Icon& icon)
{
    if (Detail::ItemState* s = State())
        s->icon = icon.GetResourceId();
}

Icon ButtonItem::GetIcon() const
{
    const Detail::ItemState* s = State();
    return s != nullptr ? Icon(panel_->GetIconModule(), s->icon) : Icon();
}

void ButtonItem::SetAlignment(Alignment alignment)
{
    if (Detail::ItemState* s = State())
        s->alignment = static_cast<short>(alignment);
}

// Changes the flag silently; observers are not called from here.
void CheckItem::SetState(bool checked)
{
    if (Detail::ItemState* s = State())
        s->checked = checked;
}

bool CheckItem::IsChecked() const
{
    const Detail::ItemState* s = State();
    return s != nullptr && s->checked;
}

// Goes through the host with the panel, because selecting one radio item also touches the other
// items of its group, which this object's own state does not reach.
void RadioItem::Select()
{
    if (State() != nullptr)
        Host::SelectRadio(*panel_, item_);
}

// Radio items share the checked flag with check items, so a value loaded from the dialog resource
// is seen here too.
bool RadioItem::IsSelected() const
{
    const Detail::ItemState* s = State();
    return s != nullptr && s->checked;
}

void IconItem::SetIcon(const Icon& icon)
{
    if (Detail::ItemState* s = State())
        s->icon = icon.GetResourceId();
}

Icon IconItem::GetIcon() const
{
    const Detail::ItemState* s = State();
    return s != nullptr ? Icon(panel_->GetIconModule(), s->icon) : Icon();
}

// An equal text returns early without an event. This also lets an observer write the same text
// back from inside its handler without starting an endless round of events.
void TextEdit::SetText(const GS::UniString& text)
{
    Detail::ItemState* s = State();
    if (s == nullptr || s->text == text)
        return;
    s->text = text;
    Raise<TextEditBaseObserver>(panel_, item_, [](TextEditBaseObserver& o, Item* src) {
        o.TextEditChanged(TextEditChangeEvent(src));
    });
}

GS::UniString TextEdit::GetText() const
{
    const Detail::ItemState* s = State();
    return s != nullptr ? s->text : GS::UniString();
}

// Compares exactly, without a tolerance: any difference in the double, however small, counts as a
// change and raises the event.
void RealEdit::SetValue(double value)
{
    Detail::ItemState* s = State();
    if (s == nullptr || s->value == value)
        return;
    s->value = value;
    Raise<RealEditObserver>(panel_, item_,
                            [](RealEditObserver& o, Item* src) { o.RealEditChanged(RealEditChangeEvent(src)); });
}

double RealEdit::GetValue() const
{
    const Detail::ItemState* s = State();
    return s != nullptr ? s->value : 0.0;
}

void UserItem::EnableMouseMoveEvent()
{
    if (Detail::ItemState* s = State())
        s->mouseMoveEvents = true;
}

void UserItem::DisableMouseMoveEvent()
{
    if (Detail::ItemState* s = State())
        s->mouseMoveEvents = false;
}

// Raises the value when the new minimum passes it. With a range of 0 to 100 and a value of 40,
// SetMin(50) stores 50, then SetValue(50) moves the value and reports 40 as the previous one. The
// limit is stored first, so an observer of that change already reads the new minimum.
void Slider::SetMin(Int32 min)
{
    Detail::ItemState* s = State();
    if (s == nullptr)
        return;
    Host::Expect(min <= s->max, "Slider minimum above its maximum");
    s->min = min;
    if (s->value < min)
        SetValue(min);
}

// Mirrors SetMin: a value above the new maximum is pulled down through SetValue, so observers hear
// of it. With a value of 40, SetMax(30) leaves 30, while SetMax(60) changes the limit without an
// event.
void Slider::SetMax(Int32 max)
{
    Detail::ItemState* s = State();
    if (s == nullptr)
        return;
    Host::Expect(max >= s->min, "Slider maximum below its minimum");
    s->max = max;
    if (s->value > max)
        SetValue(max);
}

// Brings the value into range before comparing it. With a range of 0 to 100, SetValue(150) keeps
// 100 and raises one event; a second SetValue(150) again gives 100, equals the stored value and
// raises none.
void Slider::SetValue(Int32 value)
{
    Detail::ItemState* s = State();
    if (s == nullptr)
        return;
    // std::clamp requires its lower bound not to exceed the upper one. Should the limits be
    // crossed, say 120 and 100, the larger one serves as both bounds and the value becomes 120.
    const double kept = std::clamp(static_cast<double>(value), s->min, std::max(s->min, s->max));
    if (kept == s->value)
        return;
    // Must be taken before the value is overwritten, as the event carries it.
    const auto previous = static_cast<Int32>(s->value);
    s->value = kept;
    Raise<BarControlObserver>(panel_, item_, [previous](BarControlObserver& o, Item* src) {
        o.BarControlChanged(BarControlChangeEvent(src, previous));
    });
}

Int32 Slider::GetMin() const
{
    const Detail::ItemState* s = State();
    return s != nullptr ? static_cast<Int32>(s->min) : 0;
}

Int32 Slider::GetMax() const
{
    const Detail::ItemState* s = State();
    return s != nullptr ? static_cast<Int32>(s->max) : 0;
}

// The state keeps a double, which a dialog resource may set to a fraction, so it is rounded to the
// nearest whole number: 1.6 reads as 2.
Int32 Slider::GetValue() const
{
    const Detail::ItemState* s = State();
    return s != nullptr ? static_cast<Int32>(std::lround(s->value)) : 0;
}

// Pop-ups ------------------------------------------------------------------

void PopUp::DeleteItem(short index)
{
    Detail::ItemState* s = State();
    if (s == nullptr)
        return;
    if (index == 0) {  // all items
        s->popUp.clear();
        s->popUpSelected = 0;
        return;
    }
    if (index < 1 || static_cast<std::size_t>(index) > s->popUp.size())
        return;
    // The selection follows its entry. With entry 3 selected, deleting entry 1 makes it 2 and
    // deleting entry 5 leaves it at 3. Deleting the selected entry falls back to the first one, or
    // to 0 when the pop-up has become empty.
    s->popUp.erase(s->popUp.begin() + (index - 1));
    if (s->popUpSelected == index)
        s->popUpSelected = s->popUp.empty() ? 0 : 1;
    else if (s->popUpSelected > index)
        --s->popUpSelected;
}

void PopUp::DeleteAllItems() { DeleteItem(0); }

// Adds a blank entry to be filled through SetItemText and SetItemIcon, using GetItemCount() as its
// index. If nothing was selected, the selection becomes 1.
void PopUp::AppendItem()
{
    if (Detail::ItemState* s = State()) {
        s->popUp.push_back({});
        if (s->popUpSelected == 0)
            s->popUpSelected = 1;
    }
}

// Leaves the selection alone, unlike AppendItem: a separator is not a choice, and SelectItem
// refuses it.
void PopUp::AppendSeparator()
{
    if (Detail::ItemState* s = State())
        s->popUp.push_back(Detail::PopUpEntry{GS::UniString(), 0, true});
}

// Puts a blank entry before the given one. An index below 1 inserts at the front and one beyond
// the end appends, so no index is rejected, in contrast to DeleteItem.
void PopUp::InsertItem(short index)
{
    Detail::ItemState* s = State();
    if (s == nullptr)
        return;
    // The 1-based index becomes a 0-based offset. With three entries, index 2 gives 1, index 0
    // gives 0 and index 99 is cut to 3, the end position.
    const std::size_t at = std::clamp<std::size_t>(index < 1 ? 0 : index - 1, 0, s->popUp.size());
    s->popUp.insert(s->popUp.begin() + static_cast<std::ptrdiff_t>(at), Detail::PopUpEntry{});
    // Keeps the same entry selected. With entry 2 selected, inserting at 2 gives an offset of 1
    // and moves the selection to 3; inserting at 3 gives 2 and leaves it as it is.
    if (s->popUpSelected == 0)
        s->popUpSelected = 1;
    else if (static_cast<std::size_t>(s->popUpSelected) > at)
        ++s->popUpSelected;
}

void PopUp::SetItemText(short index, const GS::UniString& text)
{
    Detail::ItemState* s = State();
    if (s != nullptr && index >= 1 && static_cast<std::size_t>(index) <= s->popUp.size())
        s->popUp[index - 1].text = text;
}

GS::UniString PopUp::GetItemText(short index) const
{
    const Detail::ItemState* s = State();
    if (s != nullptr && index >= 1 && static_cast<std::size_t>(index) <= s->popUp.size())
        return s->popUp[index - 1].text;
    return GS::UniString();
}

void PopUp::SetItemIcon(short index, const Icon& icon)
{
    Detail::ItemState* s = State();
    if (s != nullptr && index >= 1 && static_cast<std::size_t>(index) <= s->popUp.size())
        s->popUp[index - 1].icon = icon.GetResourceId();
}

bool PopUp::IsSeparator(short index) const
{
    const Detail::ItemState* s = State();
    return s != nullptr && index >= 1 && static_cast<std::size_t>(index) <= s->popUp.size() &&
           s->popUp[index - 1].separator;
}

short PopUp::GetItemCount() const
{
    const Detail::ItemState* s = State();
    return s != nullptr ? static_cast<short>(s->popUp.size()) : 0;
}

// An index out of range or on a separator leaves the former selection in place. The choice is
// stored without an event.
void PopUp::SelectItem(short index)
{
    Detail::ItemState* s = State();
    if (s != nullptr && index >= 1 && static_cast<std::size_t>(index) <= s->popUp.size() &&
        !s->popUp[index - 1].separator)
        s->popUpSelected = index;
}

short PopUp::GetSelectedItem() const
{
    const Detail::ItemState* s = State();
    return s != nullptr ? s->popUpSelected : 0;
}

// Pop-ups keep no count of draw holds as list boxes do: disabling does nothing, and each
// EnableDraw asks for a redraw.
void PopUp::DisableDraw() { }
void PopUp::EnableDraw() { Redraw(); }

// List boxes ---------------------------------------------------------------

Detail::ListCell* ListBox::Cell(short row, short field) const
{
    Detail::ItemState* s = State();
    if (s == nullptr || !RowOk(s->list, row) || field < 1 || field > 64)
        return nullptr;
    auto& cells = s->list.rows[row - 1].cells;
    if (cells.size() < static_cast<std::size_t>(field))
        cells.resize(field);
    return &cells[field - 1];
}

// A list 200 wide gives 184. The figure is computed from the current rectangle, so it follows a
// resize.
short ListBox::GetItemWidth() const
{
    const Detail::ItemState* s = State();
    // The rows leave room for the vertical scroll bar.
    return s != nullptr ? static_cast<short>(s->rect.GetWidth() - 16) : 0;
}

short ListBox::GetItemCount() const
{
    const Detail::ItemState* s = State();
    return s != nullptr ? static_cast<short>(s->list.rows.size()) : 0;
}

void ListBox::AppendItem()
{
    // Rows are numbered with shorts: no row beyond 32767 could be reached.
    Detail::ItemState* s = State();
    if (s != nullptr && s->list.rows.size() < 32767)
        s->list.rows.push_back({});
}

// Inserts a blank row before the given one, with out-of-range rows brought to the nearest end. The
// limit matches AppendItem, and a full list ignores the call.
void ListBox::InsertItem(short row)
{
    Detail::ItemState* s = State();
    if (s == nullptr || s->list.rows.size() >= 32767)
        return;
    const std::size_t at = std::clamp<std::size_t>(row < 1 ? 0 : row - 1, 0, s->list.rows.size());
    s->list.rows.insert(s->list.rows.begin() + static_cast<std::ptrdiff_t>(at), Detail::ListRow{});
    // With row 4 selected, inserting at row 2 gives an offset of 1 and the selection becomes 5. A
    // selection of 0 means none and must stay 0.
    if (s->list.selected > 0 && static_cast<std::size_t>(s->list.selected) > at)
        ++s->list.selected;
}

// Row 0 clears the whole list and also takes the selection and the scroll position back to their
// starting values; other rows that do not exist are ignored.
void ListBox::DeleteItem(short row)
{
    Detail::ItemState* s = State();
    if (s == nullptr)
        return;
    if (row == 0) {
        s->list.rows.clear();
        s->list.selected = 0;
        s->list.scroll = 1;
        return;
    }
    if (!RowOk(s->list, row))
        return;
    s->list.rows.erase(s->list.rows.begin() + (row - 1));
    // Deleting the selected row leaves nothing selected, whereas a pop-up would pick its first
    // entry. With row 5 selected, deleting row 3 makes it 4.
    if (s->list.selected == row)
        s->list.selected = 0;
    else if (s->list.selected > row)
        --s->list.selected;
}

// Shrinking drops the settings of the last fields, growing adds default ones, and a negative count
// is taken as 0. The cells in the rows are not touched.
void ListBox::SetTabFieldCount(short count)
{
    if (Detail::ItemState* s = State())
        s->list.fields.resize(count < 0 ? 0 : count);
}

short ListBox::GetTabFieldCount() const
{
    const Detail::ItemState* s = State();
    return s != nullptr ? static_cast<short>(s->list.fields.size()) : 0;
}

// Replaces the whole description of the field, so the defaulted arguments also reset whatever was
// set before. The field must already exist through SetTabFieldCount, otherwise the call is
// ignored.
void ListBox::SetTabFieldProperties(short field, short begin, short end, Justification just, Truncation trunc,
                                    bool separator, bool enabled)
{
    Detail::ItemState* s = State();
    if (s == nullptr || field < 1 || static_cast<std::size_t>(field) > s->list.fields.size())
        return;
    s->list.fields[field - 1] =
        Detail::TabField{begin, end, static_cast<short>(just), static_cast<short>(trunc), separator, enabled};
}

short ListBox::GetTabFieldBeginPosition(short field) const
{
    const Detail::ItemState* s = State();
    if (s == nullptr || field < 1 || static_cast<std::size_t>(field) > s->list.fields.size())
        return 0;
    return s->list.fields[field - 1].begin;
}

short ListBox::GetTabFieldEndPosition(short field) const
{
    const Detail::ItemState* s = State();
    if (s == nullptr || field < 1 || static_cast<std::size_t>(field) > s->list.fields.size())
        return 0;
    return s->list.fields[field - 1].end;
}

void ListBox::SetTabItemText(short row, short field, const GS::UniString& text)
{
    if (Detail::ListCell* c = Cell(row, field))
        c->text = text;
}

GS::UniString ListBox::GetTabItemText(short row, short field) const
{
    const Detail::ListCell* c = Cell(row, field);
    return c != nullptr ? c->text : GS::UniString();
}

// Stores the resource id alone, without the icon's module.
void ListBox::SetTabItemIcon(short row, short field, const Icon& icon)
{
    if (Detail::ListCell* c = Cell(row, field))
        c->icon = icon.GetResourceId();
}

void ListBox::SetTabItemIconEnabled(short row, short field, bool enabled)
{
    if (Detail::ListCell* c = Cell(row, field))
        c->iconEnabled = enabled;
}

void ListBox::SetTabItemColor(short row, short field, const Gfx::Color& color)
{
    if (Detail::ListCell* c = Cell(row, field))
        c->color = color;
}

// Applies to the row as a whole and is stored apart from the cell colours of SetTabItemColor. The
// colour is optional: ResetItemColor empties it again, which differs from setting some default
// colour.
void ListBox::SetItemColor(short row, const Gfx::Color& color)
{
    Detail::ItemState* s = State();
    if (s != nullptr && RowOk(s->list, row))
        s->list.rows[row - 1].color = color;
}

void ListBox::SetItemBackgroundColor(short row, const Gfx::Color& color)
{
    Detail::ItemState* s = State();
    if (s != nullptr && RowOk(s->list, row))
        s->list.rows[row - 1].background = color;
}

void ListBox::ResetItemColor(short row)
{
    Detail::ItemState* s = State();
    if (s != nullptr && RowOk(s->list, row))
        s->list.rows[row - 1].color.reset();
}

void ListBox::ResetItemBackgroundColor(short row)
{
    Detail::ItemState* s = State();
    if (s != nullptr && RowOk(s->list, row))
        s->list.rows[row - 1].background.reset();
}

void ListBox::SetItemHeight(short height)
{
    if (Detail::ItemState* s = State())
        s->list.rowHeight = height;
}

short ListBox::GetItemHeight() const
{
    const Detail::ItemState* s = State();
    return s != nullptr ? s->list.rowHeight : 0;
}

void ListBox::SetHeaderSynchronState(bool on)
{
    if (Detail::ItemState* s = State())
        s->list.headerSynchronised = on;
}

void ListBox::SetHeaderPushableButtons(bool on)
{
    if (Detail::ItemState* s = State())
        s->list.headerButtons = on;
}

// A positive count turns the header on; 0 or less empties it and turns it off. The height of 20 is
// filled in only if none is set, so a height given earlier survives, as it does when the header is
// turned off and on again.
void ListBox::SetHeaderItemCount(short count)
{
    if (Detail::ItemState* s = State()) {
        s->list.header.resize(count < 0 ? 0 : count);
        s->list.hasHeader = count > 0;
        if (s->list.hasHeader && s->list.headerHeight == 0)
            s->list.headerHeight = 20;
    }
}

short ListBox::GetHeaderItemCount() const
{
    const Detail::ItemState* s = State();
    return s != nullptr ? static_cast<short>(s->list.header.size()) : 0;
}

namespace {
// Accepts a null state so that callers can pass State() directly and test one pointer for both a
// missing item and a bad position. The pointer is valid until the header is resized.
Detail::HeaderItem* HeaderAt(Detail::ItemState* s, short item)
{
    if (s == nullptr || item < 1 || static_cast<std::size_t>(item) > s->list.header.size())
        return nullptr;
    return &s->list.header[item - 1];
}
}  // namespace

void ListBox::SetHeaderItemText(short item, const GS::UniString& text)
{
    if (Detail::HeaderItem* h = HeaderAt(State(), item))
        h->text = text;
}

GS::UniString ListBox::GetHeaderItemText(short item) const
{
    const Detail::HeaderItem* h = HeaderAt(State(), item);
    return h != nullptr ? h->text : GS::UniString();
}

void ListBox::SetHeaderItemSize(short item, short size)
{
    if (Detail::HeaderItem* h = HeaderAt(State(), item))
        h->size = size;
}

// The enumerator values are stored as plain shorts; this changes neither the text nor the size of
// the header item.
void ListBox::SetHeaderItemStyle(short item, Justification just, Truncation trunc)
{
    if (Detail::HeaderItem* h = HeaderAt(State(), item)) {
        h->justification = static_cast<short>(just);
        h->truncation = static_cast<short>(trunc);
    }
}

void ListBox::SetHeaderItemIcon(short item, const Icon& icon)
{
    if (Detail::HeaderItem* h = HeaderAt(State(), item))
        h->icon = icon.GetResourceId();
}

void ListBox::SetHeaderItemArrowType(short item, ArrowType arrow)
{
    if (Detail::HeaderItem* h = HeaderAt(State(), item))
        h->arrow = static_cast<short>(arrow);
}

void ListBox::SetHeaderHeight(short height)
{
    if (Detail::ItemState* s = State())
        s->list.headerHeight = height;
}

void ListBox::SelectItem(short row)
{
    Detail::ItemState* s = State();
    if (s == nullptr)
        return;
    // The host takes positions up to 32766 and ignores rows it does not have.
    if (row > 32766)
        row = 32766;
    // A row that does not exist, including 0, leaves the former selection; clearing it takes
    // DeselectItem.
    if (RowOk(s->list, row))
        s->list.selected = row;
}

// Row 0 clears the selection whatever it is; another number clears it only if that very row is
// selected.
void ListBox::DeselectItem(short row)
{
    Detail::ItemState* s = State();
    if (s != nullptr && (row == 0 || s->list.selected == row))
        s->list.selected = 0;
}

short ListBox::GetSelectedItem() const
{
    const Detail::ItemState* s = State();
    return s != nullptr ? s->list.selected : 0;
}

short ListBox::GetScrollPosition() const
{
    const Detail::ItemState* s = State();
    return s != nullptr ? s->list.scroll : 1;
}

// Brings the row into the range of existing rows: with 10 rows, 0 becomes 1 and 50 becomes 10.
void ListBox::SetScrollPosition(short row)
{
    Detail::ItemState* s = State();
    if (s == nullptr)
        return;
    // An empty list still gets an upper bound of 1, since std::clamp needs its bounds in order.
    const short last = static_cast<short>(std::max<std::size_t>(1, s->list.rows.size()));
    s->list.scroll = std::clamp<short>(row, 1, last);
}

void ListBox::DisableDraw()
{
    if (Detail::ItemState* s = State())
        ++s->list.drawDisabled;
}

// Only the call that releases the last hold counts a redraw. After two DisableDraw calls the first
// EnableDraw takes 2 to 1 silently and the second reaches 0 and redraws once. Surplus calls are
// ignored, so the count does not go below zero.
void ListBox::EnableDraw()
{
    Detail::ItemState* s = State();
    if (s != nullptr && s->list.drawDisabled > 0 && --s->list.drawDisabled == 0)
        ++s->redraws;
}

// The row is not used: the redraw is requested for the whole list.
void ListBox::RedrawItem(short) { Redraw(); }

void ListBox::EnableMouseMoveEvent()
{
    if (Detail::ItemState* s = State())
        s->mouseMoveEvents = true;
}

}  // namespace DG
