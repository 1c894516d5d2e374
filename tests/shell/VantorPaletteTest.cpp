/*
 * Drives the palette as the host would, with menu clicks, palette messages, resizes, mouse events
 * and idle ticks, and judges it by its state, its drawing and its log lines. Many tests start from
 * Open(), which boots the add-on and lets the first menu item build the palette. To look at one
 * step alone, a test notes LogSize() before it and passes that to PaletteLines(). Where time
 * matters, the clocks are frozen before the boot and moved by hand, and each move needs an idle
 * tick after it, because the delayed work runs there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "api/ACAPinc.h"
#include "app/Host.h"
#include "dg/DGHost.h"
#include "lmn/LmnModule.h"
#include "lmn/LmnPage.h"
#include "shell/Art.h"
#include "shell/Page.h"
#include "shell/VantorPalette.h"
#include "support/LinkedAddOn.h"
#include "support/TempDir.h"

using kxvtest::EventLogLines;
using Shell::VantorPalette;

namespace {

// Addresses the palette in messages from the host; a message under another number, such as kRef +
// 1, must not create it.
const Int32 kRef = VantorPalette::RefId();

// The palette's own log lines ("Palette: " stripped) written since `from`.
std::vector<std::string> PaletteLines(std::size_t from = 0)
{
    // The prefix has to stand at the start of a line, and its 16 characters are cut off. A `from`
    // at the end of the log gives an empty list.
    std::vector<std::string> out;
    const auto lines = EventLogLines();
    for (std::size_t i = from; i < lines.size(); ++i)
        if (lines[i].rfind("[AC30] Palette: ", 0) == 0)
            out.push_back(lines[i].substr(16));
    return out;
}

// Counts all lines and not just the palette's, since PaletteLines takes `from` as an index into
// the whole log.
std::size_t LogSize() { return EventLogLines().size(); }

// Boots afresh, so anything that must hold during start-up, such as frozen clocks, is set before
// this is called. The click goes to a toggle: a second one would hide the palette.
VantorPalette& Open()
{
    kxvtest::BootLinkedAddOn();
    HostApp::ClickMenu(32500, 1);
    return *VantorPalette::Instance();
}

// Goes to user item 1, the rail, in its own coordinates. The palette must exist, as the instance
// is used without a check.
void ClickRail(short x, short y) { DG::Host::Apply(*VantorPalette::Instance(), DG::Host::MouseDown(1, x, y)); }

// ClickMenu counts items from 1, the stored texts and flags from 0: at(0) here is the item clicked
// as (32500, 1).
std::string MenuText() { return HostApp::Menu(32500)->itemTexts.at(0).ToUtf8(); }
bool Checked() { return (HostApp::Menu(32501)->itemFlags.at(0) & 2) != 0; }

bool Visible()
{
    // The palette answers through the pointer. Without an answer the value stays false, so this
    // can be asked before the palette is built. While the host hides the palette, the answer
    // differs from IsVisible().
    bool visible = false;
    HostApp::SendPaletteMessage(kRef, APIPalMsg_IsPaletteVisible, reinterpret_cast<GS::IntPtr>(&visible));
    return visible;
}

}  // namespace

TEST(Palette, RegisteredAtStartAndBuiltByTheMenu)
{
    kxvtest::BootLinkedAddOn();
    const auto windows = HostApp::ModelessWindows();
    // The host knows the window from start-up on, while the palette object is made only when first
    // needed.
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].refId, kRef);
    EXPECT_EQ(windows[0].flags, 0x3F7u);
    EXPECT_EQ(windows[0].guid, APIGuidFromString("0AEB8D1C-7E91-4295-8797-A2761ECACDBB"));
    EXPECT_EQ(VantorPalette::Instance(), nullptr);

    // Items without a command do nothing and create nothing.
    for (auto [menu, item] : {std::pair{32500, 3}, {32500, 7}, {32501, 2}})
        EXPECT_EQ(HostApp::ClickMenu(menu, item), NoError);
    EXPECT_EQ(VantorPalette::Instance(), nullptr);

    HostApp::ClickMenu(32500, 1);
    VantorPalette* p = VantorPalette::Instance();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsVisible());
    EXPECT_EQ(p->GetTitle().ToUtf8(), "KESTRIX Vantor · Home");
    EXPECT_EQ(p->Tabs()->GetTabItemCount(), 6);
    // The rail takes 44 pt of this width, which leaves 280 for the page.
    EXPECT_EQ(p->GetClientWidth(), 324);
    EXPECT_EQ(p->GetClientHeight(), 412);  // as Home wants it
    EXPECT_EQ(MenuText(), "Hide KESTRIX Vantor");
    EXPECT_TRUE(Checked());
    // The whole list is compared, so an additional line or another order fails too. It reaches
    // back to the boot, which therefore must not log any palette line of its own.
    EXPECT_EQ(PaletteLines(), (std::vector<std::string>{
                                  "Layout: rail at 0,0, page area at 44,0",
                                  "Palette built: SimpleTab had 0 items, now 6",
                                  "Tab items: 6, pages in place: yes",
                                  "Palette opened",  // built hidden: it opens when shown
                                  "Menu: shown",
                                  "Pages: layout offset 0,0 (tab control at 44,0; fix point was 5, now top left)",
                              }));
    EXPECT_TRUE(p->PageAt(0)->IsShowing());

    // The first item of the other menu toggles the same palette, and both menus have to follow:
    // one changes its text, the other its check mark.
    HostApp::ClickMenu(32501, 1);
    EXPECT_FALSE(p->IsVisible());
    EXPECT_FALSE(p->PageAt(0)->IsShowing());
    EXPECT_EQ(MenuText(), "Show KESTRIX Vantor");
    EXPECT_FALSE(Checked());
    EXPECT_EQ(PaletteLines().back(), "Menu: hidden");
}

TEST(Palette, RailClicksSelectPagesByBand)
{
    VantorPalette& p = Open();
    const short bell = VantorPalette::BellTop(420);
    // The bell hangs 82 pt above the bottom edge: 420 - 82 = 338.
    ASSERT_EQ(bell, 338);
    struct Case {
        short y;
        Shell::PageId selected;
        const char* line;  // nullptr: no line
    };
    // Each tile answers to a band 40 pt high, and the bands touch: 43 is still Home, 44 already
    // Terrivo, and the fifth tile ends at 203. The rows build on each other, as each click starts
    // from the page and height the one before left.
    const Case cases[] = {
        {43, 0, nullptr},  // Home is already selected
        {44, 1, "Page: Terrivo (380 pt)"},
        {203, 4, "Page: Skribo (214 pt)"},
        {204, 4, "Rail click at 10,204: no tile"},
        {2, 4, "Rail click at 10,2: no tile"},
        // The bell where the last page with a height left it (y -1). Without a feed the
        // Notifications page wants 156 pt; the palette keeps its least height.
        {-1, 5, "Page: Notifications (156 pt)"},
        {static_cast<short>(VantorPalette::BellTop(294) + 40), 5, nullptr},  // About: no selection
        {43, 0, "Page: Home (412 pt)"},
    };
    for (const Case& c : cases) {
        const std::size_t before = LogSize();
        // A y of -1 stands for the bell at the current height. Skribo wants just 214 pt, so the
        // palette is at its least height of 294 by then and the bell at 294 - 82 = 212.
        ClickRail(10, c.y >= 0 ? c.y : VantorPalette::BellTop(p.GetClientHeight()));
        EXPECT_EQ(p.Selected(), c.selected) << c.y;
        auto lines = PaletteLines(before);
        // The first page with a layout anchor logs where the host put it.
        std::erase_if(lines, [](const std::string& l) { return l.rfind("Pages: layout offset", 0) == 0; });
        if (c.line == nullptr)
            EXPECT_TRUE(lines.empty()) << c.y;
        else
            EXPECT_EQ(lines, std::vector<std::string>{c.line}) << c.y;
    }
    // The tab control counts from 1: its item 1 is page 0, Home, which the last row selected.
    EXPECT_EQ(p.Tabs()->GetSelectedItem(), 1);
    // The About tile below the bell opens the About box.
    std::size_t modals = 0;
    DG::Host::Script({DG::Host::Call([&] { modals = DG::Host::ModalStack().size(); })});
    ClickRail(10, static_cast<short>(VantorPalette::BellTop(p.GetClientHeight()) + 40));
    EXPECT_EQ(modals, 1u);
    // 300 - 82 = 218 still follows the bottom edge. At 200 that would give 118, among the tool
    // tiles, so the bell stops at 212, just below the last band.
    EXPECT_EQ(VantorPalette::BellTop(300), 218);
    EXPECT_EQ(VantorPalette::BellTop(200), 212);
}

// Home's and the four tools' icons one below the other; the bell one outline,
// base to base round the dome.
TEST(Palette, TheRailDrawsEveryTileAndTheBellWhole)
{
    VantorPalette& p = Open();
    // The height the bell's points are measured from, 16 pt below the top of its tile. With Home
    // at 412 pt this is 330 + 16 = 346.
    const double e = VantorPalette::BellTop(p.GetClientHeight()) + 16;
    const NewDisplay::NativeContext rail = DG::Host::DrawUserItem(p, 1);
    const auto icons = rail.OpsOf(NewDisplay::OpKind::Icon);
    // Only the first five icons are looked at; the rail may draw more after them.
    ASSERT_GE(icons.size(), 5u);
    std::set<int> ids;
    for (std::size_t tile = 0; tile < 5; ++tile) {
        // The tiles start at 8, 48, 88, 128 and 168, each 32 pt square between x 6 and 38.
        const double top = 8.0 + 40.0 * static_cast<double>(tile);
        EXPECT_EQ(icons[tile]->v, (std::vector<double>{6, top, 38, top + 32, 0})) << tile;
        ids.insert(icons[tile]->iconId);
    }
    // A set keeps equal ids once, so two tiles drawn with the same icon would make it smaller than
    // five.
    EXPECT_EQ(ids.size(), 5u);
    // A one-point edge along the rail's right side, its full height.
    const Gfx::Color edge = Shell::Art::CurrentTheme(p).railEdge;
    // Stays empty when no polygon has the edge's colour, and the comparison below then fails. If
    // several have it, the last one counts.
    std::vector<double> edgeBox;
    for (const NewDisplay::RecordedPolygon& polygon : rail.Polygons()) {
        if (!(polygon.fill.GetStartColor() == edge))
            continue;
        // Starts beyond any real coordinate, so the first point replaces all four.
        double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
        for (const NewDisplay::Point& point : polygon.points) {
            left = std::min(left, point.x);
            top = std::min(top, point.y);
            right = std::max(right, point.x);
            bottom = std::max(bottom, point.y);
        }
        edgeBox = {left, top, right, bottom};
    }
    EXPECT_EQ(edgeBox, (std::vector<double>{43, 0, 44, static_cast<double>(p.GetClientHeight())}));
    // Holds only the end points of lines. A corner where the outline merely starts, with a MoveTo,
    // would not be found here.
    std::vector<NewDisplay::Point> lines;
    for (const NewDisplay::Op* op : rail.OpsOf(NewDisplay::OpKind::LineTo))
        lines.push_back({op->v[0], op->v[1]});
    const NewDisplay::Point corners[] = {{16.2, e - 1.2}, {27.8, e + 3.6}, {29, e + 5.5}, {15, e + 5.5}};
    for (const NewDisplay::Point& corner : corners)
        EXPECT_NE(std::find(lines.begin(), lines.end(), corner), lines.end()) << corner.x << "," << corner.y;
    // The short stroke on the dome's crown, drawn on its own.
    const std::vector<NewDisplay::Op>& ops = rail.Records();
    bool crown = false;
    // The stroke counts only when its LineTo comes directly after its MoveTo. Writing the limit as
    // i + 1 keeps the loop from running on an empty recording, where size() - 1 would wrap.
    for (std::size_t i = 0; i + 1 < ops.size(); ++i)
        crown =
            crown || (ops[i].kind == NewDisplay::OpKind::MoveTo && ops[i].v == std::vector<double>{22, e - 8.4} &&
                      ops[i + 1].kind == NewDisplay::OpKind::LineTo && ops[i + 1].v == std::vector<double>{22, e - 7});
    EXPECT_TRUE(crown);
}

TEST(Palette, FloatingSizeFollowsThePageAndDockedSizeTheHost)
{
    VantorPalette& p = Open();
    Shell::Page& home = *p.PageAt(0);
    // Less than the palette's least height: the window stops at 294, while 500 further down is
    // taken as it is.
    home.SetWantedHeight(250, true);
    EXPECT_EQ(p.GetClientWidth(), 324);
    EXPECT_EQ(p.GetClientHeight(), 294);
    EXPECT_EQ(p.GetMinClientHeight(), 294);
    home.SetWantedHeight(500, true);
    EXPECT_EQ(p.GetClientHeight(), 500);
    EXPECT_EQ(PaletteLines().back(), "Height: 500 pt");

    p.HostSetDocked(true);
    // Docked, the host's size stands. Beside the 44 pt rail a width of 45 leaves 1 pt, the
    // narrowest page tried here.
    p.HostResize(45, 600, false);
    EXPECT_EQ(home.GetRect().GetWidth(), 1);
    EXPECT_EQ(p.Tabs()->GetRect().GetWidth(), 1);
    // 300 - 44 = 256 for the page. The height of 200 shows that the least height of 294 holds only
    // while the palette floats.
    p.HostResize(300, 200, false);
    EXPECT_EQ(home.GetRect().GetWidth(), 256);
    EXPECT_EQ(home.GetRect().GetHeight(), 200);
    p.HostSetDocked(false);
    // Floating again, the palette does not keep the host's 400x300 but returns to its own width
    // and to the 500 pt that Home last asked for.
    p.HostResize(400, 300, true);
    EXPECT_EQ(p.GetClientWidth(), 324);
    EXPECT_EQ(p.GetClientHeight(), 500);
    const auto lines = PaletteLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Docked: 45x600"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Floating: 400x300"), lines.end());
}

TEST(Palette, ResizeLineAndPlacementCheckWaitForTheResizeToSettle)
{
    HostApp::FreezeClocks();
    // Opened after the clocks are frozen, so that a slow run cannot let a resize settle by itself.
    VantorPalette& p = Open();
    const std::size_t before = LogSize();
    for (int i = 0; i < 20; ++i) {  // a two-second drag
        // Each step starts the wait again. The drag lasts two seconds in all, but no pause in it
        // is longer than 100 ms, so nothing may be logged yet.
        p.HostResize(static_cast<short>(330 + i), 450, true);
        HostApp::MoveClocks(std::chrono::milliseconds(100));
        HostApp::TickIdle();
    }
    EXPECT_TRUE(PaletteLines(before).empty());
    // The loop already moved the clock 100 ms after the last resize; with 901 more it is 1001 ms,
    // just over the second. The second tick shows that the line is not repeated.
    HostApp::MoveClocks(std::chrono::milliseconds(901));
    HostApp::TickIdle();
    HostApp::TickIdle();
    // One line for the whole drag, with the last size asked for (330 + 19 = 349) and the size the
    // palette has gone back to.
    EXPECT_EQ(PaletteLines(before), std::vector<std::string>{"Archicad resized to 349x450; now 324x412"});
    // Only the width changed: said all the same.
    const std::size_t wider = LogSize();
    p.HostResize(330, 412, true);
    HostApp::MoveClocks(std::chrono::milliseconds(1001));
    HostApp::TickIdle();
    EXPECT_EQ(PaletteLines(wider), std::vector<std::string>{"Archicad resized to 330x412; now 324x412"});
    // Undocked at just the size the page wants: nothing was resized.
    p.HostSetDocked(true);
    // The docked resize is allowed to settle before the next mark is set, so that its lines are
    // not counted with those of the undocking.
    p.HostResize(300, 200, true);
    HostApp::MoveClocks(std::chrono::milliseconds(1001));
    HostApp::TickIdle();
    const std::size_t undocked = LogSize();
    p.HostSetDocked(false);
    p.HostResize(324, 412, true);
    HostApp::MoveClocks(std::chrono::milliseconds(1001));
    HostApp::TickIdle();
    EXPECT_EQ(PaletteLines(undocked), std::vector<std::string>{"Floating: 324x412"});

    // Items the host moved during a resize are measured again once it settles.
    ClickRail(10, VantorPalette::BellTop(p.GetClientHeight()));
    Shell::Page& page = *p.PageAt(5);
    // Moves the item behind the palette's back, as the host's layout might. The palette can notice
    // it only by measuring again.
    DG::UserItem(page, 1).Move(3, 4);  // the Notifications page's anchor
    const std::size_t moved = LogSize();
    p.HostResize(330, 450, true);
    HostApp::MoveClocks(std::chrono::milliseconds(1001));
    HostApp::TickIdle();
    const auto lines = PaletteLines(moved);
    // Searched for among the new lines, since the resize line is written as well, and matched by
    // its start because the line goes on.
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) {
                               return l.starts_with("Pages: after the resize the layout offset is 3,4, was 0,0");
                           }),
              lines.end());
}

// A page the host moved during a resize is measured again once the resize has
// settled, more than a second after it, and only then is the palette drawn again.
TEST(Palette, RedrawnOnceWhenAResizeMovedAPage)
{
    HostApp::FreezeClocks();
    VantorPalette& p = Open();
    ClickRail(10, VantorPalette::BellTop(p.GetClientHeight()));
    // Taken after the page change, which may have drawn by itself. The tick that follows shows
    // that idling alone draws nothing.
    const int redraws = p.RedrawCount();
    HostApp::TickIdle();
    EXPECT_EQ(p.RedrawCount(), redraws);
    DG::UserItem(*p.PageAt(5), 1).Move(3, 4);
    const std::size_t moved = LogSize();
    p.HostResize(330, 450, true);
    // Exactly one second is not enough; the wait ends only when more has passed, which the single
    // nanosecond further down brings about.
    HostApp::MoveClocks(std::chrono::seconds(1));
    HostApp::TickIdle();
    EXPECT_EQ(p.RedrawCount(), redraws);
    EXPECT_TRUE(PaletteLines(moved).empty());
    HostApp::MoveClocks(std::chrono::nanoseconds(1));
    HostApp::TickIdle();
    EXPECT_EQ(p.RedrawCount(), redraws + 1);
    const auto lines = PaletteLines(moved);
    ASSERT_EQ(lines.size(), 2u);
    // The resize is reported before the moved layout. The palette stands at its least height, as
    // the page wants less than 294 pt.
    EXPECT_EQ(lines[0], "Archicad resized to 330x450; now 324x294");  // the Notifications page's height
    EXPECT_EQ(lines[1].rfind("Pages: after the resize the layout offset is 3,4, was 0,0", 0), 0u) << lines[1];
    HostApp::TickIdle();
    // The new offset is now the known one, so the next tick finds no difference and must not draw
    // again.
    EXPECT_EQ(p.RedrawCount(), redraws + 1);
}

TEST(Palette, HostMessages)
{
    kxvtest::BootLinkedAddOn();
    EXPECT_FALSE(Visible());  // asks without creating
    EXPECT_EQ(VantorPalette::Instance(), nullptr);
    HostApp::SendPaletteMessage(kRef + 1, APIPalMsg_OpenPalette);
    EXPECT_EQ(VantorPalette::Instance(), nullptr);

    HostApp::SendPaletteMessage(kRef, APIPalMsg_OpenPalette);
    VantorPalette& p = *VantorPalette::Instance();
    EXPECT_TRUE(p.IsVisible());
    const std::vector<std::string> opened = PaletteLines();
    EXPECT_NE(std::find(opened.begin(), opened.end(), "Archicad: OpenPalette (created)"), opened.end());

    // Hidden by the host: still "visible" to it, and shown again at the end.
    HostApp::SendPaletteMessage(kRef, APIPalMsg_HidePalette_Begin);
    // The window is really hidden, but the host is told it is visible: its own hiding must not
    // pass for the user's choice. The menu goes by the real state and offers "Show".
    EXPECT_FALSE(p.IsVisible());
    EXPECT_TRUE(Visible());
    EXPECT_EQ(MenuText(), "Show KESTRIX Vantor");
    HostApp::SendPaletteMessage(kRef, APIPalMsg_HidePalette_End);
    EXPECT_TRUE(p.IsVisible());
    EXPECT_TRUE(p.PageAt(0)->IsShowing());

    // Hidden by the user: the host's hide messages leave it hidden.
    HostApp::SendPaletteMessage(kRef, APIPalMsg_ClosePalette);
    HostApp::SendPaletteMessage(kRef, APIPalMsg_HidePalette_Begin);
    HostApp::SendPaletteMessage(kRef, APIPalMsg_HidePalette_End);
    EXPECT_FALSE(p.IsVisible());
    EXPECT_FALSE(Visible());

    HostApp::SendPaletteMessage(kRef, APIPalMsg_OpenPalette);
    HostApp::SendPaletteMessage(kRef, APIPalMsg_DisableItems_Begin);
    EXPECT_TRUE(p.ItemsDisabled());
    HostApp::SendPaletteMessage(kRef, APIPalMsg_DisableItems_End);
    EXPECT_FALSE(p.ItemsDisabled());
    // A message number the palette has no case for is logged as "other" and changes nothing.
    HostApp::SendPaletteMessage(kRef, static_cast<API_PaletteMessageID>(9));
    DG::Host::Apply(p, DG::Host::CloseBox());
    EXPECT_FALSE(p.IsVisible());

    const auto lines = PaletteLines();
    // Makes end() - 10 valid below, and keeps a short log from crashing the test.
    ASSERT_GE(lines.size(), 10u);
    // Messages for disabling items and for asking about visibility leave no line. "Palette opened"
    // comes before "Archicad: OpenPalette", as the message is logged once it has been carried out.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 10, lines.end()), (std::vector<std::string>{
                                                                           "Archicad: HidePalette_Begin",
                                                                           "Archicad: HidePalette_End",
                                                                           "Palette opened",
                                                                           "Archicad: ClosePalette",
                                                                           "Archicad: HidePalette_Begin",
                                                                           "Archicad: HidePalette_End",
                                                                           "Palette opened",
                                                                           "Archicad: OpenPalette",
                                                                           "Archicad: other",
                                                                           "Closed with the close box",
                                                                       }));

    // The user's toggle ends a host hide: its end leaves the palette as the user left it.
    HostApp::SendPaletteMessage(kRef, APIPalMsg_OpenPalette);
    HostApp::SendPaletteMessage(kRef, APIPalMsg_HidePalette_Begin);
    // Hidden by the host, the palette is shown by the first click and hidden by the second. The
    // end of the host's hide must not bring it back, because the first click already ended that
    // hide.
    HostApp::ClickMenu(32500, 1);
    EXPECT_TRUE(p.IsVisible());
    HostApp::ClickMenu(32500, 1);
    HostApp::SendPaletteMessage(kRef, APIPalMsg_HidePalette_End);
    EXPECT_FALSE(p.IsVisible());
    EXPECT_FALSE(Visible());
}

TEST(Palette, PagesIdleOnlyWhileShownAndUsable)
{
    kxvtest::BootLinkedAddOn();
    // Builds the palette and selects the page without a menu click. CurrentPage() is asked only
    // afterwards, when the page exists.
    VantorPalette::ShowTool(Core::Lumeno);
    Lmn::LmnPage& page = *Lmn::CurrentPage();
    // Lets the page finish what opening it may have queued, so that the pending refresh seen below
    // is the one queued next.
    HostApp::TickIdle();
    page.QueueRefresh(Lmn::LmnPage::kRefreshAll);
    // A modal dialog of the host has the palette's items disabled: no page work.
    HostApp::SendPaletteMessage(kRef, APIPalMsg_DisableItems_Begin);
    HostApp::TickIdle();
    // The tick must neither run nor drop the request; it waits until the items are enabled again.
    EXPECT_EQ(page.PendingRefresh(), Lmn::LmnPage::kRefreshAll);
    HostApp::SendPaletteMessage(kRef, APIPalMsg_DisableItems_End);
    HostApp::TickIdle();
    EXPECT_EQ(page.PendingRefresh(), Lmn::LmnPage::kRefreshNone);
}
