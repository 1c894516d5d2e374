/*
 * Declares a dialog that is also its own observer: events raised by a script or by the test's own
 * calls arrive in the overridden handlers, which write to the public log. A test builds the
 * dialog, sets the switches it needs, lets events happen through Invoke or Host::Apply, and then
 * compares the log. The switches are read when an event arrives, so they have to be set before the
 * run they are meant for.
 */
#pragma once
// A modal dialog over test resource 100 that writes every event it receives
// into a log, for tests of the stand-in dialog manager.
#include "dg/DG.h"
#include "dg/DGHost.h"

#include <functional>
#include <string>
#include <vector>

namespace kxvtest {

// Opens the resources in the dg folder of the test data, which serve the dialogs, palettes and tab
// pages of these tests.
GSResModule DgModule();

// The observer bases match the item members below. A new kind of item needs its observer base
// here, its handler, and a place in the constructor's attach loop, or its events do not reach the
// log.
class RecordingDialog : public DG::ModalDialog,
                        public DG::PanelObserver,
                        public DG::ButtonItemObserver,
                        public DG::CheckItemObserver,
                        public DG::RadioItemObserver,
                        public DG::TextEditBaseObserver,
                        public DG::RealEditObserver,
                        public DG::BarControlObserver,
                        public DG::PopUpObserver,
                        public DG::ListBoxObserver,
                        public DG::UserItemObserver {
public:
    // Another resource would need items of the same kinds under the numbers 1 to 10 and 12.
    explicit RecordingDialog(GSResID resId = 100);
    ~RecordingDialog() override;

    // Grows over the whole life of the dialog; a test that wants a fresh start clears it.
    std::vector<std::string> log;
    // Refuses accepting and cancelling alike. A modal run whose script is used up ends all the
    // same.
    bool refuseClose = false;
    // Called when button 2 is clicked; may stay empty.
    std::function<void()> onButton2;
    // Also log the pointer's comings and goings and the resizes.
    bool trackPointer = false;

    // Members are initialised in the order they stand here, so keep the constructor's list in the
    // same order.
    DG::Button ok;
    DG::Button cancel;
    DG::CheckBox check;
    DG::PushRadio radioA;
    DG::PushRadio radioB;
    DG::TextEdit edit;
    DG::Slider slider;
    DG::PopUp popUp;
    DG::SingleSelListBox list;
    DG::UserItem user;
    DG::RealEdit number;

    void PanelOpened(const DG::PanelOpenEvent&) override;
    void PanelResized(const DG::PanelResizeEvent& ev) override;
    void PanelResizeExited(const DG::PanelResizeExitEvent&) override;
    void ItemMouseExited(const DG::ItemMouseExitEvent& ev) override;
    void UserItemMouseEntered(const DG::UserItemMouseEnterEvent&) override;
    void UserItemMouseExited(const DG::UserItemMouseExitEvent&) override;
    void PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted) override;
    void PanelClosed(const DG::PanelCloseEvent& ev) override;
    void PanelHotkeyPressed(const DG::PanelHotKeyEvent& ev, bool* processed) override;
    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void CheckItemChanged(const DG::CheckItemChangeEvent& ev) override;
    void RadioItemChanged(const DG::RadioItemChangeEvent& ev) override;
    void TextEditChanged(const DG::TextEditChangeEvent& ev) override;
    void RealEditChanged(const DG::RealEditChangeEvent& ev) override;
    void BarControlChanged(const DG::BarControlChangeEvent& ev) override;
    void BarControlTracked(const DG::BarControlTrackEvent& ev) override;
    void PopUpChanged(const DG::PopUpChangeEvent& ev) override;
    void ListBoxClicked(const DG::ListBoxClickEvent& ev) override;
    void ListBoxDoubleClicked(const DG::ListBoxDoubleClickEvent& ev) override;
    void ListBoxHeaderItemClicked(const DG::ListBoxHeaderItemClickEvent& ev) override;
    void ListBoxMouseMoved(const DG::ListBoxMouseMoveEvent& ev) override;
    void UserItemUpdate(const DG::UserItemUpdateEvent& ev) override;
    void UserItemMouseDown(const DG::UserItemMouseDownEvent& ev, bool* processed) override;
    void ItemToolTipRequested(const DG::ItemHelpEvent& ev, GS::UniString* text) override;

    // Holds the id that RegisterHotKey returned, not a key code. Pressing that hot key cancels the
    // dialog; at 0 no key has been chosen.
    short escapeKey = 0;
};

}  // namespace kxvtest
