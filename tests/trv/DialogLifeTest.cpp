// The import dialog as a whole window and Terrivo's way into it: the layout
// and resizing, the close rules of Enter, Esc and Cancel, the view buttons,
// and the module that opens the dialog, reads and saves "settings.json".
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "DialogRun.h"
#include "api/Elements.h"
#include "app/Host.h"
#include "core/EventLog.h"
#include "core/LegacyDetector.h"
#include "core/Settings.h"
#include "core/SupportFolder.h"
#include "shell/ModalScope.h"
#include "support/TempDir.h"
#include "trv/GuideLink.h"
#include "trv/ui/TrvModule.h"

namespace {

using namespace kxvtest;
namespace Host = DG::Host;
using Dialog = Trv::TerrivoDialog;

// Takes a width and height, while DG::Rect is built from its right and bottom edges. At(920, 637,
// 148, 28) gives Rect(920, 637, 1068, 665), so the expectations below read as position and size.
DG::Rect At(short x, short y, short w, short h)
{
    // Adding two shorts yields an int, so each sum is cast back. The sums have to stay within the
    // range of a short.
    return DG::Rect(x, y, static_cast<short>(x + w), static_cast<short>(y + h));
}
// The result of FindItem is dereferenced without a check, so the item has to exist in the dialog.
DG::Rect RectOf(Dialog& d, short item) { return d.FindItem(item)->rect; }

// GoogleTest builds a new fixture for each test, so options changed in one store don't reach the
// next test. RunDialog works on this store, and what a run changed can be read from it afterwards.
class DialogLife : public testing::Test {
protected:
    void SetUp() override { BootForDialog(); }
    // Runs after a failed test as well, so the address set by the guide test doesn't stay in force
    // for later ones.
    void TearDown() override { Trv::GuideLink::TestHooks::Reset(); }
    Trv::Store store;
};

// Three sizes in one run: as opened, enlarged, and asked to go below the minimum. The steps share
// one dialog, so the last check also shows that the layout returns to its start after growing.
TEST_F(DialogLife, TheLayoutGivesExtraHeightToBothPreviewsAndKeepsItsMinimum)
{
    RunDialog(store, DialogSurvey("hill.dxf"),
              {Check([](Dialog& d) {
                   // The bottom row is anchored to the right: Cancel ends at 822 + 90 = 912, 8
                   // before Make Mesh, which ends at 1068, 12 short of the 1080 width.
                   EXPECT_EQ(RectOf(d, Dialog::kMakeMesh), At(920, 637, 148, 28));
                   EXPECT_EQ(RectOf(d, Dialog::kCancel), At(822, 637, 90, 28));
                   EXPECT_EQ(RectOf(d, Dialog::kLayerList), At(12, 184, 600, 194));
                   EXPECT_EQ(RectOf(d, Dialog::kTopView), At(628, 44, 440, 268));
                   EXPECT_EQ(RectOf(d, Dialog::kView3D), At(628, 344, 440, 268));
                   // The message bar fills what the buttons leave: 12 + 802 = 814, again 8 before
                   // Cancel.
                   EXPECT_EQ(RectOf(d, Dialog::kMessageBar), At(12, 634, 802, 34));
                   EXPECT_EQ(d.GetMinClientWidth(), 1080);
               }),
               Host::Resize(1301, 801),  // 121 more: 60 to the Top view, 61 to the 3D view
               Check([](Dialog& d) {
                   // The width grows by 1301 - 1080 = 221, and both previews take all of it: 440 +
                   // 221 = 661. The height is shared instead, and the odd pixel of 121 goes to the
                   // lower preview.
                   EXPECT_EQ(RectOf(d, Dialog::kTopView), At(628, 44, 661, 328));
                   // The top moves down by the 60 the Top view gained, 344 + 60 = 404, and the
                   // bottom by the full 121, from 612 to 404 + 329 = 733.
                   EXPECT_EQ(RectOf(d, Dialog::kView3D), At(628, 404, 661, 329));
                   // The button row sits between the previews: the Top view ends at 44 + 328 =
                   // 372, the row runs from 376 to 400 and the 3D view starts at 404. This group
                   // keeps its distance from the right edge.
                   EXPECT_EQ(RectOf(d, Dialog::kTurnLeft), At(1301 - 256, 376, 24, 24));
                   // The Top view's own buttons keep their x and only move down with the split.
                   EXPECT_EQ(RectOf(d, Dialog::kTopZoomOut), At(682, 376, 24, 24));
                   EXPECT_EQ(RectOf(d, Dialog::kViewMode), At(1301 - 124, 376, 112, 24));
                   EXPECT_EQ(RectOf(d, Dialog::kMakeMesh), At(1141, 758, 148, 28));
                   EXPECT_EQ(RectOf(d, Dialog::kCancel), At(1043, 758, 90, 28));
                   // The layer list alone takes up the extra height in the left column, 194 + 121
                   // = 315. Everything below it keeps its size and its distance from the bottom.
                   EXPECT_EQ(RectOf(d, Dialog::kLayerList), At(12, 184, 600, 315));
                   EXPECT_EQ(RectOf(d, Dialog::kIgnoreZeroZ), At(204, 801 - 258, 168, 22));  // the options row
                   // The trim row, caption, slider and value side by side.
                   const short trimRow[][3] = {{Dialog::kTrimBays, 12, 150},        {Dialog::kMaxEdgeCaption, 166, 64},
                                               {Dialog::kMaxEdge, 232, 120},        {Dialog::kMaxEdgeValue, 356, 58},
                                               {Dialog::kMinAngleCaption, 420, 70}, {Dialog::kMinAngle, 492, 80}};
                   // The item number is printed on failure, because every pass of the loop fails
                   // on the same source line.
                   for (const auto& item : trimRow)
                       EXPECT_EQ(RectOf(d, item[0]), At(item[1], 801 - 228, item[2], 24)) << item[0];
                   EXPECT_EQ(RectOf(d, 39), At(12, 744, 1277, 2));  // reached by its number only
                   // The rest follow the bottom, the right edge or the split between the previews.
                   const short rest[][5] = {
                       {Dialog::kOptionsBar, 12, 801 - 290, 600, 24},
                       {Dialog::kSwapXY, 12, 801 - 258, 184, 22},
                       {Dialog::kIgnoreFarZ, 380, 801 - 258, 232, 22},
                       {Dialog::kMinAngleValue, 576, 801 - 228, 36, 24},
                       {Dialog::kPlacementBar, 12, 801 - 194, 478, 24},
                       {Dialog::kPickOrigin, 496, 801 - 194, 116, 24},
                       {Dialog::kAutomatic, 12, 801 - 162, 196, 24},
                       {Dialog::kOffset, 214, 801 - 162, 196, 24},
                       {Dialog::kSurveyPoint, 416, 801 - 162, 196, 24},
                       {23, 12, 801 - 130, 14, 24},
                       {Dialog::kOffsetX, 30, 801 - 130, 140, 24},
                       {25, 174, 801 - 130, 14, 24},
                       {26, 214, 801 - 130, 14, 24},
                       {Dialog::kOffsetY, 232, 801 - 130, 140, 24},
                       {28, 376, 801 - 130, 14, 24},
                       {29, 416, 801 - 130, 14, 24},
                       {Dialog::kOffsetZ, 434, 801 - 130, 140, 24},
                       {31, 578, 801 - 130, 14, 24},
                       {Dialog::kBadOffsetMark, 192, 801 - 126, 16, 16},
                       {Dialog::kPlacementNote, 12, 801 - 100, 600, 16},
                       {Dialog::kUnitMark, 12, 801 - 83, 16, 16},
                       {Dialog::kUnitHint, 32, 801 - 84, 580, 16},
                       {Dialog::kPreviewBar, 628, 12, 629, 24},
                       {Dialog::kGuide, 1265, 12, 24, 24},
                       {Dialog::kTopCaption, 628, 376, 52, 24},
                       {Dialog::kTopZoomIn, 708, 376, 24, 24},
                       {Dialog::kTopWhole, 734, 376, 24, 24},
                       {Dialog::kTurnRight, 1301 - 230, 376, 24, 24},
                       {Dialog::k3DZoomOut, 1301 - 204, 376, 24, 24},
                       {Dialog::k3DZoomIn, 1301 - 178, 376, 24, 24},
                       {Dialog::k3DWhole, 1301 - 152, 376, 24, 24},
                       {Dialog::k3DCaption, 1301 - 310, 376, 52, 24},
                   };
                   // Rows written as 801 minus a number are tied to the bottom edge, and x values
                   // written as 1301 minus a number to the right edge. A changed test size has to
                   // be carried into both, and into the plain numbers, such as 376 for the split.
                   for (const auto& item : rest)
                       EXPECT_EQ(RectOf(d, item[0]), At(item[1], item[2], item[3], item[4])) << item[0];
               }),
               Host::Resize(700, 500), Check([](Dialog& d) {
                   // The request for 700 by 500 is below the minimum, so the width stops at 1080.
                   // The 3D view's rectangle depends on the height too, and its return to the
                   // opening values shows that the height stopped as well.
                   EXPECT_EQ(d.GetClientWidth(), 1080);
                   EXPECT_EQ(RectOf(d, Dialog::kView3D), At(628, 344, 440, 268));
               })});
}

TEST_F(DialogLife, EveryPictureButtonShowsItsPictureAndTheIconOnlyOnesNoText)
{
    using Align = DG::ButtonItem::Alignment;
    // Top view and 3D view share the icons for zooming out, zooming in and showing the whole, so
    // an icon number occurs twice here while each item number occurs once.
    const struct {
        short item;
        short icon;
        const char* text;
        Align alignment;  // of the picture and text
    } buttons[] = {
        {Dialog::kOpen, 31140, "Open\u2026", DG::ButtonItem::Left},
        {Dialog::kShowPoints, 31143, "Points", DG::ButtonItem::Left},
        {Dialog::kShowLines, 31144, "Lines", DG::ButtonItem::Left},
        {Dialog::kShowPolylines, 31145, "Polylines", DG::ButtonItem::Left},
        {Dialog::kShowSymbols, 31146, "Symbols", DG::ButtonItem::Left},
        {Dialog::kAutomatic, 31160, "Automatic", DG::ButtonItem::Center},
        {Dialog::kOffset, 31161, "Offset", DG::ButtonItem::Center},
        {Dialog::kSurveyPoint, 31162, "Survey Point", DG::ButtonItem::Center},
        {Dialog::kPickOrigin, 31163, "Pick origin", DG::ButtonItem::Left},
        {Dialog::kGuide, 31101, "", DG::ButtonItem::Center},
        {Dialog::kTopZoomOut, 31173, "", DG::ButtonItem::Center},
        {Dialog::kTopZoomIn, 31174, "", DG::ButtonItem::Center},
        {Dialog::kTopWhole, 31175, "", DG::ButtonItem::Center},
        {Dialog::kTurnLeft, 31176, "", DG::ButtonItem::Center},
        {Dialog::kTurnRight, 31177, "", DG::ButtonItem::Center},
        {Dialog::k3DZoomOut, 31173, "", DG::ButtonItem::Center},
        {Dialog::k3DZoomIn, 31174, "", DG::ButtonItem::Center},
        {Dialog::k3DWhole, 31175, "", DG::ButtonItem::Center},
    };
    // The empty path opens the dialog without a survey: pictures and texts have to be there before
    // a file is chosen. The table is captured by reference, which holds because the run ends
    // before the function does.
    RunDialog(store, "", {Check([&buttons](Dialog& d) {
                  for (const auto& b : buttons) {
                      // Adds the item number to each failure in this pass, since five expectations
                      // share it.
                      SCOPED_TRACE(b.item);
                      const DG::Detail::ItemState& s = *d.FindItem(b.item);
                      EXPECT_EQ(s.icon, b.icon);
                      EXPECT_EQ(s.text.ToUtf8(), b.text);
                      EXPECT_EQ(s.alignment, static_cast<short>(b.alignment));
                      // The picture the host draws for it.
                      const std::string file = DG::Icon(d.GetIconModule(), s.icon).File();
                      // A number alone doesn't prove a picture, so the icon is resolved through
                      // the dialog's icon module and its file has to exist on disk.
                      EXPECT_TRUE(!file.empty() && std::filesystem::exists(file)) << file;
                  }
                  EXPECT_EQ(d.FindItem(Dialog::kViewMode)->popUpSelected, 1);
              })});
}

TEST_F(DialogLife, TheSectionBarsNameTheirSectionAndWhatItHolds)
{
    RunDialog(store, DialogSurvey("hill.dxf"),
              {Check([](Dialog& d) {
                   // DrawnTexts gives the strings in a set order, and the comparison depends on
                   // it: where a bar has a summary, that comes before the title.
                   EXPECT_EQ(DrawnTexts(d, Dialog::kFileBar), std::vector<std::string>{"DXF File"});
                   EXPECT_EQ(DrawnTexts(d, Dialog::kLayersBar),
                             (std::vector<std::string>{"4 of 5 layers \u00b7 57 points \u00b7 1 hidden (all Z = 0)",
                                                       "Layers"}));
                   EXPECT_EQ(DrawnTexts(d, Dialog::kOptionsBar),
                             (std::vector<std::string>{"2 points at Z = 0 removed", "Import Options"}));
                   EXPECT_EQ(DrawnTexts(d, Dialog::kPreviewBar),
                             (std::vector<std::string>{"72 \u00d7 55 m \u00b7 Z 425.4\u2013437.0 m", "Preview"}));
               }),
               Host::Click(Dialog::kIgnoreZeroZ), Check([](Dialog& d) {
                   // Switching the zero filter off brings back the 2 removed points, 57 + 2 = 59,
                   // and the hidden layer. The total rises from 5 to 6 because hidden layers
                   // aren't part of it, and the note about removed points goes away.
                   EXPECT_EQ(DrawnTexts(d, Dialog::kLayersBar),
                             (std::vector<std::string>{"5 of 6 layers \u00b7 59 points", "Layers"}));
                   EXPECT_EQ(DrawnTexts(d, Dialog::kOptionsBar), std::vector<std::string>{"Import Options"});
               })});
    // Without a file the bars carry their titles alone.
    RunDialog(store, "", {Check([](Dialog& d) {
                  EXPECT_EQ(DrawnTexts(d, Dialog::kLayersBar), std::vector<std::string>{"Layers"});
                  EXPECT_EQ(DrawnTexts(d, Dialog::kPreviewBar), std::vector<std::string>{"Preview"});
              })});
}

// One and many of what the height filters leave out, and why a layer is
// hidden: flat, or left out by the filters.
TEST_F(DialogLife, TheBarsCountWhatTheFiltersLeaveOutAndWhy)
{
    TempDir dir;
    // Eight ground points from 100 to 107 m, and what each case adds to them.
    auto survey = [](const std::string& extra) {
        std::string points;
        for (int i = 0; i < 8; ++i)
            points += DxfPoint("GROUND", (i % 4) * 10.0, (i / 4) * 10.0 + i * 0.5, 100.0 + i);
        return DxfSurvey(points + extra);
    };
    const struct {
        const char* name;
        std::string extra;
        std::vector<std::string> layers, options;
    } cases[] = {
        {"one of each",
         DxfPoint("GROUND", 5, 5, 0) + DxfPoint("GROUND", 15, 5, 5000),
         {"1 of 1 layer \u00b7 8 points", "Layers"},
         {"1 point at Z = 0 removed \u00b7 1 outlier removed", "Import Options"}},
        {"outliers alone",
         DxfPoint("GROUND", 5, 5, 5000) + DxfPoint("GROUND", 15, 5, -4000),
         {"1 of 1 layer \u00b7 8 points", "Layers"},
         {"2 outliers removed", "Import Options"}},
        // Layers whose points the filters all take: not listed, but counted as removed.
        {"a layer of outliers",
         DxfPoint("SPIKES", 5, 5, 5000) + DxfPoint("SPIKES", 15, 5, 6000) + DxfPoint("ZERO", 15, 15, 0),
         {"1 of 1 layer \u00b7 8 points \u00b7 2 hidden by the Z filters", "Layers"},
         {"1 point at Z = 0 removed \u00b7 2 outliers removed", "Import Options"}},
    };
    // Eight ground points survive in every case. In the last one SPIKES loses both points as
    // outliers and ZERO its only one at height 0, so two layers are hidden and the total stays at
    // 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / "survey.dxf";
        ASSERT_TRUE(WriteFile(path, survey(c.extra)));
        // A new store for each case starts from the default options, so nothing carries over from
        // the case before. Only the far filter has to be switched on; the zero filter already is,
        // as the expected removals show.
        Trv::Store farZ;
        farZ.ignoreFarZ = true;
        RunDialog(farZ, path, {Check([&c](Dialog& d) {
                      EXPECT_EQ(DrawnTexts(d, Dialog::kLayersBar), c.layers);
                      EXPECT_EQ(DrawnTexts(d, Dialog::kOptionsBar), c.options);
                  })});
    }
}

