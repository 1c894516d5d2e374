// The page base: wanted height, placements queued while hidden and applied at
// show with the layout offset, the offset log lines, and the modal scope.
#include <gtest/gtest.h>

#include "app/Host.h"
#include "dg/DGHost.h"
#include "shell/ModalScope.h"
#include "shell/Page.h"

#include <memory>

namespace {

// Stands in for the palette: it keeps the log lines and counts the height notices, so a test can
// also show that a page stayed silent. Requests to open a tool or the About page are ignored.
class RecordingHost : public Shell::PageHost {
public:
    std::vector<std::string> lines;
    int heightChanges = 0;
    void Log(const GS::UniString& text) override { lines.push_back(text.ToUtf8()); }
    void PageHeightChanged() override { ++heightChanges; }
    void OpenTool(Core::ToolId) override { }
    void OpenAbout() override { }
};

// A page with three items that records when it is shown and hidden.
class TestPage : public Shell::Page {
public:
    TestPage(Shell::PageHost& host, const DG::TabControl& tabs, short tabItem, bool anchored)
        : Shell::Page(host, tabs, tabItem, 901),
          card(*this, 1),
          open(*this, 2),
          status(*this, 3)
    {
        // 10,10 is where the design puts the card. The distance of its real position from there is
        // the layout offset; without an anchor none is measured.
        if (anchored)
            SetLayoutAnchor(card, 10, 10);
    }
    void Shown() override
    {
        events.push_back("shown");
        // Taken inside Shown, to prove that the queued placements were applied before the call and
        // not after it.
        leftAtShown = open.GetRect().GetLeft();
    }
    void Hidden() override { events.push_back("hidden"); }

    DG::UserItem card;
    DG::Button open;
    DG::LeftText status;
    std::vector<std::string> events;
    short leftAtShown = 0;
};

class PageTest : public testing::Test {
protected:
    void SetUp() override
    {
        HostApp::Config config;
        config.resourcesDir = std::string(KXV_TEST_DATA_DIR) + "/shell";
        HostApp::Boot(HostApp::AddOnEntries{}, config);
        palette = std::make_unique<DG::Palette>(ACAPI(), 900, ACAPI(), GS::Guid());
        // The tab control is 280 wide and 300 high at 44,0, figures that return in the expected
        // log lines.
        tabs = std::make_unique<DG::SimpleTab>(*palette, DG::Rect(44, 0, 324, 300));
        // One tab for each page a test may create, as pages are built for tab item 1 or 2.
        tabs->AppendItem();
        tabs->AppendItem();
    }
    void TearDown() override
    {
        // The tab control was built on the palette, so it has to go first.
        tabs.reset();
        palette.reset();
    }
    static GSResModule ACAPI() { return HostApp::OwnResModule(); }

