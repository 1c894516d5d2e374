/*
 * Plays scripted user actions against in-memory panels and keeps the state that tests set or read
 * back. Actions queue in one script; a modal run takes them from the front with TakeForDialog and
 * hands them to Apply, while TakeScripted gives out an action of a wanted kind. Apply checks that
 * the item can be reached, moves the pointer for mouse-like actions, changes the item's state and
 * then raises the observer events. Handlers run inside these calls and may remove items or destroy
 * panels, so state still needed after events is looked up again. Reset restores the starting
 * values.
 */
#include "dg/DGHost.h"

#include "app/Host.h"
#include "app/Restart.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <utility>

namespace DG::Host {

namespace {

// All of it is set by tests and scenarios through the functions of DGHost.h.
std::deque<Action> gScript;
// Running dialogs, the innermost last; the pointers do not own them.
std::vector<ModalDialog*> gModalStack;
std::vector<AlertRecord> gAlerts;
std::vector<ChooserRecord> gChoosers;
std::vector<std::string> gErrors;
bool gDark = false;
bool gIdleWhenHidden = true;
short gShiftX = 0;
short gShiftY = 0;
// One-shot: TakeAppendTabFailure clears it as it reads it.
bool gFailAppendTab = false;
// Where the pointer is: a panel's dialog id and an item number; 0 for none.
short gPointerPanel = 0;
// Kept as numbers rather than pointers, so a destroyed panel leaves nothing dangling; MovePointer
// looks the old panel up by id.
short gPointerItem = 0;

Action Make(ActionKind kind, short item)
{
    Action a;
    a.kind = kind;
    a.item = item;
    return a;
}

void RaiseExit(Panel& panel, short item)
{
    const Detail::ItemState* s = panel.FindItem(item);
    if (s == nullptr)
        return;
    // A user item hears its own exit event first, then item observers of whatever kind of item
    // hear the general one. The state is read before any handler runs and not after, as a handler
    // may remove the item.
    if (s->kind == ItemKind::UserItem) {
        Detail::ForEachItemObserver<UserItemObserver>(panel, item, [](UserItemObserver& o, Item* src) {
            o.UserItemMouseExited(UserItemMouseExitEvent(src));
        });
    }
    Detail::ForEachItemObserver<ItemObserver>(panel, item, [](ItemObserver& o, Item* src) {
        o.ItemMouseExited(ItemMouseExitEvent(src));
    });
}

// Moves the pointer onto (panel, item): the item it leaves hears of it first.
void MovePointer(Panel& panel, short item)
{
    if (gPointerPanel == panel.GetId() && gPointerItem == item)
        return;
    const short oldPanel = gPointerPanel;
    const short oldItem = gPointerItem;
    // Updated before any event, so a handler that asks PointerItem gets the new place and a nested
    // move to it does nothing.
    gPointerPanel = panel.GetId();
    gPointerItem = item;
    if (oldItem != 0) {
        if (Panel* old = Detail::PanelById(oldPanel))
            RaiseExit(*old, oldItem);
    }
    // The exit handlers may have destroyed the panel.
    if (!Detail::IsAlive(&panel))
        return;
    const Detail::ItemState* s = panel.FindItem(item);
    if (s != nullptr && s->kind == ItemKind::UserItem) {
        Detail::ForEachItemObserver<UserItemObserver>(panel, item, [](UserItemObserver& o, Item* src) {
            o.UserItemMouseEntered(UserItemMouseEnterEvent(src));
        });
    }
}

bool IsPointerAction(ActionKind kind)
{
    switch (kind) {
    case ActionKind::Click:
    case ActionKind::Pick:
    case ActionKind::ListClick:
    case ActionKind::ListDoubleClick:
    case ActionKind::HeaderClick:
    case ActionKind::Slide:
    case ActionKind::MouseDown:
    case ActionKind::MouseMove:
    case ActionKind::Scroll:
        return true;
    default:
        return false;
    }
}

bool IsAlertOrChooserAction(ActionKind kind) { return kind == ActionKind::AlertAnswer || kind == ActionKind::Choose; }

void ClickButton(Panel& panel, short item)
{
    Detail::ForEachItemObserver<ButtonItemObserver>(panel, item, [](ButtonItemObserver& o, Item* src) {
        o.ButtonClicked(ButtonClickEvent(src));
    });
}

void MouseDownOn(Panel& panel, short item, short x, short y)
{
    Detail::ForEachItemObserver<UserItemObserver>(panel, item, [x, y](UserItemObserver& o, Item* src) {
        // The flag starts false for each observer and is not read afterwards, so one observer
        // cannot keep the event from the next.
        bool processed = false;
        o.UserItemMouseDown(UserItemMouseDownEvent(src, Point(x, y)), &processed);
    });
}

// The tab field under x, 1-based, or 0.
short FieldAt(const Detail::ItemState& s, short x)
{
    // Ends are exclusive: with fields 0 to 50 and 50 to 120, x = 50 is in field 2; an x in no
    // field gives 0.
    for (std::size_t f = 0; f < s.list.fields.size(); ++f) {
        if (x >= s.list.fields[f].begin && x < s.list.fields[f].end)
            return static_cast<short>(f + 1);
    }
    return 0;
}

bool ApplyClick(Panel& panel, Detail::ItemState& s, const Action& a)
{
    // True means the click suited the kind of item, even if nothing changed; false makes a modal
    // run record an error.
    switch (s.kind) {
    case ItemKind::Button:
    case ItemKind::IconButton:
        ClickButton(panel, a.item);
        return true;
    case ItemKind::PushCheck:
    case ItemKind::CheckBox:
        s.checked = !s.checked;
        Detail::ForEachItemObserver<CheckItemObserver>(panel, a.item, [](CheckItemObserver& o, Item* src) {
            o.CheckItemChanged(CheckItemChangeEvent(src));
        });
        return true;
    case ItemKind::PushRadio:
    case ItemKind::RadioButton:
        // Clicking the selected radio button raises nothing but still counts as a fitting action.
        if (s.checked)
            return true;
        SelectRadio(panel, a.item);
        Detail::ForEachItemObserver<RadioItemObserver>(panel, a.item, [](RadioItemObserver& o, Item* src) {
            o.RadioItemChanged(RadioItemChangeEvent(src));
        });
        return true;
    case ItemKind::UserItem:
        // A plain click carries no position, so it lands in the middle: (20, 10) for an item of 40
        // by 21.
        MouseDownOn(panel, a.item, static_cast<short>(s.rect.GetWidth() / 2),
                    static_cast<short>(s.rect.GetHeight() / 2));
        return true;
    case ItemKind::TabControl:
        return true;
    default:
        return false;
    }
}

bool ApplyListClick(Panel& panel, Detail::ItemState& s, const Action& a, bool doubleClick)
{
    if (s.kind != ItemKind::ListBox)
        return false;
    const short row = a.row;
    // The host reports the tab field under the pointer; a script may name the
    // field instead of the x, and the pointer then sits in its middle.
    short x = a.x;
    // An x other than 0 wins over the field; for a field from 50 to 120 the middle is 85.
    if (a.field >= 1 && static_cast<std::size_t>(a.field) <= s.list.fields.size() && x == 0) {
        const Detail::TabField& f = s.list.fields[a.field - 1];
        x = static_cast<short>((f.begin + f.end) / 2);
    }
    // With tab fields defined the reported field is derived from x again; a list without fields
    // passes the script's number through.
    const short field = s.list.fields.empty() ? a.field : FieldAt(s, x);
    // The selection changes before the click is reported. Row 0, a row past the end or the row
    // already selected leaves it alone, yet the click event still follows.
    if (row >= 1 && static_cast<std::size_t>(row) <= s.list.rows.size() && s.list.selected != row) {
        s.list.selected = row;
        Detail::ForEachItemObserver<ListBoxObserver>(panel, a.item, [](ListBoxObserver& o, Item* src) {
            o.ListBoxSelectionChanged(ListBoxSelectionEvent(src));
        });
    }
    // A double click raises its own event and no single click before it.
    Detail::ForEachItemObserver<ListBoxObserver>(panel, a.item, [&](ListBoxObserver& o, Item* src) {
        if (doubleClick)
            o.ListBoxDoubleClicked(ListBoxDoubleClickEvent(src, row, field, x));
        else
            o.ListBoxClicked(ListBoxClickEvent(src, row, field, x));
    });
    return true;
}

bool ApplyType(Panel& panel, Detail::ItemState& s, const Action& a)
{
    if (s.kind == ItemKind::TextEdit) {
        if (s.text == a.text)
            return true;
        s.text = a.text;
        Detail::ForEachItemObserver<TextEditBaseObserver>(panel, a.item, [](TextEditBaseObserver& o, Item* src) {
            o.TextEditChanged(TextEditChangeEvent(src));
        });
        return true;
    }
    if (s.kind == ItemKind::RealEdit) {
        const std::string utf8 = a.text.ToUtf8();
        char* end = nullptr;
        // strtod reads the leading number, so "12abc" gives 12 and keeps the full text, while
        // "abc" consumes nothing and is refused with the old text intact.
        const double v = std::strtod(utf8.c_str(), &end);
        if (end == utf8.c_str())
            return false;
        s.text = a.text;
        // Going from 5 to 5.0 alters the text but not the value, so no event is raised.
        if (v == s.value)
            return true;
        s.value = v;
        Detail::ForEachItemObserver<RealEditObserver>(panel, a.item, [](RealEditObserver& o, Item* src) {
            o.RealEditChanged(RealEditChangeEvent(src));
        });
        return true;
    }
    return false;
}

// One change event per character, as a user typing after selecting all.
bool ApplyKeyIn(Panel& panel, Detail::ItemState& s, const Action& a)
{
    if (s.kind != ItemKind::TextEdit)
        return false;
    const std::u16string& units = a.text.Units();
    // Starts empty, so the first key replaces the whole old text. Typing "ab" over "a" gives "a",
    // which is no change, then "ab" with one event.
    std::u16string typed;
    for (std::size_t i = 0; i < units.size(); ++i) {
        typed += units[i];
        // A surrogate pair is one key.
        if (units[i] >= 0xD800 && units[i] < 0xDC00 && i + 1 < units.size())
            typed += units[++i];
        if (s.text == GS::UniString(typed))
            continue;
        s.text = GS::UniString(typed);
        Detail::ForEachItemObserver<TextEditBaseObserver>(panel, a.item, [](TextEditBaseObserver& o, Item* src) {
            o.TextEditChanged(TextEditChangeEvent(src));
        });
        Detail::ItemState* again = panel.FindItem(a.item);
        // The addresses are compared first, so s is read only when the item is still the same one.
        if (again == nullptr || again != &s || !s.enabled || !s.visible)
            return true;  // the handler disabled or removed it: no more keys reach it
    }
    return true;
}

bool ApplyPick(Panel& panel, Detail::ItemState& s, const Action& a)
{
    if (s.kind == ItemKind::PopUp) {
        // The range test must precede the index. Separators cannot be picked.
        if (a.row < 1 || static_cast<std::size_t>(a.row) > s.popUp.size() || s.popUp[a.row - 1].separator)
            return false;
        // Picking the current entry again still raises the event.
        s.popUpSelected = a.row;
        Detail::ForEachItemObserver<PopUpObserver>(panel, a.item, [](PopUpObserver& o, Item* src) {
            o.PopUpChanged(PopUpChangeEvent(src));
        });
        return true;
    }
    if (s.kind == ItemKind::ListBox)
        return ApplyListClick(panel, s, a, false);
    return false;
}

bool ApplySlide(Panel& panel, Detail::ItemState& s, const Action& a)
{
    if (s.kind != ItemKind::Slider)
        return false;
    // std::clamp needs its upper bound not below the lower, so a maximum under the minimum is
    // lifted to it: range 0 to 10 turns 12 into 10, range 5 to 3 gives 5.
    const double kept = std::clamp(a.value, s.min, std::max(s.min, s.max));
    // Read before the value is replaced; the events carry it as a whole number, so 7.9 is reported
    // as 7.
    const auto previous = static_cast<Int32>(s.value);
    s.value = kept;
    Detail::ForEachItemObserver<BarControlObserver>(panel, a.item, [&](BarControlObserver& o, Item* src) {
        if (a.tracked)
            o.BarControlTracked(BarControlTrackEvent(src, previous));
        else
            o.BarControlChanged(BarControlChangeEvent(src, previous));
    });
    return true;
}

bool ApplyMouse(Panel& panel, Detail::ItemState& s, const Action& a)
{
    if (s.kind == ItemKind::UserItem) {
        if (a.kind == ActionKind::MouseDown) {
            MouseDownOn(panel, a.item, a.x, a.y);
        } else if (a.kind == ActionKind::MouseMove) {
            if (!s.mouseMoveEvents)
                return true;
            Detail::ForEachItemObserver<UserItemObserver>(panel, a.item, [&](UserItemObserver& o, Item* src) {
                bool processed = false;
                o.UserItemMouseMoved(UserItemMouseMoveEvent(src, Point(a.x, a.y)), &processed);
            });
        }
        return true;
    }
    if (s.kind == ItemKind::ListBox) {
        if (a.kind == ActionKind::MouseMove) {
            if (!s.mouseMoveEvents)
                return true;
            // A row height of 0 or less would break the division below, so 16 stands in.
            const short rowHeight = s.list.rowHeight > 0 ? s.list.rowHeight : 16;
            const int offset = a.y - s.list.headerHeight;
            // scroll is the 1-based number of the first row shown. With header 20, row height 16,
            // scroll 3 and y 55 the offset is 35 and the row is 3 + 2 = 5. A negative offset is
            // caught first because -5 / 16 would round to 0 and name the first row.
            const int row = offset < 0 ? 0 : s.list.scroll + offset / rowHeight;
            const short shown =
                row >= 1 && static_cast<std::size_t>(row) <= s.list.rows.size() ? static_cast<short>(row) : 0;
            const short field = FieldAt(s, a.x);
            Detail::ForEachItemObserver<ListBoxObserver>(panel, a.item, [&](ListBoxObserver& o, Item* src) {
                o.ListBoxMouseMoved(ListBoxMouseMoveEvent(src, shown, field, a.x));
            });
            return true;
        }
    }
    return false;
}

bool ApplyResize(Panel& panel, const Action& a)
{
    auto* dialog = dynamic_cast<Dialog*>(&panel);
    if (dialog == nullptr || panel.GrowDirections() == 0)
        return false;
    const short grow = panel.GrowDirections();
    // Bit 1 allows a change of width, bit 2 of height; the minimum is applied here since
    // HostResize does not. With only bit 1, resizing 300 by 200 to 500 by 400 gives 500 by 200 if
    // the minimum is smaller.
    const short w = (grow & 1) ? std::max(a.x, dialog->GetMinClientWidth()) : dialog->GetClientWidth();
    const short h = (grow & 2) ? std::max(a.y, dialog->GetMinClientHeight()) : dialog->GetClientHeight();
    dialog->HostResize(w, h, true);
    // A resize handler may have destroyed the panel; the action still counts as done.
    if (!Detail::IsAlive(&panel))
        return true;
    Detail::ForEachPanelObserver(panel, [&](PanelObserver& o) { o.PanelResizeExited(PanelResizeExitEvent(&panel)); });
    return true;
}

short HotKeyFor(const Panel& panel, short key)
{
    for (const Detail::HotKey& k : panel.HotKeys()) {
        if (k.key == key && k.modifiers == 0)
            return k.id;
    }
    return 0;
}

// Raises the hot key when one is registered; true when a handler took it.
bool PressKey(Panel& panel, short key)
{
    const short id = HotKeyFor(panel, key);
    if (id == 0)
        return false;
    // Stays false unless a handler claims the key, which lets Enter go on to close the dialog.
    bool processed = false;
    Detail::ForEachPanelObserver(panel, [&](PanelObserver& o) {
        o.PanelHotkeyPressed(PanelHotKeyEvent(&panel, id), &processed);
    });
    return processed;
}

void RequestClose(Panel& panel, short result)
{
    if (auto* modal = dynamic_cast<ModalDialog*>(&panel)) {
        // Modal closes wait in the dialog's queue for its loop; a modeless window decides at once
        // and is not given the result.
        modal->PostCloseRequest(static_cast<ModalDialog::ModalResponse>(result));
    } else if (auto* modeless = dynamic_cast<ModelessBase*>(&panel)) {
        modeless->SendCloseRequest();
    }
}

}  // namespace

Action Click(short item) { return Make(ActionKind::Click, item); }

Action Type(short item, const GS::UniString& text)
{
    Action a = Make(ActionKind::Type, item);
    a.text = text;
    return a;
}

Action KeyIn(short item, const GS::UniString& text)
{
    Action a = Make(ActionKind::KeyIn, item);
    a.text = text;
    return a;
}

Action Pick(short item, short entry)
{
    Action a = Make(ActionKind::Pick, item);
    // row also carries header items, first rows and alert buttons in the builders below; the
    // action's kind tells which it is.
    a.row = entry;
    return a;
}

Action ListClick(short item, short row, short field, short x)
{
    Action a = Make(ActionKind::ListClick, item);
    a.row = row;
    a.field = field;
    a.x = x;
    return a;
}

Action ListDoubleClick(short item, short row, short field)
{
    Action a = Make(ActionKind::ListDoubleClick, item);
    a.row = row;
    a.field = field;
    return a;
}

Action HeaderClick(short item, short headerItem)
{
    Action a = Make(ActionKind::HeaderClick, item);
    a.row = headerItem;
    return a;
}

Action Slide(short item, double value, bool tracked)
{
    Action a = Make(ActionKind::Slide, item);
    a.value = value;
    a.tracked = tracked;
    return a;
}

Action MouseDown(short item, short x, short y)
{
    Action a = Make(ActionKind::MouseDown, item);
    a.x = x;
    a.y = y;
    return a;
}

Action MouseMove(short item, short x, short y)
{
    Action a = Make(ActionKind::MouseMove, item);
    a.x = x;
    a.y = y;
    return a;
}

Action MouseExit(short item) { return Make(ActionKind::MouseExit, item); }

Action Scroll(short item, short firstRow)
{
    Action a = Make(ActionKind::Scroll, item);
    a.row = firstRow;
    return a;
}

Action Resize(short width, short height)
{
    // Item 0 marks an action for the whole panel; Apply deals with it before it looks for an item.
    Action a = Make(ActionKind::Resize, 0);
    a.x = width;
    a.y = height;
    return a;
}
Action CloseBox() { return Make(ActionKind::CloseBox, 0); }
Action Escape() { return Make(ActionKind::Escape, 0); }
Action Enter() { return Make(ActionKind::Enter, 0); }

Action AnswerAlert(short button)
{
    Action a = Make(ActionKind::AlertAnswer, 0);
    a.row = button;
    return a;
}

Action Choose(std::vector<std::string> paths)
{
    Action a = Make(ActionKind::Choose, 0);
    a.paths = std::move(paths);
    return a;
}

// A choice without paths stands for cancelling.
Action CancelChooser() { return Choose({}); }

Action Call(std::function<void()> call)
{
    Action a = Make(ActionKind::Call, 0);
    a.call = std::move(call);
    return a;
}

void Script(std::vector<Action> actions)
{
    for (Action& a : actions)
        gScript.push_back(std::move(a));
}

void AddToScript(Action action) { gScript.push_back(std::move(action)); }
std::size_t ScriptLeft() { return gScript.size(); }
void ClearScript() { gScript.clear(); }

std::optional<Action> TakeScripted(ActionKind kind)
{
    // A front action of another kind stays where it is for whoever takes from the script next.
    if (gScript.empty() || gScript.front().kind != kind)
        return std::nullopt;
    Action a = std::move(gScript.front());
    gScript.pop_front();
    return a;
}

std::optional<Action> TakeForDialog()
{
    if (gScript.empty())
        return std::nullopt;
    if (IsAlertOrChooserAction(gScript.front().kind)) {
        // Meant for an alert or chooser that never came: the dialog runs unscripted.
        RecordError("A script answer for an alert or chooser reached a modal dialog.");
        // Dropped so that it cannot block the script; returning nothing makes a modal run fall
        // back on its automatic cancel.
        gScript.pop_front();
        return std::nullopt;
    }
    Action a = std::move(gScript.front());
    gScript.pop_front();
    return a;
}

bool Apply(Panel& panel, const Action& a)
{
    CheckMainThread("DG::Host::Apply");
    // Actions that need no reachable item come first; the kinds left over go through the checks on
    // the item below.
    switch (a.kind) {
    case ActionKind::Call:
        if (a.call)
            a.call();
        return true;
    case ActionKind::CloseBox:
        RequestClose(panel, ModalDialog::Cancel);
        return true;
    case ActionKind::Escape:
        // Only the add-on's hot-key handler makes Escape do anything.
        PressKey(panel, Key::Escape);
        return true;
    case ActionKind::Enter:
        // Enter accepts the dialog unless a hot-key handler takes the key first.
        if (!PressKey(panel, Key::Enter))
            RequestClose(panel, ModalDialog::Accept);
        return true;
    case ActionKind::Resize:
        return ApplyResize(panel, a);
    case ActionKind::MouseExit:
        // Fits only while the pointer is on that very item. The test for 0 is needed because 0
        // also means no item.
        if (gPointerPanel != panel.GetId() || gPointerItem != a.item || a.item == 0)
            return false;
        // Cleared before the event, so PointerItem already answers 0 in the handlers.
        gPointerItem = 0;
        RaiseExit(panel, a.item);
        return true;
    case ActionKind::AlertAnswer:
    case ActionKind::Choose:
        return false;
    default:
        break;
    }
    Detail::ItemState* s = panel.FindItem(a.item);
    // Like a user, the driver cannot reach hidden or disabled items.
    if (s == nullptr || !s->visible || !s->enabled || panel.ItemsDisabled())
        return false;
    if (IsPointerAction(a.kind)) {
        // Done before the action, so exit and enter events precede the click, as with a real
        // mouse.
        MovePointer(panel, a.item);
        // Leaving the old item may have changed this one.
        s = Detail::IsAlive(&panel) ? panel.FindItem(a.item) : nullptr;
        if (s == nullptr || !s->visible || !s->enabled)
            return false;
    }
    switch (a.kind) {
    case ActionKind::Click:
        return ApplyClick(panel, *s, a);
    case ActionKind::Type:
        return ApplyType(panel, *s, a);
    case ActionKind::KeyIn:
        return ApplyKeyIn(panel, *s, a);
    case ActionKind::Pick:
        return ApplyPick(panel, *s, a);
    case ActionKind::ListClick:
        return ApplyListClick(panel, *s, a, false);
    case ActionKind::ListDoubleClick:
        return ApplyListClick(panel, *s, a, true);
    case ActionKind::HeaderClick:
        // Header items are buttons only when the add-on made them pushable.
        if (s->kind != ItemKind::ListBox || !s->list.headerButtons || a.row < 1 ||
            static_cast<std::size_t>(a.row) > s->list.header.size())
            return false;
        Detail::ForEachItemObserver<ListBoxObserver>(panel, a.item, [&](ListBoxObserver& o, Item* src) {
            o.ListBoxHeaderItemClicked(ListBoxHeaderItemClickEvent(src, a.row));
        });
        return true;
    case ActionKind::Slide:
        return ApplySlide(panel, *s, a);
    case ActionKind::MouseDown:
    case ActionKind::MouseMove:
        return ApplyMouse(panel, *s, a);
    case ActionKind::Scroll:
        if (s->kind != ItemKind::ListBox)
            return false;
        // Keeps the first row within the list: of 10 rows, 15 becomes 10 and 0 becomes 1. An empty
        // list uses 1 as its upper bound too, so the bounds stay in order.
        s->list.scroll = std::clamp<short>(a.row, 1, static_cast<short>(std::max<std::size_t>(1, s->list.rows.size())));
        return true;
    default:
        return false;
    }
}

short PointerItem(const Panel& panel) { return gPointerPanel == panel.GetId() ? gPointerItem : 0; }

std::optional<GS::UniString> ToolTip(Panel& panel, short item, short x, short y)
{
    const Detail::ItemState* s = panel.FindItem(item);
    // A disabled item can still give a tooltip; a hidden one cannot.
    if (s == nullptr || !s->visible)
        return std::nullopt;
    // An observer that leaves the text alone gives no tooltip; the marker
    // tells an untouched text from one set to empty.
    const GS::UniString marker("\x01");
    std::optional<GS::UniString> result;
    Detail::ForEachItemObserver<ItemObserver>(panel, item, [&](ItemObserver& o, Item* src) {
        // Each observer starts from the marker, not from another's text, so the last one that sets
        // a text wins.
        GS::UniString text = marker;
        o.ItemToolTipRequested(ItemHelpEvent(src, Point(x, y)), &text);
        if (text != marker)
            result = text;
    });
    return result;
}

namespace Internal {

const NewDisplay::NativeContext& DrawUserItemAt(Panel& panel, short item, NewDisplay::Point origin)
{
    // The drawing of an item that is none, or that went while it was drawn.
    static NewDisplay::NativeContext loose;
    Detail::ItemState* s = panel.FindItem(item);
    if (s == nullptr || s->kind != ItemKind::UserItem) {
        loose.Reset();
        return loose;
    }
    // Out of the item while its observers draw, so that one removing the item
    // frees no storage under them.
    NewDisplay::NativeContext context = std::exchange(s->drawing, NewDisplay::NativeContext());
    context.Reset(origin);
    // Copied out because an observer may remove the item that s points to.
    const short w = s->rect.GetWidth();
    const short h = s->rect.GetHeight();
    Detail::ForEachItemObserver<UserItemObserver>(panel, item, [&](UserItemObserver& o, Item* src) {
        o.UserItemUpdate(UserItemUpdateEvent(src, &context, w, h));
    });
    // Looked up again after the observers ran: a drawing whose item is gone goes to loose, which
    // the next such call overwrites.
    s = Detail::IsAlive(&panel) ? panel.FindItem(item) : nullptr;
    NewDisplay::NativeContext& kept = s != nullptr ? s->drawing : loose;
    kept = std::move(context);
    return kept;
}

}  // namespace Internal

const NewDisplay::NativeContext& DrawUserItem(Panel& panel, short item)
{
    return Internal::DrawUserItemAt(panel, item, NewDisplay::Point{});
}

void SetDarkMode(bool dark)
{
    if (dark == gDark)
        return;
    // Set before the handlers run, so IsDarkMode gives them the new mode.
    gDark = dark;
    GetAppearanceManager().onAppearanceChanged.Notify();
}

bool DarkMode() { return gDark; }

void SetIdleWhenHidden(bool on) { gIdleWhenHidden = on; }

bool IdleReaches(const ModelessBase& panel)
{
    // Processing is required in either case; gIdleWhenHidden matters just for a hidden window.
    return panel.ProcessesEvents() && (panel.IsVisible() || gIdleWhenHidden);
}

void SetTabPageShift(short dx, short dy)
{
    gShiftX = dx;
    gShiftY = dy;
}

short TabPageShiftX() { return gShiftX; }
short TabPageShiftY() { return gShiftY; }
void FailNextAppendTab() { gFailAppendTab = true; }

bool TakeAppendTabFailure()
{
    const bool fail = gFailAppendTab;
    gFailAppendTab = false;
    return fail;
}

const std::vector<AlertRecord>& Alerts() { return gAlerts; }
const std::vector<ChooserRecord>& Choosers() { return gChoosers; }

namespace Internal {

std::vector<AlertRecord>& MutableAlerts() { return gAlerts; }
std::vector<ChooserRecord>& MutableChoosers() { return gChoosers; }
}  // namespace Internal

const std::vector<ModalDialog*>& ModalStack() { return gModalStack; }
void PushModal(ModalDialog* dialog) { gModalStack.push_back(dialog); }

void PopModal(ModalDialog* dialog)
{
    // The window is gone; the pointer is over nothing of it.
    if (dialog != nullptr && gPointerPanel == dialog->GetId())
        gPointerPanel = gPointerItem = 0;
    // Pops the dialog only from the top; in any other position the stack is left as it is.
    if (!gModalStack.empty() && gModalStack.back() == dialog)
        gModalStack.pop_back();
}

void RecordError(const std::string& text) { gErrors.push_back(text); }
const std::vector<std::string>& Errors() { return gErrors; }

void Expect(bool condition, const char* what)
{
    if (!condition)
        RecordError(what);
}

void CheckMainThread(const char* what) { HostApp::RequireMainThread(what); }

void SelectRadio(Panel& panel, short item)
{
    Detail::ItemState* target = panel.FindItem(item);
    if (target == nullptr)
        return;
    // Clears the whole group, the target included, so the target has to be set afterwards. Radio
    // buttons of another group keep their state.
    for (auto& entry : panel.MutableItems()) {
        DG::Detail::ItemState& s = entry.second;
        if ((s.kind == ItemKind::PushRadio || s.kind == ItemKind::RadioButton) && s.group == target->group)
            s.checked = false;
    }
    target->checked = true;
}

void Reset()
{
    gScript.clear();
    gModalStack.clear();
    gAlerts.clear();
    gChoosers.clear();
    gErrors.clear();
    // Written directly and not through SetDarkMode, so no appearance handler is called; those
    // handlers stay registered.
    gDark = false;
    gIdleWhenHidden = true;
    gShiftX = gShiftY = 0;
    gFailAppendTab = false;
    gPointerPanel = gPointerItem = 0;
}

namespace {
// The constant exists for its initializer, which hands Reset to HostApp::AtRestart while the
// program starts up.
const bool gRestartable = HostApp::AtRestart(Reset);
}  // namespace

}  // namespace DG::Host