// One Escape does one thing: the first leaves pick mode, and only the second closes the dialog.
TEST_F(DialogLife, EscapeEndsPickingBeforeItCloses)
{
    int closes = 0;
    const bool accepted =
        RunDialog(store, DialogSurvey("hill.dxf"),
                  {Host::Click(Dialog::kPickOrigin), Check([](Dialog& d) { EXPECT_TRUE(d.View().pickMode); }),
                   Host::Escape(), Check([&](Dialog& d) {
                       // Counts how often this check ran, not how often the dialog closed. It
                       // stands between the two Escapes, so a dialog closed by the first would
                       // leave it at 0.
                       ++closes;
                       EXPECT_FALSE(d.View().pickMode);
                       EXPECT_FALSE(ItemChecked(d, Dialog::kPickOrigin));
                   }),
                   Host::Escape()});
    EXPECT_FALSE(accepted);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(Host::Errors().empty());
}

// Cancel refuses the mesh, not the options: the run reports false, yet the swapped axes are in the
// store.
TEST_F(DialogLife, CancelClosesAndTheOptionsAreSavedAllTheSame)
{
    const bool accepted =
        RunDialog(store, DialogSurvey("hill.dxf"), {Host::Click(Dialog::kSwapXY), Host::Click(Dialog::kCancel)});
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(store.swapXY);
    EXPECT_TRUE(Host::Errors().empty());  // the cancel was the button's, not the driver's
}

