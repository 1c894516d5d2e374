#pragma once
// Basic values of the dialog manager: rectangles and points in 16-bit
// panel coordinates (origin top left, y down), keys and item kinds.
#include "gs/GSTypes.h"

namespace DG {

class Point {
public:
    Point() = default;
    Point(short x, short y) : x_(x), y_(y) { }
    short GetX() const { return x_; }
    short GetY() const { return y_; }
    bool operator==(const Point&) const = default;

private:
    short x_ = 0;
    short y_ = 0;
};

class Rect {
public:
    Rect() = default;
    Rect(short left, short top, short right, short bottom) : left_(left), top_(top), right_(right), bottom_(bottom) { }

    short GetLeft() const { return left_; }
    short GetTop() const { return top_; }
    short GetRight() const { return right_; }
    short GetBottom() const { return bottom_; }
    short GetWidth() const { return static_cast<short>(right_ - left_); }
    short GetHeight() const { return static_cast<short>(bottom_ - top_); }
    bool Contains(short x, short y) const { return x >= left_ && x < right_ && y >= top_ && y < bottom_; }
    bool operator==(const Rect&) const = default;

private:
    short left_ = 0;
    short top_ = 0;
    short right_ = 0;
    short bottom_ = 0;
};

namespace Key {
// The host's special keys are negative codes.
enum Special : short { Enter = -2, Return = -3, Escape = -5 };
enum Modifier : short { NoModifier = 0, Command = 1, Shift = 2, Option = 4 };
class Code {
public:
    Code(short key) : key_(key) { }  // NOLINT: a key converts to its code
    short GetValue() const { return key_; }

private:
    short key_;
};
}  // namespace Key

// What the resource format names each item kind.
enum class ItemKind {
    Button,       // "button"
    IconButton,   // "iconButton"
    PushCheck,    // "pushCheck"
    CheckBox,     // "checkBox"
    PushRadio,    // "pushRadio"
    RadioButton,  // "radioButton"
    TextEdit,     // "textEdit"
    RealEdit,     // "realEdit", "lengthEdit"
    LeftText,     // "leftText"
    CenterText,   // "centerText"
    RightText,    // "rightText"
    UserItem,     // "userItem"
    ListBox,      // "listBox" (single selection)
    PopUp,        // "popUp"
    Slider,       // "slider"
    TabControl,   // "tabControl" (also made at run time by DG::SimpleTab)
    IconItem,     // "icon"
    Separator,    // "separator"
    GroupBox,     // "groupBox"
};

// Fix points of tab pages: which corner stays when the page is resized.
enum FixPoint : short { TopLeft = 1, TopRight = 2, BottomLeft = 3, BottomRight = 4, Center = 5 };

}  // namespace DG
