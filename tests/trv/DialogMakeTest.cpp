// Making the mesh from the import dialog: the warning before a turn or a
// replaced Survey Point, the build with its report line and last result, the
// accepting close, a failure that keeps the dialog open, and Undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "DialogRun.h"
#include "GeoScenario.h"
#include "api/Elements.h"
#include "api/Undo.h"
#include "app/Host.h"
#include "seams/Clock.h"
#include "support/TempDir.h"
#include "trv/SurveyFrame.h"

namespace {

using namespace kxvtest;
namespace Host = DG::Host;
using Dialog = Trv::TerrivoDialog;

// The framework builds a new fixture for each test, so `store` starts out empty there. It keeps
// what a run leaves in it, so a test that runs the dialog twice with it carries the first run's
// settings and result into the second. Tests that loop over cases use a store of their own inside
// the loop.
class DialogMake : public testing::Test {
protected:
    void SetUp() override { BootForDialog(); }
    // One test below freezes the clocks. Resetting them here also covers a test that a failed
    // ASSERT ends early, so the next test does not start on a stopped clock.
    void TearDown() override { Seams::ResetClocks(); }
    Trv::Store store;
};

TEST_F(DialogMake, AMadeMeshClosesTheDialogAndLeavesItsResultForThePage)
{
    // The make-mesh button and Enter make the mesh alike.
    for (const auto& [how, make] : {std::pair<const char*, Host::Action>{"the button", Host::Click(Dialog::kMakeMesh)},
                                    {"Enter", Host::Enter()}}) {
        SCOPED_TRACE(how);
        // The boot in SetUp serves only the first pass. Booting again gives Enter an empty project
        // too; otherwise the mesh, alert and undo counts below would include what the button left
        // behind.
        BootForDialog();
        // This hides the fixture's store, so the result read below can only come from this pass.
        Trv::Store store;
        // The survey lies near the origin and the Survey Point is at zero: nothing to confirm.
        const bool accepted = RunDialog(store, DialogSurvey("hill.dxf"), {make});
        EXPECT_TRUE(accepted);
        EXPECT_TRUE(Host::Alerts().empty());
        ASSERT_EQ(HostApp::Meshes().size(), 1u);
        const std::vector<HostApp::ReportLine> report = HostApp::ReportLines();
        ASSERT_FALSE(report.empty());
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix. The same form is used throughout these tests wherever the rest of a text varies
        // or is checked elsewhere.
        EXPECT_EQ(report.back().text.rfind("Terrivo: Mesh created on the layer", 0), 0u) << report.back().text;
        const Trv::LastResult& last = store.lastResult;
        EXPECT_GT(last.made, 0);
        EXPECT_EQ(last.file, "hill.dxf");
        EXPECT_EQ(last.layer, "Archicad Layer");
        EXPECT_GT(last.points, 2);
        // No placement was chosen, so 0 stands for the automatic one. The tests that click Survey
        // Point read 2 here.
        EXPECT_EQ(last.placement, 0);
        // Undo takes the Survey Point, then the mesh back.
        EXPECT_EQ(HostApp::UndoSteps(),
                  (std::vector<std::string>{"Terrivo - Create Mesh", "Terrivo - Set Survey Point"}));
        // The import is two undo steps, listed oldest first, so the mesh is gone only after the
        // second Undo. Checking the mesh after one Undo would still find it.
        EXPECT_TRUE(HostApp::Undo());
        EXPECT_TRUE(HostApp::Undo());
        EXPECT_TRUE(HostApp::Meshes().empty());
    }
}

// The faulty point must be missing from everything the user sees: the bar and the report tell of
// it, while the file card, the Survey Point, the outline and the stored result all count four
// points.
TEST_F(DialogMake, APointWhoseEastingIsNoNumberIsLeftOutSaidAndNotMeshed)
{
    // A UTM survey's four corners and a fifth point whose Easting a broken
    // exporter wrote as "nan" (line 50). Read as 0, it would stretch the mesh
    // 2,600 km west to the origin under a Ready bar.
    TempDir dir;
    const std::string utm = dir / "utm.dxf";
    ASSERT_TRUE(
        WriteFile(utm,
                  DxfSurvey(DxfPoint("GROUND", 2600000, 1200000, 400) + DxfPoint("GROUND", 2600040, 1200000, 401) +
                            DxfPoint("GROUND", 2600040, 1200030, 402) + DxfPoint("GROUND", 2600000, 1200030, 401.5) +
                            "  0\nPOINT\n  8\nGROUND\n 10\nnan\n 20\n1200015.0\n 30\n401.0\n")));
    const std::string said =
        "\u201cutm.dxf\u201d has 1 point whose position or height isn\u2019t a number (line 50); it "
        "is left out.";
    const bool accepted =
        RunDialog(store, "",
                  {Host::Click(Dialog::kOpen), Host::Choose({utm}), Check([&said](Dialog& d) {
                       // The bar breaks the sentence into lines to fit its width. Joining them
                       // with single spaces gives the sentence back, so the check does not depend
                       // on where the breaks fall.
                       std::string shown;
                       for (const std::string& line : MessageBarLines(d))
                           shown += (shown.empty() ? "" : " ") + line;
                       EXPECT_EQ(shown, said);
                       // The bar's severity shows only as a colour, so the test draws the bar and
                       // takes the fill of the first polygon. The ASSERT keeps `bar[0]` from being
                       // read when nothing was drawn.
                       const auto bar = Host::DrawUserItem(d, Dialog::kMessageBar).Polygons();
                       ASSERT_FALSE(bar.empty());
                       EXPECT_EQ(bar[0].fill.GetStartColor(), Trv::DialogArt::CurrentTheme(d).barWarningFill);
                       EXPECT_EQ(DrawnTexts(d, Dialog::kFileCard).at(1), "1 layer \u00B7 4 points \u00B7 4 vertices");
                       // A warning does not block the build: four good points remain, and the
                       // click that follows depends on this button being enabled.
                       EXPECT_TRUE(ItemEnabled(d, Dialog::kMakeMesh));
                   }),
                   Host::Click(Dialog::kMakeMesh)});
    EXPECT_TRUE(accepted);
    std::vector<std::string> report;
    // Only lines that begin with the add-on's name are kept, so the count of two below means
    // exactly one notice and one result, whatever else the host has reported.
    for (const HostApp::ReportLine& line : HostApp::ReportLines())
        if (line.text.rfind("Terrivo", 0) == 0)
            report.push_back(line.text);
    ASSERT_EQ(report.size(), 2u);
    // The report repeats the bar's sentence word for word behind its prefix, and it comes before
    // the result line.
    EXPECT_EQ(report[0], "Terrivo: " + said);
    // Centred on the four corners, not on a point 2,600 km away.
    EXPECT_NE(report[1].find("Survey Point set to X \u22122600020.000, Y \u22121200015.000"), std::string::npos)
        << report[1];
    // The corners run from 2600000 to 2600040 and from 1200000 to 1200030, so their middle is
    // 2600020, 1200015, and the Survey Point gets those values with a minus sign.
    const std::vector<HostApp::MeshRecord> meshes = HostApp::Meshes();
    ASSERT_EQ(meshes.size(), 1u);
    // Starting from plus and minus infinity lets the first corner set both ends. An empty polygon
    // would leave the difference at minus infinity and fail the check instead of passing by
    // chance.
    double low = HUGE_VAL, high = -HUGE_VAL;
    for (const API_Coord& c : meshes[0].polygon) {
        low = std::min(low, c.x);
        high = std::max(high, c.x);
    }
    // The outline is as wide as the four corners, 2600040 − 2600000 = 40 m. A fifth point read as
    // 0 would make it about 2,600,040 m wide.
    EXPECT_EQ(high - low, 40.0);
    EXPECT_EQ(store.lastResult.points, 4);
}

TEST_F(DialogMake, TurningToProjectNorthAsksFirstAndCancelChangesNothing)
{
    // The arguments are Project North in degrees, then the Survey Point's Easting, Northing and
    // Elevation. At 30° the terrain has to turn, and the Survey Point is not at zero, so the one
    // alert must speak of both.
    kxvtest::SetFrame(30, 1000, 2000, 5);
    // Offsets that bring the hillside near the origin once it is turned.
    const std::vector<Host::Action> offset = {Host::Click(Dialog::kOffset), Host::Type(Dialog::kOffsetX, "-2600000"),
                                              Host::Type(Dialog::kOffsetY, "-1200000")};
    // The name is both the trace label and the first word of the expected alert text. An empty
    // list of steps leaves the dialog on its automatic placement.
    for (const auto& [placing, name] : {std::pair<std::vector<Host::Action>, std::string>{{}, "Automatic"},
                                        std::pair{offset, std::string("Offset")}}) {
        SCOPED_TRACE(name);
        Trv::Store fresh;
        // The host is booted once for both passes, so its alerts add up. Counting from here shows
        // that each pass raises exactly one.
        const std::size_t before = Host::Alerts().size();
        std::vector<Host::Action> steps = placing;
        // The answer follows the click that raises the alert. Button 2 cancels and button 1
        // continues, as the tests that do make a mesh show. After a cancelled alert the dialog
        // must still be running, so it takes a separate click on Cancel to close it.
        steps.insert(steps.end(), {Host::Click(Dialog::kMakeMesh), Host::AnswerAlert(2),
                                   Check([](Dialog& d) { EXPECT_TRUE(d.IsRunning()); }), Host::Click(Dialog::kCancel)});
        const bool accepted = RunDialog(fresh, DialogSurvey("hill.dxf"), steps);
        EXPECT_FALSE(accepted);
        ASSERT_EQ(Host::Alerts().size(), before + 1);
        const Host::AlertRecord& alert = Host::Alerts().back();
        EXPECT_EQ(alert.kind, "warning");
        EXPECT_EQ(alert.large.ToUtf8(), "This project\u2019s Project North is 30\u00b0.");
        const std::string text = alert.small.ToUtf8();
        // The check stops at the opening bracket. The coordinates quoted after it are compared in
        // the test on how the texts quote the Survey Point.
        EXPECT_EQ(text.rfind(name + " placement assumes 90\u00b0 (north up). Continue to turn the terrain to "
                                    "Project North, or cancel and use Survey Point placement. Continuing also "
                                    "replaces the project\u2019s Survey Point (now ",
                             0),
                  0u)
            << text;
        EXPECT_EQ(alert.buttons.size(), 2u);
        EXPECT_TRUE(HostApp::Meshes().empty());
        // A cancelled alert must leave no trace in the stored result either; `made` is above 0
        // only after a mesh was made.
        EXPECT_EQ(fresh.lastResult.made, 0);
    }
}

TEST_F(DialogMake, ReplacingTheSurveyPointAsksOnceAndTheAnsweringKeyDoesNotAskAgain)
{
    // At 90° nothing has to turn, so the Survey Point away from zero is the only reason to ask.
    kxvtest::SetFrame(90, 1000, 2000, 5);
    // With the clocks stopped, no time passes between the answer and the Enter after it, however
    // slow the machine is. Only the step of 600 ms below takes the dialog past its half second.
    Seams::FreezeClocks();
    const bool accepted = RunDialog(store, DialogSurvey("hill.dxf"),
                                    {Host::Click(Dialog::kMakeMesh), Host::AnswerAlert(2),
                                     // The Enter that answered the alert arrives within half a second: ignored.
                                     Host::Enter(), Check([](Dialog& d) { EXPECT_TRUE(d.IsRunning()); }),
                                     Host::Call([] { Seams::MoveClocks(std::chrono::milliseconds(600)); }),
                                     Host::Click(Dialog::kMakeMesh), Host::AnswerAlert(1)});
    EXPECT_TRUE(accepted);
    // There are two alerts for two clicks on the button. Had the Enter in between counted as a
    // press of the default button, it would have raised another one.
    ASSERT_EQ(Host::Alerts().size(), 2u);
    EXPECT_EQ(Host::Alerts()[0].large.ToUtf8(), "This replaces the project\u2019s Survey Point.");
    EXPECT_EQ(Host::Alerts()[0].small.ToUtf8().rfind("It is now at ", 0), 0u);
    EXPECT_EQ(HostApp::Meshes().size(), 1u);
    EXPECT_TRUE(store.lastResult.surveyPointSet);
}

TEST_F(DialogMake, SurveyPointPlacementNeverAsks)
{
    // The Survey Point is far from zero here, yet this placement only reads it and replaces
    // nothing, so there is nothing to confirm.
    kxvtest::SetFrame(90, -2600000, -1200000, -400);  // set by an earlier import; Automatic would ask
    const bool accepted =
        RunDialog(store, DialogSurvey("hill.dxf"), {Host::Click(Dialog::kSurveyPoint), Host::Click(Dialog::kMakeMesh)});
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(Host::Alerts().empty());
    EXPECT_EQ(store.lastResult.placement, 2);
    EXPECT_FALSE(store.lastResult.surveyPointSet);
}

TEST_F(DialogMake, SurveyPointPlacementNeverMovesTheSurveyPointEvenWhenItsTransformationDisagrees)
{
    // The transformation places the survey origin 50 m east of the stored
    // Survey Point: the mesh follows the transformation, the Survey Point stays.
    TempDir dir;
    const std::string near = dir / "near.dxf";
    ASSERT_TRUE(WriteFile(near, DxfSurvey(DxfPoint("P", 0, 0, 1) + DxfPoint("P", 30, 0, 2) + DxfPoint("P", 30, 20, 3) +
                                          DxfPoint("P", 0, 20, 2))));
    kxvtest::SetFrame(90, 100, 200, 3);
    // The matrix is given as three rows of four, with no turn and the shift at the end of each
    // row. The shifts for Y and Z match the stored 200 and 3 with the sign reversed; the one for X
    // is −150 against a stored 100, which makes the 50 m of disagreement.
    HostApp::OverrideSurveyPointTransformation({1, 0, 0, -150, 0, 1, 0, -200, 0, 0, 1, -3});
    const bool accepted = RunDialog(store, near, {Host::Click(Dialog::kSurveyPoint), Host::Click(Dialog::kMakeMesh)});
    // The override is lifted before the checks, because a failing ASSERT leaves the test at once
    // and would otherwise leave it switched on.
    HostApp::ClearSurveyPointTransformationOverride();
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(Host::Alerts().empty());
    ASSERT_EQ(HostApp::Meshes().size(), 1u);
    const API_GeoLocation geo = HostApp::GeoLocation();
    EXPECT_EQ(geo.surveyPointEasting, 100);
    EXPECT_EQ(geo.surveyPointNorthing, 200);
    EXPECT_EQ(geo.surveyPointElevation, 3);
    // One step only: setting the Survey Point would have added a second, as the automatic import
    // does.
    EXPECT_EQ(HostApp::UndoSteps(), std::vector<std::string>{"Terrivo - Create Mesh"});
    const std::string report = HostApp::ReportLines().back().text;
    EXPECT_EQ(report.rfind("Terrivo: Mesh created", 0), 0u) << report;
    EXPECT_EQ(report.find("Survey Point"), std::string::npos) << report;
    EXPECT_FALSE(store.lastResult.surveyPointSet);
}

TEST_F(DialogMake, ASurveyPointSetByATurnedAutomaticImportPlacesTheSurveyThereAgain)
{
    // The Survey Point starts at zero, so the values the second import reads can only be those the
    // first one stored. The alert in the first run comes from the turn alone.
    kxvtest::SetFrame(30, 0, 0, 0);
    std::vector<Trv::DialogArt::ScenePoint> first, second;
    // This makes a step that copies the scene's points while the dialog is open. The target is
    // held by reference, so it has to outlive the run, as both vectors do.
    auto keep = [](std::vector<Trv::DialogArt::ScenePoint>& points) {
        return Check([&points](Dialog& d) { points = d.Scene().points; });
    };
    // The points are kept before the click on the button, since the scene belongs to the dialog
    // and the accepted run closes it.
    ASSERT_TRUE(RunDialog(store, DialogSurvey("hill.dxf"),
                          {keep(first), Host::Click(Dialog::kMakeMesh), Host::AnswerAlert(1)}));
    // The host is not booted in between, so the Survey Point set by the first run is still there.
    // No answer is queued, as this placement does not ask.
    ASSERT_TRUE(RunDialog(store, DialogSurvey("hill.dxf"),
                          {Host::Click(Dialog::kSurveyPoint), keep(second), Host::Click(Dialog::kMakeMesh)}));
    EXPECT_EQ(store.lastResult.placement, 2);
    EXPECT_EQ(HostApp::Meshes().size(), 2u);
    // Both place every point alike, up to the millimetre rounding.
    ASSERT_EQ(second.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_NEAR(second[i].x, first[i].x, 0.0015) << i;
        EXPECT_NEAR(second[i].y, first[i].y, 0.0015) << i;
        EXPECT_NEAR(second[i].z, first[i].z, 0.0015) << i;
    }
}

TEST_F(DialogMake, AtATurnedProjectNorthEveryTextQuotesTheSurveyPointAsLocationSettingsHoldsIt)
{
    kxvtest::SetFrame(30, 1000, 2000, 5);
    // These are the plain values from the frame above. Turned by the 60° between 30° and 90° they
    // would read quite differently, so a text that quotes the turned position fails.
    const std::string before = "Easting 1000.000, Northing 2000.000, Elevation 5.000";
    ASSERT_TRUE(RunDialog(store, DialogSurvey("hill.dxf"),
                          {Host::Click(Dialog::kSurveyPoint), Check([](Dialog& d) {
                               EXPECT_EQ(ItemText(d, Dialog::kOffsetX), "1000.000");
                               EXPECT_EQ(ItemText(d, Dialog::kOffsetY), "2000.000");
                               EXPECT_EQ(ItemText(d, Dialog::kOffsetZ), "5.000");
                           }),
                           Host::Click(Dialog::kAutomatic), Host::Click(Dialog::kMakeMesh), Host::AnswerAlert(1)}));
    ASSERT_EQ(Host::Alerts().size(), 1u);
    const std::string warning = Host::Alerts()[0].small.ToUtf8();
    EXPECT_NE(warning.find("(now " + before + ")"), std::string::npos) << warning;

    const API_GeoLocation now = HostApp::GeoLocation();
    const std::string after =
        Trv::MeshBuilder::LocationText({now.surveyPointEasting, now.surveyPointNorthing, now.surveyPointElevation, -1});
    const std::string result = HostApp::ReportLines().back().text;
    EXPECT_NE(result.find("\nSurvey Point set to " + after + " (Location Settings, Project North 30\u00b0).\n"),
              std::string::npos)
        << result;
    EXPECT_NE(result.find("\nIt was " + before + " before;"), std::string::npos) << result;
}

TEST_F(DialogMake, AFailedBuildKeepsTheDialogOpenWithTheErrorUntilTheNextChange)
{
    // From here on the host refuses to create an element, so the build fails after the click
    // although the survey itself is fine.
    HostApp::FailCall("ACAPI_Element_Create", APIERR_GENERAL, {"", 0, -1});
    std::string error;
    const bool accepted =
        RunDialog(store, DialogSurvey("hill.dxf"),
                  {Host::Click(Dialog::kMakeMesh), Check([&](Dialog& d) {
                       EXPECT_TRUE(d.IsRunning());
                       // The message is read while the dialog is open and kept outside it, for the
                       // comparison after the change and with the report once the dialog has
                       // closed.
                       error = MessageOf(d);
                       EXPECT_EQ(d.CurrentSeverity(), Trv::DialogArt::Error);
                   }),
                   Host::Click(Dialog::kSwapXY), Check([&](Dialog& d) { EXPECT_NE(MessageOf(d), error); }),
                   Host::Click(Dialog::kCancel)});
    EXPECT_FALSE(accepted);
    EXPECT_FALSE(error.empty());
    const std::vector<HostApp::ReportLine> report = HostApp::ReportLines();
    ASSERT_FALSE(report.empty());
    // The user finds the same sentence in the report as in the bar, marked there as an error.
    EXPECT_EQ(report.back().text, "Terrivo ERROR: " + error);
    EXPECT_TRUE(HostApp::Meshes().empty());
    EXPECT_EQ(store.lastResult.made, 0);
}

// A failed build's error stays in the message bar until the user changes
// something the mesh is made from; looking at the survey differently does not.
TEST_F(DialogMake, EveryChangeAfterAFailedBuildTakesItsErrorOffTheMessageBarAndAViewKeepsIt)
{
    // The failure is set once and serves each pass of the loop, since each case needs its own
    // failed build. It is lifted after the loop.
    HostApp::FailCall("ACAPI_Element_Create", APIERR_GENERAL, {"", 0, -1});
    const std::string hill = DialogSurvey("hill.dxf");
    // The step picks the scene's first point, whatever the file holds, by clicking the pixel where
    // the Top view draws it. It needs pick mode to be on already. The check that Offset is now
    // chosen proves the click hit the point.
    const Host::Action pickAPoint = Check([](Dialog& d) {
        const Trv::DialogArt::ScenePoint s = d.Scene().points.at(0);
        const Pixel p = TopPixel(d, s.x, s.y);
        EXPECT_TRUE(Host::Apply(d, Host::MouseDown(Dialog::kTopView, p.x, p.y)));
        EXPECT_TRUE(ItemChecked(d, Dialog::kOffset));
    });
    // In `cleared`, true means that the error must go. The first and the last case share their
    // opening click: pick mode alone changes nothing in the mesh, while the point picked with it
    // moves the origin.
    const struct {
        const char* name;
        std::vector<Host::Action> before;  // the state the failed build starts from
        std::vector<Host::Action> change;
        bool cleared;
    } cases[] = {
        {"an origin picked", {}, {Host::Click(Dialog::kPickOrigin), pickAPoint}, true},
        {"another placement", {}, {Host::Click(Dialog::kOffset)}, true},
        {"an offset typed", {Host::Click(Dialog::kPickOrigin), pickAPoint}, {Host::Type(Dialog::kOffsetZ, "-1")}, true},
        {"a type hidden", {}, {Host::Click(Dialog::kShowPoints)}, true},
        {"a layer unticked", {}, {Host::ListClick(Dialog::kLayerList, 1, 1)}, true},
        {"the master tick", {}, {Host::HeaderClick(Dialog::kLayerList, 1)}, true},
        {"every layer unticked", {}, {Host::Click(Dialog::kTickNone)}, true},
        {"zero heights kept", {}, {Host::Click(Dialog::kIgnoreZeroZ)}, true},
        {"bays trimmed", {}, {Host::Click(Dialog::kTrimBays)}, true},
        {"the file opened again", {}, {Host::Click(Dialog::kOpen), Host::Choose({hill})}, true},
        {"a sort", {}, {Host::HeaderClick(Dialog::kLayerList, 2)}, false},
        {"a zoom", {}, {Host::Click(Dialog::kTopZoomIn)}, false},
        {"a view mode", {}, {Host::Pick(Dialog::kViewMode, 3)}, false},
        {"pick mode alone", {}, {Host::Click(Dialog::kPickOrigin)}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        std::vector<Host::Action> steps = c.before;
        steps.push_back(Host::Click(Dialog::kMakeMesh));
        // Only the bar's first line is kept, which is why the report further down is compared by
        // its beginning and not as a whole.
        steps.push_back(Check([&error](Dialog& d) { error = MessageBarLines(d).at(0); }));
        steps.insert(steps.end(), c.change.begin(), c.change.end());
        steps.push_back(Check([&](Dialog& d) {
            EXPECT_TRUE(d.IsRunning());
            // One check covers both kinds of case: the line must still equal the error exactly
            // when the change is not supposed to clear it.
            EXPECT_EQ(MessageBarLines(d).at(0) == error, !c.cleared) << MessageBarLines(d).at(0);
        }));
        // A new store keeps one case's unticked types, offsets or placement from becoming the
        // starting state of the next.
        Trv::Store fresh;
        RunDialog(fresh, hill, steps);
        const std::string report = HostApp::ReportLines().back().text;
        EXPECT_EQ(report.rfind("Terrivo ERROR: " + error, 0), 0u) << report;
    }
    HostApp::ClearFailures();
}

}  // namespace
