/*
 * Turns the events of a test dialog into lines of text in the order they arrive. The constructor
 * ties each member to an item number of the resource and registers the dialog as observer of its
 * own panel and items, after which the handlers append to log. Some handlers also act on the run:
 * the OK button and the registered hot key post close requests, and a close request can be
 * refused. The exact wording matters, because the tests compare whole logs.
 */
#include "DialogFixture.h"

namespace kxvtest {

GSResModule DgModule() { return RS::OpenModule(std::string(KXV_TEST_DATA_DIR) + "/dg"); }

// The numbers are those of the resource and have to match the kinds of its items. Items without a
// member, such as the separator 13, are reached through FindItem.
RecordingDialog::RecordingDialog(GSResID resId)
    : DG::ModalDialog(DgModule(), resId, DgModule()),
      ok(*this, 1),
      cancel(*this, 2),
      check(*this, 3),
      radioA(*this, 4),
      radioB(*this, 5),
      edit(*this, 6),
      slider(*this, 7),
      popUp(*this, 8),
      list(*this, 9),
      user(*this, 10),
      number(*this, 12)
{
    // The cast names the one base meant, as this class is an observer of many kinds at once.
    Attach(static_cast<DG::PanelObserver&>(*this));
    for (DG::Item* item : std::initializer_list<DG::Item*>{&ok, &cancel, &check, &radioA, &radioB, &edit, &slider,
                                                           &popUp, &list, &user, &number})
        item->Attach(*this);
}

// Runs while the members and bases are still whole, so the panel lets go of the observer before it
// is gone.
RecordingDialog::~RecordingDialog() { Detach(static_cast<DG::PanelObserver&>(*this)); }

void RecordingDialog::PanelOpened(const DG::PanelOpenEvent&) { log.push_back("opened"); }

// Logs the change, not the new size: a user's drag from 300 to 340 wide gives "resized 40,0 by
// user".
void RecordingDialog::PanelResized(const DG::PanelResizeEvent& ev)
{
    if (trackPointer)
        log.push_back("resized " + std::to_string(ev.GetHorizontalChange()) + "," +
                      std::to_string(ev.GetVerticalChange()) + (ev.IsUserResize() ? " by user" : ""));
}

void RecordingDialog::PanelResizeExited(const DG::PanelResizeExitEvent&)
{
    if (trackPointer)
        log.push_back("resize ended");
}

void RecordingDialog::ItemMouseExited(const DG::ItemMouseExitEvent& ev)
{
    if (trackPointer)
        log.push_back("left " + std::to_string(ev.GetSource()->GetId()));
}

void RecordingDialog::UserItemMouseEntered(const DG::UserItemMouseEnterEvent&)
{
    if (trackPointer)
        log.push_back("user entered");
}

void RecordingDialog::UserItemMouseExited(const DG::UserItemMouseExitEvent&)
{
    if (trackPointer)
        log.push_back("user left");
}

// The request is logged even when it is refused. Otherwise *accepted keeps the value the caller
// gave it.
void RecordingDialog::PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted)
{
    log.push_back(ev.IsAccepted() ? "close request accept" : "close request cancel");
    if (refuseClose)
        *accepted = false;
}

void RecordingDialog::PanelClosed(const DG::PanelCloseEvent& ev)
{
    log.push_back(ev.IsAccepted() ? "closed accept" : "closed cancel");
}

void RecordingDialog::PanelHotkeyPressed(const DG::PanelHotKeyEvent& ev, bool* processed)
{
    log.push_back("hot key " + std::to_string(ev.GetKeyId()));
    // Other keys are logged but left unprocessed, so the dialog stays open for them.
    if (ev.GetKeyId() == escapeKey) {
        PostCloseRequest(Cancel);
        *processed = true;
    }
}

