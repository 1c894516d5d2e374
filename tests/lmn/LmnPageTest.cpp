// Lumeno's module and page through the palette, the Skribo page with the
// stand-in signature add-on, and the drawing kit's strip and type glyphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "LmnScene.h"
#include "app/Host.h"
#include "app/SampleFloorPlan.h"
#include "app/SignatureAddOn.h"
#include "core/MakerServer.h"
#include "dg/DGCalls.h"
#include "dg/DGHost.h"
#include "lmn/LmnArt.h"
#include "lmn/LmnModule.h"
#include "lmn/LmnPage.h"
#include "lmn/TypeIcons.h"
#include "lmn/WorkingLength.h"
#include "macos/MainMenu.h"
#include "seams/Clock.h"
#include "seams/ProgramPaths.h"
#include "seams/Spawn.h"
#include "shell/LegacyPage.h"
#include "shell/VantorPalette.h"
#include "skribo/SkriboMenu.h"
#include "skribo/SkriboPage.h"
#include "support/LinkedAddOn.h"
#include "support/TempDir.h"

namespace {

using Lmn::LmnPage;

// Shared set-up for the page tests. Open brings up the page in a seeded floor plan; the helpers
// then read what the user would see, either from the dialog model or from the drawing commands of
// an item. Tests that need more elements can put them in before Open, so that the first read of
// the stack includes them.
class LmnPageTest : public ::testing::Test {
protected:
    LmnPage& Open()
    {
        // The plan is seeded before the add-on starts and the tool is shown, so the page finds the
        // elements when it first reads the project. The returned reference stays usable until the
        // palette is destroyed.
        plan = HostApp::SeedFloorPlan();
        kxvtest::BootLinkedAddOn();
        Shell::VantorPalette::ShowTool(Core::Lumeno);
        LmnPage* page = Lmn::CurrentPage();
        EXPECT_NE(page, nullptr);
        return *page;
    }
    bool Enabled(LmnPage& page, short id)
    {
        // The wrapper is stored in the fixture and lives until the end of the test, so it is not
        // destroyed while the page is still in use.
        items_.push_back(std::make_unique<DG::Item>(page, id));
        return items_.back()->IsEnabled();
    }
    bool Visible(LmnPage& page, short id) { return page.FindItem(id)->visible; }
    static std::vector<std::string> Bar(LmnPage& page, short item)
    {
        std::vector<std::string> texts;
        // The item is drawn into a recording context and its texts are returned in the order they
        // were drawn. On the card the title comes first and the position last; on a section bar
        // the note, if there is one, comes before the title.
        const NewDisplay::NativeContext ctx = DG::Host::DrawUserItem(page, item);
        for (const NewDisplay::Op* op : ctx.OpsOf(NewDisplay::OpKind::Text))
            texts.push_back(op->text);
        return texts;
    }
    static std::vector<std::string> Entries(LmnPage& page, short item)
    {
        std::vector<std::string> texts;
        for (const DG::Detail::PopUpEntry& entry : page.FindItem(item)->popUp)
            texts.push_back(entry.text.ToUtf8());
        return texts;
    }
    // The list's rows (0-based) that carry a tint; none while the list's
    // drawing is held.
    static std::vector<std::size_t> Tinted(LmnPage& page)
    {
        const DG::Detail::ListModel& list = page.FindItem(13)->list;
        std::vector<std::size_t> rows;
        // A list whose drawing is still held back reports no tints. A test that expects tinted
        // rows therefore also fails when the page forgets to release the list after an update.
        if (list.drawDisabled > 0)
            return rows;
        for (std::size_t i = 0; i < list.rows.size(); ++i)
            if (list.rows[i].background.has_value())
                rows.push_back(i);
        return rows;
    }
    // Redraw requests so far of each item.
    static std::vector<int> Redraws(LmnPage& page, const std::vector<short>& items)
    {
        // The counters keep running, so tests take them before and after an action and compare the
        // two; a single value says nothing.
        std::vector<int> counts;
        for (short item : items)
            counts.push_back(page.FindItem(item)->redraws);
        return counts;
    }
    // The range is half open: from is included and to is not, which lets a test pass a position
    // straight from the stack as either end.
    static std::vector<API_Guid> Guids(const GS::Array<Lmn::DrawOrderUtils::StackItem>& stack, USize from, USize to)
    {
        std::vector<API_Guid> out;
        for (USize i = from; i < to; ++i)
            out.push_back(stack[i].guid);
        return out;
    }
    // Filled by Open. A test that starts the add-on by itself has no seeded elements here.
    HostApp::SampleFloorPlan plan;
    std::vector<std::unique_ptr<DG::Item>> items_;
};

// The card and the buttons are driven by the selection alone. The test goes from no selection
// through one element, several, one outside the view and mixtures, and checks text and buttons
// after each change.
TEST_F(LmnPageTest, CardAndButtonsFollowTheSelection)
{
    LmnPage& page = Open();
    const int n = static_cast<int>(page.ViewStack().GetSize());
    ASSERT_EQ(n, plan.groundFloorCount - 5);  // the five texts the host's filter leaves out
    EXPECT_FALSE(page.Card().hasSelection);
    EXPECT_EQ(page.Card().title, GS::UniString("No element selected"));
    EXPECT_EQ(page.Card().text, GS::UniString("Select in the plan or click a row below"));
    for (short id : {3, 4, 5, 6, 7, 9, 10, 29})
        EXPECT_FALSE(Enabled(page, id)) << id;

    EXPECT_EQ(Bar(page, 2),
              (std::vector<std::string>{"No element selected", "Select in the plan or click a row below"}));

    // The top element has nothing above it, so button 9, which selects what lies above, is off
    // while button 10 for the elements below is on.
    const API_Guid top = page.ViewStack()[0].guid;
    HostApp::SelectElements({top});
    EXPECT_EQ(page.Card().text.ToUtf8(), "Position 1 of " + std::to_string(n));
    EXPECT_EQ(Bar(page, 2).back(), "Position 1 of " + std::to_string(n));
    EXPECT_FALSE(Enabled(page, 9));
    EXPECT_TRUE(Enabled(page, 10));
    EXPECT_TRUE(Enabled(page, 3));

    // Three at positions 2, 5 and 9: the range, the count, levels and distinct names.
    const auto& s = page.ViewStack();
    // The elements are selected in the order 9, 2, 5. The card still gives the range from the
    // lowest to the highest position, so it cannot depend on the order of the selection.
    HostApp::SelectElements({s[8].guid, s[1].guid, s[4].guid});
    EXPECT_EQ(page.Card().text.ToUtf8(), "Positions 2\u20139 of " + std::to_string(n));
    // rfind with start 0 finds the text just at the beginning, so this checks a prefix. The level
    // numbers after it depend on the sample plan and are left open.
    EXPECT_EQ(page.Card().title.ToUtf8().rfind("3 elements \u00B7 Level", 0), 0u) << page.Card().title.ToUtf8();
    std::string names;  // the distinct type names in stack order
    for (USize i : {1u, 4u, 8u})
        if (names.find(s[i].typeName.ToUtf8()) == std::string::npos)
            names += (names.empty() ? "" : ", ") + s[i].typeName.ToUtf8();
    const std::string title = page.Card().title.ToUtf8();
    // The title must end in a colon, a space and the names; the 2 in the start index is the length
    // of that separator.
    EXPECT_EQ(title.substr(title.size() - names.size() - 2), ": " + names);
    EXPECT_EQ(page.Card().positions.GetSize(), 3u);
    EXPECT_EQ(page.Card().iconId, 30175);

    // An element of another story: its name, not in the stack, both select buttons off.
    HostApp::SelectElements({plan.upstairsWall});
    // hasSelection is true although positions is empty. These two fields together separate an
    // element outside this view from having nothing selected, which would show the hint text.
    EXPECT_TRUE(page.Card().hasSelection);
    EXPECT_TRUE(page.Card().positions.IsEmpty());
    EXPECT_EQ(page.Card().title, GS::UniString("Wall"));
    EXPECT_EQ(page.Card().text, GS::UniString("Not in this view's stack"));
    EXPECT_FALSE(Enabled(page, 9));
    EXPECT_FALSE(Enabled(page, 10));

    // Several, none in the stack: the count, no position; several with one in
    // the stack: that one's position.
    HostApp::SelectElements({plan.upstairsWall, plan.hiddenText});
    // With two elements outside the stack the part after the colon stays empty, whereas a single
    // such element is shown by its type name.
    EXPECT_EQ(Bar(page, 2), (std::vector<std::string>{"2 elements: ", "Not in this view's stack"}));
    // The order buttons need just a selection, so they stay on. The two select buttons need a
    // position in the stack, which neither element has.
    EXPECT_TRUE(Enabled(page, 3));
    EXPECT_FALSE(Enabled(page, 9));
    EXPECT_FALSE(Enabled(page, 10));
    // Position 5 belongs to the one element that is in the stack. It has neighbours on both sides,
    // so both select buttons are on.
    HostApp::SelectElements({plan.upstairsWall, s[4].guid});
    EXPECT_EQ(Bar(page, 2).back(), "Position 5 of " + std::to_string(n));
    EXPECT_TRUE(Enabled(page, 9));
    EXPECT_TRUE(Enabled(page, 10));
}

// The card's level part is read for up to 300 selected elements only; a
// selection across levels names its lowest and highest.
TEST_F(LmnPageTest, LevelsNamedForUpTo300SelectedElements)
{
    // These walls are put in before Open, so they are in the stack the page reads first. Draw
    // index 3 stands for level 15 - 3 = 12.
    std::vector<API_Guid> walls;
    for (int i = 0; i < 301; ++i)
        walls.push_back(kxvtest::Put(API_WallID, 3));  // level 12
    // The indexes 5 and 9 give the levels 15 - 5 = 10 and 15 - 9 = 6.
    const API_Guid level10 = kxvtest::Put(API_WallID, 5), level6 = kxvtest::Put(API_WallID, 9);
    LmnPage& page = Open();
    // Leaving out the last wall selects exactly 300, the largest number with a level in the title.
    // The full list of 301 then drops that part but keeps count and type name.
    HostApp::SelectElements(std::vector<API_Guid>(walls.begin(), walls.end() - 1));
    EXPECT_EQ(Bar(page, 2).front(), "300 elements \u00B7 Level 12: Wall");
    HostApp::SelectElements(walls);
    EXPECT_EQ(Bar(page, 2).front(), "301 elements: Wall");
    // In the first case the levels are 10, 12 and 6 in the order of the selection. The title gives
    // 6 to 12 in rising order and does not mention 10.
    const std::pair<std::vector<API_Guid>, std::string> cases[] = {
        {{level10, walls[0], level6}, "3 elements \u00B7 Levels 6\u201312: Wall"},
        {{walls[0], level10}, "2 elements \u00B7 Levels 10\u201312: Wall"},
    };
    for (const auto& [selection, title] : cases) {
        HostApp::SelectElements(selection);
        EXPECT_EQ(Bar(page, 2).front(), title);
    }
}

TEST_F(LmnPageTest, ListHoldsTheTopOfAStackLargerThanTheListBox)
{
    // More elements than a list box has rows (32 767), and than twice that.
    for (int i = 0; i < 65540; ++i)
        kxvtest::Put(API_WallID);
    // The add-on is started here without Open, so no sample plan is seeded and the stack has
    // exactly the 65540 walls created above.
    kxvtest::BootLinkedAddOn();
    Shell::VantorPalette::ShowTool(Core::Lumeno);
    LmnPage& page = *Lmn::CurrentPage();
    const DG::Detail::ListModel& list = page.FindItem(13)->list;
    // The list stops at 32767 rows while ViewStack and the bar's note go on to 65540, so the
    // number of rows must not be used as the size of the stack.
    ASSERT_EQ(list.rows.size(), 32767u);
    EXPECT_EQ(list.rows.back().cells.at(0).text, GS::UniString("32767"));
    EXPECT_EQ(page.BarNote(12), GS::UniString("65540"));
    // Position 65 538 has no row: none is tinted for it, and the card counts it.
    HostApp::SelectElements({page.ViewStack()[65537].guid});
    // Cut to 16 bits, 65538 would become 65538 - 65536 = 2. The number on the card and the absence
    // of a tint show that the position is not shortened on its way to the list.
    EXPECT_EQ(page.Card().text, GS::UniString("Position 65538 of 65540"));
    EXPECT_TRUE(
        std::none_of(list.rows.begin(), list.rows.end(), [](const auto& r) { return r.background.has_value(); }));
    // This row is inside the list and gets its tint, which shows that the missing tint before came
    // from the position and not from the length of the list.
    HostApp::SelectElements({page.ViewStack()[2].guid});
    EXPECT_TRUE(list.rows[2].background.has_value());
    // The next selection takes the tint away from the row it leaves.
    HostApp::SelectElements({page.ViewStack()[5].guid});
    // Background and text colour are set together and have to be cleared together, or the old row
    // would keep the text colour of a selected one.
    EXPECT_FALSE(list.rows[2].background.has_value());
    EXPECT_FALSE(list.rows[2].color.has_value());
    EXPECT_TRUE(list.rows[5].background.has_value());
    EXPECT_TRUE(list.rows[5].color.has_value());
    // The list box's last row selects its element.
    ASSERT_TRUE(DG::Host::Apply(page, DG::Host::ListClick(13, 32767, 3)));
    // Row 32767 is the largest row number a short can hold. It counts from 1, so it belongs to
    // index 32766 of the stack.
    EXPECT_EQ(HostApp::Selection(), std::vector<API_Guid>{page.ViewStack()[32766].guid});
    EXPECT_EQ(Bar(page, 2).back(), "Position 32767 of 65540");
    EXPECT_TRUE(list.rows.back().background.has_value());
}

TEST_F(LmnPageTest, BringToFrontFromThePageAndUndo)
{
    LmnPage& page = Open();
    HostApp::SelectElements({plan.roundFill});
    // The order is taken from the host before the click, so that the comparison after the undo
    // does not go through the page.
    const std::vector<API_Guid> before = HostApp::CurrentDrawOrder();
    // A single click must do the whole round: reorder in the host, read the stack again and update
    // the card, without an idle call in between.
    ASSERT_TRUE(DG::Host::Apply(page, DG::Host::Click(3)));
    EXPECT_EQ(page.ViewStack()[0].guid, plan.roundFill);
    EXPECT_EQ(page.Card().text.ToUtf8().rfind("Position 1 of", 0), 0u);
    EXPECT_EQ(HostApp::UndoSteps().back(), "Bring to Front");
    EXPECT_TRUE(HostApp::Undo());
    EXPECT_EQ(HostApp::CurrentDrawOrder(), before);
}

// Each order button moves the selection as one undo step, and the card
// shows where the host put it.
TEST_F(LmnPageTest, EachOrderButtonMovesTheSelectionAsOneUndoStep)
{
    LmnPage& page = Open();
    // This reads the stack from the host and not from the page, so the card is compared with an
    // independent result. An element that is missing would give the size of the stack plus 1.
    const auto positionOf = [](const API_Guid& guid) {
        const std::vector<API_Guid> stack = kxvtest::GuidsOf(Lmn::DrawOrderUtils::GetStack());
        return static_cast<int>(std::find(stack.begin(), stack.end(), guid) - stack.begin()) + 1;
    };
    const int n = static_cast<int>(page.ViewStack().GetSize());
    const struct {
        short button;
        const char* step;
        int to;  // 1 the top, -1 the bottom, 0 up by some, 2 down by some
    } buttons[] = {{3, "Bring to Front", 1}, {4, "Send to Back", -1}, {5, "Bring Forward", 0}, {6, "Send Backward", 2}};
    HostApp::SelectElements({plan.roundFill});
    const int from = positionOf(plan.roundFill);
    // The fill must start strictly between top and bottom. At either end one of the buttons would
    // have nowhere to move it, and the comparisons with from could not hold.
    ASSERT_GT(from, 1);
    ASSERT_LT(from, n);
    const std::vector<API_Guid> before = HostApp::CurrentDrawOrder();
    for (const auto& b : buttons) {
        ASSERT_TRUE(DG::Host::Apply(page, DG::Host::Click(b.button))) << b.step;
        const int at = positionOf(plan.roundFill);
        // The card is compared with the position just read from the host, so it must have been
        // updated by the click itself.
        EXPECT_EQ(Bar(page, 2).back(), "Position " + std::to_string(at) + " of " + std::to_string(n)) << b.step;
        EXPECT_EQ(HostApp::UndoSteps().back(), b.step);
        if (b.to == 1)
            EXPECT_EQ(at, 1);
        else if (b.to == -1)
            EXPECT_EQ(at, n);
        else if (b.to == 0)
            EXPECT_LT(at, from) << b.step;
        else
            EXPECT_GT(at, from) << b.step;
        EXPECT_TRUE(HostApp::Undo());
        // The full order is compared and not just the moved element, because the undo has to put
        // its neighbours back too.
        EXPECT_EQ(HostApp::CurrentDrawOrder(), before) << b.step;
        // The selection is set again so that the next button starts from the same state, whatever
        // the undo did to it.
        HostApp::SelectElements({plan.roundFill});
    }
}

// The course button opens Lumeno's course page.
TEST_F(LmnPageTest, CourseButtonOpensTheCoursePage)
{
    LmnPage& page = Open();
    std::vector<std::vector<std::string>> opened;
    // The hook takes the place of starting a program: it records the arguments and reports an exit
    // code of 0, so the test opens no browser.
    Seams::SetSpawnHook([&](const std::vector<std::string>& argv, bool) {
        opened.push_back(argv);
        return std::optional<int>(0);
    });
    ASSERT_TRUE(DG::Host::Apply(page, DG::Host::Click(30)));
    // The hook refers to the local vector, so it has to be removed before that vector goes out of
    // scope.
    Seams::SetSpawnHook(nullptr);
    EXPECT_EQ(opened,
              (std::vector<std::vector<std::string>>{{Seams::ProgramPath(Seams::Program::Open),
                                                      Core::MakerServer::DownloadServer() + "/courses/lumeno/"}}));
}

TEST_F(LmnPageTest, SendBackwardMoveToLayerAndViewSwitchesFromThePage)
{
    LmnPage& page = Open();
    // This section starts folded. Opening it first brings its pop-ups and the height field into
    // view before they are used.
    ASSERT_TRUE(DG::Host::Apply(page, DG::Host::MouseDown(14, 60, 12)));  // View State opens
    HostApp::SelectElements({plan.roundFill});
    const std::vector<API_Guid> before = HostApp::CurrentDrawOrder();
    const int position = page.Card().positions[0];
    ASSERT_TRUE(DG::Host::Apply(page, DG::Host::Click(6)));
    EXPECT_GT(page.Card().positions[0], position);
    EXPECT_EQ(HostApp::UndoSteps().back(), "Send Backward");
    EXPECT_TRUE(HostApp::Undo());
    EXPECT_EQ(HostApp::CurrentDrawOrder(), before);

    // Entry 3 of the layer pop-up is the second layer, after the placeholder.
    const Int32 layer = HostApp::ElementHead(plan.roundFill)->layer;
    // If the fill were on layer 2 already, the pick would change nothing and the checks after it
    // would pass without a move.
    ASSERT_NE(layer, 2);
    ASSERT_TRUE(DG::Host::Apply(page, DG::Host::Pick(29, 3)));
    EXPECT_EQ(HostApp::ElementHead(plan.roundFill)->layer, 2);
    EXPECT_EQ(HostApp::UndoSteps().back(), "Move to Layer");
    EXPECT_TRUE(HostApp::Undo());
    EXPECT_EQ(HostApp::ElementHead(plan.roundFill)->layer, layer);

    // The entries of this pop-up do not follow the numbers of the host's modes: entry 3 stands for
    // mode 1.
    ASSERT_TRUE(DG::Host::Apply(page, DG::Host::Pick(20, 3)));
    EXPECT_EQ(HostApp::StructureDisplay(), 1);
    ASSERT_TRUE(DG::Host::Apply(page, DG::Host::Pick(23, 1)));
    EXPECT_EQ(HostApp::ActualRenovationFilter(), APIGuidFromString("6A0E7C11-3C2B-4D55-9E51-0C4A6E7D1001"));
    // "Structure Only" hides most layers: the page reads the smaller stack.
    const USize all = page.ViewStack().GetSize();
    ASSERT_TRUE(DG::Host::Apply(page, DG::Host::Pick(26, 2)));
    EXPECT_EQ(HostApp::CurrentLayerCombination(), 2);
    EXPECT_LT(page.ViewStack().GetSize(), all);
    EXPECT_EQ(page.BarNote(12).ToUtf8(), std::to_string(page.ViewStack().GetSize()));
    ASSERT_TRUE(DG::Host::Apply(page, DG::Host::Type(17, "1.5")));
    EXPECT_DOUBLE_EQ(HostApp::CutPlaneHeight(), 1.5);
}

// The View State pop-ups read the project again when the section opens and
// when the page reads everything: the project's lists as they are now, each
// entry once and the current one chosen; the first and the last entry apply
// their own.
TEST_F(LmnPageTest, ViewStatePopUpsFollowTheProjectsListsOnEveryRoad)
{
    // The number fills the last four digits of the GUID, so each filter gets one of its own.
    // Filter 3 of the second round has number 100 * 1 + 2 + 1 = 103 and ends in 0103.
    LmnPage& page = Open();
    const auto filter = [](int n) {
        return APIGuidFromString(GS::UniString::Printf("6A0E7C11-3C2B-4D55-9E51-0C4A6E7D%04d", n).ToCStr());
    };
    struct Round {
        const char* road;
        std::vector<std::string> filters;       // filter k has the GUID filter(k)
        std::size_t actual;                     // 1-based
        std::vector<std::string> combinations;  // combination k has index 10 * round + k
        std::size_t current;                    // 1-based
        const char* newLayer;                   // or none
        Int32 structure;
        short structureEntry;
    };
    // The rounds differ in the length of their lists, so entries left over from the round before
    // would show. The expected structure entry is not the mode plus 1: mode 1 is entry 3 and mode
    // 2 is entry 2.
    const Round rounds[] = {
        {"the section opens", {"01 Existing", "02 Demolition"}, 2, {"Entire Model", "Plot"}, 1, nullptr, 1, 3},
        {"the section folds and opens",
         {"10 Survey", "11 Proposal", "12 As Built"},
         3,
         {"Print", "Model", "Review"},
         2,
         "Landscape",
         2,
         2},
        {"a project opens", {"20 Phase"}, 1, {"Only"}, 1, "Site", 3, 4},
    };
    // The pop-up begins with a placeholder, so the number of entries is one more than the number
    // of layers. That makes it the index of the next new layer, and after the name is added the
    // last layer is at size - 1.
    std::vector<std::string> layers = Entries(page, 29);  // entry k + 1 is layer k
    for (std::size_t r = 0; r < std::size(rounds); ++r) {
        const Round& round = rounds[r];
        SCOPED_TRACE(round.road);
        std::vector<HostApp::RenovationFilter> filters;
        for (std::size_t k = 0; k < round.filters.size(); ++k)
            filters.push_back({filter(static_cast<int>(100 * r + k + 1)), round.filters[k]});
        // The host's lists are changed before the page is touched, so what the pop-ups show
        // afterwards must come from reading the project again.
        HostApp::SetRenovationFilters(filters, filters[round.actual - 1].guid);
        std::vector<HostApp::LayerCombination> combinations;
        for (std::size_t k = 0; k < round.combinations.size(); ++k)
            combinations.push_back({static_cast<Int32>(10 * r + k + 1), round.combinations[k], true, {}});
        HostApp::SetLayerCombinations(combinations, combinations[round.current - 1].index);
        if (round.newLayer != nullptr) {
            HostApp::SetLayer(static_cast<Int32>(layers.size()), round.newLayer);
            layers.push_back(round.newLayer);
        }
        HostApp::SetStructureDisplay(round.structure);
        // The section is folded at first, so one click opens it. In the second round it is open,
        // and two clicks fold it and open it again. In the third round the page is refreshed by
        // the idle call after the project event.
        if (r == 0) {
            ASSERT_TRUE(DG::Host::Apply(page, DG::Host::MouseDown(14, 60, 12)));
        } else if (r == 1) {
            ASSERT_TRUE(DG::Host::Apply(page, DG::Host::MouseDown(14, 60, 12)));
            ASSERT_TRUE(DG::Host::Apply(page, DG::Host::MouseDown(14, 60, 12)));
        } else {
            HostApp::RaiseProjectEvent(APINotify_Open);
            HostApp::TickIdle();
        }

        // The sizes must match before single entries are picked, because the picks below use the
        // size of the pop-up to find the last entry.
        ASSERT_EQ(Entries(page, 23), round.filters);
        EXPECT_EQ(page.FindItem(23)->popUpSelected, static_cast<short>(round.actual));
        ASSERT_EQ(Entries(page, 26), round.combinations);
        EXPECT_EQ(page.FindItem(26)->popUpSelected, static_cast<short>(round.current));
        EXPECT_EQ(Entries(page, 29), layers);
        EXPECT_EQ(page.FindItem(20)->popUpSelected, round.structureEntry);

        const auto last = [&](short item) { return static_cast<short>(page.FindItem(item)->popUp.size()); };
        for (short entry : {short(1), last(23)}) {
            ASSERT_TRUE(DG::Host::Apply(page, DG::Host::Pick(23, entry)));
            EXPECT_EQ(HostApp::ActualRenovationFilter(), filters[static_cast<std::size_t>(entry - 1)].guid) << entry;
        }
        // The last entry is picked before the first. In the rounds with several combinations both
        // picks then change the current one, and the round ends on the first.
        for (short entry : {last(26), short(1)}) {
            ASSERT_TRUE(DG::Host::Apply(page, DG::Host::Pick(26, entry)));
            EXPECT_EQ(HostApp::CurrentLayerCombination(), combinations[static_cast<std::size_t>(entry - 1)].index)
                << entry;
        }
        // Entries 1 and 4 stand for modes 0 and 3. Together with the entries 3 and 2 checked in
        // the rounds, all four are covered.
        for (const auto& [entry, mode] : {std::pair<short, Int32>{1, 0}, {4, 3}}) {
            ASSERT_TRUE(DG::Host::Apply(page, DG::Host::Pick(20, entry)));
            EXPECT_EQ(HostApp::StructureDisplay(), mode) << entry;
        }
        HostApp::SelectElements({plan.roundFill});
        ASSERT_TRUE(DG::Host::Apply(page, DG::Host::Pick(29, last(29))));
        EXPECT_EQ(HostApp::ElementHead(plan.roundFill)->layer, static_cast<Int32>(layers.size() - 1));
        // After the move the pop-up goes back to its placeholder, so the same layer can be picked
        // again for the next selection.
        EXPECT_EQ(page.FindItem(29)->popUpSelected, 1);
    }
}

TEST_F(LmnPageTest, SelectingAnMepElementReadsItsElevationAgain)
{
    LmnPage& page = Open();
    const DG::Detail::ListModel& list = page.FindItem(13)->list;
    // The row is searched in ListStack, which has the same order as the list box, so the index can
    // be used on both.
    USize row = 0;
    while (row < page.ListStack().GetSize() && !(page.ListStack()[row].guid == plan.terminal))
        ++row;
    ASSERT_LT(row, page.ListStack().GetSize());
    const GS::UniString before = list.rows[row].cells.at(3).text;
    // An empty cell would mean that the element has no elevation, and the comparison at the end
    // would then prove nothing about reading it again.
    ASSERT_FALSE(before.IsEmpty());
    // The ground floor's level moves up: the list is not rebuilt, the
    // selected row's elevation is read again.
    HostApp::SetStories({{0, 0.5, "Ground Floor"}, {1, 3.2, "First Floor"}, {2, 6.4, "Roof Level"}}, 0);
    // Just the selection changes here, with no idle call, so the new text can come from no other
    // step than the selection.
    HostApp::SelectElements({plan.terminal});
    EXPECT_NE(list.rows[row].cells.at(3).text, before);
}

TEST_F(LmnPageTest, PeriodicStepRunsOnlyAfterMoreThanItsInterval)
{
    LmnPage& page = Open();
    // The selected terminal's elevation is read again by the step too.
    HostApp::SelectElements({plan.terminal});
    const std::vector<API_Guid> stack = kxvtest::GuidsOf(Lmn::DrawOrderUtils::GetStack());
    const auto row = static_cast<std::size_t>(std::find(stack.begin(), stack.end(), plan.terminal) - stack.begin());
    const DG::Detail::ListModel& list = page.FindItem(13)->list;
    ASSERT_LT(row, list.rows.size());
    const GS::UniString elevation = list.rows[row].cells.at(3).text;
    // With the clocks frozen the time moves just by the amounts given below, which makes a check
    // to the nanosecond possible.
    Seams::FreezeClocks();
    page.Idle();  // the first idle call always runs it
    const GS::UniString before = page.BarNote(14);
    // The cut plane and the story level are two separate things the periodic step looks at: one
    // shows on the View State bar and the other in the list.
    HostApp::SetCutPlaneHeight(2.0);
    HostApp::SetStories({{0, 0.5, "Ground Floor"}, {1, 3.2, "First Floor"}, {2, 6.4, "Roof Level"}}, 0);
    // This is one nanosecond short of 300 ms, and both texts stay as they were. One more
    // nanosecond makes exactly 300 ms, and the step runs.
    Seams::MoveClocks(std::chrono::nanoseconds(299999999));
    page.Idle();
    EXPECT_EQ(page.BarNote(14), before);
    EXPECT_EQ(list.rows[row].cells.at(3).text, elevation);
    Seams::MoveClocks(std::chrono::nanoseconds(1));
    page.Idle();
    EXPECT_NE(page.BarNote(14), before);
    EXPECT_NE(list.rows[row].cells.at(3).text, elevation);
    // The frozen clock is shared by the program, so it is set running again for the tests that
    // follow.
    Seams::ResetClocks();
}

TEST_F(LmnPageTest, StackAtAPointAndCancelledPick)
{
    LmnPage& page = Open();
    // An empty point stands for a pick the user cancels. The switch must then go back to off, both
    // in the shared state and on the button, and the list keeps the view's stack.
    HostApp::ScriptPoints({std::nullopt});
    ASSERT_TRUE(DG::Host::Apply(page, DG::Host::Click(11)));
    EXPECT_FALSE(Lmn::State()->pickOn);
    EXPECT_FALSE(page.FindItem(11)->checked);
    EXPECT_EQ(page.BarTitle(12), GS::UniString("Draw Order Stack"));

    HostApp::ScriptPoints({API_Coord{plan.inHole.x, plan.inHole.y}});
    ASSERT_TRUE(DG::Host::Apply(page, DG::Host::Click(11)));
    EXPECT_TRUE(Lmn::State()->pickOn);
    EXPECT_EQ(page.BarTitle(12), GS::UniString("Stack at Point"));
    // In pick mode the note gives two numbers, the elements at the point and those in the whole
    // view.
    EXPECT_EQ(page.BarNote(12).ToUtf8(),
              std::to_string(page.ListStack().GetSize()) + " of " + std::to_string(page.ViewStack().GetSize()));
    for (const auto& item : page.ListStack())
        EXPECT_NE(item.guid, plan.hallZone);
    // Tints go to the rows of the list, which here are not the view's rows.
    const DG::Detail::ListModel& list = page.FindItem(13)->list;
    auto tinted = [&] {
        std::vector<std::size_t> rows;
        for (std::size_t i = 0; i < list.rows.size(); ++i)
            if (list.rows[i].background.has_value())
                rows.push_back(i);
        return rows;
    };
    ASSERT_GE(page.ListStack().GetSize(), 2u);
    // Row 2 of the list and row 2 of the view must be different elements. Otherwise a tint placed
    // by the position in the view would pass the next check by chance.
    ASSERT_NE(page.ListStack()[1].guid, page.ViewStack()[1].guid);
    HostApp::SelectElements({page.ListStack()[1].guid});
    EXPECT_EQ(tinted(), std::vector<std::size_t>{1});

    // A new project turns pick mode off; until the page reads everything
    // again, the list and its tints stay those of the point.
    HostApp::RaiseProjectEvent(APINotify_Open);
    // The switch is off as soon as the event arrives, but the list is replaced later, at the idle
    // call. In between, pickOn no longer says which stack the list shows.
    EXPECT_FALSE(Lmn::State()->pickOn);
    EXPECT_FALSE(page.FindItem(11)->checked);
    HostApp::SelectElements({page.ListStack()[0].guid});
    EXPECT_EQ(tinted(), std::vector<std::size_t>{0});

    // The switch clicked off: the list shows the view's stack again.
    HostApp::TickIdle();
    HostApp::ScriptPoints({API_Coord{plan.inHole.x, plan.inHole.y}});
    ASSERT_TRUE(DG::Host::Apply(page, DG::Host::Click(11)));
    // The list at the point must be shorter than the view's stack, so that the return to the full
    // list can be seen in the number of rows.
    ASSERT_LT(list.rows.size(), page.ViewStack().GetSize());
    // Switching off asks for no point, so none is scripted here.
    ASSERT_TRUE(DG::Host::Apply(page, DG::Host::Click(11)));
    EXPECT_FALSE(Lmn::State()->pickOn);
    EXPECT_FALSE(page.FindItem(11)->checked);
    const std::string count = std::to_string(page.ViewStack().GetSize());
    EXPECT_EQ(Bar(page, 12), (std::vector<std::string>{count, "Draw Order Stack"}));
    EXPECT_EQ(list.rows.size(), page.ViewStack().GetSize());
    const std::vector<API_Guid> view = kxvtest::GuidsOf(Lmn::DrawOrderUtils::GetStack());
    const auto selected = std::find(view.begin(), view.end(), HostApp::Selection().at(0)) - view.begin();
    // The selection made in the shorter list is kept, and its tint moves to the row the element
    // has in the full stack.
    EXPECT_EQ(tinted(), std::vector<std::size_t>{static_cast<std::size_t>(selected)});
}

TEST_F(LmnPageTest, SectionsSetTheWantedHeight)
{
    LmnPage& page = Open();
    // The View State section is folded at first and takes away its 249 points; opening it gives
    // the full 812.
    EXPECT_EQ(page.WantedHeight(), 812 - 249);
    DG::Host::Apply(page, DG::Host::MouseDown(14, 50, 10));
    EXPECT_EQ(page.WantedHeight(), 812);
    DG::Host::Apply(page, DG::Host::MouseDown(1, 50, 10));
    // Folding Draw Order takes off 221: 812 - 221 = 591.
    EXPECT_EQ(page.WantedHeight(), 591);
    DG::Host::Apply(page, DG::Host::MouseDown(12, 50, 10));
    DG::Host::Apply(page, DG::Host::MouseDown(14, 50, 10));
    // With all three sections folded 112 points are left: 591 less 249 for View State and 230 for
    // the stack.
    EXPECT_EQ(page.WantedHeight(), 112);
}

// The page reads the project again when it comes back into view: a selection
// made while another tool showed is on the card; a palette built again while
// the stack at a point is on shows the switch on.
TEST_F(LmnPageTest, APageShownAgainReadsTheSelectionAndThePickSwitch)
{
    LmnPage& page = Open();
    Shell::VantorPalette::ShowTool(Core::Terrivo);
    ASSERT_FALSE(page.IsShowing());
    // The page exists but is hidden while the selection changes, so it has to catch up when it is
    // shown again.
    HostApp::SelectElements({plan.roundFill});
    Shell::VantorPalette::ShowTool(Core::Lumeno);
    // It is the same page object as before, so the new text comes from refreshing it and not from
    // building a new one.
    ASSERT_EQ(Lmn::CurrentPage(), &page);
    const std::vector<API_Guid> stack = kxvtest::GuidsOf(Lmn::DrawOrderUtils::GetStack());
    const auto at = std::find(stack.begin(), stack.end(), plan.roundFill) - stack.begin();
    EXPECT_EQ(Bar(page, 2).back(), "Position " + std::to_string(at + 1) + " of " + std::to_string(stack.size()));

    HostApp::ScriptPoints({API_Coord{plan.inHole.x, plan.inHole.y}});
    ASSERT_TRUE(DG::Host::Apply(page, DG::Host::Click(11)));
    // The pick switch is held outside the page, in the shared state, and so outlives the palette.
    // The new page has to set its button and its title from there.
    Shell::VantorPalette::Destroy();
    Shell::VantorPalette::ShowTool(Core::Lumeno);
    LmnPage& again = *Lmn::CurrentPage();
    EXPECT_TRUE(again.FindItem(11)->checked);
    EXPECT_EQ(Bar(again, 12).back(), "Stack at Point");
}

// A page built again (a new palette) lays itself out by the folds it finds:
// with Draw Order folded, the stack's bar and list sit right under its bar.
TEST_F(LmnPageTest, APageBuiltAgainPlacesItsItemsByTheFolds)
{
    LmnPage& first = Open();
    DG::Host::Apply(first, DG::Host::MouseDown(1, 50, 10));
    Shell::VantorPalette::Destroy();
    Shell::VantorPalette::ShowTool(Core::Lumeno);
    LmnPage& page = *Lmn::CurrentPage();
    ASSERT_TRUE(page.IsShowing());
    const short top = page.FindItem(1)->rect.GetTop();
    // The numbers are design positions: 263 for the stack's bar, less the 221 points of the folded
    // section, less the 8 where the first bar starts. That leaves 34, and 66 for the list.
    EXPECT_EQ(page.FindItem(12)->rect.GetTop() - top, 263 - 221 - 8);
    EXPECT_EQ(page.FindItem(13)->rect.GetTop() - top, 295 - 221 - 8);
    EXPECT_FALSE(Visible(page, 3));
}

TEST_F(LmnPageTest, HostEventsQueueOneRefresh)
{
    LmnPage& page = Open();
    // This works off whatever is still waiting from opening the page, so the checks below start
    // with nothing queued.
    HostApp::TickIdle();
    const USize before = page.ViewStack().GetSize();
    API_NotifyElementType created;
    created.notifID = APINotifyElement_New;
    HostApp::RaiseNewElement(created);
    // The first event just marks the stack for reading. The drawing action may go on, so the read
    // waits for its closing event, which then does it at once and without an idle call.
    EXPECT_EQ(page.PendingRefresh(), LmnPage::kRefreshStack);
    kxvtest::Put(API_WallID);
    created.notifID = APINotifyElement_EndEvents;
    HostApp::RaiseNewElement(created);
    EXPECT_EQ(page.PendingRefresh(), LmnPage::kRefreshNone);
    EXPECT_EQ(page.ViewStack().GetSize(), before + 1);

    HostApp::RaiseProjectEvent(APINotify_ChangeFloor);
    // A smaller request after a larger one must not replace it: a stack request after a request
    // for everything still leaves everything to be read.
    page.QueueRefresh(LmnPage::kRefreshAll);
    page.QueueRefresh(LmnPage::kRefreshStack);
    EXPECT_EQ(page.PendingRefresh(), LmnPage::kRefreshAll);
    HostApp::TickIdle();
    EXPECT_EQ(page.PendingRefresh(), LmnPage::kRefreshNone);
    const auto switches = [] {
        const auto lines = kxvtest::EventLogTexts("Lmn: ");
        return std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("everything read after a switch") != std::string::npos;
        });
    };
    // Three requests were made, yet one idle call answers them with a single read of the project.
    EXPECT_EQ(switches(), 1);

    // A project opened while the stack waits to be read again has
    // everything read.
    HostApp::RaiseProjectEvent(APINotify_ChangeFloor);
    ASSERT_EQ(page.PendingRefresh(), LmnPage::kRefreshStack);
    HostApp::RaiseProjectEvent(APINotify_Open);
    // Here the larger request comes second and must raise the waiting one, the opposite order of
    // the case above.
    EXPECT_EQ(page.PendingRefresh(), LmnPage::kRefreshAll);
    HostApp::TickIdle();
    EXPECT_EQ(switches(), 2);
}