TEST_F(DialogLife, ViewButtonsStopAtTheirLimitsAndNeedAFile)
{
    // The steps are collected in a vector because the repeated zoom clicks come from a loop. A new
    // view shows the whole survey, so zooming out and Whole have nothing to do and are off.
    std::vector<Host::Action> steps = {Check([](Dialog& d) {
        EXPECT_TRUE(ItemEnabled(d, Dialog::kTopZoomIn));
        EXPECT_FALSE(ItemEnabled(d, Dialog::kTopZoomOut));
        EXPECT_FALSE(ItemEnabled(d, Dialog::kTopWhole));
        EXPECT_TRUE(ItemEnabled(d, Dialog::kPickOrigin));
    })};
    // Each click doubles the zoom, from 1 through 2, 4, 8 and 16 to 32. That is the upper limit,
    // so the button is off after the fifth; another click would find it disabled.
    for (int i = 0; i < 5; ++i)
        steps.push_back(Host::Click(Dialog::k3DZoomIn));
    steps.push_back(Check([](Dialog& d) {
        EXPECT_DOUBLE_EQ(d.View().zoom3d, 32.0);
        EXPECT_FALSE(ItemEnabled(d, Dialog::k3DZoomIn));
        EXPECT_TRUE(ItemEnabled(d, Dialog::k3DWhole));
    }));
    // Whole sets the zoom back to 1 and thereby switches itself off, which the next check reads
    // together with the turn and the view mode.
    steps.push_back(Host::Click(Dialog::k3DWhole));
    steps.push_back(Host::Click(Dialog::kTurnRight));
    steps.push_back(Host::Pick(Dialog::kViewMode, 2));
    steps.push_back(Check([](Dialog& d) {
        EXPECT_DOUBLE_EQ(d.View().zoom3d, 1.0);
        EXPECT_FALSE(ItemEnabled(d, Dialog::k3DWhole));
        EXPECT_EQ(d.View().turnSteps, 11);
        EXPECT_EQ(d.View().mode, Trv::DialogArt::kShaded);
    }));
    RunDialog(store, DialogSurvey("hill.dxf"), steps);

    RunDialog(store, "", {Check([](Dialog& d) {
                  // One item of each kind stands for its group: zoom, turn, view mode and picking.
                  for (short item : {Dialog::kTopZoomIn, Dialog::kTurnLeft, Dialog::kViewMode, Dialog::kPickOrigin})
                      EXPECT_FALSE(ItemEnabled(d, item)) << item;
              })});
}