    RecordingHost host;
    std::unique_ptr<DG::Palette> palette;
    std::unique_ptr<DG::SimpleTab> tabs;
};

TEST_F(PageTest, WantedHeightStartsAtTheDesignAndNotifiesOnlyWhenAsked)
{
    TestPage page(host, *tabs, 1, false);
    EXPECT_EQ(page.WantedHeight(), 210);
    EXPECT_EQ(page.GetFixPoint(), DG::TopLeft);
    // Asking for a notice is not enough: 210 is already the height, so nothing is sent. The next
    // call does change the height but asks for silence. Only the change to 260 meets both
    // conditions.
    page.SetWantedHeight(210, true);
    page.SetWantedHeight(250, false);
    EXPECT_EQ(host.heightChanges, 0);
    EXPECT_EQ(page.WantedHeight(), 250);
    page.SetWantedHeight(260, true);
    EXPECT_EQ(host.heightChanges, 1);
}

TEST_F(PageTest, PlacementsWhileHiddenWaitOnePerItemInFirstRequestOrder)
{
    TestPage page(host, *tabs, 1, false);
    page.Place(page.open, 20, 60);
    // A width of -50 from x = 5 means the item reaches left, so it ends up between -45 and 5.
    page.Place(page.status, 5, 5, -50, 18);  // negative width: normalised
    page.Place(page.open, 30, 70);           // replaces the first request, keeps its place
    ASSERT_EQ(page.QueuedPlacements().size(), 2u);
    EXPECT_EQ(page.QueuedPlacements()[0].item, &page.open);
    EXPECT_EQ(page.QueuedPlacements()[0].x, 30);
    EXPECT_EQ(page.open.GetRect().GetLeft(), 10);  // nothing moved yet

    page.SetShowing(true);
    EXPECT_TRUE(page.QueuedPlacements().empty());
    EXPECT_EQ(page.leftAtShown, 30);  // Shown sees the items in place
    // A placement without a size keeps the item's own 120 by 24: 30 + 120 = 150 and 70 + 24 = 94.
    EXPECT_EQ(page.open.GetRect(), DG::Rect(30, 70, 150, 94));
    EXPECT_EQ(page.status.GetRect(), DG::Rect(-45, 5, 5, 23));
    EXPECT_TRUE(host.lines.empty());  // no anchor, no offset line

    page.Place(page.open, 1, 2);  // showing: at once
    EXPECT_EQ(page.open.GetRect().GetLeft(), 1);
    // Repeating the current state must do nothing, so two calls each way leave a single event of
    // each kind.
    page.SetShowing(true);
    page.SetShowing(false);
    page.SetShowing(false);
    EXPECT_EQ(page.events, (std::vector<std::string>{"shown", "hidden"}));
}

TEST_F(PageTest, TheLayoutOffsetMovesQueuedItemsAndIsLoggedOncePerNewOffset)
{
    // Set before the pages are built, so that their cards land at 13,10 instead of 10,10.
    DG::Host::SetTabPageShift(3, 0);
    TestPage first(host, *tabs, 1, true);
    TestPage second(host, *tabs, 2, true);
    first.Place(first.open, 20, 60);
    second.Place(second.status, 0, 0, 100, 18);
    first.SetShowing(true);
    second.SetShowing(true);
    // The offset is added to what was asked for: 20 + 3 = 23.
    EXPECT_EQ(first.open.GetRect().GetLeft(), 23);
    EXPECT_EQ(second.status.GetRect(), DG::Rect(3, 0, 103, 18));
    // The second page meets the same offset and adds no line of its own.
    EXPECT_EQ(host.lines, (std::vector<std::string>{
                              "Pages: layout offset 3,0 (tab control at 44,0; fix point was 5, now top left)"}));

    // After a resize the host moved the page's items: logged, and a repaint asked for.
    first.CheckPlacement();
    // An unchanged offset asks for no repaint.
    EXPECT_FALSE(first.TakeRepaintRequest());
    // Moves the card by 0,4 on top of the earlier 3,0, so the page now measures 3,4.
    first.card.Move(0, 4);
    first.CheckPlacement();
    ASSERT_EQ(host.lines.size(), 2u);
    EXPECT_EQ(host.lines[1], "Pages: after the resize the layout offset is 3,4, was 3,0 (tab control at 44,0 280x300, "
                             "page at 44,0 280x300)");
    EXPECT_TRUE(first.TakeRepaintRequest());
    // Taking the request also clears it, so one shift leads to one repaint.
    EXPECT_FALSE(first.TakeRepaintRequest());
    EXPECT_EQ(first.open.GetRect().GetTop(), 60);  // items are not moved again
}

// The end of the inner scope must not end the outer one, so a plain flag cleared by each
// destructor would fail here.
TEST(ModalScope, IsActiveWhileAnyNestedScopeLives)
{
    EXPECT_FALSE(Shell::ModalScope::Active());
    {
        Shell::ModalScope outer;
        {
            Shell::ModalScope inner;
            EXPECT_TRUE(Shell::ModalScope::Active());
        }
        EXPECT_TRUE(Shell::ModalScope::Active());
    }
    EXPECT_FALSE(Shell::ModalScope::Active());
}

}  // namespace