// Opening a view (a saved view, a layout) reads the stack again at the next
// idle: the list shows the new view's stack.
TEST_F(LmnPageTest, AnOpenedViewListsItsStack)
{
    LmnPage& page = Open();
    HostApp::TickIdle();
    const DG::Detail::ListModel& list = page.FindItem(13)->list;
    const std::size_t before = list.rows.size();
    kxvtest::Put(API_WallID);
    // The event is raised without a drawing action around it, so the new element reaches the list
    // through the queued read.
    HostApp::RaiseViewEvent(APINotifyView_Opened, API_PublicViewMap, APINULLGuid);
    HostApp::TickIdle();
    EXPECT_EQ(list.rows.size(), before + 1);
    EXPECT_EQ(page.BarNote(12), GS::UniString(std::to_string(before + 1).c_str()));
}

// A drawing action rebuilds the list: the card counts the new stack and the
// selected element's row has its tint again.
TEST_F(LmnPageTest, ADrawingActionRecountsTheCardAndTintsTheSelectedRowAgain)
{
    LmnPage& page = Open();
    HostApp::SelectElements({plan.roundFill});
    const std::string before = Bar(page, 2).back();
    // The count is taken before the action, because just a rise shows that the stack's bar was
    // asked to draw again.
    const int stackBar = Redraws(page, {12})[0];
    API_NotifyElementType note;
    note.notifID = APINotifyElement_New;
    HostApp::RaiseNewElement(note);
    kxvtest::Put(API_HatchID, 14);  // on top of everything
    note.notifID = APINotifyElement_EndEvents;
    HostApp::RaiseNewElement(note);

    const std::vector<API_Guid> stack = kxvtest::GuidsOf(Lmn::DrawOrderUtils::GetStack());
    const auto at = static_cast<std::size_t>(std::find(stack.begin(), stack.end(), plan.roundFill) - stack.begin());
    ASSERT_LT(at, stack.size());
    const std::string card = "Position " + std::to_string(at + 1) + " of " + std::to_string(stack.size());
    // The card's text has to differ from the earlier one, or an old text left standing would pass
    // the next check.
    ASSERT_NE(card, before);
    EXPECT_EQ(Bar(page, 2).back(), card);
    // Rebuilding the list discards its rows together with their tints, so the tint must be set
    // again on the row the element has now.
    EXPECT_EQ(Tinted(page), std::vector<std::size_t>{at});
    EXPECT_EQ(page.FindItem(13)->list.rows.size(), stack.size());
    // The stack's bar counts the new element, drawn again.
    EXPECT_GT(Redraws(page, {12})[0], stackBar);
    EXPECT_EQ(Bar(page, 12).front(), std::to_string(stack.size()));
    // There is exactly one line for the whole action, so the two events led to a single read.
    EXPECT_EQ(kxvtest::EventLogTexts("Lmn: stack read after a drawing action"),
              std::vector<std::string>{"Lmn: stack read after a drawing action (" + std::to_string(stack.size()) +
                                       " in the stack)"});
}