// A dialog that closed hears no more of the appearance: switching to dark
// and back after it reaches nothing that is gone.
TEST_F(DialogLife, AnAppearanceSwitchAfterTheDialogClosedReachesNothing)
{
    // Held by pointer so that the dialog can be destroyed in the middle of the test, with the host
    // still running to send further switches.
    auto dialog = std::make_unique<Dialog>(store, DialogSurvey("hill.dxf"));
    // The first switch happens while the dialog is open, so it has handled one before it closes.
    Host::Script({Host::Call([] { Host::SetDarkMode(true); }), Host::Click(Dialog::kCancel)});
    EXPECT_FALSE(dialog->Invoke());
    dialog.reset();
    // The mode is dark at this point, so each of the three calls really changes it, and the last
    // leaves the host light.
    Host::SetDarkMode(false);
    Host::SetDarkMode(true);
    Host::SetDarkMode(false);
    EXPECT_FALSE(Host::DarkMode());
}

TEST_F(DialogLife, TheGuideOpensInTheBrowser)
{
    // The address is set before the click, so the log can be searched for a value that only this
    // test uses.
    Trv::GuideLink::TestHooks::Set("https://guide.example/terrivo");
    RunDialog(store, "", {Host::Click(Dialog::kGuide)});
    // HOME has to be set, since a std::string can't be built from a null pointer. The opened
    // address is looked for in a log in that folder.
    const std::string calls = ReadFile(std::string(std::getenv("HOME")) + "/open-calls.log");
    EXPECT_NE(calls.find("https://guide.example/terrivo"), std::string::npos) << calls;
}

