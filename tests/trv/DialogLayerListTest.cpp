// The import dialog's layer list as a user clicks it: sorting by the headers,
// ticking rows, cells and the master tick, ridge marks, pinning and hovering,
// the height filters' hidden rows, and names in an old code page.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "DialogRun.h"
#include "support/TempDir.h"
#include "trv/ui/DialogArt.h"
#include "trv/ui/LayerColor.h"

namespace {

using namespace kxvtest;
namespace Host = DG::Host;
using Dialog = Trv::TerrivoDialog;
using Names = std::vector<std::string>;

// Clicks, hovers and switches options on the dialog's layer list, then reads the list model, the
// Top view and the notes to see that they agree. The steps of one RunDialog call share an open
// dialog, so a check builds on the clicks before it; the options are read from the Store after it
// closes. The helpers below count headers, rows and fields from 1, as the Host actions do, and
// subtract 1 for the vectors. Tests on hill.dxf rely on its order TERRAIN, RIDGE, ROAD, BENCH,
// ZAUN, so row 3 stands for ROAD.
constexpr short kList = Dialog::kLayerList;

const DG::Detail::ListModel& List(Dialog& d) { return d.FindItem(kList)->list; }
// The first header has the master tick: 31150 is on, 31151 off and 31152 mixed.
short HeaderIcon(Dialog& d) { return List(d).header[0].icon; }
short Arrow(Dialog& d, short header) { return List(d).header[header - 1].arrow; }
// Fields go in pairs after the tick (1): swatch and name are 2 and 3, then an icon and its text
// for points (4, 5), lines (6, 7), polylines (8, 9), symbols (10, 11) and ridge (12, 13). Row and
// field must exist; nothing checks the range here.
short RowIcon(Dialog& d, short row, short field) { return List(d).rows[row - 1].cells[field - 1].icon; }

class DialogLayerList : public testing::Test {
protected:
    void SetUp() override { BootForDialog(); }
    // New for each test. A test whose second run must not see options left by the first takes a
    // local Store instead.
    Trv::Store store;
};

TEST_F(DialogLayerList, HeadersCycleSortedReversedOffAndKeepTheirDirection)
{
    const Names fileOrder = {"TERRAIN", "RIDGE", "ROAD", "BENCH", "ZAUN"};
    // The clicks go to one open dialog, so an entry depends on the one before it: a second click
    // on a header reverses, a third turns the sort off.
    const struct {
        short header;
        // Layers with equal counts keep the file's order in both directions. Points reversed
        // therefore isn't the first list backwards: TERRAIN moves to the end and the four without
        // points stay as they were.
        Names names;
        short arrowHeader;
        short arrow;  // 1 up, 2 down
    } clicks[] = {
        {3, {"TERRAIN", "RIDGE", "ROAD", "BENCH", "ZAUN"}, 3, 2},  // Points: largest first
        {3, {"RIDGE", "ROAD", "BENCH", "ZAUN", "TERRAIN"}, 3, 1},  // then smallest first
        {3, fileOrder, 3, 0},                                      // then the file's order
        {2, {"BENCH", "RIDGE", "ROAD", "TERRAIN", "ZAUN"}, 2, 1},  // Layer: A to Z
        {4, {"ROAD", "ZAUN", "TERRAIN", "RIDGE", "BENCH"}, 4, 2},  // another header starts afresh
        {5, {"RIDGE", "ROAD", "TERRAIN", "BENCH", "ZAUN"}, 5, 2},  // Polylines
        {6, {"BENCH", "TERRAIN", "RIDGE", "ROAD", "ZAUN"}, 6, 2},  // Symbols, the last sort header
        {6, {"TERRAIN", "RIDGE", "ROAD", "ZAUN", "BENCH"}, 6, 1},
        {6, fileOrder, 6, 0},
        {4, {"ROAD", "ZAUN", "TERRAIN", "RIDGE", "BENCH"}, 4, 2},
    };
    std::vector<Host::Action> steps;
    for (const auto& click : clicks) {
        steps.push_back(Host::HeaderClick(kList, click.header));
        // click is captured by reference, which holds because the table outlives RunDialog.
        steps.push_back(Check([&click](Dialog& d) {
            EXPECT_EQ(ListedNames(d), click.names) << "header " << click.header;
            EXPECT_EQ(Arrow(d, click.arrowHeader), click.arrow) << "header " << click.header;
            for (short h = 2; h <= 6; ++h) {
                if (h != click.arrowHeader) {
                    EXPECT_EQ(Arrow(d, h), 0);
                }
            }
        }));
    }
    steps.push_back(Host::HeaderClick(kList, 7));  // Ridge sorts nothing
    // Header 4 was left sorted downwards by the last entry and must stay so.
    steps.push_back(Check([](Dialog& d) { EXPECT_EQ(Arrow(d, 4), 2); }));
    RunDialog(store, DialogSurvey("hill.dxf"), steps);
    EXPECT_EQ(store.sort, 3);  // the sort is an option, stored on close
    EXPECT_FALSE(store.sortReversed);
}

// The list's rows are 584 pixels wide beside the scroll bar: the Layer
// column takes 150 of them.
TEST_F(DialogLayerList, AClickActsOnTheColumnUnderItFromItsFirstPixelToItsLast)
{
    const struct {
        short row;  // TERRAIN has points, ROAD lines and polylines
        // Pixels from the left edge of the row. The widths 30, 150, 70, 62, 86, 82 and 104 put the
        // column starts at 0, 30, 180, 250, 312, 398 and 480, with 583 the last pixel, and the
        // clicks fall on starts and ends.
        short x;
        // The row tick changes the ticks of the kinds the layer has. TERRAIN's points cell changes
        // the row tick (1) too, being its one kind; ROAD's lines cell leaves it alone, since its
        // polylines stay on.
        std::vector<short> changed;  // the icons that change; none: the row is selected instead
    } clicks[] = {
        {3, 0, {1, 6, 8}}, {3, 29, {1, 6, 8}}, {1, 30, {}},   {1, 179, {}},  {1, 180, {1, 4}}, {1, 249, {1, 4}},
        {3, 250, {6}},     {3, 311, {6}},      {3, 312, {8}}, {3, 397, {8}}, {3, 480, {12}},   {3, 583, {12}},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.x);
        // Declared outside both checks so that the second can compare with what the first saw
        // before the click.
        std::vector<short> before;
        auto icons = [&c](Dialog& d) {
            std::vector<short> shown;
            for (short field : {1, 4, 6, 8, 10, 12})
                shown.push_back(RowIcon(d, c.row, field));
            return shown;
        };
        Trv::Store fresh;
        RunDialog(
            fresh, DialogSurvey("hill.dxf"),
            {Check([&](Dialog& d) {
                 const char* const texts[] = {"", "Layer", "Points", "Lines", "Polylines", "Symbols", "Ridge"};
                 const short sizes[] = {30, 150, 70, 62, 86, 82, 104};
                 for (short h = 0; h < 7; ++h) {
                     EXPECT_EQ(List(d).header[h].text.ToUtf8(), texts[h]);
                     EXPECT_EQ(List(d).header[h].size, sizes[h]);
                 }
                 before = icons(d);
             }),
             Host::ListClick(kList, c.row, 0, c.x), Check([&](Dialog& d) {
                 // A click on the name selects the row, and one on a tick selects nothing.
                 EXPECT_EQ(List(d).selected, c.changed.empty() ? c.row : 0);
                 const std::vector<short> after = icons(d);
                 const short fields[] = {1, 4, 6, 8, 10, 12};
                 // Goes through all six icons, so one that changes without being listed fails as
                 // well.
                 for (std::size_t i = 0; i < after.size(); ++i)
                     EXPECT_EQ(after[i] != before[i], std::count(c.changed.begin(), c.changed.end(), fields[i]) == 1)
                         << fields[i];
             })});
    }
}