TEST_F(LmnPageTest, FoldedSectionsHideTheirControls)
{
    LmnPage& page = Open();
    // A few items stand for each section; the bars 1, 12 and 14 are left out, as they must stay
    // visible.
    const std::vector<short> order{2, 3, 7, 9, 11}, stack{13}, view{17, 20, 23, 26, 29};
    auto visible = [&](const std::vector<short>& ids) {
        return std::all_of(ids.begin(), ids.end(), [&](short id) { return Visible(page, id); });
    };
    auto hidden = [&](const std::vector<short>& ids) {
        return std::none_of(ids.begin(), ids.end(), [&](short id) { return Visible(page, id); });
    };
    EXPECT_TRUE(visible(order) && visible(stack) && hidden(view));
    DG::Host::Apply(page, DG::Host::MouseDown(1, 50, 10));
    DG::Host::Apply(page, DG::Host::MouseDown(14, 50, 10));
    // Each click on a bar turns over its own section and leaves the others as they are: the first
    // bar folds, the third opens and the list stays.
    EXPECT_TRUE(hidden(order) && visible(stack) && visible(view));
    DG::Host::Apply(page, DG::Host::MouseDown(12, 50, 10));
    EXPECT_TRUE(hidden(stack));
    DG::Host::Apply(page, DG::Host::MouseDown(1, 50, 10));
    EXPECT_TRUE(visible(order) && hidden(stack) && visible(view));
    // The bars stay visible in every state, since they are what the user clicks to open a folded
    // section.
    for (short bar : {1, 12, 14})
        EXPECT_TRUE(Visible(page, bar)) << bar;
}

