// The stand-in dialog manager: resources, modal runs answered by a script,
// item events, palettes, tab pages, the C-style calls and pictures.
#include <gtest/gtest.h>

#include "DialogFixture.h"
#include "app/Host.h"
#include "gfx/Raster.h"
#include "support/TempDir.h"

#include <sys/stat.h>

namespace {

using kxvtest::DgModule;
using kxvtest::RecordingDialog;
namespace Host = DG::Host;

// The resource has 14 items, more than the fixture has members for. One bad item is enough to
// reject a whole dialog: resource 103 fails at its item 2 and is left with no items at all, not
// with the first one.
TEST(DgResource, BuildsItemsFromTheResourceAndRejectsBadOnes)
{
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.IsValid());
    EXPECT_EQ(dialog.GetItemCount(), 14);
    EXPECT_EQ(dialog.GetClientWidth(), 400);
    EXPECT_EQ(dialog.edit.GetRect(), DG::Rect(10, 70, 160, 92));
    EXPECT_EQ(dialog.edit.GetText(), GS::UniString("start"));
    EXPECT_TRUE(dialog.radioA.IsSelected());
    ASSERT_NE(dialog.FindItem(13), nullptr);  // reached by number only
    EXPECT_EQ(dialog.FindItem(13)->kind, DG::ItemKind::Separator);

    struct Case {
        GSResID id;
        const char* error;
    } cases[] = {
        {999, "The dialog resource 999 is missing."},
        {103, "Item 2 of dialog resource 103 is not valid."},
    };
    for (const Case& c : cases) {
        DG::ModalDialog bad(DgModule(), c.id, DgModule());
        EXPECT_FALSE(bad.IsValid()) << c.id;
        EXPECT_EQ(bad.LoadError(), c.error);
        EXPECT_EQ(bad.GetItemCount(), 0);
        EXPECT_FALSE(bad.Invoke());  // an empty dialog still ends, as a cancel
    }
}

// Each row gives a script, whether Escape is registered as hot key, the result of Invoke and the
// full log. Enter accepts without a click on the OK button, so its log has no "ok" line.
TEST(DgModal, RunsEndAsTheScriptSays)
{
    struct Case {
        const char* name;
        std::vector<Host::Action> script;
        bool escapeHotKey;
        bool accepted;
        std::vector<std::string> log;
    } cases[] = {
        {"button", {Host::Click(1)}, false, true, {"opened", "ok", "close request accept", "closed accept"}},
        {"no script", {}, false, false, {"opened", "close request cancel", "closed cancel"}},
        {"close box", {Host::CloseBox()}, false, false, {"opened", "close request cancel", "closed cancel"}},
        {"Escape, hot key",
         {Host::Escape()},
         true,
         false,
         {"opened", "hot key 1", "close request cancel", "closed cancel"}},
        // Without the add-on's hot key Escape does nothing: the button then closes.
        {"Escape, no hot key",
         {Host::Escape(), Host::Click(1)},
         false,
         true,
         {"opened", "ok", "close request accept", "closed accept"}},
        {"Enter", {Host::Enter()}, false, true, {"opened", "close request accept", "closed accept"}},
    };
    for (const Case& c : cases) {
        RecordingDialog dialog;
        // Registered before Invoke so that the key is known when the script presses it. The id
        // returned is the 1 in "hot key 1".
        if (c.escapeHotKey)
            dialog.escapeKey = dialog.RegisterHotKey(DG::Key::Escape);
        Host::Script(c.script);
        EXPECT_EQ(dialog.Invoke(), c.accepted) << c.name;
        EXPECT_EQ(dialog.log, c.log) << c.name;
        // Shows that the actions were used up, also the Escape that had no effect and left no line
        // in the log.
        EXPECT_EQ(Host::ScriptLeft(), 0u) << c.name;
        EXPECT_TRUE(Host::ModalStack().empty());
    }
}

