// What the import dialog exchanges with the outside: the stored options it
// starts from and writes back, the file chooser, the Recent Files pop-up, the
// trim edge kept per file, and the working-unit hint.
#include <gtest/gtest.h>

#include <filesystem>

#include "DialogRun.h"
#include "api/ACAPinc.h"
#include "app/Host.h"
#include "core/Settings.h"
#include "support/TempDir.h"
#include "trv/ui/TrvModule.h"

namespace {

using namespace kxvtest;
namespace Host = DG::Host;
using Dialog = Trv::TerrivoDialog;

// Runs the import dialog as a list of steps and checks both ends of its exchange with the outside.
// Host actions stand for the user's clicks and choices, and the Check lambdas between them see the
// state the earlier steps left. What the dialog read from the Store is checked while it is open;
// what it wrote back is checked after RunDialog returns. Tests that read settings.json pass
// Trv::GetStore(), the others a Store of their own. Pop-up entries are counted from 1 by
// Host::Pick but from 0 in the popUp vector that PopUp gives access to.
const DG::Detail::ItemState& PopUp(Dialog& d) { return *d.FindItem(Dialog::kRecent); }

class DialogFile : public testing::Test {
protected:
    void SetUp() override { BootForDialog(); }
    // GoogleTest builds a new fixture for every test, so this starts with its defaults; within one
    // test it carries over from one RunDialog call to the next.
    Trv::Store store;
};

TEST_F(DialogFile, StoredOptionsOutOfRangeAreReadSafelyAndWrittenBackClamped)
{
    // A choice outside its range falls back to 0, while a number goes to its nearest limit: the
    // angle 45 becomes 30 and the edge 2e6 becomes 1e6.
    store.placement = 5;
    store.sort = 7;
    store.sortReversed = true;
    store.trimMinAngle = 45;
    store.trimMaxEdge = 2e6;
    store.showLines = false;
    store.swapXY = true;
    store.ignoreZeroZ = false;
    store.ignoreFarZ = true;
    store.trimBays = true;
    RunDialog(store, "", {Check([](Dialog& d) {
                  EXPECT_EQ(d.Settings().placement, 0);
                  EXPECT_TRUE(ItemChecked(d, Dialog::kAutomatic));
                  EXPECT_EQ(d.Settings().sort, 0);
                  // The reversed flag was stored as true but falls with the sort: with sort 0
                  // there is no column to reverse.
                  EXPECT_FALSE(d.Settings().sortReversed);
                  EXPECT_EQ(d.Settings().trimMinAngle, 30);
                  EXPECT_EQ(ItemText(d, Dialog::kMinAngleValue), "30\u00B0");
                  EXPECT_FALSE(ItemChecked(d, Dialog::kShowLines));
                  EXPECT_TRUE(ItemChecked(d, Dialog::kSwapXY));
                  EXPECT_FALSE(ItemChecked(d, Dialog::kIgnoreZeroZ));
                  EXPECT_TRUE(ItemChecked(d, Dialog::kIgnoreFarZ));
                  EXPECT_TRUE(ItemChecked(d, Dialog::kTrimBays));
                  EXPECT_EQ(ItemText(d, Dialog::kMaxEdgeValue), "\u2014");  // nothing to trim
                  EXPECT_FALSE(ItemEnabled(d, Dialog::kMaxEdge));
              })});
    EXPECT_EQ(store.placement, 0);
    EXPECT_EQ(store.sort, 0);
    // The item showed a dash and was disabled, yet the stored edge is still brought down to its
    // limit on writing back.
    EXPECT_DOUBLE_EQ(store.trimMaxEdge, 1e6);
    EXPECT_EQ(store.trimMinAngle, 30);
    EXPECT_FALSE(store.showLines);
}

// A stored sort comes back with its arrow; only a sort by a column can be reversed.
TEST_F(DialogFile, AStoredSortComesBackWithItsArrow)
{
    // A sort number is one less than its header: sort 1 is header 2. An unreversed sort points up
    // for header 2 and down for the others, so {1, true} gives down and {2, true} gives up.
    const struct {
        int sort;
        bool reversed;
        short header;  // 0: no arrow anywhere
        short arrow;   // 1 up, 2 down
    } cases[] = {{1, true, 2, 2}, {1, false, 2, 1}, {2, true, 3, 1}, {5, false, 6, 2}, {0, true, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sort);
        store.sort = c.sort;
        store.sortReversed = c.reversed;
        RunDialog(store, "", {Check([&c](Dialog& d) {
                      const DG::Detail::ListModel& list = d.FindItem(Dialog::kLayerList)->list;
                      // Headers 2 to 6 are the ones that sort; the vector counts from 0, hence h -
                      // 1.
                      for (short h = 2; h <= 6; ++h)
                          EXPECT_EQ(list.header[h - 1].arrow, h == c.header ? c.arrow : 0) << "header " << h;
                      EXPECT_EQ(d.Settings().sortReversed, c.reversed && c.sort != 0);
                  })});
    }
}

TEST_F(DialogFile, AStoredPlacementComesBackChosen)
{
    const struct {
        int stored;
        short radio;
    } cases[] = {{Trv::kPlaceOffset, Dialog::kOffset}, {Trv::kPlaceSurveyPoint, Dialog::kSurveyPoint}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        store.placement = c.stored;
        RunDialog(store, "", {Check([&](Dialog& d) {
                      EXPECT_TRUE(ItemChecked(d, c.radio));
                      EXPECT_FALSE(ItemChecked(d, Dialog::kAutomatic));
                  })});
        EXPECT_EQ(store.placement, c.stored);
    }
}

TEST_F(DialogFile, TheChooserAndTheCardOpenAFileThatJoinsRecentFiles)
{
    const std::string hill = DialogSurvey("hill.dxf");
    // This local name hides the fixture's store, so the steps and the checks below both work on
    // the shared record.
    Trv::Store& store = Trv::GetStore();  // the one record the settings file holds
    RunDialog(
        store, "",
        {Check([](Dialog& d) {
             EXPECT_EQ(PopUp(d).popUp.at(0).text.ToUtf8(), "No Recent Files");
             EXPECT_FALSE(PopUp(d).enabled);
             EXPECT_EQ(d.FileCard().title.ToUtf8(), "No DXF file");
         }),
         Host::Click(Dialog::kOpen), Host::CancelChooser(),
         Check([](Dialog& d) { EXPECT_EQ(d.CurrentLoadState(), Dialog::kNoFile); }),
         // A click on the empty card opens the chooser too.
         Host::MouseDown(Dialog::kFileCard, 20, 20), Host::Choose({hill}), Check([&hill](Dialog& d) {
             EXPECT_EQ(d.CurrentLoadState(), Dialog::kLoaded);
             EXPECT_TRUE(PopUp(d).enabled);
             ASSERT_EQ(PopUp(d).popUp.size(), 2u);
             EXPECT_EQ(PopUp(d).popUp[0].text.ToUtf8(), "Recent Files");
             EXPECT_EQ(PopUp(d).popUp[1].text.ToUtf8(), "hill.dxf");
             EXPECT_EQ(PopUp(d).popUp[1].icon, 31141);
             EXPECT_EQ(d.FileCard().title.ToUtf8(), "hill.dxf");
             // The card counts the file before the height filters, so its 6 layers include one
             // that the list leaves out at first. The 61 vertices are 50 points, 2 symbols, 4 line
             // ends and 5 polyline corners.
             EXPECT_EQ(
                 d.FileCard().detail.ToUtf8(),
                 "6 layers \u00B7 50 points \u00B7 2 polylines \u00B7 2 lines \u00B7 2 symbols \u00B7 61 vertices");
         }),
         // The card of a loaded file opens nothing.
         Host::MouseDown(Dialog::kFileCard, 20, 20)});
    // The Open button that was cancelled and the click on the empty card make two; the last click,
    // on the loaded card, must not add a third.
    ASSERT_EQ(Host::Choosers().size(), 2u);
    EXPECT_EQ(Host::Choosers()[0].title.ToUtf8(), "Select DXF Survey File");
    EXPECT_EQ(Host::Choosers()[0].filters, (std::vector<std::string>{"DXF Files (*.dxf)", "dxf"}));
    EXPECT_TRUE(Host::Choosers()[0].startFolder.empty());
    ASSERT_EQ(store.recent.size(), 1u);
    EXPECT_EQ(store.recent[0].path, hill);
    // The load saved the settings file at once.
    std::string saved;
    EXPECT_TRUE(Core::Settings::ReadText(Core::Settings::ToolFolder(Core::Terrivo) + "/settings.json", saved));
    EXPECT_NE(saved.find("hill.dxf"), std::string::npos);
}

TEST_F(DialogFile, TheCardCountsWhatTheFileHoldsAndKeepsTheEndOfALongFolder)
{
    kxvtest::TempDir dir;
    const std::string folder = dir / "a-folder-whose-name-runs-on-for-a-while/and-another-one-below-it/north-slope";
    // create_directories returns true when it made something, so this also fails if the folder was
    // there already.
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    const std::string path = folder + "/survey.dxf";
    const struct {
        const char* name;
        std::string entities;  // none: no file at that path
        // Points are given even when there are 0; other kinds are left out when absent. One of
        // each makes 2 points + 3 corners + 2 line ends + 1 symbol = 8 vertices. The two lines
        // count 4, though they share an end.
        std::string detail;
    } cases[] = {
        {"one point", DxfPoint("P", 1, 2, 3), "1 layer \u00B7 1 point \u00B7 1 vertex"},
        {"one of each",
         DxfPoint("P", 1, 2, 3) + DxfPoint("Q", 4, 5, 6) + DxfLine("L", 0, 0, 1, 5, 5, 2) +
             DxfPolyline("L", 4, {{0, 0}, {9, 0}, {9, 9}}) + DxfInsert("Q", 7, 7, 7),
         "3 layers \u00B7 2 points \u00B7 1 polyline \u00B7 1 line \u00B7 1 symbol \u00B7 8 vertices"},
        {"lines only", DxfLine("L", 0, 0, 1, 5, 5, 2) + DxfLine("L", 5, 5, 2, 9, 0, 3),
         "1 layer \u00B7 0 points \u00B7 2 lines \u00B7 4 vertices"},
        {"no file", "", "Couldn\u2019t open this file. Click here to choose another one."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the file of the case before, so that the last case, which writes none, finds
        // nothing at the path.
        std::filesystem::remove(path);
        if (!c.entities.empty()) {
            ASSERT_TRUE(WriteFile(path, DxfSurvey(c.entities)));
        }
        Trv::Store fresh;
        RunDialog(fresh, path, {Check([&c](Dialog& d) {
                      const std::vector<std::string> card = DrawnTexts(d, Dialog::kFileCard);
                      ASSERT_EQ(card.size(), 3u);
                      EXPECT_EQ(card[0], "survey.dxf");
                      EXPECT_EQ(card[1], c.detail);
                      // The folder's own name stays in sight; its start gives way.
                      const std::string tail = "/and-another-one-below-it/north-slope";
                      EXPECT_EQ(card[2].rfind("\u2026", 0), 0u) << card[2];
                      // Without this, a shorter text would make the unsigned subtraction below
                      // wrap around and substr throw.
                      ASSERT_GE(card[2].size(), tail.size());
                      EXPECT_EQ(card[2].substr(card[2].size() - tail.size()), tail) << card[2];
                  })});
    }
}

TEST_F(DialogFile, EachFileOpenedRefillsTheListAndRecentFilesFromScratch)
{
    const std::string hill = DialogSurvey("hill.dxf");
    const std::string level = DialogSurvey("level.dxf");
    // Reads the pop-up whole, title entry included, so a stale or doubled entry shows up in the
    // comparison.
    auto entries = [](Dialog& d) {
        std::vector<std::string> texts;
        for (const auto& e : PopUp(d).popUp)
            texts.push_back(e.text.ToUtf8());
        return texts;
    };
    using Texts = std::vector<std::string>;
    const Texts hillLayers = {"TERRAIN", "RIDGE", "ROAD", "BENCH", "ZAUN"};
    RunDialog(store, "",
              {Host::Click(Dialog::kOpen), Host::Choose({hill}), Host::ListClick(Dialog::kLayerList, 1, 1),
               Check([&](Dialog& d) {
                   EXPECT_EQ(ListedNames(d), hillLayers);
                   // The click unticked the first row; that is what the last step needs to see
                   // undone.
                   EXPECT_EQ(d.FindItem(Dialog::kLayerList)->list.rows[0].cells[0].icon, 31151);
                   EXPECT_EQ(entries(d), (Texts{"Recent Files", "hill.dxf"}));
               }),
               Host::Click(Dialog::kOpen), Host::Choose({level}), Check([&](Dialog& d) {
                   EXPECT_EQ(ListedNames(d), Texts{"FLOOR"});
                   EXPECT_EQ(entries(d), (Texts{"Recent Files", "level.dxf", "hill.dxf"}));
               }),
               // Back to the first: its layers afresh, all ticked, and it leads the recent files again.
               Host::Pick(Dialog::kRecent, 3), Check([&](Dialog& d) {
                   EXPECT_EQ(ListedNames(d), hillLayers);
                   EXPECT_EQ(d.FindItem(Dialog::kLayerList)->list.rows[0].cells[0].icon, 31150);
                   // Opening hill.dxf again moves its entry instead of adding a second one.
                   EXPECT_EQ(entries(d), (Texts{"Recent Files", "hill.dxf", "level.dxf"}));
                   EXPECT_EQ(DrawnTexts(d, Dialog::kFileCard).at(0), "hill.dxf");
               })});
}

TEST_F(DialogFile, RecentFilesOpenFromThePopUpAndAMissingOneStays)
{
    // gone.dxf can't be opened, as the kUnreadable state below shows; it is entered as the older
    // one and so becomes entry 3, after the title and level.dxf.
    const std::string gone = DialogSurvey("gone.dxf");
    const std::string level = DialogSurvey("level.dxf");
    Trv::AddRecent(store, gone, 100);
    Trv::AddRecent(store, level, 200);  // newest first
    RunDialog(store, "",
              {Host::Pick(Dialog::kRecent, 2), Check([](Dialog& d) {
                   EXPECT_EQ(d.CurrentLoadState(), Dialog::kLoaded);
                   EXPECT_EQ(d.FileCard().title.ToUtf8(), "level.dxf");
                   // After a choice the pop-up goes back to its title entry.
                   EXPECT_EQ(PopUp(d).popUpSelected, 1);
               }),
               Host::Pick(Dialog::kRecent, 3), Check([](Dialog& d) {
                   EXPECT_EQ(d.CurrentLoadState(), Dialog::kUnreadable);
                   EXPECT_EQ(d.FileCard().detail.ToUtf8(),
                             "Couldn\u2019t open this file. Click here to choose another one.");
                   EXPECT_EQ(PopUp(d).popUp.size(), 3u);
               }),
               Host::Pick(Dialog::kRecent, 1),  // the title entry opens nothing
               Check([](Dialog& d) { EXPECT_EQ(d.CurrentLoadState(), Dialog::kUnreadable); })});
    // The failed load neither removes gone.dxf nor moves it to the front.
    ASSERT_EQ(store.recent.size(), 2u);
    EXPECT_EQ(store.recent[0].path, level);
    EXPECT_EQ(store.recent[1].path, gone);
}

TEST_F(DialogFile, OnlyAFileWithASurveyJoinsRecentFiles)
{
    Trv::Store& store = Trv::GetStore();
    RunDialog(store, "",
              {Host::Click(Dialog::kOpen), Host::Choose({DialogSurvey("circles-only.dxf")}), Host::Click(Dialog::kOpen),
               Host::Choose({DialogSurvey("gone.dxf")}), Check([](Dialog& d) {
                   EXPECT_EQ(PopUp(d).popUp.size(), 1u);
                   EXPECT_EQ(PopUp(d).popUp[0].text.ToUtf8(), "No Recent Files");
                   EXPECT_FALSE(PopUp(d).enabled);
               })});
    EXPECT_TRUE(store.recent.empty());
    std::string saved;
    EXPECT_TRUE(Core::Settings::ReadText(Core::Settings::ToolFolder(Core::Terrivo) + "/settings.json", saved));
    // The saved text is parsed instead of searched, so the check rests on the recent list alone,
    // whatever else the file may name.
    Trv::Store read;
    ASSERT_TRUE(Trv::StoreFromJson(saved, read));
    EXPECT_TRUE(read.recent.empty()) << saved;
}

TEST_F(DialogFile, AFileCutShortSaysSoInTheMessageBarAndTheReport)
{
    kxvtest::TempDir dir;
    const std::string points = DxfPoint("GROUND", 0, 0, 100.5) + DxfPoint("GROUND", 40, 0, 101) +
                               DxfPoint("GROUND", 40, 30, 102.25) + DxfPoint("GROUND", 0, 30, 101.75);
    // Opens the section and a fifth point with its X and Y but no height; there is no ENDSEC. The
    // ending added below decides how the file breaks off.
    const std::string body = "  0\nSECTION\n  2\nENTITIES\n" + points + "  0\nPOINT\n  8\nGROUND\n 10\n20.5\n 20\n15\n";
    const std::string cut = dir / "cut.dxf", whole = dir / "unended.dxf";
    // The copy stopped inside the last point's height (" 30", "101.37"), or
    // after it, where nothing says the point ends.
    const std::string cutInside = body + " 30\n101", cutAfter = body + " 30\n101.37\n";
    // One that stops after its section's end, without the EOF, is whole.
    ASSERT_TRUE(WriteFile(whole, cutAfter + "  0\nENDSEC\n"));
    const std::string warning = "\u201ccut.dxf\u201d ends early, partway through its ENTITIES section, so its last "
                                "entities may be missing.";
    // An empty text means the file is already on disk. That one has an ENDSEC after the fifth
    // point, so the point is known to be complete: 4 + 1 = 5 points and no warning.
    const struct {
        std::string path;
        std::string text;
        std::string message;
        bool warned;
    } cases[] = {{cut, cutInside, warning, true},
                 {cut, cutAfter, warning, true},
                 {whole, "", "Ready: 5 points from 1 layer.", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (!c.text.empty()) {
            ASSERT_TRUE(WriteFile(c.path, c.text));
        }
        // The session report grows from run to run, so the lines before this index belong to
        // earlier cases.
        const std::size_t before = HostApp::ReportLines().size();
        Trv::Store fresh;
        RunDialog(fresh, c.path, {Check([&c](Dialog& d) {
                      std::string shown;
                      for (const std::string& line : MessageBarLines(d))
                          shown += (shown.empty() ? "" : " ") + line;
                      EXPECT_EQ(shown.substr(0, c.message.size()), c.message);
                      const auto bar = Host::DrawUserItem(d, Dialog::kMessageBar).Polygons();
                      ASSERT_FALSE(bar.empty());
                      const Trv::DialogArt::Theme theme = Trv::DialogArt::CurrentTheme(d);
                      // The first polygon drawn is the bar's background, and its fill tells a
                      // warning from a plain message.
                      EXPECT_EQ(bar[0].fill.GetStartColor(), c.warned ? theme.barWarningFill : theme.barFill);
                      // The four whole points are enough for a mesh even when the last one is
                      // lost.
                      EXPECT_TRUE(ItemEnabled(d, Dialog::kMakeMesh));
                  })});
        std::vector<std::string> report;
        const std::vector<HostApp::ReportLine> lines = HostApp::ReportLines();
        for (std::size_t i = before; i < lines.size(); ++i)
            if (lines[i].text.rfind("Terrivo", 0) == 0)
                report.push_back(lines[i].text);
        // A warning goes to the report once, word for word as in the bar with “Terrivo: ” before
        // it; a ready message doesn't go there.
        EXPECT_EQ(report, c.warned ? std::vector<std::string>{"Terrivo: " + warning} : std::vector<std::string>{});
    }
}

TEST_F(DialogFile, PointsWhoseNumbersAreNoNumbersAreCountedWithTheFirstLine)
{
    kxvtest::TempDir dir;
    const std::string path = dir / "survey.dxf";
    const std::string corners = DxfPoint("GROUND", 0, 0, 100.5) + DxfPoint("GROUND", 40, 0, 101) +
                                DxfPoint("GROUND", 40, 30, 102.25) + DxfPoint("GROUND", 0, 30, 101.75);
    // Lines 4 + 10 n: each point's 10 is at its sixth line, its 30 at its tenth.
    const std::string comma = "  0\nPOINT\n  8\nGROUND\n 10\n2600020,5\n 20\n15\n 30\n101\n";
    // This is how older Microsoft C runtimes print a NaN; the comma point above has a decimal
    // comma in its X. Neither reads as a number.
    const std::string qnan = "  0\nPOINT\n  8\nGROUND\n 10\n20\n 20\n15\n 30\n1.#QNAN\n";
    const std::string name = "\u201csurvey.dxf\u201d";
    const std::string cut = name + " ends early, partway through its ENTITIES section, so its last entities may be "
                                   "missing.";
    const std::string two = name + " has 2 points whose position or height isn\u2019t a number (the first at line " +
                            "50); they are left out.";
    const struct {
        const char* name;
        std::string text;
        std::string message;
        bool ready;
        // Report lines in order. The last case expects none: the bar still warns, but no mesh can
        // be made.
        std::vector<std::string> report;
    } cases[] = {
        {"two among the corners", DxfSurvey(corners + comma + qnan), two, true, {"Terrivo: " + two}},
        {"and the file cut",
         "  0\nSECTION\n  2\nENTITIES\n" + corners + comma + qnan + DxfPoint("GROUND", 9, 9, 9),
         cut + " " + two,
         true,
         {"Terrivo: " + cut, "Terrivo: " + two}},
        // The file holds entities; none of them has its numbers.
        {"nothing else",
         DxfSurvey(qnan),
         name + " has 1 point whose position or height isn\u2019t a number (line 14); it is left out.",
         false,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFile(path, c.text));
        const std::size_t before = HostApp::ReportLines().size();
        Trv::Store fresh;
        RunDialog(fresh, path, {Check([&c](Dialog& d) {
                      std::string shown;
                      for (const std::string& line : MessageBarLines(d))
                          shown += (shown.empty() ? "" : " ") + line;
                      EXPECT_EQ(shown, c.message);
                      const auto bar = Host::DrawUserItem(d, Dialog::kMessageBar).Polygons();
                      ASSERT_FALSE(bar.empty());
                      EXPECT_EQ(bar[0].fill.GetStartColor(), Trv::DialogArt::CurrentTheme(d).barWarningFill);
                      EXPECT_EQ(ItemEnabled(d, Dialog::kMakeMesh), c.ready);
                  })});
        std::vector<std::string> report;
        const std::vector<HostApp::ReportLine> lines = HostApp::ReportLines();
        for (std::size_t i = before; i < lines.size(); ++i)
            if (lines[i].text.rfind("Terrivo", 0) == 0)
                report.push_back(lines[i].text);
        // Two messages about one file share the bar as one text but get a report line apiece, the
        // early end first.
        EXPECT_EQ(report, c.report);
    }
}

TEST_F(DialogFile, AChosenMaxEdgeStaysWithItsFileOnly)
{
    const std::string hill = DialogSurvey("hill.dxf");
    store.trimBays = true;
    store.trimMaxEdge = 30.0;
    // The edge holds for the file named here; as that is the file being opened, 30.0 is taken over
    // instead of automatic.
    store.trimEdgeFile = hill;
    RunDialog(store, hill,
              {Check([](Dialog& d) {
                   EXPECT_DOUBLE_EQ(d.Settings().trimMaxEdge, 30.0);
                   EXPECT_EQ(ItemText(d, Dialog::kMaxEdgeValue), "30.0 m");
                   EXPECT_TRUE(ItemEnabled(d, Dialog::kMaxEdge));
                   // The slider counts tenths of a metre: 30.0 m is 300.
                   EXPECT_EQ(DG::Slider(d, Dialog::kMaxEdge).GetValue(), 300);
               }),
               // Another file, even one that cannot be read, starts from automatic.
               Host::Click(Dialog::kOpen), Host::Choose({DialogSurvey("gone.dxf")}),
               Check([](Dialog& d) { EXPECT_DOUBLE_EQ(d.Settings().trimMaxEdge, 0.0); })});
    // The name follows the last file chosen, even one that can't be read.
    EXPECT_EQ(store.trimEdgeFile, DialogSurvey("gone.dxf"));
}

TEST_F(DialogFile, TheMaxEdgeRangeFollowsASmallerSurveyOpenedNext)
{
    // An L of points 10 cm apart: its whole range lies below the hill's.
    kxvtest::TempDir dir;
    const std::string small = dir / "small.dxf";
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    // Of the 6 by 6 grid the 3 by 3 block with i and j of 3 or more is left out: 36 - 9 = 27
    // points. The heights rise by 1 cm a step, so they aren't level.
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            if (i < 3 || j < 3)
                text += "0\nPOINT\n8\nGROUND\n10\n" + std::to_string(i * 0.1) + "\n20\n" + std::to_string(j * 0.1) +
                        "\n30\n" + std::to_string(1 + 0.01 * (i + j)) + "\n";
    ASSERT_TRUE(kxvtest::WriteFile(small, text + "0\nENDSEC\n0\nEOF\n"));
    store.trimBays = true;
    // The hill's minimum, above 10, is higher than the small survey's maximum of 5, so the old and
    // the new range have no value in common when the file changes.
    RunDialog(store, DialogSurvey("hill.dxf"),
              {Check([](Dialog& d) { EXPECT_GT(d.FindItem(Dialog::kMaxEdge)->min, 10); }), Host::Click(Dialog::kOpen),
               Host::Choose({small}), Check([](Dialog& d) {
                   EXPECT_EQ(d.CurrentLoadState(), Dialog::kLoaded);
                   EXPECT_TRUE(ItemEnabled(d, Dialog::kMaxEdge));
                   EXPECT_EQ(d.FindItem(Dialog::kMaxEdge)->min, 2);  // twice the usual 10 cm, in tenths of a metre
                   // The gap runs from (0.2, 0.5) to (0.5, 0.2): the root of 0.18 is 0.424 m, or
                   // 4.24 tenths, rounded up to 5.
                   EXPECT_EQ(d.FindItem(Dialog::kMaxEdge)->max, 5);  // across the L's open corner, 42 cm
               })});
    // front() is called just when there is an error, because it is undefined on an empty
    // container.
    EXPECT_TRUE(Host::Errors().empty()) << (Host::Errors().empty() ? "" : Host::Errors().front());
}

TEST_F(DialogFile, TheWorkingUnitGivesAHintUnlessItIsMetresWithThreeDecimals)
{
    const struct {
        API_LengthTypeID unit;
        // The hint names the decimals for metres alone, with the singular for 1; millimetres and
        // yards are named without them.
        short decimals;
        const char* hint;  // empty: none shown
    } cases[] = {
        {API_MillimeterLength, 0, "Working unit: millimeter. Meter with 3 decimals is recommended for survey data."},
        {API_MeterLength, 2,
         "Working unit: meter with 2 decimals. Meter with 3 decimals is recommended for survey data."},
        {API_MeterLength, 1,
         "Working unit: meter with 1 decimal. Meter with 3 decimals is recommended for survey data."},
        {API_MeterLength, 3, ""},
        {API_YardLength, 2, "Working unit: yard. Meter with 3 decimals is recommended for survey data."},
        {static_cast<API_LengthTypeID>(14), 2,
         "Working unit: unit. Meter with 3 decimals is recommended for survey data."},
    };
    for (const auto& c : cases) {
        HostApp::SetWorkingUnits(API_WorkingUnitPrefs{c.unit, c.decimals});
        RunDialog(store, "", {Check([&c](Dialog& d) {
                      EXPECT_EQ(ItemVisible(d, Dialog::kUnitHint), *c.hint != 0) << c.hint;
                      EXPECT_EQ(ItemVisible(d, Dialog::kUnitMark), *c.hint != 0) << c.hint;
                      if (*c.hint) {
                          EXPECT_EQ(ItemText(d, Dialog::kUnitHint), c.hint);
                      }
                  })});
    }
    // Preferences that cannot be read give no hint.
    HostApp::SetWorkingUnits(API_WorkingUnitPrefs{API_MillimeterLength, 0});
    // The millimetre unit set above would give a hint if it were read, so a hidden hint shows that
    // the failure was noticed.
    HostApp::FailCall("ACAPI_ProjectSetting_GetPreferences", APIERR_GENERAL);
    RunDialog(store, "", {Check([](Dialog& d) { EXPECT_FALSE(ItemVisible(d, Dialog::kUnitHint)); })});
    // The failure is set in the host, outside the fixture, so it has to be cleared for the tests
    // that follow.
    HostApp::ClearFailures();
}

}  // namespace