// The bar under the pointer is lit; the pointer moving on to another bar or
// away puts it back. An open section's bar points down.
TEST_F(LmnPageTest, TheBarUnderThePointerIsLitAndAnOpenBarPointsDown)
{
    LmnPage& page = Open();
    const Lmn::Art::Theme theme = Lmn::Art::CurrentTheme(page);
    // The colour is read from the first polygon the bar draws. It must be one of the two theme
    // colours, so a third colour fails the test instead of passing as not lit.
    const auto lit = [&](short bar) {
        const Gfx::Color fill = DG::Host::DrawUserItem(page, bar).Polygons().at(0).fill.GetStartColor();
        EXPECT_TRUE(fill == theme.barHover || fill == theme.barFill) << bar;
        return fill == theme.barHover;
    };
    // If the theme used one colour for both states, lit would return the same for each bar and the
    // steps would show nothing.
    ASSERT_FALSE(theme.barHover == theme.barFill);
    const auto litBars = [&] { return std::vector<bool>{lit(1), lit(12), lit(14)}; };
    EXPECT_EQ(litBars(), (std::vector<bool>{false, false, false}));
    // Each step, the bars lit after it and those the host is asked to draw again.
    const struct {
        DG::Host::Action action;
        std::vector<bool> lit, redrawn;
    } steps[] = {
        {DG::Host::MouseMove(1, 50, 10), {true, false, false}, {true, false, false}},
        {DG::Host::MouseMove(14, 50, 10), {false, false, true}, {true, false, true}},
        {DG::Host::MouseExit(14), {false, false, false}, {false, false, true}},
    };
    for (const auto& step : steps) {
        const std::vector<int> before = Redraws(page, {1, 12, 14});
        ASSERT_TRUE(DG::Host::Apply(page, step.action));
        EXPECT_EQ(litBars(), step.lit) << step.action.item;
        std::vector<bool> redrawn;
        for (std::size_t i = 0; i < before.size(); ++i)
            redrawn.push_back(Redraws(page, {1, 12, 14})[i] > before[i]);
        EXPECT_EQ(redrawn, step.redrawn) << step.action.item;
    }

    // The chevron (the last path) starts at 10 when it points down, at 11.5 when it points right.
    const auto open = [&](short bar) {
        return DG::Host::DrawUserItem(page, bar).OpsOf(NewDisplay::OpKind::MoveTo).back()->v.at(0) == 10;
    };
    EXPECT_TRUE(open(1) && open(12) && !open(14));
    // The click changes the chevron while the bar is lit already. The change of light therefore
    // cannot cause the redraw, and the click has to ask for it itself.
    for (short bar : {short(14), short(1)}) {  // a click on the bar under the pointer draws it again
        ASSERT_TRUE(DG::Host::Apply(page, DG::Host::MouseMove(bar, 50, 10)));
        const int before = Redraws(page, {bar})[0];
        ASSERT_TRUE(DG::Host::Apply(page, DG::Host::MouseDown(bar, 50, 10)));
        EXPECT_GT(Redraws(page, {bar})[0], before) << bar;
    }
    EXPECT_TRUE(!open(1) && open(12) && open(14));
}