// These tests go through the module's own functions and its own store, not the fixture's. They
// judge a run by what it leaves behind: log lines, alerts and the settings on disk.
class TerrivoModule : public DialogLife {
protected:
    static std::string Log() { return ReadFile(Core::EventLogPath()); }
    // Needs a tool folder that can be used. ToolFolder returns an empty string otherwise, and the
    // path would then be just "/settings.json".
    static std::string SettingsFile() { return Core::Settings::ToolFolder(Core::Terrivo) + "/settings.json"; }
};

TEST_F(TerrivoModule, ARunIsLoggedSavedAndClosedWithoutAnAlert)
{
    const std::string hill = DialogSurvey("hill.dxf");
    // Starts at 0, so the check for 1 after the run also fails if the scripted call was never
    // reached.
    int depth = 0;
    // The call runs inside the open dialog, the only moment when the modal stack and the scope can
    // be seen in use. Cancel follows, or the run would not end by the script.
    Host::Script({Host::Call([&] {
                      depth = static_cast<int>(Host::ModalStack().size());
                      EXPECT_TRUE(Shell::ModalScope::Active());
                      Trv::OpenDialog(std::string());  // a second request while it runs is dropped
                      EXPECT_EQ(Host::ModalStack().size(), 1u);
                  }),
                  Host::Click(Dialog::kCancel)});
    Trv::OpenDialog(hill);
    EXPECT_EQ(depth, 1);
    EXPECT_FALSE(Shell::ModalScope::Active());
    EXPECT_TRUE(Host::Alerts().empty());
    const std::string log = Log();
    EXPECT_NE(log.find("Trv: dialog opened with " + hill), std::string::npos) << log;
    EXPECT_NE(log.find("Trv: dialog closed"), std::string::npos) << log;
    // The dropped request had an empty path and would have logged the line without "with". Its
    // absence shows that the request left no trace; the line break keeps the real entry from
    // matching.
    EXPECT_EQ(log.find("Trv: dialog opened\n"), std::string::npos);

    std::string saved;
    // Read back from disk into a separate store, so the check can't be met by values that are only
    // in the module's memory.
    ASSERT_TRUE(Core::Settings::ReadText(SettingsFile(), saved));
    Trv::Store read;
    EXPECT_TRUE(Trv::StoreFromJson(saved, read));
    ASSERT_EQ(read.recent.size(), 1u);
    EXPECT_EQ(read.recent[0].path, hill);
}