TEST_F(DialogLayerList, TicksOfRowsCellsAndTheMasterTickFollowTheModel)
{
    RunDialog(store, DialogSurvey("hill.dxf"),
              {Check([](Dialog& d) {
                   EXPECT_EQ(HeaderIcon(d), 31150);  // every usable row on; greyed BENCH does not count
                   EXPECT_EQ(RowIcon(d, 1, 1), 31150);
                   EXPECT_EQ(Cell(d, 1, 5), "48");      // TERRAIN's points
                   EXPECT_EQ(Cell(d, 1, 7), "\u2014");  // no lines
                   EXPECT_EQ(List(d).rows[0].cells[6].color, Trv::DialogArt::CurrentTheme(d).greyText);
                   EXPECT_EQ(Cell(d, 1, 13), "\u2014");
                   // TERRAIN, with points alone, shows a dash; ROAD, with lines and polylines, is
                   // offered as a ridge.
                   EXPECT_EQ(Cell(d, 3, 13), "Use as ridge");
                   EXPECT_EQ(RowIcon(d, 3, 12), 31154);
               }),
               // A greyed row (only symbols, which are hidden) takes no tick.
               Host::ListClick(kList, 4, 1), Check([](Dialog& d) {
                   EXPECT_EQ(RowIcon(d, 4, 1), 31151);
                   EXPECT_EQ(List(d).rows[3].color, Trv::DialogArt::CurrentTheme(d).greyText);
               }),
               // Untick a cell: ROAD's lines.
               Host::ListClick(kList, 3, 7), Check([](Dialog& d) {
                   EXPECT_EQ(RowIcon(d, 3, 6), 31151);
                   EXPECT_EQ(RowIcon(d, 3, 8), 31150);
                   // ROAD still counts among the 4, as its polylines are ticked; BENCH is the
                   // fifth, with its symbols hidden.
                   EXPECT_EQ(d.LayersNote().ToUtf8(), "4 of 5 layers \u00B7 55 points \u00B7 1 hidden (all Z = 0)");
               }),
               Host::ListClick(kList, 1, 1), Check([](Dialog& d) {
                   EXPECT_EQ(RowIcon(d, 1, 1), 31151);
                   EXPECT_EQ(HeaderIcon(d), 31152);
               }),
               // The master tick: a usable row is off, so it ticks all.
               Host::HeaderClick(kList, 1), Check([](Dialog& d) {
                   EXPECT_EQ(HeaderIcon(d), 31150);
                   EXPECT_EQ(RowIcon(d, 3, 6), 31150);
               }),
               Host::HeaderClick(kList, 1), Check([](Dialog& d) {
                   // With everything on, the same click unticks the lot, and without points there
                   // is nothing to make a mesh from.
                   EXPECT_EQ(HeaderIcon(d), 31151);
                   EXPECT_FALSE(d.IsReady());
               }),
               Host::Click(Dialog::kTickAll), Check([](Dialog& d) { EXPECT_TRUE(d.IsReady()); }),
               // A ridge mark by its cell.
               Host::ListClick(kList, 2, 12), Check([](Dialog& d) {
                   EXPECT_EQ(Cell(d, 2, 13), "Ridge lines");
                   EXPECT_EQ(RowIcon(d, 2, 12), 31153);
               })});
}

