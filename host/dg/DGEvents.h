/*
 * Carries what happened in a panel or an item to whoever observes it. A sender builds a small
 * read-only event around a pointer to its source and passes it by const reference to the matching
 * observer method. Panel events and item events are separate families, each with its own source
 * type. Handlers return nothing, so one that has to answer writes through the pointer passed
 * beside the event. All handlers have empty bodies, so an observer overrides just what it needs,
 * and an unhandled question keeps whatever value the caller put there.
 */
#pragma once
// Events and the observer interfaces that receive them. Every item observer
// derives virtually from ItemObserver, so one object can observe several kinds
// of items and still attach as one observer.
#include "dg/DGTypes.h"
#include "gs/UniString.h"

namespace NewDisplay {
// A forward declaration is enough because the update event only stores a pointer and hands out a
// reference; code that draws needs the full class.
class NativeContext;
}

namespace DG {

class Panel;
class Item;

// The source is a borrowed pointer: the event neither owns the panel nor checks for null. There
// are no virtual functions here, so a handler can't recover a derived event with dynamic_cast; the
// method called tells it which event it has.
class PanelEvent {
public:
    explicit PanelEvent(Panel* source) : source_(source) { }
    Panel* GetSource() const { return source_; }

private:
    Panel* source_;
};

// Adds no data, but being a distinct type keeps it from being passed to a handler for another
// panel event.
class PanelOpenEvent : public PanelEvent {
    using PanelEvent::PanelEvent;
};
class PanelIdleEvent : public PanelEvent {
    using PanelEvent::PanelEvent;
};
class PanelResizeExitEvent : public PanelEvent {
    using PanelEvent::PanelEvent;
};

// Holds signed differences rather than the resulting size, so a width going from 300 to 280 is
// expressed as -20.
class PanelResizeEvent : public PanelEvent {
public:
    PanelResizeEvent(Panel* source, short dx, short dy, bool byUser)
        : PanelEvent(source),
          dx_(dx),
          dy_(dy),
          byUser_(byUser)
    {
    }
    short GetHorizontalChange() const { return dx_; }
    short GetVerticalChange() const { return dy_; }
    bool IsUserResize() const { return byUser_; }

private:
    short dx_;
    short dy_;
    bool byUser_;
};

// result 1 accept, 2 cancel.
class PanelCloseRequestEvent : public PanelEvent {
public:
    PanelCloseRequestEvent(Panel* source, short result) : PanelEvent(source), result_(result) { }
    bool IsAccepted() const { return result_ == 1; }
    // Every result other than 1 counts as cancelled, so 0 or 5 reads the same as 2, and exactly
    // one of the two tests is true.
    bool IsCancelled() const { return result_ != 1; }

private:
    short result_;
};

// Reads its result like the close request but is unrelated to it by inheritance. Its handler gets
// no accepted flag, so closing can't be refused at this point.
class PanelCloseEvent : public PanelEvent {
public:
    PanelCloseEvent(Panel* source, short result) : PanelEvent(source), result_(result) { }
    bool IsAccepted() const { return result_ == 1; }
    bool IsCancelled() const { return result_ != 1; }

private:
    short result_;
};

class PanelHotKeyEvent : public PanelEvent {
public:
    PanelHotKeyEvent(Panel* source, short keyId) : PanelEvent(source), keyId_(keyId) { }
    short GetKeyId() const { return keyId_; }

private:
    short keyId_;
};

// Give overrides the override keyword: with empty defaults, a method whose signature differs
// slightly compiles as a new function and is never called through this interface.
class PanelObserver {
public:
    virtual ~PanelObserver() = default;
    virtual void PanelOpened(const PanelOpenEvent&) { }
    virtual void PanelResized(const PanelResizeEvent&) { }
    virtual void PanelResizeExited(const PanelResizeExitEvent&) { }
    // Leave *accepted true to let the panel close.
    virtual void PanelCloseRequested(const PanelCloseRequestEvent&, bool* /*accepted*/) { }
    virtual void PanelClosed(const PanelCloseEvent&) { }
    virtual void PanelIdle(const PanelIdleEvent&) { }
    virtual void PanelHotkeyPressed(const PanelHotKeyEvent&, bool* /*processed*/) { }
};

// Shares no base with PanelEvent, so the two families can't be mixed up. The item pointer is
// borrowed and unchecked.
class ItemEvent {
public:
    explicit ItemEvent(Item* source) : source_(source) { }
    Item* GetSource() const { return source_; }

private:
    Item* source_;
};

class ButtonClickEvent : public ItemEvent {
    using ItemEvent::ItemEvent;
};
// Says only that a change happened; a handler that needs the new state has to ask the source item.
class CheckItemChangeEvent : public ItemEvent {
    using ItemEvent::ItemEvent;
};
class RadioItemChangeEvent : public ItemEvent {
    using ItemEvent::ItemEvent;
};
class TextEditChangeEvent : public ItemEvent {
    using ItemEvent::ItemEvent;
};
class RealEditChangeEvent : public ItemEvent {
    using ItemEvent::ItemEvent;
};
class PopUpChangeEvent : public ItemEvent {
    using ItemEvent::ItemEvent;
};
class ItemMouseExitEvent : public ItemEvent {
    using ItemEvent::ItemEvent;
};
class UserItemMouseExitEvent : public ItemEvent {
    using ItemEvent::ItemEvent;
};
class UserItemMouseEnterEvent : public ItemEvent {
    using ItemEvent::ItemEvent;
};
class ListBoxSelectionEvent : public ItemEvent {
    using ItemEvent::ItemEvent;
};

class ItemHelpEvent : public ItemEvent {
public:
    ItemHelpEvent(Item* source, Point pos) : ItemEvent(source), pos_(pos) { }
    // The pointer, relative to the item's top left.
    Point GetPosition() const { return pos_; }

private:
    Point pos_;
};

// Carries the value before the change; the current one has to come from the source item.
class BarControlChangeEvent : public ItemEvent {
public:
    BarControlChangeEvent(Item* source, Int32 previous) : ItemEvent(source), previous_(previous) { }
    Int32 GetPreviousValue() const { return previous_; }

private:
    Int32 previous_;
};
// Derives from the change event, so a tracking handler can pass its event straight on to
// BarControlChanged.
class BarControlTrackEvent : public BarControlChangeEvent {
    using BarControlChangeEvent::BarControlChangeEvent;
};

// Rows and tab fields are 1-based; row 0 is the header area, tab field 0 none.
class ListBoxClickEvent : public ItemEvent {
public:
    // Row, field and x are all short, so swapped arguments compile without complaint; keep this
    // order.
    ListBoxClickEvent(Item* source, short row, short tabField, short x)
        : ItemEvent(source),
          row_(row),
          tabField_(tabField),
          x_(x)
    {
    }
    short GetListItem() const { return row_; }
    short GetTabFieldIndex() const { return tabField_; }
    short GetMouseX() const { return x_; }

private:
    short row_;
    short tabField_;
    short x_;
};
// Converts to ListBoxClickEvent, so one routine taking that type can serve clicks, double clicks
// and moves.
class ListBoxDoubleClickEvent : public ListBoxClickEvent {
    using ListBoxClickEvent::ListBoxClickEvent;
};
class ListBoxMouseMoveEvent : public ListBoxClickEvent {
    using ListBoxClickEvent::ListBoxClickEvent;
};

class ListBoxHeaderItemClickEvent : public ItemEvent {
public:
    ListBoxHeaderItemClickEvent(Item* source, short headerItem) : ItemEvent(source), headerItem_(headerItem) { }
    short GetHeaderItem() const { return headerItem_; }

private:
    short headerItem_;
};

class UserItemUpdateEvent : public ItemEvent {
public:
    UserItemUpdateEvent(Item* source, NewDisplay::NativeContext* context, short width, short height)
        : ItemEvent(source),
          context_(context),
          width_(width),
          height_(height)
    {
    }
    // Dereferences without a check, so the event must be built with a non-null context. The
    // reference is non-const even though the event is const, which is what lets a handler draw.
    NewDisplay::NativeContext& GetNativeContext() const { return *context_; }
    short GetClientWidth() const { return width_; }
    short GetClientHeight() const { return height_; }

private:
    NewDisplay::NativeContext* context_;
    short width_;
    short height_;
};

class UserItemMouseDownEvent : public ItemEvent {
public:
    UserItemMouseDownEvent(Item* source, Point pos) : ItemEvent(source), pos_(pos) { }
    // The pointer, relative to the item's top left.
    Point GetPosition() const { return pos_; }

private:
    Point pos_;
};
class UserItemMouseMoveEvent : public UserItemMouseDownEvent {
    using UserItemMouseDownEvent::UserItemMouseDownEvent;
};

// The common virtual base. A static_cast can't go from it down to a specific observer; that takes
// a dynamic_cast, which the virtual functions here make possible.
class ItemObserver {
public:
    virtual ~ItemObserver() = default;
    // Leave *toolTip untouched when the item has no tooltip here.
    virtual void ItemToolTipRequested(const ItemHelpEvent&, GS::UniString* /*toolTip*/) { }
    virtual void ItemMouseExited(const ItemMouseExitEvent&) { }
};

// Without virtual inheritance, a class observing both buttons and check items would hold two
// ItemObserver parts, and converting it to ItemObserver would be ambiguous.
class ButtonItemObserver : public virtual ItemObserver {
public:
    virtual void ButtonClicked(const ButtonClickEvent&) { }
};

class CheckItemObserver : public virtual ItemObserver {
public:
    virtual void CheckItemChanged(const CheckItemChangeEvent&) { }
};

class RadioItemObserver : public virtual ItemObserver {
public:
    virtual void RadioItemChanged(const RadioItemChangeEvent&) { }
};

class TextEditBaseObserver : public virtual ItemObserver {
public:
    virtual void TextEditChanged(const TextEditChangeEvent&) { }
};

class RealEditObserver : public virtual ItemObserver {
public:
    virtual void RealEditChanged(const RealEditChangeEvent&) { }
};

class PopUpObserver : public virtual ItemObserver {
public:
    virtual void PopUpChanged(const PopUpChangeEvent&) { }
};

class BarControlObserver : public virtual ItemObserver {
public:
    virtual void BarControlChanged(const BarControlChangeEvent&) { }
    virtual void BarControlTracked(const BarControlTrackEvent&) { }
};

class ListBoxObserver : public virtual ItemObserver {
public:
    virtual void ListBoxSelectionChanged(const ListBoxSelectionEvent&) { }
    virtual void ListBoxClicked(const ListBoxClickEvent&) { }
    virtual void ListBoxDoubleClicked(const ListBoxDoubleClickEvent&) { }
    virtual void ListBoxHeaderItemClicked(const ListBoxHeaderItemClickEvent&) { }
    virtual void ListBoxMouseMoved(const ListBoxMouseMoveEvent&) { }
};

class UserItemObserver : public virtual ItemObserver {
public:
    virtual void UserItemUpdate(const UserItemUpdateEvent&) { }
    // Leaving the flag alone keeps the caller's initial value, so a handler that deals with the
    // press must set it itself.
    virtual void UserItemMouseDown(const UserItemMouseDownEvent&, bool* /*processed*/) { }
    virtual void UserItemMouseMoved(const UserItemMouseMoveEvent&, bool* /*processed*/) { }
    virtual void UserItemMouseEntered(const UserItemMouseEnterEvent&) { }
    // Separate from the inherited ItemMouseExited; overriding one doesn't handle the other.
    virtual void UserItemMouseExited(const UserItemMouseExitEvent&) { }
};

}  // namespace DG