// The close box asks to cancel and is refused, then OK asks to accept and is refused. With the
// script empty the host cancels by itself; that is refused as well, but the run is ended anyway
// and an error noted, since it could otherwise go on for ever.
TEST(DgModal, RefusedClosesKeepTheDialogUntilTheScriptRunsOut)
{
    RecordingDialog dialog;
    dialog.refuseClose = true;
    Host::Script({Host::CloseBox(), Host::Click(1)});
    EXPECT_FALSE(dialog.Invoke());
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"opened", "close request cancel", "ok", "close request accept",
                                                    "close request cancel", "closed cancel"}));
    ASSERT_EQ(Host::Errors().size(), 1u);
    EXPECT_EQ(Host::Errors()[0], "An unscripted modal run refused its cancel; it was ended.");
}

// One script serves all levels, and whatever is running takes the next action. Click(2) opens the
// alert from within the outer dialog, AnswerAlert(1) answers it, and Type, Call and the first
// Click(1) go to the inner dialog. The last Click(1) closes the outer one.
TEST(DgModal, NestedAlertsAndDialogsTakeTheNextActions)
{
    RecordingDialog outer;
    // Starts at -1 because 0 is a real answer, that of an alert closed without a button.
    short answer = -1;
    std::vector<std::string> innerLog;
    std::size_t depthInside = 0;
    outer.onButton2 = [&] {
        answer = DG::WarningAlert("Replace the Survey Point?", "", "Continue", "Cancel");
        RecordingDialog inner;
        inner.Invoke();
        // Copied out here, as the inner dialog and its log end with this function.
        innerLog = inner.log;
    };
    Host::Script({Host::Click(2), Host::AnswerAlert(1), Host::Type(6, "inner"),
                  Host::Call([&] { depthInside = Host::ModalStack().size(); }), Host::Click(1), Host::Click(1)});
    EXPECT_TRUE(outer.Invoke());
    EXPECT_EQ(answer, 1);
    // The outer and the inner dialog; the alert has already ended by then.
    EXPECT_EQ(depthInside, 2u);
    EXPECT_EQ(innerLog,
              (std::vector<std::string>{"opened", "text inner", "ok", "close request accept", "closed accept"}));
    ASSERT_EQ(Host::Alerts().size(), 1u);
    EXPECT_EQ(Host::Alerts()[0].kind, "warning");
    EXPECT_EQ(Host::Alerts()[0].buttons, (std::vector<GS::UniString>{"Continue", "Cancel"}));

    // Unscripted, an alert answers "closed", none of its buttons.
    EXPECT_EQ(DG::InformationAlert("Terrivo \xE2\x80\x94 Done", "", "OK"), 0);
    // An unscripted alert is a normal case and not noted as an error.
    EXPECT_TRUE(Host::Errors().empty());
}

// The slider starts at 2. Setting 20 is cut to the maximum, giving "slider 10 was 2"; setting 10
// again changes nothing; lowering the maximum to 5 pulls the value down and gives "slider 5 was
// 10".
TEST(DgItems, ChangesMadeByTheAddOnRaiseEventsLikeTheHost)
{
    RecordingDialog d;
    d.edit.SetText("start");  // unchanged: no event
    d.edit.SetText("next");
    d.slider.SetValue(20);  // kept in [0, 10]
    d.slider.SetValue(10);  // unchanged
    d.slider.SetMax(5);     // the value follows the range
    d.number.SetValue(3);
    d.check.Check();  // checks and pop-ups stay silent
    EXPECT_EQ(d.log, (std::vector<std::string>{"text next", "slider 10 was 2", "slider 5 was 10", "number 3"}));
    EXPECT_TRUE(d.check.IsChecked());

    // The maximum is 5 by now, so a minimum of 9 would leave an empty range. It is noted as an
    // error.
    d.slider.SetMin(9);  // above the maximum: misuse
    ASSERT_EQ(Host::Errors().size(), 1u);
}