TEST_F(DialogLayerList, AShowSwitchOrASymbolsCellTicksOnlyItsColumn)
{
    // ROAD has lines and polylines; only the lines' tick follows Show Lines,
    // only the polylines' Show Polylines, and the Top view drops them.
    std::string shown;
    // The picture from before the first click is the reference the later ones are compared with.
    RunDialog(store, DialogSurvey("hill.dxf"),
              {Check([&shown](Dialog& d) { shown = Picture(d, Dialog::kTopView); }), Host::Click(Dialog::kShowLines),
               Check([](Dialog& d) {
                   EXPECT_EQ(RowIcon(d, 3, 6), 31151);
                   EXPECT_EQ(RowIcon(d, 3, 8), 31150);
               }),
               Host::Click(Dialog::kShowLines), Check([](Dialog& d) {
                   EXPECT_EQ(RowIcon(d, 3, 6), 31150);
                   EXPECT_EQ(RowIcon(d, 3, 8), 31150);
               }),
               Host::Click(Dialog::kShowPolylines), Check([&shown](Dialog& d) {
                   EXPECT_EQ(RowIcon(d, 3, 6), 31150);
                   EXPECT_EQ(RowIcon(d, 3, 8), 31151);
                   EXPECT_NE(Picture(d, Dialog::kTopView), shown);
               }),
               Host::Click(Dialog::kShowPolylines), Check([&shown](Dialog& d) {
                   EXPECT_EQ(RowIcon(d, 3, 8), 31150);
                   // Switching off and on again must give the very same picture, not merely a
                   // similar one.
                   EXPECT_EQ(Picture(d, Dialog::kTopView), shown);
               }),
               // With symbols shown, BENCH's symbols cell ticks its symbols alone.
               Host::Click(Dialog::kShowSymbols), Check([](Dialog& d) { EXPECT_EQ(RowIcon(d, 4, 10), 31151); }),
               Host::ListClick(kList, 4, 10), Check([](Dialog& d) {
                   EXPECT_EQ(RowIcon(d, 4, 10), 31150);
                   EXPECT_EQ(Cell(d, 4, 13), "\u2014");
               })});
}

