// The trimming controls as a user moves them: each slider re-trims the
// previews while it is dragged, shows its value, and its setting reaches the
// mesh and the settings file.
#include <gtest/gtest.h>

#include <string>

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

// A U of points on a 2 m grid around a 10 x 12 m bay, nudged off the grid by
// a few millimetres so that the outline has thin triangles to cut.
std::string BaySurvey()
{
    std::string points;
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j)
            if (!(i >= 3 && i <= 7 && j >= 5))
                points += DxfPoint("GROUND", i * 2 + (j % 2) * 0.003, j * 2 + (i % 3) * 0.002, 100 + i);
    return DxfSurvey(points);
}

// The Top view's legend line of the outline: "boundary" or "boundary, N% trimmed".
std::string BoundaryLegend(Dialog& d)
{
    for (const std::string& text : DrawnTexts(d, Dialog::kTopView))
        if (text.rfind("boundary", 0) == 0)
            return text;
    return "(none)";
}

struct Previews {
    std::string top, view3d;
    bool operator==(const Previews&) const = default;
};

Previews PreviewsOf(Dialog& d) { return {Picture(d, Dialog::kTopView), Picture(d, Dialog::kView3D)}; }

class DialogTrim : public testing::Test {
protected:
    void SetUp() override
    {
        BootForDialog();
        ASSERT_TRUE(WriteFile(bay, BaySurvey()));
        store.trimBays = true;
    }
    // What a dialog opened on the bay with these settings shows at once.
    Previews OpenedWith(double maxEdge, int minAngle)
    {
        Trv::Store fresh;
        fresh.trimBays = true;
        fresh.trimMaxEdge = maxEdge;
        fresh.trimEdgeFile = bay;
        fresh.trimMinAngle = minAngle;
        Previews shown;
        RunDialog(fresh, bay, {Check([&shown](Dialog& d) { shown = PreviewsOf(d); })});
        return shown;
    }
    static Trv::Store Saved()
    {
        std::string text;
        EXPECT_TRUE(Core::Settings::ReadText(Core::Settings::ToolFolder(Core::Terrivo) + "/settings.json", text));
        Trv::Store read;
        EXPECT_TRUE(Trv::StoreFromJson(text, read));
        return read;
    }
    TempDir dir;
    std::string bay = dir / "bay.dxf";
    Trv::Store& store = Trv::GetStore();
};

TEST_F(DialogTrim, EachSliderReTrimsWhileDraggedAndItsSettingReachesTheMeshAndTheFile)
{
    const struct {
        const char* name;
        short slider, value;
        double maxEdge;  // the settings the slider leaves
        int minAngle;
        std::string shown, legend;
    } cases[] = {
        {"maximum edge", Dialog::kMaxEdge, 60, 6.0, 0, "6.0 m", "boundary, 32% trimmed"},
        {"minimum angle", Dialog::kMinAngle, 20, 0.0, 20, "20\u00b0", "boundary, 18% trimmed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store = Trv::Store();
        store.trimBays = true;
        const short valueItem = c.slider == Dialog::kMaxEdge ? Dialog::kMaxEdgeValue : Dialog::kMinAngleValue;
        std::string message;
        Previews dragged;
        const bool made = RunDialog(store, bay,
                                    {Check([&](Dialog& d) {
                                         // The automatic edge keeps the whole hull.
                                         EXPECT_EQ(ItemText(d, Dialog::kMaxEdgeValue), "12.0 m");
                                         EXPECT_EQ(ItemText(d, Dialog::kMinAngleValue), "0\u00b0");
                                         EXPECT_EQ(BoundaryLegend(d), "boundary");
                                         message = MessageOf(d);
                                     }),
                                     Host::Slide(c.slider, c.value, true), Check([&](Dialog& d) {
                                         EXPECT_EQ(ItemText(d, valueItem), c.shown);
                                         EXPECT_EQ(BoundaryLegend(d), c.legend);
                                         EXPECT_EQ(MessageOf(d), message);  // a drag re-trims, it does not re-check
                                         dragged = PreviewsOf(d);
                                     }),
                                     Host::Slide(c.slider, c.value), Host::Click(Dialog::kMakeMesh)});
        ASSERT_TRUE(made);
        EXPECT_NE(HostApp::ReportLines().back().text.find(" on the boundary (empty bays trimmed), "), std::string::npos)
            << HostApp::ReportLines().back().text;
        const Trv::Store saved = Saved();
        EXPECT_DOUBLE_EQ(saved.trimMaxEdge, c.maxEdge);
        EXPECT_EQ(saved.trimMinAngle, c.minAngle);
        EXPECT_EQ(saved.trimEdgeFile, bay);
        // The drag drew what a dialog opened with that setting draws.
        EXPECT_TRUE(dragged == OpenedWith(c.maxEdge, c.minAngle));
    }
}

TEST_F(DialogTrim, WithoutASurfaceToTrimTheControlsStayOffAndShowNoEdge)
{
    // in-line.dxf is read, but its points lie on one line.
    const struct {
        const char* name;
        std::string path;
        bool on;
    } cases[] = {{"no file", "", false}, {"points on a line", DialogSurvey("in-line.dxf"), false}, {"bay", bay, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Trv::Store fresh;
        fresh.trimBays = true;
        RunDialog(fresh, c.path, {Check([&c](Dialog& d) {
                      for (short item : {Dialog::kMaxEdgeCaption, Dialog::kMaxEdge, Dialog::kMaxEdgeValue,
                                         Dialog::kMinAngle, Dialog::kMinAngleValue})
                          EXPECT_EQ(ItemEnabled(d, item), c.on) << item;
                      EXPECT_EQ(ItemText(d, Dialog::kMaxEdgeValue) == "\u2014", !c.on);
                  })});
    }
}

TEST_F(DialogTrim, AfterAFailedMeshTheFirstSliderMoveClearsTheError)
{
    HostApp::FailCall("ACAPI_Element_Create", APIERR_GENERAL, {"", 0, -1});
    std::string ready;
    RunDialog(store, bay,
              {Check([&ready](Dialog& d) { ready = MessageOf(d); }), Host::Click(Dialog::kMakeMesh),
               Check([](Dialog& d) { EXPECT_EQ(d.CurrentSeverity(), Trv::DialogArt::Error); }),
               Host::Slide(Dialog::kMaxEdge, 60, true), Check([&ready](Dialog& d) {
                   EXPECT_EQ(MessageOf(d), ready);
                   EXPECT_EQ(ItemText(d, Dialog::kMaxEdgeValue), "6.0 m");
                   EXPECT_EQ(BoundaryLegend(d), "boundary, 32% trimmed");
               })});
    HostApp::ClearFailures();
}

}  // namespace