// Host::Apply says whether the item could take the action, not whether an event followed. The
// second click on radio B fits but logs nothing, as B is already selected.
TEST(DgItems, UserActionsReachTheObservers)
{
    RecordingDialog d;
    d.popUp.AppendItem();
    d.popUp.SetItemText(1, "One");
    d.popUp.AppendSeparator();
    d.popUp.AppendItem();
    d.popUp.SetItemText(3, "Three");
    d.list.SetTabFieldCount(2);
    // The column borders decide which field a click reports: x = 120 lies in 100 to 184, so the
    // list click below gives column 2.
    d.list.SetTabFieldProperties(1, 0, 100, DG::ListBox::Left, DG::ListBox::EndTruncate);
    d.list.SetTabFieldProperties(2, 100, 184, DG::ListBox::Right, DG::ListBox::NoTruncate);
    d.list.SetHeaderItemCount(2);
    d.list.SetHeaderPushableButtons(true);
    for (int i = 0; i < 3; ++i)
        d.list.AppendItem();
    d.list.EnableMouseMoveEvent();

    // The refused steps leave no line in the log: text that is no number, the separator in the
    // pop-up, and the click on the left text.
    const struct {
        Host::Action action;
        bool fits;
    } steps[] = {
        {Host::Click(3), true},
        {Host::Click(5), true},
        {Host::Click(5), true},  // already selected: nothing
        {Host::Type(12, "2.5"), true},
        {Host::Type(12, "metres"), false},
        {Host::Pick(8, 2), false},  // a separator
        {Host::Pick(8, 3), true},
        {Host::ListClick(9, 2, 0, 120), true},
        {Host::ListDoubleClick(9, 3, 1), true},
        {Host::HeaderClick(9, 2), true},
        {Host::MouseMove(9, 10, 20 + 16 + 4), true},  // header, row 1, into row 2
        {Host::Slide(7, 4, true), true},
        {Host::MouseDown(10, 5, 6), true},
        {Host::Click(11), false},  // a left text takes no clicks
    };
    for (const auto& step : steps)
        EXPECT_EQ(Host::Apply(d, step.action), step.fits) << static_cast<int>(step.action.kind);
    EXPECT_EQ(d.log, (std::vector<std::string>{"check on", "radio B", "number 2", "pop-up 3", "list click 2/2",
                                               "list double 3/1", "header 2", "list move 2/1", "slider tracked 4",
                                               "mouse 5,6"}));
    EXPECT_FALSE(d.radioA.IsSelected());
    // The double click on row 3 came after the click on row 2, and it moved the selection.
    EXPECT_EQ(d.list.GetSelectedItem(), 3);

    // Hidden, disabled or greyed-out items take nothing.
    d.log.clear();
    // Hiding and disabling are tried on separate items, then DisableItems on the whole dialog, so
    // each way of blocking is seen alone.
    d.check.Hide();
    d.cancel.Disable();
    EXPECT_FALSE(Host::Apply(d, Host::Click(3)));
    EXPECT_FALSE(Host::Apply(d, Host::Click(2)));
    d.DisableItems();
    EXPECT_FALSE(Host::Apply(d, Host::Click(1)));
    EXPECT_TRUE(d.log.empty());
}

// At x = 20 the fixture gives a text, at 150 it does not. Button 1 has the same observer, which
// leaves the text alone, and that counts as no tool tip rather than an empty one.
TEST(DgItems, ToolTipsComeOnlyFromObserversThatGiveOne)
{
    RecordingDialog d;
    EXPECT_EQ(Host::ToolTip(d, 10, 20, 5), std::optional<GS::UniString>("left half"));
    EXPECT_EQ(Host::ToolTip(d, 10, 150, 5), std::nullopt);
    EXPECT_EQ(Host::ToolTip(d, 1, 1, 1), std::nullopt);
}

// Counts the events of a palette from outside, where RecordingDialog observes itself. resizes
// holds the changes in width and height, not the sizes.
class IdleCounter : public DG::PanelObserver {
public:
    int idles = 0;
    int opened = 0;
    int closed = 0;
    std::vector<std::pair<short, short>> resizes;
    void PanelIdle(const DG::PanelIdleEvent&) override { ++idles; }
    void PanelOpened(const DG::PanelOpenEvent&) override { ++opened; }
    void PanelClosed(const DG::PanelCloseEvent&) override { ++closed; }
    void PanelResized(const DG::PanelResizeEvent& ev) override
    {
        resizes.emplace_back(ev.GetHorizontalChange(), ev.GetVerticalChange());
    }
};