TEST_F(DialogLayerList, ANamePinsItsLayerAndPointingTintsAnotherRow)
{
    RunDialog(store, DialogSurvey("hill.dxf"),
              {Host::ListClick(kList, 2, 3), Check([](Dialog& d) {
                   // Layers count from 0 and rows from 1, so RIDGE is layer 1 in row 2.
                   EXPECT_EQ(d.PinnedLayer(), 1);  // RIDGE
                   EXPECT_EQ(List(d).selected, 2);
                   EXPECT_EQ(d.View().highlightLayer, 1);
                   EXPECT_TRUE(d.View().layerPinned);
               }),
               // Pointing at TERRAIN's row tints it; the pinned layer stays lit.
               Host::MouseMove(kList, 100, 20 + 22 / 2), Check([](Dialog& d) {
                   // The pointer is at y = 20 + 11 = 31, inside the first row.
                   EXPECT_EQ(d.ListHoverLayer(), 0);
                   EXPECT_EQ(d.TintedRow(), 1);
                   EXPECT_EQ(List(d).rows[0].background, Trv::DialogArt::CurrentTheme(d).litRow);
                   EXPECT_EQ(d.View().highlightLayer, 1);
               }),
               // A tick on another row keeps the pinned row selected.
               Host::ListClick(kList, 1, 1), Check([](Dialog& d) { EXPECT_EQ(List(d).selected, 2); }),
               Host::MouseExit(kList), Check([](Dialog& d) {
                   EXPECT_EQ(d.ListHoverLayer(), -1);
                   EXPECT_EQ(d.TintedRow(), 0);
                   // Rows alternate: odd ones plain, even ones striped.
                   EXPECT_FALSE(List(d).rows[0].background.has_value());
                   EXPECT_EQ(List(d).rows[1].background, Trv::DialogArt::CurrentTheme(d).stripeRow);
               }),
               // Switching to dark while the dialog is open paints the rows again.
               Host::MouseMove(kList, 100, 20 + 22 / 2), Host::Call([] { Host::SetDarkMode(true); }),
               Check([](Dialog& d) {
                   const Trv::DialogArt::Theme dark = Trv::DialogArt::CurrentTheme(d);
                   // Makes sure the comparisons below use the dark colours; otherwise they would
                   // pass against the light ones.
                   ASSERT_TRUE(dark.dark);
                   EXPECT_EQ(List(d).rows[0].background, dark.litRow);
                   EXPECT_EQ(List(d).rows[1].background, dark.stripeRow);
                   EXPECT_EQ(List(d).selected, 2);
                   // Back to light within the check, and the next line reads the stripe at once:
                   // the repaint happens inside the call, without waiting for another step.
                   Host::SetDarkMode(false);
                   EXPECT_EQ(List(d).rows[1].background, Trv::DialogArt::CurrentTheme(d).stripeRow);
               }),
               Host::MouseExit(kList), Host::ListClick(kList, 2, 3), Check([](Dialog& d) {
                   // A second click on the pinned name lets it go.
                   EXPECT_EQ(d.PinnedLayer(), -1);
                   EXPECT_EQ(List(d).selected, 0);
                   EXPECT_FALSE(d.View().layerPinned);
                   EXPECT_EQ(d.View().highlightLayer, -1);
               })});
}

TEST_F(DialogLayerList, EachSwatchTakesItsLayersColourInLightAndDark)
{
    // Keyed by name so that the test doesn't depend on the rows' order; at() throws for a layer
    // that isn't in the map.
    const std::map<std::string, int> colours = {{"TERRAIN", 3}, {"RIDGE", 1}, {"ROAD", 5}, {"BENCH", 2}, {"ZAUN", 30}};
    // One action used twice, before and after the switch; it reads the theme when it runs, so the
    // expected colour changes with it.
    const Host::Action swatches = Check([&colours](Dialog& d) {
        const Names names = ListedNames(d);
        ASSERT_EQ(names.size(), colours.size());
        for (short r = 1; r <= static_cast<short>(names.size()); ++r) {
            SCOPED_TRACE(names[r - 1]);
            EXPECT_EQ(Cell(d, r, 2), "\u25A0");
            EXPECT_EQ(List(d).rows[r - 1].cells[1].color,
                      Trv::DialogArt::LayerColor(colours.at(names[r - 1]), Trv::DialogArt::CurrentTheme(d)));
        }
    });
    RunDialog(store, DialogSurvey("hill.dxf"),
              {swatches, Host::Call([] { Host::SetDarkMode(true); }), swatches,
               Host::Call([] { Host::SetDarkMode(false); })});
}