// Only OK asks for the dialog to close. Button 2 logs and runs the test's callback, which may open
// further dialogs while this one is still running.
void RecordingDialog::ButtonClicked(const DG::ButtonClickEvent& ev)
{
    if (ev.GetSource() == &ok) {
        log.push_back("ok");
        PostCloseRequest(Accept);
    } else if (ev.GetSource() == &cancel) {
        log.push_back("cancel");
        if (onButton2)
            onButton2();
    }
}

void RecordingDialog::CheckItemChanged(const DG::CheckItemChangeEvent&)
{
    log.push_back(std::string("check ") + (check.IsChecked() ? "on" : "off"));
}

void RecordingDialog::RadioItemChanged(const DG::RadioItemChangeEvent& ev)
{
    log.push_back(std::string("radio ") + (ev.GetSource() == &radioA ? "A" : "B"));
}

void RecordingDialog::TextEditChanged(const DG::TextEditChangeEvent&)
{
    log.push_back("text " + edit.GetText().ToUtf8());
}

void RecordingDialog::RealEditChanged(const DG::RealEditChangeEvent&)
{
    // The cast drops the fraction: 2.5 is logged as "number 2".
    log.push_back("number " + std::to_string(static_cast<int>(number.GetValue())));
}

void RecordingDialog::BarControlChanged(const DG::BarControlChangeEvent& ev)
{
    // New value first, then the old: "slider 5 was 10".
    log.push_back("slider " + std::to_string(slider.GetValue()) + " was " + std::to_string(ev.GetPreviousValue()));
}

void RecordingDialog::BarControlTracked(const DG::BarControlTrackEvent&)
{
    log.push_back("slider tracked " + std::to_string(slider.GetValue()));
}

void RecordingDialog::PopUpChanged(const DG::PopUpChangeEvent&)
{
    log.push_back("pop-up " + std::to_string(popUp.GetSelectedItem()));
}

void RecordingDialog::ListBoxClicked(const DG::ListBoxClickEvent& ev)
{
    // Row, then column, both counted from 1: "list click 2/2".
    log.push_back("list click " + std::to_string(ev.GetListItem()) + "/" + std::to_string(ev.GetTabFieldIndex()));
}

void RecordingDialog::ListBoxDoubleClicked(const DG::ListBoxDoubleClickEvent& ev)
{
    log.push_back("list double " + std::to_string(ev.GetListItem()) + "/" + std::to_string(ev.GetTabFieldIndex()));
}

void RecordingDialog::ListBoxHeaderItemClicked(const DG::ListBoxHeaderItemClickEvent& ev)
{
    log.push_back("header " + std::to_string(ev.GetHeaderItem()));
}

void RecordingDialog::ListBoxMouseMoved(const DG::ListBoxMouseMoveEvent& ev)
{
    log.push_back("list move " + std::to_string(ev.GetListItem()) + "/" + std::to_string(ev.GetTabFieldIndex()));
}

// Draws instead of logging. The render test looks for exactly this green, so a change here has to
// be made there too.
void RecordingDialog::UserItemUpdate(const DG::UserItemUpdateEvent& ev)
{
    NewDisplay::UserItemUpdateNatPlane plane(ev);
    plane.GetContext().FillRect(0, 0, ev.GetClientWidth(), ev.GetClientHeight(), 0, 128, 0, 255);
}

void RecordingDialog::UserItemMouseDown(const DG::UserItemMouseDownEvent& ev, bool* processed)
{
    log.push_back("mouse " + std::to_string(ev.GetPosition().GetX()) + "," + std::to_string(ev.GetPosition().GetY()));
    *processed = true;
}

// Leaves the text alone for other items and for x from 100 on, which the caller reports as no tool
// tip.
void RecordingDialog::ItemToolTipRequested(const DG::ItemHelpEvent& ev, GS::UniString* text)
{
    if (ev.GetSource() == &user && ev.GetPosition().GetX() < 100)
        *text = "left half";
}

}  // namespace kxvtest