// Switching the appearance tints the selected rows again in the new theme's colours.
TEST_F(LmnPageTest, AnAppearanceSwitchTintsTheSelectedRowsInItsColours)
{
    LmnPage& page = Open();
    const auto& stack = page.ViewStack();
    HostApp::SelectElements({stack[4].guid, stack[1].guid});
    const DG::Detail::ListModel& list = page.FindItem(13)->list;
    // The first turn checks the starting colours, the second switches to dark and the third back
    // again, so a tint kept from an earlier theme shows up in either direction.
    for (int turn = 0; turn < 3; ++turn) {
        const bool dark = turn == 1;
        const std::vector<int> before = Redraws(page, {1, 2, 12, 14});
        if (turn > 0) {
            DG::Host::SetDarkMode(dark);
            const std::vector<int> after = Redraws(page, {1, 2, 12, 14});
            for (std::size_t i = 0; i < before.size(); ++i)  // the drawn items in the new colours
                EXPECT_GT(after[i], before[i]) << turn;
        }
        // The theme is asked for again after the switch, as the colours read before it no longer
        // apply.
        const Lmn::Art::Theme theme = Lmn::Art::CurrentTheme(page);
        ASSERT_EQ(Tinted(page), (std::vector<std::size_t>{1, 4})) << turn;
        for (std::size_t row : {1u, 4u}) {
            EXPECT_TRUE(list.rows[row].background == theme.rowTint) << turn;
            EXPECT_TRUE(list.rows[row].color == theme.rowTintText) << turn;
        }
    }
}

// The bars' titles and notes: the cut plane shows on the View State bar only.
TEST_F(LmnPageTest, BarsNameTheirSections)
{
    LmnPage& page = Open();
    HostApp::SetCutPlaneHeight(1.1);
    DG::Host::Apply(page, DG::Host::MouseDown(14, 50, 10));
    // The first bar has a title and no note, so it draws a single text.
    EXPECT_EQ(Bar(page, 1), std::vector<std::string>{"Draw Order"});
    const std::string count = std::to_string(page.ViewStack().GetSize());
    EXPECT_EQ(Bar(page, 12), (std::vector<std::string>{count, "Draw Order Stack"}));
    const std::vector<std::string> view = Bar(page, 14);
    ASSERT_EQ(view.size(), 2u);
    // Just the beginning is compared, because the number of decimals depends on the working unit.
    EXPECT_EQ(view[0].rfind("Cut plane 1", 0), 0u) << view[0];
    EXPECT_EQ(view[1], "View State");
}