// Events come only after BeginEventProcessing, and opened and closed count real changes of
// visibility: the second Show and the second Hide add nothing.
TEST(DgPalette, IdleSizeAndVisibility)
{
    DG::Palette palette(DgModule(), 102, DgModule(), GS::Guid("0AEB8D1C-7E91-4295-8797-A2761ECACDBB"));
    IdleCounter counter;
    palette.Attach(counter);
    // Idle events have to be asked for, and even so none arrive before event processing begins.
    palette.EnableIdleEvent();
    HostApp::TickIdle();
    EXPECT_EQ(counter.idles, 0);  // no event processing yet

    palette.BeginEventProcessing();
    EXPECT_EQ(counter.opened, 0);  // still hidden
    palette.Show();
    palette.Show();
    HostApp::TickIdle(2);
    EXPECT_EQ(counter.opened, 1);
    EXPECT_EQ(counter.idles, 2);

    palette.Hide();
    palette.Hide();
    EXPECT_EQ(counter.closed, 1);
    palette.BringToFront();  // raises, never shows
    EXPECT_FALSE(palette.IsVisible());
    EXPECT_EQ(palette.FrontRaises(), 0);
    HostApp::TickIdle();
    EXPECT_EQ(counter.idles, 3);  // hidden palettes idle by default
    // Changes the default just seen: a hidden palette now gets no idle events, so the count stays
    // at 3.
    Host::SetIdleWhenHidden(false);
    HostApp::TickIdle();
    EXPECT_EQ(counter.idles, 3);

    palette.SetClientHeight(340);
    palette.SetClientWidth(324);  // unchanged: no event
    palette.HostResize(300, 340, true);
    // The palette starts at 324 by 300. Height 340 gives {0, 40}, the unchanged width gives
    // nothing, and the host's resize to 300 wide gives {-24, 0}.
    EXPECT_EQ(counter.resizes, (std::vector<std::pair<short, short>>{{0, 40}, {-24, 0}}));

    // The close box hides the window once, with one closed event.
    palette.Show();
    Host::Apply(palette, Host::CloseBox());
    EXPECT_FALSE(palette.IsVisible());
    EXPECT_EQ(counter.opened, 2);
    EXPECT_EQ(counter.closed, 2);
    // counter is declared after palette and so destroyed before it; the palette must not keep it
    // as observer.
    palette.Detach(counter);
}

// The fix point is the spot that stays in place while the size changes, so the window's left and
// top may have to move.
TEST(DgResize, ResizesKeepTheFixPointAndTheMinimum)
{
    DG::Palette palette(DgModule(), 102, DgModule(), GS::Guid());
    palette.SetMinClientSize(100, 100);
    palette.SetClientSize(300, 200);
    const short left = palette.GetClientLeft();
    const short top = palette.GetClientTop();
    // The cases build on one another, while dLeft and dTop count from the first position. Growing
    // by 40 with the right edge fixed moves left to -40. Then 40 more height with the bottom fixed
    // moves top to -40. Shrinking both by 40 about the centre brings each back by 20, to -20. The
    // last case holds the top left corner, so nothing moves.
    struct Case {
        short width, height, fixPoint;
        short wantWidth, wantHeight, dLeft, dTop;
    } cases[] = {
        {340, 200, DG::Dialog::TopRight, 340, 200, -40, 0},
        {300, 240, DG::Dialog::BottomLeft, 300, 240, -40, -40},
        {260, 200, DG::Dialog::Center, 260, 200, -20, -20},  // the centre stays: shifts by half
        {50, 20, DG::Dialog::TopLeft, 100, 100, -20, -20},   // held at the minimum
    };
    for (const Case& c : cases) {
        palette.SetClientSize(c.width, c.height, c.fixPoint);
        EXPECT_EQ(palette.GetClientWidth(), c.wantWidth) << c.fixPoint;
        EXPECT_EQ(palette.GetClientHeight(), c.wantHeight) << c.fixPoint;
        EXPECT_EQ(palette.GetClientLeft() - left, c.dLeft) << c.fixPoint;
        EXPECT_EQ(palette.GetClientTop() - top, c.dTop) << c.fixPoint;
    }
    // The minimum also holds when only one side is set: 40 becomes 100.
    palette.SetClientWidth(40);
    EXPECT_EQ(palette.GetClientWidth(), 100);
    palette.SetMinClientSize(150, 120);  // a larger minimum grows the window
    EXPECT_EQ(palette.GetClientWidth(), 150);
    EXPECT_EQ(palette.GetClientHeight(), 120);
    palette.HostResize(60, 60, false);  // docking: the host owns the size
    EXPECT_EQ(palette.GetClientWidth(), 60);
}

