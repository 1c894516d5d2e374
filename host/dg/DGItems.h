/*
 * Declares the item classes through which a program reads and changes the controls of a panel. The
 * Item base holds the panel pointer and the number and finds the state anew when needed; derived
 * classes add typed access to parts of that one shared state and no data of their own. Several
 * objects may therefore stand for the same item and see each other's changes at once. The class
 * chosen is not checked against the item's kind, so the caller must pick the one that fits.
 */
#pragma once
// Item objects: views of one item of a panel, bound to (panel, item number).
// They may be created and destroyed at any time while the panel lives; an
// observer attached through an object is detached when the object goes.
#include "dg/DGDrawing.h"
#include "dg/DGPanel.h"

namespace DG {

class Item {
public:
    // The panel is referred to and not owned.
    Item(const Panel& panel, short item);
    // Virtual, so that a derived item can be deleted through an Item pointer and its observers are
    // still detached.
    virtual ~Item();
    // Copying is barred because observer entries are keyed by the object's address; a copy would
    // not own the entries of the original.
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;

    // Returns the stored pointer without checking it, so it may refer to a panel that has been
    // destroyed; IsValid() tells whether the item can still be reached.
    Panel* GetPanel() const { return panel_; }
    short GetId() const { return item_; }
    bool IsValid() const;

    // The observer is stored by address and not owned, so it must stay alive until it is detached
    // or this object is destroyed.
    void Attach(ItemObserver& observer);
    void Detach(ItemObserver& observer);

    void Show();
    void Hide();
    void SetVisibility(bool show);
    bool IsVisible() const;
    void Enable();
    void Disable();
    void SetStatus(bool enable);
    bool IsEnabled() const;

    // Left, top, right and bottom in the panel's coordinates.
    Rect GetRect() const;
    void SetRect(const Rect& rect);
    void SetPosition(short x, short y);
    void SetPosition(const Point& p) { SetPosition(p.GetX(), p.GetY()); }
    void Move(short dx, short dy);
    void SetSize(short width, short height);
    void SetWidth(short width);
    void SetHeight(short height);
    // Gives 0 or more only for a rectangle whose edges are in order; it is derived from the edges
    // and not stored separately.
    short GetWidth() const { return GetRect().GetWidth(); }
    short GetHeight() const { return GetRect().GetHeight(); }

    void Redraw();
    void Invalidate();

    // The item's state in its panel; null when either is gone.
    Detail::ItemState* HostState() const { return State(); }

protected:
    // The one way to the item's data. It is const yet returns a changeable state, because the data
    // belongs to the panel and not to this object.
    Detail::ItemState* State() const;
    Panel* panel_;
    short item_;
};

// Text access shared by item classes that have a caption but no common text base. ButtonItem and
// StaticText build one for the length of a single call.
class ItemText {
public:
    explicit ItemText(Item& item) : item_(item) { }
    void SetText(const GS::UniString& text);
    GS::UniString GetText() const;

private:
    // A plain reference: the helper must not outlive the item it was made for.
    Item& item_;
};

class ButtonItem : public Item {
public:
    // Stored in the item's state as a number, so the values matter beyond this class.
    enum Alignment { Center = 0, Left = 1, Right = 2 };
    using Item::Item;
    void SetText(const GS::UniString& text) { ItemText(*this).SetText(text); }
    // ItemText takes a changeable item, hence the const_cast; reading the text alters nothing.
    GS::UniString GetText() const { return ItemText(const_cast<ButtonItem&>(*this)).GetText(); }
    void SetIcon(const Icon& icon);
    Icon GetIcon() const;
    void SetAlignment(Alignment alignment);
};

// Adds a type name only. The inherited constructors keep the access they have in the base, so they
// are public even though the using line stands in the private part.
class Button : public ButtonItem {
    using ButtonItem::ButtonItem;
};
class IconButton : public ButtonItem {
    using ButtonItem::ButtonItem;
};

class CheckItem : public ButtonItem {
public:
    using ButtonItem::ButtonItem;
    // Check and Uncheck go through SetState, so a change to the way the flag is stored belongs
    // there.
    void Check() { SetState(true); }
    void Uncheck() { SetState(false); }
    void SetState(bool checked);
    bool IsChecked() const;
};

class PushCheck : public CheckItem {
    using CheckItem::CheckItem;
};
class CheckBox : public CheckItem {
    using CheckItem::CheckItem;
};

// There is no way here to clear a radio item directly; it is cleared by selecting another one of
// its group.
class RadioItem : public ButtonItem {
public:
    using ButtonItem::ButtonItem;
    // Selects this item and clears the others of its group.
    void Select();
    bool IsSelected() const;
};

class PushRadio : public RadioItem {
    using RadioItem::RadioItem;
};
class RadioButton : public RadioItem {
    using RadioItem::RadioItem;
};

// Base for items that just show a text. The derived classes add no behaviour, so where the text
// sits is not decided by them.
class StaticText : public Item {
public:
    using Item::Item;
    void SetText(const GS::UniString& text) { ItemText(*this).SetText(text); }
    GS::UniString GetText() const { return ItemText(const_cast<StaticText&>(*this)).GetText(); }
};

class LeftText : public StaticText {
    using StaticText::StaticText;
};
class CenterText : public StaticText {
    using StaticText::StaticText;
};
class RightText : public StaticText {
    using StaticText::StaticText;
};
class GroupBox : public StaticText {
    using StaticText::StaticText;
};
class Separator : public Item {
    using Item::Item;
};

class IconItem : public Item {
public:
    using Item::Item;
    void SetIcon(const Icon& icon);
    Icon GetIcon() const;
};

// Setting a different text raises TextEditChanged, as the host does.
class TextEdit : public Item {
public:
    using Item::Item;
    void SetText(const GS::UniString& text);
    GS::UniString GetText() const;
};

// A number edit; a changed value raises RealEditChanged.
class RealEdit : public Item {
public:
    using Item::Item;
    void SetValue(double value);
    double GetValue() const;
};

// Behaves exactly as a RealEdit: values pass through without any unit conversion.
class LengthEdit : public RealEdit {
    using RealEdit::RealEdit;
};

class UserItem : public Item {
public:
    using Item::Item;
    // The client size equals the full item size, as no border is taken off.
    short GetClientWidth() const { return GetRect().GetWidth(); }
    short GetClientHeight() const { return GetRect().GetHeight(); }
    void EnableMouseMoveEvent();
    void DisableMouseMoveEvent();
};

// Values are kept in [min, max]; setting a different value raises
// BarControlChanged, as the host does.
class Slider : public Item {
public:
    using Item::Item;
    void SetMin(Int32 min);
    void SetMax(Int32 max);
    void SetValue(Int32 value);
    Int32 GetMin() const;
    Int32 GetMax() const;
    Int32 GetValue() const;
};

// Items are 1-based; GetSelectedItem gives 0 when none is selected.
class PopUp : public Item {
public:
    using Item::Item;
    void DeleteItem(short index);
    void DeleteAllItems();
    void AppendItem();
    void AppendSeparator();
    void InsertItem(short index);
    void SetItemText(short index, const GS::UniString& text);
    GS::UniString GetItemText(short index) const;
    void SetItemIcon(short index, const Icon& icon);
    bool IsSeparator(short index) const;
    short GetItemCount() const;
    void SelectItem(short index);
    short GetSelectedItem() const;
    void DisableDraw();
    void EnableDraw();
};

// A single-selection list box with an optional header. Rows and tab fields are
// 1-based.
class ListBox : public Item {
public:
    // DefaultJust and Left share the value 0 and cannot be told apart once stored. The
    // justification and truncation values use different bits, 256 and 512 against 4096 and 8192.
    enum Justification { DefaultJust = 0, Left = 0, Center = 256, Right = 512 };
    // Like the justification, this is narrowed to a short when stored; the largest value, 8192,
    // fits.
    enum Truncation { NoTruncate = 0, EndTruncate = 4096, MiddleTruncate = 8192 };
    enum ArrowType { NoArrow = 0, Up = 1, Down = 2 };