TEST_F(TerrivoModule, AMadeMeshIsLoggedSavedAndAnnouncedWithItsResult)
{
    // The alert comes up within OpenDialog, so its answer has to be scripted in advance, after the
    // click that leads to it.
    Host::Script({Host::Click(Dialog::kMakeMesh), Host::AnswerAlert(1)});
    Trv::OpenDialog(DialogSurvey("hill.dxf"));
    ASSERT_EQ(HostApp::Meshes().size(), 1u);
    ASSERT_EQ(Host::Alerts().size(), 1u);
    const Host::AlertRecord& done = Host::Alerts()[0];
    EXPECT_EQ(done.kind, "information");
    EXPECT_EQ(done.large.ToUtf8(), "Terrivo \u2014 Done");
    // The alert gives the result the report window has.
    EXPECT_EQ("Terrivo: " + done.small.ToUtf8(), HostApp::ReportLines().back().text);
    // rfind with position 0 can only match at the very start, so this tests how the text begins.
    EXPECT_EQ(done.small.ToUtf8().rfind("Mesh created on the layer", 0), 0u);
    ASSERT_EQ(done.buttons.size(), 1u);
    EXPECT_EQ(done.buttons[0].ToUtf8(), "OK");
    EXPECT_FALSE(Shell::ModalScope::Active());
    const std::string log = Log();
    EXPECT_NE(log.find("Trv: mesh made\n"), std::string::npos) << log;
    // A run ends with one line or the other: "mesh made" after a mesh, "dialog closed" after a
    // cancel.
    EXPECT_EQ(log.find("Trv: dialog closed"), std::string::npos) << log;
    std::string saved;
    ASSERT_TRUE(Core::Settings::ReadText(SettingsFile(), saved));
    Trv::Store read;
    ASSERT_TRUE(Trv::StoreFromJson(saved, read));
    // The last result keeps the bare file name, unlike the recent list, which holds the full path.
    EXPECT_EQ(read.lastResult.file, "hill.dxf");
    // A mesh needs at least one triangle, so at least three points.
    EXPECT_GT(read.lastResult.points, 2);
}

