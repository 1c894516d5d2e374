// The driver does what a user does, step by step: the pointer moves from item
// to item, keys arrive one at a time, the window is dragged to a size, close
// requests queue up.
#include <gtest/gtest.h>

#include "DialogFixture.h"

namespace {

using kxvtest::RecordingDialog;
namespace Host = DG::Host;

TEST(DgPointer, ItemsHearThePointerComeAndGo)
{
    RecordingDialog d;
    d.trackPointer = true;
    d.list.SetTabFieldCount(1);
    d.list.SetTabFieldProperties(1, 0, 184, DG::ListBox::Left, DG::ListBox::NoTruncate);
    d.list.AppendItem();
    d.list.EnableMouseMoveEvent();

    EXPECT_FALSE(Host::Apply(d, Host::MouseExit(10)));  // the pointer is not there yet
    EXPECT_TRUE(Host::Apply(d, Host::MouseMove(10, 5, 5)));
    EXPECT_TRUE(Host::Apply(d, Host::MouseMove(10, 6, 5)));  // still inside: no second enter
    EXPECT_TRUE(Host::Apply(d, Host::MouseMove(9, 5, 5)));   // onto the list
    EXPECT_EQ(Host::PointerItem(d), 9);
    EXPECT_TRUE(Host::Apply(d, Host::MouseExit(9)));
    EXPECT_FALSE(Host::Apply(d, Host::MouseExit(9)));  // already out
    EXPECT_TRUE(Host::Apply(d, Host::MouseDown(10, 1, 1)));
    EXPECT_TRUE(Host::Apply(d, Host::Click(3)));  // clicking the check box leaves the user item
    EXPECT_EQ(d.log, (std::vector<std::string>{"user entered", "user left", "left 10", "list move 1/1", "left 9",
                                               "user entered", "mouse 1,1", "user left", "left 10", "check on"}));

    // Typing moves no pointer.
    d.log.clear();
    EXPECT_TRUE(Host::Apply(d, Host::Type(6, "x")));
    EXPECT_EQ(d.log, (std::vector<std::string>{"text x"}));
}

TEST(DgKeys, EveryKeyRaisesItsOwnChange)
{
    RecordingDialog d;
    EXPECT_TRUE(Host::Apply(d, Host::KeyIn(6, "s\u2212t")));  // a minus sign is one key
    EXPECT_EQ(d.log, (std::vector<std::string>{"text s", "text s\u2212", "text s\u2212t"}));
    d.log.clear();
    EXPECT_TRUE(Host::Apply(d, Host::KeyIn(6, "s")));  // typed over the selection
    EXPECT_TRUE(Host::Apply(d, Host::KeyIn(6, "s")));  // the same text again: nothing to report
    EXPECT_EQ(d.log, (std::vector<std::string>{"text s"}));
    EXPECT_FALSE(Host::Apply(d, Host::KeyIn(12, "1")));  // number edits take Type
}

TEST(DgResize, DragsStopAtTheMinimumSizeAndEnd)
{
    RecordingDialog d;
    d.trackPointer = true;
    d.SetMinClientSize(380, 280);
    EXPECT_TRUE(Host::Apply(d, Host::Resize(500, 350)));
    EXPECT_TRUE(Host::Apply(d, Host::Resize(100, 100)));  // held at the minimum
    EXPECT_EQ(d.GetClientWidth(), 380);
    EXPECT_EQ(d.GetClientHeight(), 280);
    EXPECT_EQ(d.log, (std::vector<std::string>{"resized 100,50 by user", "resize ended", "resized -120,-70 by user",
                                               "resize ended"}));

    // A dialog that does not grow cannot be dragged.
    RecordingDialog fixed(104);
    EXPECT_FALSE(Host::Apply(fixed, Host::Resize(500, 500)));
}

TEST(DgList, HeadersClickOnlyAsButtonsAndScrollingStaysInRange)
{
    RecordingDialog d;
    d.list.SetHeaderItemCount(2);
    for (int i = 0; i < 4; ++i)
        d.list.AppendItem();
    EXPECT_FALSE(Host::Apply(d, Host::HeaderClick(9, 1)));  // plain headers are labels
    d.list.SetHeaderPushableButtons(true);
    EXPECT_TRUE(Host::Apply(d, Host::HeaderClick(9, 1)));
    EXPECT_FALSE(Host::Apply(d, Host::HeaderClick(9, 3)));
    EXPECT_EQ(d.log, (std::vector<std::string>{"header 1"}));

    EXPECT_TRUE(Host::Apply(d, Host::Scroll(9, 3)));
    EXPECT_EQ(d.list.GetScrollPosition(), 3);
    EXPECT_TRUE(Host::Apply(d, Host::Scroll(9, 40)));
    EXPECT_EQ(d.list.GetScrollPosition(), 4);
    EXPECT_FALSE(Host::Apply(d, Host::Scroll(10, 1)));  // not a list
}

TEST(DgModal, CloseRequestsQueueAndARefusedOneKeepsTheRest)
{
    RecordingDialog d;
    int refusals = 1;
    Host::Script({Host::Call([&] {
        // Two requests posted at once: the first is refused, the second closes.
        d.PostCloseRequest(DG::ModalDialog::Accept);
        d.PostCloseRequest(DG::ModalDialog::Cancel);
        EXPECT_EQ(d.PendingClose(), DG::ModalDialog::Accept);
    })});
    d.refuseClose = false;
    struct Refuser : DG::PanelObserver {
        int* left;
        void PanelCloseRequested(const DG::PanelCloseRequestEvent&, bool* accepted) override
        {
            if (*left > 0) {
                --*left;
                *accepted = false;
            }
        }
    } refuser;
    refuser.left = &refusals;
    d.Attach(refuser);
    EXPECT_FALSE(d.Invoke());
    d.Detach(refuser);
    EXPECT_EQ(d.log,
              (std::vector<std::string>{"opened", "close request accept", "close request cancel", "closed cancel"}));
    EXPECT_EQ(d.PendingClose(), 0);
}

TEST(DgItems, HiddenItemsGiveNoToolTip)
{
    RecordingDialog d;
    d.user.Hide();
    EXPECT_EQ(Host::ToolTip(d, 10, 20, 5), std::nullopt);
}

}  // namespace