TEST_F(DialogLayerList, HeightFiltersHideFlatLayersUnlessAllAreFlat)
{
    RunDialog(store, DialogSurvey("hill.dxf"),
              {Check([](Dialog& d) {
                   EXPECT_EQ(ListedNames(d).size(), 5u);
                   // The two points belong to FLAT, the layer the list leaves out.
                   EXPECT_EQ(d.OptionsNote().ToUtf8(), "2 points at Z = 0 removed");
               }),
               Host::Click(Dialog::kIgnoreZeroZ), Check([](Dialog& d) {
                   EXPECT_EQ(ListedNames(d), (Names{"TERRAIN", "RIDGE", "ROAD", "BENCH", "FLAT", "ZAUN"}));
                   // 59 is the file's 61 vertices less its 2 symbols, which are hidden; BENCH,
                   // which has nothing else, is the sixth layer.
                   EXPECT_EQ(d.LayersNote().ToUtf8(), "5 of 6 layers \u00B7 59 points");
                   EXPECT_EQ(d.OptionsNote().ToUtf8(), "");
               })});
    EXPECT_FALSE(store.ignoreZeroZ);
    // Every layer flat: all stay listed, their counts greyed.
    Trv::Store fresh;
    // A new Store is needed, because the run above has stored the zero filter as off.
    RunDialog(fresh, DialogSurvey("flat.dxf"), {Check([](Dialog& d) {
                  EXPECT_EQ(ListedNames(d), Names{"PLAN"});
                  // The count is what the filter leaves, hence 0, while the layer itself stays
                  // listed because hiding it would empty the list.
                  EXPECT_EQ(Cell(d, 1, 5), "0");
                  EXPECT_EQ(List(d).rows[0].cells[4].color, Trv::DialogArt::CurrentTheme(d).greyText);
              })});
}

TEST_F(DialogLayerList, WithoutAFileTheListSaysWhatToDoAndAFailedFileListsNothing)
{
    RunDialog(store, "",
              {Check([](Dialog& d) {
                   // The hint is an ordinary row with its text in the name field, so ListedNames
                   // returns it like a layer.
                   EXPECT_EQ(ListedNames(d), Names{"Open a DXF file to list its layers here."});
                   EXPECT_EQ(List(d).rows[0].cells[2].color, Trv::DialogArt::CurrentTheme(d).greyText);
                   EXPECT_FALSE(ItemEnabled(d, Dialog::kTickAll));
                   EXPECT_FALSE(ItemEnabled(d, Dialog::kTickNone));
               }),
               // Headers do nothing without a file.
               Host::HeaderClick(kList, 3), Check([](Dialog& d) { EXPECT_EQ(Arrow(d, 3), 0); })});
    // After a failed load the list is empty: the hint belongs to the state without a file.
    RunDialog(store, DialogSurvey("gone.dxf"), {Check([](Dialog& d) { EXPECT_TRUE(ListedNames(d).empty()); })});
}

TEST_F(DialogLayerList, NamesInAnOldCodePageShowAndStillMatchTheFile)
{
    RunDialog(store, DialogSurvey("code-page-1252.dxf"),
              {Check([](Dialog& d) {
                   // In UTF-8 the byte D4 opens a two-byte sequence that T can't continue, so it
                   // shows as one replacement character and T is kept.
                   EXPECT_EQ(ListedNames(d), (Names{"C\uFFFDTE", "BORNE"}));
                   EXPECT_EQ(d.Parser().layers[0], "C\xD4TE");  // the engine keeps the bytes
               }),
               Host::ListClick(kList, 2, 1), Check([](Dialog& d) {
                   // BORNE is off now, and the layer with the odd byte alone still supplies the
                   // points.
                   EXPECT_EQ(d.LayersNote().ToUtf8(), "1 of 2 layers \u00B7 4 points");
                   EXPECT_TRUE(d.IsReady());
               })});
}