// A click on a row selects that row's element; the list then keeps the first
// selected row in sight.
TEST_F(LmnPageTest, ARowClickSelectsItsElementAndTheListScrollsToTheSelection)
{
    for (int i = 0; i < 200; ++i)
        kxvtest::Put(API_WallID);
    LmnPage& page = Open();
    const auto& stack = page.ViewStack();
    // The first row below the visible ones brings the list down.
    {
        DG::ListBox list(page, 13);
        // A row is 22 points high, so the height divided by 22 is the number of full rows in
        // sight. One more is the first row below them.
        const short below = static_cast<short>(1 + list.GetHeight() / 22);
        HostApp::SelectElements({stack[static_cast<USize>(below - 1)].guid});
        // A row out of sight is brought to about the middle: half the visible rows, the height
        // divided by 44, stay above it. In a list 220 points high, row 11 gives 11 - 5 = 6 as the
        // first row. The result is at least 1.
        EXPECT_EQ(list.GetScrollPosition(), std::max(1, below - list.GetHeight() / 44));
        EXPECT_GT(list.GetScrollPosition(), 1);
    }
    for (short row : {1, 3}) {
        ASSERT_TRUE(DG::Host::Apply(page, DG::Host::ListClick(13, row, 3)));
        EXPECT_EQ(HostApp::Selection(), std::vector<API_Guid>{stack[static_cast<USize>(row - 1)].guid}) << row;
        EXPECT_EQ(page.Card().text.ToUtf8(),
                  "Position " + std::to_string(row) + " of " + std::to_string(stack.GetSize()));
        // The list box's own selection is cleared after the click. The tint shows what is
        // selected, and a click on the same row can be noticed again.
        EXPECT_EQ(DG::ListBox(page, 13).GetSelectedItem(), 0);
    }
    DG::ListBox list(page, 13);
    ASSERT_EQ(list.GetScrollPosition(), 1);
    // These are positions 180 and 150, passed with the lower row first. The list goes to 150, the
    // one nearer the top.
    HostApp::SelectElements({stack[179].guid, stack[149].guid});
    const short rows = static_cast<short>(list.GetHeight() / 22);
    EXPECT_LE(list.GetScrollPosition(), 150);
    EXPECT_GT(list.GetScrollPosition() + rows, 150);
    EXPECT_EQ(list.GetScrollPosition(), 150 - list.GetHeight() / 44);
    // Nothing selected: the list stays where it is.
    const short scrolled = list.GetScrollPosition();
    // Without a selection there is no row to show, so clearing it must not send the list back to
    // the start.
    HostApp::SelectElements({});
    EXPECT_EQ(list.GetScrollPosition(), scrolled);

    // The last row: its element, nothing below it, and the list scrolled to it.
    const auto last = static_cast<short>(stack.GetSize());
    ASSERT_TRUE(DG::Host::Apply(page, DG::Host::ListClick(13, last, 3)));
    EXPECT_EQ(HostApp::Selection(), std::vector<API_Guid>{stack[stack.GetSize() - 1].guid});
    EXPECT_EQ(Bar(page, 2).back(), "Position " + std::to_string(last) + " of " + std::to_string(last));
    EXPECT_EQ(Tinted(page), std::vector<std::size_t>{stack.GetSize() - 1});
    // Nothing lies under the last element, so the button that selects the elements below is off.
    EXPECT_FALSE(Enabled(page, 10));
    EXPECT_GT(list.GetScrollPosition() + rows, last);
}

// A click that hits no row, above the first or below the last, selects
// nothing and changes nothing.
TEST_F(LmnPageTest, AClickBesideTheRowsSelectsNothing)
{
    LmnPage& page = Open();
    HostApp::SelectElements({plan.terminal});
    const std::string card = Bar(page, 2).back();
    const auto last = static_cast<short>(page.ViewStack().GetSize());
    // Rows count from 1, so 0 and the number of rows plus 1 are the two nearest values that match
    // no row. Used as an index without a check, either would reach outside the stack.
    for (const short row : {static_cast<short>(last + 1), short{0}}) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(DG::Host::Apply(page, DG::Host::ListClick(13, row, 3)));
        EXPECT_EQ(HostApp::Selection(), std::vector<API_Guid>{plan.terminal});
        EXPECT_EQ(Bar(page, 2).back(), card);
        EXPECT_TRUE(HostApp::UndoSteps().empty());
    }
}

// A selected row already in sight, the first visible or the last, leaves the
// list where it is; the row after the last visible one brings it down.
TEST_F(LmnPageTest, ASelectedRowInSightKeepsTheListWhereItIs)
{
    for (int i = 0; i < 200; ++i)
        kxvtest::Put(API_WallID);
    LmnPage& page = Open();
    const auto& stack = page.ViewStack();
    DG::ListBox list(page, 13);
    // As rows are 22 points high, this is the number of full rows in sight, and the last visible
    // row is top + rows - 1.
    const short rows = static_cast<short>(list.GetHeight() / 22);
    // Position 100 is well below the first screen, so the list moves and there are rows hidden on
    // both sides of what is visible.
    HostApp::SelectElements({stack[99].guid});
    const short top = list.GetScrollPosition();
    ASSERT_GT(top, 1);
    // The first visible row comes twice, so the selection also moves upwards from the last visible
    // row to the first.
    for (const short row : {top, static_cast<short>(top + rows - 1), top}) {
        SCOPED_TRACE(row);
        HostApp::SelectElements({stack[static_cast<USize>(row - 1)].guid});
        EXPECT_EQ(Tinted(page), std::vector<std::size_t>{static_cast<std::size_t>(row - 1)});
        EXPECT_EQ(list.GetScrollPosition(), top);
    }
    // The index top + rows - 1 is position top + rows, one row past the last visible one, and the
    // list moves just then.
    HostApp::SelectElements({stack[static_cast<USize>(top + rows - 1)].guid});
    EXPECT_EQ(list.GetScrollPosition(), top + rows - list.GetHeight() / 44);
}

// The cut plane follows the working unit: the periodic step redraws the View
// State bar with the new text.
TEST_F(LmnPageTest, AWorkingUnitChangeRedrawsTheCutPlaneOnTheViewState)
{
    LmnPage& page = Open();
    HostApp::SetCutPlaneHeight(1.1);
    ASSERT_TRUE(DG::Host::Apply(page, DG::Host::MouseDown(14, 50, 10)));  // folded: the bar names the cut plane
    Seams::FreezeClocks();
    page.Idle();
    ASSERT_EQ(Bar(page, 14)[0].rfind("Cut plane 1.10 m", 0), 0u) << Bar(page, 14)[0];
    const int redraws = page.FindItem(14)->redraws;
    // The height itself does not change. The same 1.1 m reads 1100 mm in the new unit, so the page
    // must compare the finished text and not just the number.
    HostApp::SetWorkingUnits(API_WorkingUnitPrefs{API_MillimeterLength, 0});
    Seams::MoveClocks(std::chrono::seconds(1));
    page.Idle();
    EXPECT_GT(page.FindItem(14)->redraws, redraws);
    EXPECT_EQ(Bar(page, 14)[0].rfind("Cut plane 1100 mm", 0), 0u) << Bar(page, 14)[0];
    // Nothing changed since: no redraw.
    const int after = page.FindItem(14)->redraws;
    Seams::MoveClocks(std::chrono::seconds(1));
    page.Idle();
    EXPECT_EQ(page.FindItem(14)->redraws, after);
    Seams::ResetClocks();
}

TEST_F(LmnPageTest, ResetOrderAndSelectAboveAndBelowFromThePage)
{
    LmnPage& page = Open();
    const std::vector<API_Guid> before = HostApp::CurrentDrawOrder();
    HostApp::SelectElements({plan.roundFill});
    const int position = page.Card().positions[0];
    // At least two elements have to lie above the fill, so that the card shows a range from 1 to
    // position - 1 and not a single position.
    ASSERT_GT(position, 2);
    ASSERT_TRUE(DG::Host::Apply(page, DG::Host::Click(3)));
    ASSERT_NE(HostApp::CurrentDrawOrder(), before);
    // The fill is at the top when the reset is clicked, and it has to return to the position it
    // had before.
    ASSERT_TRUE(DG::Host::Apply(page, DG::Host::Click(7)));
    EXPECT_EQ(HostApp::UndoSteps().back(), "Reset Default Order");
    EXPECT_EQ(page.Card().positions[0], position);

    // Above: every element over it; below: every element under it.
    const auto& stack = page.ViewStack();
    // Positions count from 1 and indexes from 0. The elements above are the indexes from 0 up to
    // but not including at, and those below start at at + 1.
    const USize at = static_cast<USize>(position - 1);
    ASSERT_TRUE(DG::Host::Apply(page, DG::Host::Click(9)));
    EXPECT_EQ(HostApp::Selection(), Guids(stack, 0, at));
    EXPECT_EQ(page.Card().text.ToUtf8(),
              "Positions 1\u2013" + std::to_string(position - 1) + " of " + std::to_string(stack.GetSize()));
    // The new selection contains the top element, so there is nothing left above it and the button
    // goes off.
    EXPECT_FALSE(Enabled(page, 9));
    // The selection was replaced by the click, so the fill has to be selected again before the
    // elements below it can be asked for.
    HostApp::SelectElements({plan.roundFill});
    ASSERT_TRUE(DG::Host::Apply(page, DG::Host::Click(10)));
    EXPECT_EQ(HostApp::Selection(), Guids(stack, at + 1, stack.GetSize()));
    EXPECT_FALSE(Enabled(page, 10));
    // The newest undo step is still the reset: selecting above and below does not count as a
    // change to the project.
    EXPECT_EQ(HostApp::UndoSteps().back(), "Reset Default Order");
}