// A failed append adds no tab and affects only the next call, so three attempts leave two tabs.
TEST(DgTabs, PagesSitOnTheTabControlWhereTheHostPutsThem)
{
    DG::Palette palette(DgModule(), 102, DgModule(), GS::Guid());
    DG::SimpleTab tabs(palette, DG::Rect(44, 0, 324, 300));
    EXPECT_TRUE(tabs.AppendItem());
    Host::FailNextAppendTab();
    EXPECT_FALSE(tabs.AppendItem());
    EXPECT_TRUE(tabs.AppendItem());
    EXPECT_EQ(tabs.GetTabItemCount(), 2);
    EXPECT_EQ(DG::TabPage::GetOriginalHeight(DgModule(), 101), 120);

    // Set before the page is built, as the host places the page's items then. The anchor's left
    // edge of 13 includes this shift of 3.
    Host::SetTabPageShift(3, 0);
    {
        DG::TabPage page(tabs, 2, DgModule(), 101, DgModule());
        DG::UserItem anchor(page, 2);
        // Item positions count from the page, not from the palette: the page itself starts at 44,
        // the anchor at 13.
        EXPECT_EQ(anchor.GetRect(), DG::Rect(13, 40, 113, 80));
        EXPECT_EQ(page.GetRect(), DG::Rect(44, 0, 324, 300));
        EXPECT_EQ(tabs.GetTabPage(2), &page);
        EXPECT_EQ(page.GetFixPoint(), DG::Center);
    }
    // The page removed itself from the tab control when it was destroyed at the end of the block,
    // so no dangling pointer is handed out.
    EXPECT_EQ(tabs.GetTabPage(2), nullptr);
    EXPECT_TRUE(Host::Errors().empty());
}

// Item 13 has no member in the fixture, so the C-style calls reach it by dialog id and item number
// alone.
TEST(DgCalls, ReachResourceOnlyItemsAndWalkEveryDialog)
{
    RecordingDialog d;
    short l = 0, t = 0, r = 0, b = 0;
    const DGMoveGrowHandle h = DGBeginMoveGrowItems(d.GetId());
    // The numbers are the move right and down, then the growth in width and height. The separator
    // goes from left 10 to 15 and from 370 to 360 wide, so its right edge is at 375; one more in
    // height puts the bottom at 243.
    DGMoveGrowItem(h, d.GetId(), 13, 5, 0, -10, 1);
    DGEndMoveGrowItems(h);
    ASSERT_TRUE(DGGetItemRect(d.GetId(), 13, &l, &t, &r, &b));
    EXPECT_EQ(DG::Rect(l, t, r, b), DG::Rect(15, 240, 375, 243));
    DGHideItem(d.GetId(), 13);
    EXPECT_FALSE(d.FindItem(13)->visible);
    // There is no item 99: the call reports failure.
    EXPECT_FALSE(DGGetItemRect(d.GetId(), 99, &l, &t, &r, &b));

    const GS::Guid guid("0AEB8D1C-7E91-4295-8797-A2761ECACDBB");
    const short foreign = Host::AddForeignPalette(guid, true);
    std::vector<short> walked;
    // An id of 0 ends the walk. The limit of 1000 only keeps a walk that goes in circles from
    // hanging the test.
    for (short id = DGGetDialogId(0, DG_ALL_DIALOGS, 16); id != 0 && walked.size() < 1000;
         id = DGGetDialogId(id, DG_NEXT_DIALOG, 16))
        walked.push_back(id);
    EXPECT_EQ(walked, (std::vector<short>{d.GetId(), foreign}));
    GS::Guid found;
    ASSERT_TRUE(DGGetDialogGuid(foreign, &found));
    EXPECT_EQ(found, guid);
    EXPECT_TRUE(DGIsModelessDialogVisible(foreign));
    // d is a modal dialog, so it does not count as a visible modeless one.
    EXPECT_FALSE(DGIsModelessDialogVisible(d.GetId()));
}

