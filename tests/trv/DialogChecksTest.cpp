// The import dialog's checks, reached the way a user reaches them: open a real
// survey, click and type, and read the message bar and the make-mesh button.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>

#include "DialogRun.h"
#include "GeoScenario.h"
#include "api/ACAPinc.h"
#include "app/Host.h"
#include "support/TempDir.h"

namespace {

using namespace kxvtest;
namespace Host = DG::Host;
using Dialog = Trv::TerrivoDialog;
using Trv::DialogArt::Severity;

// A test plays a list of host actions through RunDialog, and Check steps placed among them look at
// the dialog while it is open. Settings go in through the Trv::Store and are saved back to it when
// the dialog closes, so a store used twice carries one run's choices into the next; the
// table-driven tests therefore make a fresh one per case. Simulated host failures and the
// geographic location live outside the dialog and are reset after each test.
class DialogChecks : public testing::Test {
protected:
    void SetUp() override { BootForDialog(); }
    void TearDown() override
    {
        // Both settings belong to the simulated host, not to the fixture: a failing call or a
        // moved Survey Point left behind would change the next test's messages.
        HostApp::ClearFailures();
        HostApp::SetGeoLocation(API_GeoLocation());
    }
    // GoogleTest builds a new fixture object for each test, so this store starts from its
    // defaults.
    Trv::Store store;
};

struct CheckCase {
    const char* name;
    std::string file;  // empty: no file; "gone.dxf" does not exist; a full path as it is
    std::vector<Host::Action> steps;
    // Independent of ready: the swap and level cases are Warnings that still let the mesh be made,
    // while the other Warnings block it.
    Severity severity;
    // Compared in full, so plural forms and typographic quotes count: "All 1 selected point has"
    // against "All 3 selected points have".
    std::string message;
    bool ready;
};

// Each case opens one survey in its own dialog, so which check wins is tested along with the
// wording: a file with no heights must stop at that message, although the zero filter also leaves
// it too few points.
TEST_F(DialogChecks, EveryCheckIsReachedByARealSurveyWithItsText)
{
    // Four measured points and one at Z = 0 on a layer of its own.
    kxvtest::TempDir dir;
    const std::string oneFlat = dir / "one-flat.dxf";
    // The height of 0 matters: with the other layer unticked, FLAT holds the single selected
    // point, and "Ignore zero Z values" takes it out, leaving nothing.
    ASSERT_TRUE(WriteFile(oneFlat, DxfSurvey(DxfPoint("HIGH", 0, 0, 8) + DxfPoint("HIGH", 30, 0, 9) +
                                             DxfPoint("HIGH", 30, 20, 9.5) + DxfPoint("HIGH", 0, 20, 8.5) +
                                             DxfPoint("FLAT", 5, 5, 0))));
    // A file of nothing, and a point list that is no DXF (a survey's CSV
    // export saved under the name): neither was cut short of anything.
    const std::string empty = dir / "empty.dxf";
    ASSERT_TRUE(WriteFile(empty, ""));
    const std::string csv = dir / "points.dxf";
    ASSERT_TRUE(WriteFile(csv, "Point,Easting,Northing,Height\n1,2748.799,6250.500,101.370\n2,2750.120,6251.040,"
                               "101.520\n"));
    // Closes the Ready messages in this table. The advice on break lines ahead of it disappears
    // once a ridge is set, and also after the click on Show Lines in the case "symbols by hand".
    const std::string ready3 = "Leave out layers that aren\u2019t at ground level, such as roofs or floor levels.";
    // The far survey lies near X 340015, Y 52013. With no offset the message names 340 km and X
    // alone; typing -340000 and 200000 leaves about 15 and 252013, hence 252 km and Y. Clicks on
    // list column 13 turn lines into ridges: row 2 adds one, row 3 two more.
    const CheckCase cases[] = {
        {"no file",
         "",
         {},
         Severity::Hint,
         "Open a DXF survey file to begin. Your last five files are in the Recent Files menu.",
         false},
        {"unreadable",
         "gone.dxf",
         {},
         Severity::Error,
         "Couldn\u2019t open \u201cgone.dxf\u201d. Check that the file still exists and that you can read it.",
         false},
        {"no entities",
         "circles-only.dxf",
         {},
         Severity::Warning,
         "\u201ccircles-only.dxf\u201d has no points, lines or polylines in its ENTITIES section. Terrivo reads POINT, "
         "INSERT, LINE, LWPOLYLINE and POLYLINE entities.",
         false},
        {"empty file",
         empty,
         {},
         Severity::Warning,
         "\u201cempty.dxf\u201d has no points, lines or polylines in its ENTITIES section. Terrivo reads POINT, "
         "INSERT, LINE, LWPOLYLINE and POLYLINE entities.",
         false},
        {"no DXF",
         csv,
         {},
         Severity::Warning,
         "\u201cpoints.dxf\u201d has no points, lines or polylines in its ENTITIES section. Terrivo reads POINT, "
         "INSERT, LINE, LWPOLYLINE and POLYLINE entities.",
         false},
        {"no heights",
         "flat.dxf",
         {},
         Severity::Warning,
         "\u201cflat.dxf\u201d has no height coordinates: every point and line in it is at Z = 0. Turn off "
         "\u201cIgnore "
         "zero Z values\u201d to import it as a flat survey.",
         false},
        {"flat survey taken",
         "flat.dxf",
         {Host::Click(Dialog::kIgnoreZeroZ)},
         Severity::Ready,
         "Ready: 5 points from 1 layer. Mark break lines such as ditches, road edges or walls as Ridge so the surface "
         "follows them. " +
             ready3,
         true},
        {"bad offset",
         "hill.dxf",
         {Host::Click(Dialog::kOffset), Host::KeyIn(Dialog::kOffsetY, "12.5.3")},
         Severity::Error,
         "Offset Y \u201c12.5.3\u201d isn\u2019t a number. Use digits with one decimal point or comma, for example "
         "\u2212556610.2.",
         false},
        {"nothing ticked",
         "hill.dxf",
         {Host::Click(Dialog::kTickNone)},
         Severity::Warning,
         "No points are selected. Turn on at least one layer, or Points, Lines, Polylines or Symbols under Show.",
         false},
        {"selected layer flat",
         "flat-beside-high.dxf",
         {Host::ListClick(Dialog::kLayerList, 1, 1)},
         Severity::Warning,
         "All 3 selected points have Z = 0, and \u201cIgnore zero Z values\u201d removes them. Turn it off to import "
         "a flat survey.",
         false},
        {"the selected layer's one point flat",
         oneFlat,
         {Host::ListClick(Dialog::kLayerList, 1, 1)},
         Severity::Warning,
         "All 1 selected point has Z = 0, and \u201cIgnore zero Z values\u201d removes them. Turn it off to import "
         "a flat survey.",
         false},
        {"one line",
         "in-line.dxf",
         {},
         Severity::Warning,
         "The points left after the filters lie on one line or on top of each other, so they can\u2019t make a mesh "
         "boundary. Turn on more layers or fewer filters.",
         false},
        {"two left",
         "in-line.dxf",
         {Host::ListClick(Dialog::kLayerList, 3, 1)},
         Severity::Warning,
         "Only 2 points are left after the filters; a mesh needs at least 3.",
         false},
        {"one left",
         "in-line.dxf",
         {Host::ListClick(Dialog::kLayerList, 3, 1), Host::ListClick(Dialog::kLayerList, 2, 1)},
         Severity::Warning,
         "Only 1 point is left after the filters; a mesh needs at least 3.",
         false},
        {"far, Survey Point",
         "far-east.dxf",
         {Host::Click(Dialog::kSurveyPoint)},
         Severity::Error,
         "With the project\u2019s Survey Point the survey stays about 340 km from the origin. Set the Survey "
         "Point\u2019s Easting and Northing to about -340015 and -52013 in Location Settings, or use Automatic or "
         "Offset.",
         false},
        {"far, offset",
         "far-east.dxf",
         {Host::Click(Dialog::kOffset)},
         Severity::Error,
         "After the offset the survey is still about 340 km from the origin. Check the X value.",
         false},
        {"far in Y only",
         "far-east.dxf",
         {Host::Click(Dialog::kOffset), Host::Type(Dialog::kOffsetX, "-340000"),
          Host::Type(Dialog::kOffsetY, "200000")},
         Severity::Error,
         "After the offset the survey is still about 252 km from the origin. Check the Y value.",
         false},
        {"swap hint",
         "swapped.dxf",
         {Host::Click(Dialog::kOffset), Host::Type(Dialog::kOffsetX, "\u22121000"),
          Host::Type(Dialog::kOffsetY, "-5000,0")},
         Severity::Warning,
         "Check Swap X/Y: the survey lands about 5.7 km from the origin, but 0.0 km with Swap X/Y on. The offsets "
         "were probably made for the other setting.",
         true},
        {"level",
         "level.dxf",
         {},
         Severity::Warning,
         "Every point left is at the same height, 12.50 m, so the mesh will be flat. Check that the selected layers "
         "carry the survey\u2019s heights.",
         true},
        {"symbols only",
         "symbols-only.dxf",
         {},
         Severity::Ready,
         "Symbols are on: this file\u2019s survey points are all symbols. Ready: 5 points from 1 layer. Mark break "
         "lines such as ditches, road edges or walls as Ridge so the surface follows them. " +
             ready3,
         true},
        {"symbols by hand",
         "symbols-only.dxf",
         {Host::Click(Dialog::kShowSymbols), Host::Click(Dialog::kShowSymbols), Host::Click(Dialog::kShowLines)},
         Severity::Ready,
         "Ready: 5 points from 1 layer. " + ready3,
         true},
        {"ridge line",
         "hill.dxf",
         {Host::ListClick(Dialog::kLayerList, 2, 13)},
         Severity::Ready,
         "Ready: 57 points from 4 layers, with 1 ridge line. " + ready3,
         true},
        {"ridge lines",
         "hill.dxf",
         {Host::ListClick(Dialog::kLayerList, 2, 13), Host::ListClick(Dialog::kLayerList, 3, 13)},
         Severity::Ready,
         "Ready: 57 points from 4 layers, with 3 ridge lines. " + ready3,
         true},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        Trv::Store fresh;
        // The table is const, so the steps are copied; the check goes in last to see the state
        // after the clicks.
        std::vector<Host::Action> steps = c.steps;
        steps.push_back(Check([&c](Dialog& d) {
            EXPECT_EQ(d.CurrentSeverity(), c.severity);
            EXPECT_EQ(MessageOf(d), c.message);
            EXPECT_EQ(ItemEnabled(d, Dialog::kMakeMesh), c.ready);
        }));
        // An empty name means that no file is opened, a leading slash marks a path written by this
        // test, and other names, gone.dxf included, go through DialogSurvey.
        const std::string path = c.file.empty() || c.file[0] == '/' ? c.file : DialogSurvey(c.file);
        RunDialog(fresh, path, steps);
        EXPECT_TRUE(Host::Errors().empty()) << (Host::Errors().empty() ? "" : Host::Errors().front());
    }
}

TEST_F(DialogChecks, PointsOnALineWithinARoundingSayWhyAndKeepMakeMeshOff)
{
    // Coordinates as a survey writes them: 102.7 is no double, so in floating
    // point these points are never quite on one line.
    auto survey = [](const std::vector<std::array<const char*, 2>>& xy) {
        // The points are written as DXF group pairs: 0 the entity type, 8 the layer, 10, 20 and 30
        // the X, Y and Z. Coordinates are passed as text so that the file holds the decimals
        // exactly as listed, without a trip through a double.
        std::string entities;
        // Heights run 50, 51, 52 and so on; equal ones could bring up the warning about a level
        // survey in place of the one expected.
        for (std::size_t k = 0; k < xy.size(); ++k)
            entities += "  0\nPOINT\n  8\nPTS\n 10\n" + std::string(xy[k][0]) + "\n 20\n" + xy[k][1] + "\n 30\n" +
                        std::to_string(50 + k) + "\n";
        return DxfSurvey(entities);
    };
    const std::string oneLine =
        "The points left after the filters lie on one line or on top of each other, so they can\u2019t make a mesh "
        "boundary. Turn on more layers or fewer filters.";
    const struct {
        const char* name;
        // Measured at right angles to the line, the point 102.7004, 203.2996 is about 0.56 mm away
        // and 105.4, 206.601 about 0.63 mm. The first must still count as on the line and the
        // second as off it, so a change to the tolerance has little room.
        std::vector<std::array<const char*, 2>> xy;
        Severity severity;
        std::string message;  // its start
        bool ready;
    } cases[] = {
        {"five on a line, x by 2.7 and y by 3.3",
         {{"100.0", "200.0"}, {"102.7", "203.3"}, {"105.4", "206.6"}, {"108.1", "209.9"}, {"110.8", "213.2"}},
         Severity::Warning,
         oneLine,
         false},
        // Off the line by less than half a millimetre each.
        {"near that line",
         {{"100.0", "200.0"},
          {"102.7004", "203.2996"},
          {"105.3997", "206.6004"},
          {"108.1002", "209.8998"},
          {"110.8", "213.2"}},
         Severity::Warning,
         oneLine,
         false},
        // The first point in the middle, the others on both sides of it.
        {"first in the middle",
         {{"105.4", "206.6"}, {"110.8", "213.2"}, {"100.0", "200.0"}, {"108.1", "209.9"}, {"102.7", "203.3"}},
         Severity::Warning,
         oneLine,
         false},
        // A whole millimetre off is off the line.
        {"one a millimetre off",
         {{"100.0", "200.0"}, {"102.7", "203.3"}, {"105.4", "206.601"}, {"108.1", "209.9"}, {"110.8", "213.2"}},
         Severity::Ready,
         "Ready: 5 points from 1 layer.",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kxvtest::TempDir dir;
        ASSERT_TRUE(WriteFile(dir / "line.dxf", survey(c.xy)));
        Trv::Store fresh;
        RunDialog(fresh, dir / "line.dxf", {Check([&c](Dialog& d) {
                      EXPECT_EQ(d.CurrentSeverity(), c.severity);
                      std::string shown;
                      for (const std::string& line : MessageBarLines(d))
                          shown += (shown.empty() ? "" : " ") + line;
                      // Just the start is compared, as the Ready text goes on with advice that the
                      // bar may shorten. If shown is shorter than the expected start, substr
                      // returns all of it and the check fails without throwing.
                      EXPECT_EQ(shown.substr(0, c.message.size()), c.message);
                      EXPECT_EQ(ItemEnabled(d, Dialog::kMakeMesh), c.ready);
                  })});
    }
    EXPECT_TRUE(Host::Errors().empty());
}

TEST_F(DialogChecks, TheSwapHintNamesTheSettingThatWouldBringTheSurveyHome)
{
    // The file's points lie about 5 km east and 1 km north of its origin.
    const std::string hint = "Check Swap X/Y: the survey lands about 5.7 km from the origin, but 0.0 km with Swap X/Y ";
    const struct {
        const char* name;
        // With the Survey Point at (-1000, -5000) the file's (5000, 1000) lands at (4000, -4000),
        // 5.66 km out; swapped first, it lands at the origin. The second case is the mirror:
        // swapped to (1000, 5000), moved by (-5000, -1000) to (-4000, 4000), and home without the
        // swap. With no offset both orders lie hypot(5000, 1000) = 5.1 km out, so no hint may
        // appear.
        std::vector<Host::Action> steps;
        std::string start;  // of the message
    } cases[] = {
        {"Survey Point made for Swap X/Y",
         {Host::Click(Dialog::kSurveyPoint)},
         hint + "on. The Survey Point was probably set with the other setting."},
        {"offsets made without it",
         {Host::Click(Dialog::kSwapXY), Host::Click(Dialog::kOffset), Host::Type(Dialog::kOffsetX, "-5000"),
          Host::Type(Dialog::kOffsetY, "-1000")},
         hint + "off. The offsets were probably made for the other setting."},
        // 5.1 km out either way: nothing to suggest.
        {"far both ways", {Host::Click(Dialog::kOffset)}, "Ready: 4 points from 1 layer."},
    };
    kxvtest::SetFrame(90, -1000, -5000, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Trv::Store fresh;
        std::vector<Host::Action> steps = c.steps;
        std::string message;
        steps.push_back(Check([&message](Dialog& d) { message = MessageOf(d); }));
        RunDialog(fresh, DialogSurvey("swapped.dxf"), steps);
        EXPECT_EQ(message.substr(0, c.start.size()), c.start) << message;
    }
}

TEST_F(DialogChecks, AnUnreadableSurveyPointBlocksOnlyItsOwnPlacement)
{
    HostApp::FailCall("ACAPI_GeoLocation_GetGeoLocation", APIERR_GENERAL, {{}, 0, -1});
    RunDialog(store, DialogSurvey("hill.dxf"),
              {Host::Click(Dialog::kSurveyPoint), Check([](Dialog& d) {
                   EXPECT_EQ(MessageOf(d), "Couldn\u2019t read the project\u2019s Survey Point. Use Automatic or "
                                           "Offset placement.");
                   EXPECT_EQ(ItemText(d, Dialog::kPlacementNote),
                             "Couldn\u2019t read the project\u2019s Survey Point.");
                   // Survey Point placement cannot work without the values, but one click on
                   // Automatic must make the same dialog ready again.
                   EXPECT_FALSE(d.IsReady());
               }),
               Host::Click(Dialog::kAutomatic), Check([](Dialog& d) { EXPECT_TRUE(d.IsReady()); })});
}

// At 90° minus the centre would bring the survey to the origin. Turned by 60° first, a centre
// about 2864 km out is left a chord of 2 x 2864 x sin 30° = 2864 km away by the same values, so
// the message has to suggest others.
TEST_F(DialogChecks, AFarSurveyPointAtATurnedProjectNorthSuggestsValuesThatBringTheSurveyHome)
{
    // Minus the survey's centre: right for Project North 90°, far off once the survey is turned by 60°.
    kxvtest::SetFrame(30, -2600035, -1200026, -430);
    long e = 0, n = 0;
    RunDialog(store, DialogSurvey("hill.dxf"),
              {Host::Click(Dialog::kSurveyPoint), Check([&](Dialog& d) {
                   const std::string text = MessageOf(d);
                   // The search includes the "to", because the message uses "about" earlier for
                   // the distance.
                   const std::size_t at = text.find("to about ");
                   ASSERT_NE(at, std::string::npos) << text;
                   ASSERT_EQ(std::sscanf(text.c_str() + at, "to about %ld and %ld in Location Settings", &e, &n), 2)
                       << text;
                   EXPECT_NE(e, -2600035);
                   // The suggested values are put in while the dialog is open; going to Automatic
                   // and back to Survey Point makes it place the survey anew with them.
                   kxvtest::SetFrame(30, static_cast<double>(e), static_cast<double>(n), -430);
               }),
               Host::Click(Dialog::kAutomatic), Host::Click(Dialog::kSurveyPoint), Check([](Dialog& d) {
                   ASSERT_TRUE(d.IsReady()) << MessageOf(d);
                   double sx = 0, sy = 0;
                   for (const Trv::DialogArt::ScenePoint& p : d.Scene().points) {
                       sx += p.x;
                       sy += p.y;
                   }
                   const double count = static_cast<double>(d.Scene().points.size());
                   // The suggestion comes in whole metres, so rounding can leave up to 0.5 m on
                   // each axis, about 0.71 m together; 1.0 allows for that.
                   EXPECT_LT(std::hypot(sx / count, sy / count), 1.0);
               })});
}

TEST_F(DialogChecks, ATurnedProjectNorthNamesBothAxes)
{
    API_GeoLocation geo;
    // Same file and click as in the table's "far, offset" case, but with another project north:
    // the survey's X and Y are turned against the project's axes, so the message no longer blames
    // one field alone.
    geo.projectNorth = 0.0;
    HostApp::SetGeoLocation(geo);
    RunDialog(store, DialogSurvey("far-east.dxf"), {Host::Click(Dialog::kOffset), Check([](Dialog& d) {
                                                        EXPECT_EQ(MessageOf(d),
                                                                  "After the offset the survey is still about 340 km "
                                                                  "from the origin. Check the X and Y values.");
                                                    })});
}

TEST_F(DialogChecks, OffsetsAreReadOnlyInOffsetPlacementAndKeyByKey)
{
    RunDialog(store, DialogSurvey("hill.dxf"),
              {
                  // Automatic: the fields are read-outs and cannot be typed into.
                  Check([](Dialog& d) {
                      EXPECT_FALSE(ItemEnabled(d, Dialog::kOffsetX));
                      EXPECT_EQ(ItemText(d, Dialog::kOffsetX), "-2600034.439");
                  }),
                  Host::Click(Dialog::kOffset),
                  Check([](Dialog& d) {
                      EXPECT_TRUE(ItemEnabled(d, Dialog::kOffsetX));
                      // The worked-out value must not leak into the typed setting, or choosing
                      // Offset would silently start from it.
                      EXPECT_EQ(ItemText(d, Dialog::kOffsetX), "0");  // the stored text
                      EXPECT_FALSE(ItemVisible(d, Dialog::kBadOffsetMark));
                  }),
                  // Each key re-plans: the lone minus sign is not a number yet.
                  Host::KeyIn(Dialog::kOffsetX, "\u2212"),
                  Check([](Dialog& d) {
                      EXPECT_EQ(d.CurrentSeverity(), Severity::Error);
                      EXPECT_TRUE(ItemVisible(d, Dialog::kBadOffsetMark));
                      EXPECT_EQ(d.FindItem(Dialog::kBadOffsetMark)->rect.GetLeft(), 30 + 162);
                  }),
                  Host::KeyIn(Dialog::kOffsetX, "\u22122600000,5"),
                  Host::Type(Dialog::kOffsetY, "  -1200000\t"),
                  Host::Type(Dialog::kOffsetZ, ""),  // empty reads as 0
                  Check([](Dialog& d) {
                      EXPECT_TRUE(d.IsReady()) << MessageOf(d);
                      EXPECT_FALSE(ItemVisible(d, Dialog::kBadOffsetMark));
                      // The comma must be read as the decimal point: cut off there, the offset
                      // would be -2600000 and miss by 0.5, far beyond the 1e-9 allowed.
                      EXPECT_NEAR(d.CurrentPlan().givenOffset.x, -2600000.5, 1e-9);
                  }),
                  // Leaving Offset keeps the typed texts; coming back shows them.
                  Host::Click(Dialog::kAutomatic),
                  Check([](Dialog& d) { EXPECT_EQ(d.Settings().offsetX, "\u22122600000,5"); }),
                  Host::Click(Dialog::kOffset),
                  Check([](Dialog& d) { EXPECT_EQ(ItemText(d, Dialog::kOffsetX), "\u22122600000,5"); }),
              });
    // The store keeps text, not numbers, so blanks and the user's own sign and comma survive the
    // round trip.
    EXPECT_EQ(store.offsetY, "  -1200000\t");  // saved as typed when the dialog closed
}

TEST(DialogNumbers, ReadDoubleTakesOneWholeFiniteNumber)
{
    const struct {
        // Comma and point both serve as the decimal mark, one per number: "1,000.5" has two and is
        // refused instead of being read with a thousands separator. Blank text counts as a given
        // 0.
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"12,5", true, 12.5},    {" \t\u2212556610,2 ", true, -556610.2},
        {"", true, 0.0},         {" \t", true, 0.0},
        {"+5", true, 5.0},       {"1e3", true, 1000.0},
        {"1.2.3", false, 7.0},   {"1 000", false, 7.0},
        {"1,000.5", false, 7.0}, {"12m", false, 7.0},
        {"1e999", false, 7.0},  // out of range: never an infinite offset
        {"inf", false, 7.0},     {"nan", false, 7.0},
        {"-", false, 7.0},
    };
    for (const auto& c : cases) {
        // No accepted row yields 7.0, so the rejected rows can show that a failed read leaves the
        // caller's value untouched, not set to 0.
        double value = 7.0;
        EXPECT_EQ(Trv::ReadDouble(c.text, value), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
}

TEST(DialogTexts, LayerNamesShowEveryBadByteAsAReplacementCharacter)
{
    // Replacement goes byte by byte: E2 82 lacks its third byte and gives two marks, the surrogate
    // U+D800 written as ED A0 80 gives three. The overlong E0 9F BF would mean U+07FF, which
    // already has the two-byte form DF BF, and F4 90 80 80 would mean U+110000.
    const struct {
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"C\xD4TE", "C\uFFFDTE"},                // Windows code page 1252
        {"\xC3\xA9t\xC3\xA9", "\u00E9t\u00E9"},  // valid UTF-8 stays
        {"A\xE2\x82", "A\uFFFD\uFFFD"},          // cut short
        {"\xC0\xAF", "\uFFFD\uFFFD"},            // overlong
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // a surrogate
        {"\xF0\x9F\x98\x80", "\U0001F600"},
        // the edges of each length: first and last valid, and one past
        {"\xC2\x80\xDF\xBF", "\u0080\u07FF"},
        {"\xE0\xA0\x80", "\u0800"},
        {"\xE0\x9F\xBF", "\uFFFD\uFFFD\uFFFD"},  // overlong
        {"\xED\x9F\xBF", "\uD7FF"},
        {"\xF0\x90\x80\x80", "\U00010000"},
        {"\xF0\x8F\xBF\xBF", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // overlong
        {"\xF4\x8F\xBF\xBF", "\U0010FFFF"},
        {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
    };
    for (const auto& c : cases)
        EXPECT_EQ(Trv::DisplayUtf8(c.bytes), c.shown);
    // Backslash and slash both end a folder name, so a Windows path gives its last part here too.
    EXPECT_EQ(Trv::FileNameOf("C:\\surveys\\site.dxf"), "site.dxf");
    EXPECT_EQ(Trv::FileNameOf("site.dxf"), "site.dxf");
    // A path that ends in a separator has an empty file name, not the name of its last folder.
    EXPECT_EQ(Trv::FileNameOf("/surveys/"), "");
    EXPECT_EQ(Trv::FolderOf("C:\\surveys\\site.dxf"), "C:\\surveys");
    EXPECT_EQ(Trv::FolderOf("/surveys/2026/site.dxf"), "/surveys/2026");
    EXPECT_EQ(Trv::FolderOf("site.dxf"), "");
}

}  // namespace