TEST_F(DialogLayerList, RebuildingTheRowsKeepsTheListWhereItWasScrolled)
{
    TempDir dir;
    const std::string many = dir / "many.dxf";
    std::string points;
    // Adding 100 gives names of equal length, L101 to L112, so sorting by name keeps the file's
    // order. y goes 5, 10, 0, so the points aren't on one line.
    for (int k = 1; k <= 12; ++k)
        points += DxfPoint("L" + std::to_string(100 + k), 4.0 * k, (k % 3) * 5.0, 100 + k);
    ASSERT_TRUE(WriteFile(many, DxfSurvey(points)));
    RunDialog(store, many,
              {Host::Scroll(kList, 5), Host::Click(Dialog::kTickNone), Check([](Dialog& d) {
                   EXPECT_EQ(List(d).scroll, 5);
                   EXPECT_EQ(RowIcon(d, 5, 1), 31151);  // rebuilt, unticked
               }),
               Host::Click(Dialog::kTickAll), Host::HeaderClick(kList, 2),
               Check([](Dialog& d) { EXPECT_EQ(List(d).scroll, 5); })});
}

TEST_F(DialogLayerList, SymbolsSwitchOnByThemselvesWithoutChangingTheOption)
{
    RunDialog(store, DialogSurvey("symbols-only.dxf"), {Check([](Dialog& d) {
                  EXPECT_TRUE(ItemChecked(d, Dialog::kShowSymbols));
                  // The button shows what is in force for this file; the setting keeps what the
                  // user chose.
                  EXPECT_FALSE(d.Settings().showSymbols);
              })});
    EXPECT_FALSE(store.showSymbols);
}

// Symbols switch on by themselves only for a file whose survey points are all
// symbols: no POINT anywhere, no line or polyline with heights, and Symbols
// not on already. The ready line says so only when they did.
TEST_F(DialogLayerList, OnlyAFileWhosePointsAreAllSymbolsSwitchesSymbolsOn)
{
    TempDir dir;
    const std::string path = dir / "survey.dxf";
    std::string spots;
    for (const auto& [x, y, z] : {std::tuple{0.0, 0.0, 5.0}, {25.0, 0.0, 6.0}, {25.0, 20.0, 7.5}, {0.0, 20.0, 5.5}})
        spots += DxfInsert("SPOTS", x, y, z);
    std::string ground;
    for (const auto& [x, y, z] : {std::tuple{2.0, 3.0, 5.1}, {22.0, 4.0, 6.1}, {12.0, 17.0, 6.6}})
        ground += DxfPoint("GROUND", x, y, z);
    const std::string prefix = "Symbols are on: this file\u2019s survey points are all symbols. Ready: ";
    const struct {
        const char* name;
        std::string entities;
        bool stored;  // Symbols on in the stored options
        bool on;      // the Symbols button ticked
        // Cases that keep symbols off count without the four: the sloped line leaves its 2 ends,
        // the polyline 3 corners at one height of 6. The flat outline doesn't stop the switch, as
        // its ends lie at Z = 0.
        std::string start;
    } cases[] = {
        {"symbols and a flat outline", spots + DxfLine("OUTLINE", 0, 0, 0, 25, 20, 0), false, true,
         prefix + "4 points"},
        {"survey points before the symbols", ground + spots, false, false, "Ready: 3 points"},
        {"a survey point after the symbols", spots + DxfPoint("GROUND", 12, 9, 6.2), false, false,
         "Only 1 point is left"},
        {"a line with heights", spots + DxfLine("OUTLINE", 0, 0, 5, 25, 20, 7), false, false, "Only 2 points are"},
        {"a polyline with heights", spots + DxfPolyline("EDGE", 6, {{0, 0}, {25, 0}, {25, 20}}), false, false,
         "Every point left is at the same height, 6.00 m"},
        {"Symbols on already", spots, true, true, "Ready: 4 points"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFile(path, DxfSurvey(c.entities)));
        Trv::Store fresh;
        fresh.showSymbols = c.stored;
        RunDialog(fresh, path, {Check([&c](Dialog& d) {
                      EXPECT_EQ(ItemChecked(d, Dialog::kShowSymbols), c.on);
                      const std::vector<std::string> names = ListedNames(d);
                      const auto at = std::find(names.begin(), names.end(), "SPOTS");
                      ASSERT_NE(at, names.end());
                      // The position found counts from 0; + 1 makes it the row, and field 10 is
                      // the symbols' tick, on or off with the button.
                      EXPECT_EQ(RowIcon(d, static_cast<short>(at - names.begin() + 1), 10), c.on ? 31150 : 31151);
                      const std::vector<std::string> bar = MessageBarLines(d);
                      ASSERT_FALSE(bar.empty());
                      EXPECT_EQ(bar[0].rfind(c.start, 0), 0u) << bar[0];
                  })});
        EXPECT_EQ(fresh.showSymbols, c.stored);  // a file's own need is not an option
    }
}

}  // namespace
