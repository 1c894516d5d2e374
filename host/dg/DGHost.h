#pragma once
// The host side of the dialog manager: what a test or a scenario uses to drive
// panels as a user would, the script that answers modal dialogs, alerts and
// choosers, the appearance switch, idle events, and pictures of panels.
//
// Modal runs take their actions from the script in order. An alert takes the
// next action only when it is an alert answer, a chooser only a choice; a
// modal dialog takes any other action. With no action left a modal run posts
// a cancel close request; when that is refused, the run still ends (nothing
// can hang).
#include "dg/DGDialogs.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Gfx {
class Canvas;
}

namespace DG::Host {

enum class ActionKind {
    Click,            // buttons, checks, radios; a user item gets a mouse down at its centre
    Type,             // text and number edits: the whole text at once (select all, paste)
    KeyIn,            // a text edit: select all, then one key per character
    Pick,             // pop-ups and lists: select entry `row`
    ListClick,        // row, field, x
    ListDoubleClick,  // row, field
    HeaderClick,      // row = header item
    Slide,            // value; tracked = a drag step
    MouseDown,        // x, y relative to the item
    MouseMove,        // x, y
    MouseExit,
    Scroll,  // a list box: row = the first row shown
    Resize,  // the dialog's client size: x = width, y = height
    CloseBox,
    Escape,
    Enter,
    AlertAnswer,  // row = 1-based button, 0 = closed
    Choose,       // paths; empty = cancel
    Call,         // runs `call` inside the modal loop
};

struct Action {
    ActionKind kind = ActionKind::Click;
    short item = 0;
    short row = 0;
    short field = 0;
    short x = 0;
    short y = 0;
    double value = 0.0;
    bool tracked = false;
    GS::UniString text;
    std::vector<std::string> paths;
    std::function<void()> call;
};

// Action makers for scripts. Actions aimed at an item move the pointer onto
// it first (typing does not): the item it leaves gets its exit event, a user
// item it enters its enter event.
Action Click(short item);
Action Type(short item, const GS::UniString& text);
Action KeyIn(short item, const GS::UniString& text);
Action Pick(short item, short entry);
Action ListClick(short item, short row, short field = 0, short x = 0);
Action ListDoubleClick(short item, short row, short field = 0);
Action HeaderClick(short item, short headerItem);
Action Slide(short item, double value, bool tracked = false);
Action MouseDown(short item, short x, short y);
Action MouseMove(short item, short x, short y);
// The pointer leaves the item for empty space; it does not fit when the
// pointer is not over that item.
Action MouseExit(short item);
Action Scroll(short item, short firstRow);
// A drag of the window's corner: kept at or above the minimum client size,
// only in the directions the dialog grows; then the resize ends.
Action Resize(short width, short height);
Action CloseBox();
Action Escape();
Action Enter();
Action AnswerAlert(short button);
Action Choose(std::vector<std::string> paths);
Action CancelChooser();
Action Call(std::function<void()> call);

// The script: actions waiting for modal runs.
void Script(std::vector<Action> actions);
void AddToScript(Action action);
std::size_t ScriptLeft();
void ClearScript();

// Applies an action to a panel at once (modeless panels, tab pages, or a
// modal dialog from inside a Call). False when the item or kind does not fit.
bool Apply(Panel& panel, const Action& action);

// The item under the pointer as the last action left it; 0 for none.
short PointerItem(const Panel& panel);

// Tooltip of a visible item at (x, y) relative to it; nothing when no
// observer gave one.
std::optional<GS::UniString> ToolTip(Panel& panel, short item, short x, short y);

// Draws one user item through its observers, as the host's update event does:
// into the item's drawing, started afresh with origin (0, 0) in the storage
// of its last redraw. Valid until the item is drawn again or goes; an item
// that is no user item gives an empty drawing.
const NewDisplay::NativeContext& DrawUserItem(Panel& panel, short item);

// Pictures: the panel's native items drawn plainly, user items by the add-on.
std::unique_ptr<Gfx::Canvas> Render(Panel& panel);
bool RenderPng(Panel& panel, const std::string& path, std::string& error);

// Appearance: switching raises the appearance manager's change notice.
void SetDarkMode(bool dark);
bool DarkMode();

// Idle ticks (HostApp::TickIdle) reach every panel that enabled idle events;
// a modeless one only while it processes events, and when hidden only while
// idleWhenHidden is on (the default).
void SetIdleWhenHidden(bool on);
bool IdleReaches(const ModelessBase& panel);

// Tab pages built from now on place their items shifted by (dx, dy) from
// their design, as the real host sometimes does.
void SetTabPageShift(short dx, short dy);
short TabPageShiftX();
short TabPageShiftY();
// The next TabControl::AppendItem fails.
void FailNextAppendTab();
bool TakeAppendTabFailure();

// Alerts shown so far.
struct AlertRecord {
    std::string kind;  // "information", "warning", "error"
    GS::UniString large;
    GS::UniString small;
    std::vector<GS::UniString> buttons;
    short answer = 0;
};
const std::vector<AlertRecord>& Alerts();

// Choosers shown so far.
struct ChooserRecord {
    std::string kind;  // "open file", "folder", "open files"
    GS::UniString title;
    std::string startFolder;
    std::vector<std::string> filters;  // filter texts or extensions
    std::vector<std::string> answer;
};
const std::vector<ChooserRecord>& Choosers();

// Takes the next script action when it is of this kind; used by alerts and choosers.
std::optional<Action> TakeScripted(ActionKind kind);
// Takes the next script action meant for a modal dialog.
std::optional<Action> TakeForDialog();

// The modal dialogs running now, innermost last.
const std::vector<ModalDialog*>& ModalStack();
void PushModal(ModalDialog* dialog);
void PopModal(ModalDialog* dialog);

// Misuse of the dialog manager (a missing resource, a bad script action, a
// slider range turned inside out): recorded for tests to assert.
void RecordError(const std::string& text);
const std::vector<std::string>& Errors();
void Expect(bool condition, const char* what);

// Every dialog call must come from the host's main thread.
void CheckMainThread(const char* what);

// Radio groups: selecting one item clears the others of its group.
void SelectRadio(Panel& panel, short item);

// Puts the dialog manager's host state back to the start (tests).
void Reset();

}  // namespace DG::Host