TEST_F(LmnPageTest, LayerCombinationsFromTheFirstOnAndARefusedCutPlane)
{
    LmnPage& page = Open();
    ASSERT_TRUE(DG::Host::Apply(page, DG::Host::MouseDown(14, 60, 12)));
    // Entry 2 is picked first, so that the pick of entry 1 is a real change. This list has no
    // placeholder, unlike the one for layers, and its first entry must work.
    ASSERT_TRUE(DG::Host::Apply(page, DG::Host::Pick(26, 2)));
    ASSERT_EQ(HostApp::CurrentLayerCombination(), 2);
    ASSERT_TRUE(DG::Host::Apply(page, DG::Host::Pick(26, 1)));
    EXPECT_EQ(HostApp::CurrentLayerCombination(), 1);

    const double height = HostApp::CutPlaneHeight();
    // The host refuses the next change of settings. The page has to tell the user once, leave the
    // host's height alone and put the old value back in the field.
    HostApp::FailCall("ACAPI_ProjectSetting_SetPreferences", APIERR_REFUSEDPAR);
    ASSERT_TRUE(DG::Host::Apply(page, DG::Host::Type(17, "2.5")));
    ASSERT_EQ(DG::Host::Alerts().size(), 1u);
    const DG::Host::AlertRecord& alert = DG::Host::Alerts().back();
    EXPECT_EQ(alert.large.ToUtf8(), "Floor Plan Cut Plane");
    EXPECT_EQ(alert.small.ToUtf8(), "Archicad did not accept this cut plane height (error " +
                                        std::to_string(APIERR_REFUSEDPAR) +
                                        "). The field shows the current value again.");
    EXPECT_EQ(alert.buttons.size(), 1u);
    EXPECT_DOUBLE_EQ(HostApp::CutPlaneHeight(), height);
    // The typed 2.5 must not stay in the field, because the field would then show a height that
    // the project does not have.
    EXPECT_DOUBLE_EQ(DG::RealEdit(page, 17).GetValue(), height);
}

// The stack list's columns: position, type icon, type name and, with MEP
// elements in the view, their elevation without the unit; no separators.
TEST_F(LmnPageTest, StackColumnsAndTheElevationWithoutItsUnit)
{
    LmnPage& page = Open();
    const DG::Detail::ListModel& list = page.FindItem(13)->list;
    const short w = DG::ListBox(page, 13).GetItemWidth();
    ASSERT_GT(w, 56);
    // The third and fourth columns are placed from the right edge, so the type name takes the
    // width that is left. Neighbouring columns are 2 to 4 points apart.
    const struct {
        short begin, end, justification, truncation;
    } fields[] = {{0, 30, 0, 4096},
                  {32, 52, 256, 0},
                  {56, static_cast<short>(w - 72), 0, 4096},
                  {static_cast<short>(w - 68), static_cast<short>(w - 4), 512, 0}};
    ASSERT_EQ(list.fields.size(), 4u);
    for (size_t f = 0; f < 4; ++f) {
        EXPECT_EQ(list.fields[f].begin, fields[f].begin) << f;
        EXPECT_EQ(list.fields[f].end, fields[f].end) << f;
        EXPECT_EQ(list.fields[f].justification, fields[f].justification) << f;
        EXPECT_EQ(list.fields[f].truncation, fields[f].truncation) << f;
        EXPECT_FALSE(list.fields[f].separator) << f;
        EXPECT_TRUE(list.fields[f].enabled) << f;
    }
    // Every row: its position, its type's icon and name.
    const auto stack = Lmn::DrawOrderUtils::GetStack();
    // The sizes must match before the loop uses one index for both the rows and the stack.
    ASSERT_EQ(list.rows.size(), stack.GetSize());
    for (USize i = 0; i < stack.GetSize(); ++i) {
        const auto& cells = list.rows[i].cells;
        EXPECT_EQ(cells.at(0).text.ToUtf8(), std::to_string(stack[i].position)) << i;
        EXPECT_EQ(cells.at(1).icon, Lmn::TypeIcons::ListIconId(Lmn::TypeIcons::GlyphFor(stack[i].type))) << i;
        EXPECT_EQ(cells.at(2).text, stack[i].typeName) << i;
    }
    USize row = 0;
    while (row < page.ListStack().GetSize() && !(page.ListStack()[row].guid == plan.duct))
        ++row;
    ASSERT_LT(row, page.ListStack().GetSize());
    // The cell's text is produced by the same function with the unit left out. As the unit would
    // follow a space, the check after it looks for one.
    EXPECT_EQ(list.rows[row].cells.at(3).text, Lmn::WorkingLengthText(page.ListStack()[row].elevation, false));
    EXPECT_EQ(list.rows[row].cells.at(3).text.ToUtf8().find(' '), std::string::npos);
}

// The buttons' icons, and one layout-offset line however often the
// sections fold.
TEST_F(LmnPageTest, ButtonIconsAndOneLayoutLine)
{
    LmnPage& page = Open();
    const std::pair<short, short> icons[] = {{3, 30101}, {4, 30104},  {5, 30102},  {6, 30103}, {7, 30105},
                                             {9, 30106}, {10, 30107}, {11, 30108}, {30, 30109}};
    for (const auto& [item, icon] : icons) {
        EXPECT_EQ(page.FindItem(item)->icon, icon) << item;
        EXPECT_EQ(page.FindItem(item)->alignment, DG::ButtonItem::Left) << item;
    }
    // Each bar is clicked twice, so all three sections go through both states. The items are
    // placed again each time, but the offset is measured and logged once.
    for (short bar : {1, 12, 14, 1, 12, 14})
        DG::Host::Apply(page, DG::Host::MouseDown(bar, 50, 10));
    EXPECT_EQ(kxvtest::EventLogTexts("Lmn: layout offset ").size(), 1u);
}

// On a host that puts a tab page's items off their design, the page measures
// that offset on its first bar and moves its items by it.
TEST_F(LmnPageTest, ItemsKeepTheirDesignOnAHostThatShiftsTabPages)
{
    // The shift has to be set before the page is built, because the page measures it while setting
    // itself up.
    DG::Host::SetTabPageShift(6, 4);
    LmnPage& page = Open();
    // Opening the View State section first puts its items 17 and 29 in their places, so that they
    // can be compared as well.
    ASSERT_TRUE(DG::Host::Apply(page, DG::Host::MouseDown(14, 60, 12)));
    const DG::Rect bar = page.FindItem(1)->rect;
    const struct {
        short item, x, y;
    } designed[] = {{3, 10, 104},  {11, 10, 229}, {12, 10, 263}, {13, 10, 295},
                    {14, 10, 527}, {17, 52, 580}, {29, 52, 776}, {30, 246, 8}};
    for (const auto& d : designed) {
        const DG::Rect r = page.FindItem(d.item)->rect;
        // Distances from the first bar are compared, which is designed at 10, 8. Item 30 at 246, 8
        // must therefore lie 236 to the right of it and at the same height.
        EXPECT_EQ(r.GetLeft() - bar.GetLeft(), d.x - 10) << d.item;
        EXPECT_EQ(r.GetTop() - bar.GetTop(), d.y - 8) << d.item;
    }
    EXPECT_EQ(kxvtest::EventLogTexts("Lmn: layout offset "),
              std::vector<std::string>{"Lmn: layout offset 6,4 (DG coordinates of the page's items)"});
}

// When the palette's items come back after a modal dialog, the card and the
// controls follow a selection made meanwhile without a notice; a cut plane
// typed in redraws the View State bar with its new height.
TEST_F(LmnPageTest, ItemsBackAfterAModalDialogAndTheCutPlaneBar)
{
    LmnPage& page = Open();
    const Int32 ref = Shell::VantorPalette::RefId();
    HostApp::SendPaletteMessage(ref, APIPalMsg_DisableItems_Begin);
    // SetSelection changes the selection without telling the add-on, in contrast to
    // SelectElements, so the page can learn of it just from the message that follows.
    HostApp::SetSelection({page.ViewStack()[0].guid});
    HostApp::SendPaletteMessage(ref, APIPalMsg_DisableItems_End);
    EXPECT_EQ(Bar(page, 2).back(), "Position 1 of " + std::to_string(page.ViewStack().GetSize()));
    EXPECT_TRUE(Enabled(page, 3));
    EXPECT_FALSE(Enabled(page, 9));

    // The height field belongs to this section, which has to be open before a value is typed into
    // it.
    ASSERT_TRUE(DG::Host::Apply(page, DG::Host::MouseDown(14, 60, 12)));
    const int redraws = page.FindItem(14)->redraws;
    ASSERT_TRUE(DG::Host::Apply(page, DG::Host::Type(17, "1.5")));
    EXPECT_GT(page.FindItem(14)->redraws, redraws);
    EXPECT_EQ(Bar(page, 14)[0].rfind("Cut plane 1.5", 0), 0u) << Bar(page, 14)[0];
}

// Once the module stops, or the palette with its page is gone, host events
// reach no page.
TEST_F(LmnPageTest, NoEventsReachAPageAfterStopOrTheDestroyedPalette)
{
    LmnPage& page = Open();
    // After Stop the page still exists but hears nothing more, so the card keeps its old title
    // when the selection changes.
    Lmn::GetModule()->Stop();
    HostApp::SelectElements({page.ViewStack()[0].guid});
    EXPECT_EQ(page.Card().title, GS::UniString("No element selected"));
    // The module is started again so that the second half tests the missing page and not the
    // stopped module.
    Lmn::GetModule()->Start();
    Shell::VantorPalette::Destroy();
    EXPECT_EQ(Lmn::CurrentPage(), nullptr);
    // No check follows these two events. With the page gone they must simply pass without reaching
    // the destroyed object.
    HostApp::SelectElements({plan.roundFill});
    HostApp::RaiseProjectEvent(APINotify_Open);
}