TEST_F(TerrivoModule, TheMenuCommandOpensTheDialogUnlessTheStandaloneToolRuns)
{
    Trv::GetModule()->MenuCommand();  // unscripted: the run ends as a cancel
    EXPECT_NE(Log().find("Trv: dialog opened\n"), std::string::npos);

    Core::LegacyTestHooks::SetFound(Core::LegacyTool::Terrivo, true, false);
    // The line from the first command is still in the log, so the second search starts at the
    // length the log had before it.
    const std::size_t before = Log().size();
    Trv::GetModule()->MenuCommand();
    EXPECT_EQ(Log().find("Trv: dialog opened", before), std::string::npos);
}

TEST_F(TerrivoModule, ASettingsFileOfAnotherKindGivesTheDefaultsAndALine)
{
    // The text is valid JSON, so it is the format entry that gets it refused. The swapXY entry is
    // the telltale: true in the store would mean that the file was used after all.
    ASSERT_TRUE(Core::Settings::WriteTextAtomic(SettingsFile(), R"({"format": "something else", "swapXY": true})"));
    EXPECT_FALSE(Trv::GetStore().swapXY);
    EXPECT_NE(Log().find("Trv: settings.json is not readable; Terrivo starts from its defaults"), std::string::npos);
}

// A missing file is the normal first start and, unlike an unreadable one, gives no log line. The
// save afterwards creates the file.
TEST_F(TerrivoModule, NoSettingsFileGivesTheDefaultsQuietly)
{
    EXPECT_TRUE(Trv::GetStore().ignoreZeroZ);
    EXPECT_EQ(Log().find("settings.json"), std::string::npos);
    Trv::SaveStore();
    std::string saved;
    EXPECT_TRUE(Core::Settings::ReadText(SettingsFile(), saved));
}

TEST_F(TerrivoModule, FailedSavesAreLoggedWithThePathWhenThereIsOne)
{
    // A folder where the file should be: the write fails, the path is named.
    const std::string folder = Core::Settings::ToolFolder(Core::Terrivo);
    // Makes "settings.json" itself a directory, along with any folders missing above it.
    std::filesystem::create_directories(SettingsFile());
    Trv::SaveStore();
    EXPECT_NE(Log().find("Trv: couldn't write settings.json (" + SettingsFile() + ")"), std::string::npos);

    // No tool folder at all: nothing is read, the line names no path.
    std::filesystem::remove_all(folder);
    // A plain file now takes the folder's place, so the tool folder can't be used and ToolFolder
    // gives an empty path.
    WriteFile(folder, "not a folder");
    EXPECT_TRUE(Core::Settings::ToolFolder(Core::Terrivo).empty());
    Trv::SaveStore();
    // The line break directly after the name tells this line from the earlier one, where the path
    // in brackets follows.
    EXPECT_NE(Log().find("Trv: couldn't write settings.json\n"), std::string::npos) << Log();
}

}  // namespace