    using Item::Item;
    short GetItemWidth() const;
    short GetItemCount() const;
    void AppendItem();
    void InsertItem(short row);
    void DeleteItem(short row);
    // Relies on row 0 meaning all rows in DeleteItem, which also resets the selection and the
    // scroll position.
    void DeleteAllItems() { DeleteItem(0); }  // all rows

    void SetTabFieldCount(short count);
    short GetTabFieldCount() const;
    void SetTabFieldProperties(short field, short begin, short end, Justification just, Truncation trunc,
                               bool separator = false, bool enabled = true);
    short GetTabFieldBeginPosition(short field) const;
    short GetTabFieldEndPosition(short field) const;

    // Row and field must both be in range or the call is dropped. Rows have to be appended first,
    // while cells come into being when they are first used.
    void SetTabItemText(short row, short field, const GS::UniString& text);
    GS::UniString GetTabItemText(short row, short field) const;
    void SetTabItemIcon(short row, short field, const Icon& icon);
    void SetTabItemIconEnabled(short row, short field, bool enabled);
    void SetTabItemColor(short row, short field, const Gfx::Color& color);
    void SetItemColor(short row, const Gfx::Color& color);
    void SetItemBackgroundColor(short row, const Gfx::Color& color);
    void ResetItemBackgroundColor(short row);
    // After this the row has no colour of its own, as before SetItemColor was called.
    void ResetItemColor(short row);

    void SetItemHeight(short height);
    short GetItemHeight() const;

    void SetHeaderSynchronState(bool on);
    void SetHeaderPushableButtons(bool on);
    // Call this before the other header item setters, since they ignore positions that do not
    // exist yet.
    void SetHeaderItemCount(short count);
    short GetHeaderItemCount() const;
    void SetHeaderItemText(short item, const GS::UniString& text);
    GS::UniString GetHeaderItemText(short item) const;
    void SetHeaderItemSize(short item, short size);
    void SetHeaderItemStyle(short item, Justification just, Truncation trunc);
    void SetHeaderItemIcon(short item, const Icon& icon);
    void SetHeaderItemArrowType(short item, ArrowType arrow);
    void SetHeaderHeight(short height);

    void SelectItem(short row);
    void DeselectItem(short row);
    short GetSelectedItem() const;

    short GetScrollPosition() const;
    void SetScrollPosition(short row);

    // Each call needs a matching EnableDraw on the same list. The count lives in the item's state,
    // so the release may come from a different ListBox object.
    void DisableDraw();  // holds nest; while one is held the list draws no rows
    void EnableDraw();
    void RedrawItem(short row);
    void EnableMouseMoveEvent();

private:
    // Null for a row or field out of range. It may enlarge the row although it is const, as the
    // cells belong to the panel's state.
    Detail::ListCell* Cell(short row, short field) const;
};

// The base already keeps a single selection, so this class adds nothing but its name.
class SingleSelListBox : public ListBox {
    using ListBox::ListBox;
};

}  // namespace DG