TEST(LmnModule, PausedBesideAnActiveStandaloneLumeno)
{
    kxvtest::TempDir root;
    HostApp::Config config = HostApp::LayOutApplication(root.Path());
    config.resourcesDir = KXV_RESOURCES_DIR;
    // A bundle folder and an Info.plist with the identifier are enough to make the add-on count as
    // present; no program is needed in it.
    std::filesystem::create_directories(root / "Add-Ons/Lumeno.bundle/Contents");
    kxvtest::WriteFile(root / "Add-Ons/Lumeno.bundle/Contents/Info.plist",
                       "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
                       "<string>com.graphisoft.lumeno</string></dict></plist>");
    // The bundle must be in place before the host starts, as the module has decided on its pause
    // by the time the next line asks.
    HostApp::Boot(kxvtest::LinkedEntries(), config);
    EXPECT_TRUE(Lmn::GetModule()->IsPaused());
    EXPECT_EQ(kxvtest::EventLogTexts("Lmn: "),
              std::vector<std::string>{"Lmn: paused, the standalone Lumeno is active"});
    Shell::VantorPalette::ShowTool(Core::Lumeno);
    EXPECT_EQ(Lmn::CurrentPage(), nullptr);
    // The tool keeps its place in the palette, at index 2, but a LegacyPage stands there and not
    // the page with the stack.
    EXPECT_NE(dynamic_cast<Shell::LegacyPage*>(Shell::VantorPalette::Instance()->PageAt(2)), nullptr);
    // No hub event reaches the tool: a project opening leaves pick mode on.
    Lmn::State()->pickOn = true;
    HostApp::RaiseProjectEvent(APINotify_Open);
    EXPECT_TRUE(Lmn::State()->pickOn);
}

TEST(LmnArt, CardTextStepsDownBeforeItIsShortened)
{
    // Fixed metrics: a bold character is 0.6 of the size wide; the card
    // leaves 260 - 82 = 178 points for the text.
    TE::TestHooks::SetFixedMetrics(true);
    // A text is tried at 17, then 15, then 13 points. The last row has 24 characters, 24 * 0.6 *
    // 13 = 187.2, still more than 178. With the ellipsis 22 characters remain, 171.6 wide, and one
    // more would be 179.4.
    const struct {
        const char* text;
        double size;
        const char* drawn;
    } rows[] = {
        {"Position 1 of 5", 17, "Position 1 of 5"},  // 153 at 17 pt
        {"Positions 2\u2013"
         "9 of 20",
         15,
         "Positions 2\u2013"
         "9 of 20"},  // 194 at 17, 171 at 15
        {"Positions 112\u2013"
         "116 of 416",
         13,
         "Positions 112\u2013"
         "116 of \u2026"},
    };
    for (const auto& row : rows) {
        Lmn::Art::CardContent card;
        card.hasSelection = true;
        card.title = "Wall";
        card.text = GS::UniString(row.text);
        NewDisplay::NativeContext ctx;
        Lmn::Art::DrawCard(ctx, 260, 56, Lmn::Art::Theme{}, card);
        const auto texts = ctx.OpsOf(NewDisplay::OpKind::Text);
        // The card draws its title first and the position second, so index 1 is the text whose
        // size is being checked.
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[1]->font.GetSize(), row.size) << row.text;
        EXPECT_EQ(texts[1]->text, GS::UniString(row.drawn).ToUtf8()) << row.text;
    }
    // The fixed metrics apply to the whole program, so they are turned off again for later tests.
    TE::TestHooks::SetFixedMetrics(false);
}

TEST(LmnArt, StripMarksAndGlyphs)
{
    const auto marks = [](std::vector<int> p, int n) {
        GS::Array<int> a;
        for (int v : p)
            a.Push(v);
        return Lmn::Art::StripMarks(a, n);
    };
    using Runs = std::vector<std::pair<int, int>>;
    // A mark is a pair of offset and length. The expected offsets fit (position - 1) * 36 / count,
    // rounded down: with 100 elements, positions 1 and 2 both give 0 and become one mark, and
    // position 100 gives 35.
    EXPECT_EQ(marks({1, 2}, 100), (Runs{{0, 1}}));
    EXPECT_EQ(marks({1, 100}, 100), (Runs{{0, 1}, {35, 1}}));
    EXPECT_EQ(marks({1}, 1), (Runs{{0, 1}}));
    // With 3 elements the offsets are 0, 12 and 24, and each mark is still 1 long, so the marks do
    // not grow to fill the strip.
    EXPECT_EQ(marks({1, 2, 3}, 3), (Runs{{0, 1}, {12, 1}, {24, 1}}));
    EXPECT_TRUE(marks({}, 10).empty());
    // A count of 0 gives no marks even though a position is passed, so the count is not used as a
    // divisor here.
    EXPECT_TRUE(marks({3}, 0).empty());

    using Lmn::TypeIcons::GlyphFor;
    // An opening and an MEP element without a system share glyph 19, while a duct has 20, so the
    // glyph depends on more than the element type.
    EXPECT_EQ(GlyphFor(API_ElemType(API_OpeningID)), 19);
    EXPECT_EQ(GlyphFor(HostApp::MepType(HostApp::MepSystem::Ventilation, HostApp::MepKind::Route)), 20);
    EXPECT_EQ(GlyphFor(HostApp::MepType(HostApp::MepSystem::None, HostApp::MepKind::Equipment)), 19);
    EXPECT_EQ(GlyphFor(API_ElemType(API_RoofID)), 23);
    EXPECT_EQ(GlyphFor(API_ElemType(API_ChangeMarkerID)), 16);
    EXPECT_EQ(Lmn::TypeIcons::ListIconId(24), 30144);
    EXPECT_EQ(Lmn::TypeIcons::CardIconId(0), 30150);
}

TEST(SkriboMenu, FoundAtTheDepthsTheMakerUses)
{
    using Place = HostApp::SignatureAddOnSetup::Place;
    const std::pair<Place, bool> rows[] = {{Place::MenuBar, true},
                                           {Place::MakerMenu, true},
                                           {Place::Deep, true},
                                           {Place::TooDeep, false},
                                           {Place::NoItem, false}};
    for (const auto& [place, found] : rows) {
        // The menu is emptied before each row, so an item left by the row before cannot be found
        // in its place.
        HostApp::ResetMainMenu();
        HostApp::LoadSignatureAddOn({place, true});
        EXPECT_EQ(Skribo::HasPaletteItem(), found) << static_cast<int>(place);
    }
    HostApp::ResetMainMenu();
    // When the menu item is missing the call does not fail in another way: the returned text is
    // the whole report.
    EXPECT_EQ(Skribo::ShowPalette(), "Skribo: KESTRIX > Skribo > Show/Hide Palette not found in the menus");
    // A "Skribo" item without a submenu and a "Skribo Tools" submenu do not count.
    HostApp::MainMenu().items.push_back({"Skribo", true, nullptr, nullptr});
    HostApp::AddSubmenu(HostApp::MainMenu(), "Skribo Tools")
        ->items.push_back({"Show/Hide Palette", true, nullptr, nullptr});
    EXPECT_FALSE(Skribo::HasPaletteItem());

    HostApp::LoadSignatureAddOn({Place::MakerMenu, false});
    // The item is picked although it is disabled, and the text says so. The palette being visible
    // afterwards shows that the pick took effect.
    EXPECT_EQ(Skribo::ShowPalette(), "Skribo: Show/Hide Palette picked (the item was disabled)");
    ASSERT_NE(HostApp::SignaturePalette(), nullptr);
    EXPECT_TRUE(HostApp::SignaturePalette()->IsVisible());
    // The result joins two facts: 1 for a palette that exists and 256 more while it is visible, so
    // 257 means shown and 1 means hidden. Without the add-on it is 0.
    EXPECT_EQ(Skribo::FindPalette(), 257);
    Skribo::ShowPalette();
    // Picking the item a second time hides the palette, as the menu command switches it over and
    // does not just show it.
    EXPECT_EQ(Skribo::FindPalette(), 1);
    HostApp::UnloadSignatureAddOn();
    EXPECT_EQ(Skribo::FindPalette(), 0);
}

TEST(SkriboPage, OnlyTheFirstThousandDialogsAreSearched)
{
    int existing = 0;
    // The walk starts with id 0 for the first dialog, goes on from the last id and ends when 0
    // comes back. Counting the dialogs that are open already lets the next loop fill up to exactly
    // 1000.
    for (short id = DGGetDialogId(0, DG_ALL_DIALOGS, 16); id != 0; id = DGGetDialogId(id, DG_NEXT_DIALOG, 16))
        ++existing;
    std::vector<short> others;
    for (int i = existing; i < 1000; ++i)
        others.push_back(DG::Host::AddForeignPalette(GS::Guid("0B5E7A31-2C4D-4E6F-8A9B-1C2D3E4F5A6B"), true));
    // The wanted palette is added last, behind 1000 others, which puts it one place beyond the
    // limit of the search.
    const short skribo = DG::Host::AddForeignPalette(HostApp::SignaturePaletteGuid(), true);
    EXPECT_EQ(Skribo::FindPalette(), 0);  // the 1001st dialog
    // Taking away one of the others moves the palette up to place 1000, the last one that is still
    // searched.
    DG::Host::RemoveForeignPalette(others.back());
    others.pop_back();
    EXPECT_EQ(Skribo::FindPalette(), 257);  // now the 1000th
    // The added palettes belong to the shared host, so they are removed again or they would be
    // found by later tests.
    for (short id : others)
        DG::Host::RemoveForeignPalette(id);
    DG::Host::RemoveForeignPalette(skribo);
}

TEST(SkriboPage, ShowsThePaletteOnceAndLogsTheOutcome)
{
    // The signature add-on is loaded before the program starts, so its menu item is there when the
    // page is used.
    HostApp::LoadSignatureAddOn();
    kxvtest::BootLinkedAddOn();
    Shell::VantorPalette::ShowTool(Core::Skribo);
    DG::Panel* page = nullptr;
    // The page is found among the live panels by its kind and resource number, since this test has
    // no call that hands it over.
    for (DG::Panel* p : DG::Detail::LivePanels())
        if (p->Kind() == DG::Detail::PanelKind::TabPage && p->GetResourceId() == 28200)
            page = p;
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(DG::Host::Apply(*page, DG::Host::Click(3)));
    // The menu command would hide a palette that is shown. The second click must therefore see
    // that it is visible and leave the command alone, which the second log line confirms.
    ASSERT_TRUE(DG::Host::Apply(*page, DG::Host::Click(3)));
    const auto lines = kxvtest::EventLogTexts("Palette: Skribo: ");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Palette: Skribo: Show/Hide Palette picked; palette shown");
    EXPECT_EQ(lines[1], "Palette: Skribo: its palette is shown already");
}

}  // namespace