// Three calls but two notices: the second call sets the mode that is already there. The test ends
// in light mode, where it began.
TEST(DgAppearance, SwitchingRaisesTheChangeNoticeOnce)
{
    int notices = 0;
    const int id = DG::GetAppearanceManager().onAppearanceChanged.Add([&] { ++notices; });
    Host::SetDarkMode(true);
    Host::SetDarkMode(true);
    EXPECT_TRUE(DG::IsDarkMode());
    Host::SetDarkMode(false);
    EXPECT_EQ(notices, 2);
    // The callback refers to the local notices and the manager outlives this test, so it has to be
    // removed here.
    DG::GetAppearanceManager().onAppearanceChanged.Remove(id);
}

// Render paints without a modal run. The first pixel lies inside the user item and shows the
// fixture's green fill, so the add-on's own drawing reached the picture; the second is the
// dialog's bare background.
TEST(DgRender, PicturesShowNativeItemsAndTheAddOnsDrawing)
{
    RecordingDialog d;
    d.list.SetTabFieldCount(1);
    d.list.SetTabFieldProperties(1, 0, 184, DG::ListBox::Left, DG::ListBox::EndTruncate);
    d.list.AppendItem();
    d.list.SetTabItemText(1, 1, "Row");
    d.list.SelectItem(1);
    auto canvas = Host::Render(d);
    ASSERT_EQ(canvas->Width(), 400);
    EXPECT_EQ(canvas->Pixel(280, 200), Gfx::Color(0, 128, 0, 255));  // the user item's own fill
    EXPECT_EQ(canvas->Pixel(5, 5), Gfx::Color(0xEC, 0xEC, 0xEC, 255));
    EXPECT_GT(canvas->DistinctColours(), 10u);

    kxvtest::TempDir dir;
    std::string error;
    ASSERT_TRUE(Host::RenderPng(d, dir / "dialog.png", error)) << error;
    struct stat st { };
    ASSERT_EQ(stat((dir / "dialog.png").c_str(), &st), 0);
    EXPECT_GT(st.st_size, 1000);
    // The folder "missing" does not exist and is not created, so the picture cannot be written and
    // the error text is filled.
    EXPECT_FALSE(Host::RenderPng(d, dir / "missing/dialog.png", error));
    EXPECT_NE(error.find("could not be written"), std::string::npos);
}

TEST(DgRender, AListWhoseDrawingIsHeldShowsNoRowsUntilLetGo)
{
    RecordingDialog d;
    d.list.SetTabFieldCount(1);
    d.list.SetTabFieldProperties(1, 0, 184, DG::ListBox::Left, DG::ListBox::EndTruncate);
    d.list.AppendItem();
    d.list.SelectItem(1);
    // x and y meet the middle of the first row: one pixel in from the top edge, then half a row
    // height. The list has no header here that would push the rows down.
    const DG::Rect r = d.list.GetRect();
    const int x = r.GetLeft() + 20;
    const int y = r.GetTop() + 1 + d.FindItem(d.list.GetId())->list.rowHeight / 2;
    const Gfx::Color selected = Host::Render(d)->Pixel(x, y);
    // Close to the bottom edge, where a list with a single row shows only its empty field.
    const Gfx::Color field = Host::Render(d)->Pixel(x, r.GetBottom() - 3);
    // If both colours were equal, the comparisons below would pass without proving anything.
    ASSERT_NE(selected, field);
    // Holds nest: only the last release draws the rows again.
    d.list.DisableDraw();
    d.list.DisableDraw();
    EXPECT_EQ(Host::Render(d)->Pixel(x, y), field);
    d.list.EnableDraw();
    EXPECT_EQ(Host::Render(d)->Pixel(x, y), field);
    // Taken before the last release, to show that it causes exactly one redraw and that the Render
    // after it adds none.
    const int redraws = d.FindItem(d.list.GetId())->redraws;
    d.list.EnableDraw();
    EXPECT_EQ(Host::Render(d)->Pixel(x, y), selected);
    EXPECT_EQ(d.FindItem(d.list.GetId())->redraws, redraws + 1);
}

}  // namespace
