// The previews' view controls as a user works them: zoom and centring, the
// turn, the view mode; other data or a new file starts the view afresh.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "DialogRun.h"
#include "support/TempDir.h"
#include "trv/PreviewProjection.h"
#include "trv/ui/PreviewKit.h"

namespace {

using namespace kxvtest;
namespace Host = DG::Host;
using Dialog = Trv::TerrivoDialog;

// What the previews show: both pictures, the view buttons' states and the
// layer list's selection.
struct Shown {
    std::string top, view3d;
    std::vector<bool> buttons;
    short selectedRow = 0;
    bool operator==(const Shown&) const = default;
};

Shown ShownBy(Dialog& d)
{
    Shown s{Picture(d, Dialog::kTopView), Picture(d, Dialog::kView3D), {}, 0};
    for (short item : {Dialog::kTopZoomOut, Dialog::kTopZoomIn, Dialog::kTopWhole, Dialog::k3DZoomOut,
                       Dialog::k3DZoomIn, Dialog::k3DWhole})
        s.buttons.push_back(ItemEnabled(d, item));
    s.selectedRow = d.FindItem(Dialog::kLayerList)->list.selected;
    return s;
}

// A click on the first survey point in the Top view, where the user sees it.
Host::Action ClickFirstPoint()
{
    return Host::Call([] {
        Dialog& d = LiveDialog();
        const DG::Rect r = d.FindItem(Dialog::kTopView)->rect;
        Trv::DialogArt::TopMapping m;
        ASSERT_TRUE(Trv::DialogArt::MakeTopMapping(d.Scene(), d.View(), r.GetWidth(), r.GetHeight(), m));
        const auto& p = d.Scene().points.at(0);
        EXPECT_TRUE(Host::Apply(d, Host::MouseDown(Dialog::kTopView, static_cast<short>(std::lround(m.X(p.x))),
                                                   static_cast<short>(std::lround(m.Y(p.y))))));
    });
}

class DialogView : public testing::Test {
protected:
    void SetUp() override
    {
        BootForDialog();
        ASSERT_TRUE(WriteFile(small, DxfSurvey(DxfPoint("EDGE", 0, 5, 90) + DxfPoint("MID", 12.5, -3.25, 95.5) +
                                               DxfPoint("EDGE", 25, 20, 96) + DxfPoint("EDGE", 5, 24, 97) +
                                               DxfPoint("TOP", 22, 0, 92))));
    }
    // The small survey as a dialog opened on it shows it.
    Shown Fresh(std::vector<Host::Action> before = {})
    {
        Shown shown;
        before.push_back(Check([&shown](Dialog& d) { shown = ShownBy(d); }));
        Trv::Store store;
        RunDialog(store, small, before);
        return shown;
    }
    TempDir dir;
    std::string small = dir / "small.dxf";
};

TEST_F(DialogView, ANewFileShowsTheWholeSurveyUnturnedWithNoLayerSelected)
{
    const Shown fresh = Fresh();
    Shown worked, after;
    Trv::Store store;
    RunDialog(store, DialogSurvey("hill.dxf"),
              {ClickFirstPoint(), Host::Click(Dialog::kTopZoomIn), Host::Click(Dialog::kTopZoomIn),
               Host::MouseDown(Dialog::kTopView, 3, 3), Host::Click(Dialog::k3DZoomIn), Host::Click(Dialog::kTurnLeft),
               Host::Click(Dialog::kTurnLeft), Check([&worked](Dialog& d) { worked = ShownBy(d); }),
               Host::Click(Dialog::kOpen), Host::Choose({small}), Check([&after](Dialog& d) { after = ShownBy(d); })});
    EXPECT_NE(worked.selectedRow, 0);
    EXPECT_TRUE(worked.buttons[0]);
    EXPECT_EQ(after, fresh);
}

TEST_F(DialogView, ZoomingBackToTheWholeSurveyForgetsWhereTheViewWasCentred)
{
    const Shown fresh = Fresh();
    for (const bool top : {true, false}) {
        SCOPED_TRACE(top ? "Top view" : "3D view");
        const short in = top ? Dialog::kTopZoomIn : Dialog::k3DZoomIn;
        const short out = top ? Dialog::kTopZoomOut : Dialog::k3DZoomOut;
        const short whole = top ? Dialog::kTopWhole : Dialog::k3DWhole;
        const short view = top ? Dialog::kTopView : Dialog::kView3D;
        const Shown shown =
            Fresh({Host::Click(in), Host::MouseDown(view, 30, 30),
                   Check([whole](Dialog& d) { EXPECT_TRUE(ItemEnabled(d, whole)); }), Host::Click(out)});
        EXPECT_EQ(shown, fresh);
    }
}

TEST_F(DialogView, ZoomOutTakesBackOneZoomInAtATime)
{
    const Shown fresh = Fresh();
    for (const bool top : {true, false}) {
        SCOPED_TRACE(top ? "Top view" : "3D view");
        const short in = top ? Dialog::kTopZoomIn : Dialog::k3DZoomIn;
        const short out = top ? Dialog::kTopZoomOut : Dialog::k3DZoomOut;
        const Shown once = Fresh({Host::Click(in)});
        EXPECT_NE(once, fresh);
        EXPECT_EQ(Fresh({Host::Click(in), Host::Click(in), Host::Click(out)}), once);
    }
}

TEST_F(DialogView, OtherDataRecentresAZoomedView)
{
    // Zoomed and centred on a corner, then Swap X/Y moves the survey: both
    // views show it as zoomed views that were never centred do.
    const std::vector<Host::Action> zoom = {Host::Click(Dialog::kTopZoomIn), Host::Click(Dialog::k3DZoomIn)};
    std::vector<Host::Action> centred = zoom;
    centred.push_back(Host::MouseDown(Dialog::kTopView, 30, 30));
    centred.push_back(Host::MouseDown(Dialog::kView3D, 30, 30));
    centred.push_back(Host::Click(Dialog::kSwapXY));
    std::vector<Host::Action> plain = zoom;
    plain.push_back(Host::Click(Dialog::kSwapXY));
    const Shown recentred = Fresh(centred);
    EXPECT_EQ(recentred, Fresh(plain));
    EXPECT_NE(recentred, Fresh(zoom));
}

// Every view button has both previews drawn again, and the view it works on
// shows the change: zoomed in, out, back to the whole survey, turned.
TEST_F(DialogView, EveryViewButtonRedrawsBothPreviews)
{
    const struct {
        short button;
        const char* what;
        bool top, view3d;  // whose picture changes
    } clicks[] = {
        {Dialog::kTopZoomIn, "Top view zoomed in", true, false},
        {Dialog::kTopZoomIn, "Top view zoomed in again", true, false},
        {Dialog::kTopZoomOut, "Top view zoomed out", true, false},
        {Dialog::kTopWhole, "whole Top view", true, false},
        {Dialog::k3DZoomIn, "3D view zoomed in", false, true},
        {Dialog::k3DZoomIn, "3D view zoomed in again", false, true},
        {Dialog::k3DZoomOut, "3D view zoomed out", false, true},
        {Dialog::k3DWhole, "whole 3D view", false, true},
        {Dialog::kTurnLeft, "turned left", false, true},
        {Dialog::kTurnRight, "turned back", false, true},
    };
    std::vector<Host::Action> steps;
    std::size_t seen = 0;
    for (const auto& click : clicks) {
        auto before = std::make_shared<std::pair<Shown, std::vector<int>>>();
        steps.push_back(Check([before](Dialog& d) {
            *before = {ShownBy(d), {d.FindItem(Dialog::kTopView)->redraws, d.FindItem(Dialog::kView3D)->redraws}};
        }));
        steps.push_back(Host::Click(click.button));
        steps.push_back(Check([before, click, &seen](Dialog& d) {
            SCOPED_TRACE(click.what);
            ++seen;
            EXPECT_GT(d.FindItem(Dialog::kTopView)->redraws, before->second[0]);
            EXPECT_GT(d.FindItem(Dialog::kView3D)->redraws, before->second[1]);
            const Shown now = ShownBy(d);
            EXPECT_EQ(now.top != before->first.top, click.top);
            EXPECT_EQ(now.view3d != before->first.view3d, click.view3d);
        }));
    }
    Trv::Store store;
    RunDialog(store, small, steps);
    EXPECT_EQ(seen, std::size(clicks));
}

// The points the wireframe 3D view draws in each layer's faded colour, as
// plain squares of `side` points, by layer; those of the lit layer apart.
std::map<int, int> FadedPointsBy(Dialog& d, double side)
{
    const Trv::DialogArt::LayerColours colours(d.Scene(), Trv::DialogArt::CurrentTheme(d));
    std::map<int, int> drawn;
    const NewDisplay::NativeContext& ctx = Host::DrawUserItem(d, Dialog::kView3D);
    for (const NewDisplay::Op* op : ctx.OpsOf(NewDisplay::OpKind::FillRect)) {
        if (std::fabs(op->v[2] - op->v[0] - side) > 1e-3 || std::fabs(op->v[3] - op->v[1] - side) > 1e-3)
            continue;
        for (int layer = 0; layer < static_cast<int>(d.Scene().layerNames.size()); ++layer)
            if (op->color == colours.Faded(layer) && layer != d.View().highlightLayer)
                ++drawn[layer];
    }
    return drawn;
}

// While a layer is lit, pinned by its name or pointed at, the wireframe 3D
// view still shows every other layer's points, faded, with the lit ones over
// them: the first row's layer and the last's.
TEST_F(DialogView, WhileALayerIsLitThe3DViewShowsEveryLayer)
{
    std::vector<Host::Action> steps = {Host::Pick(Dialog::kViewMode, 1)};
    std::size_t seen = 0;
    const auto shows = [&seen](double side) {
        return Check([&seen, side](Dialog& d) {
            const int lit = d.View().highlightLayer;
            SCOPED_TRACE(lit);
            ASSERT_GE(lit, 0);
            std::map<int, int> others;
            for (const auto& p : d.Scene().points)
                if (p.layerIndex != lit)
                    ++others[p.layerIndex];
            ASSERT_GE(others.size(), 2u);
            EXPECT_EQ(FadedPointsBy(d, side), others);
            ++seen;
        });
    };
    steps.push_back(Check([](Dialog& d) { ASSERT_GE(d.FindItem(Dialog::kLayerList)->list.rows.size(), 3u); }));
    // Pinned by a click on its name: the others as plain squares.
    steps.push_back(Host::ListClick(Dialog::kLayerList, 1, 3));
    steps.push_back(shows(2));
    steps.push_back(Host::ListClick(Dialog::kLayerList, 1, 3));
    steps.push_back(Host::Call([] {
        Dialog& d = LiveDialog();
        const short last = static_cast<short>(d.FindItem(Dialog::kLayerList)->list.rows.size());
        EXPECT_TRUE(Host::Apply(d, Host::ListClick(Dialog::kLayerList, last, 3)));
    }));
    steps.push_back(shows(2));
    steps.push_back(Host::Call([] {
        Dialog& d = LiveDialog();
        const short last = static_cast<short>(d.FindItem(Dialog::kLayerList)->list.rows.size());
        EXPECT_TRUE(Host::Apply(d, Host::ListClick(Dialog::kLayerList, last, 3)));
    }));
    // Pointed at: the others as small markers.
    steps.push_back(Host::MouseMove(Dialog::kLayerList, 100, 20 + 22 / 2));
    steps.push_back(shows(2.5));
    Trv::Store store;
    RunDialog(store, DialogSurvey("hill.dxf"), steps);
    EXPECT_EQ(seen, 3u);
}

TEST_F(DialogView, TheViewModePopUpDrawsThe3DViewAsChosen)
{
    std::vector<std::string> entries, pictures;
    std::vector<Host::Action> steps = {Check([&entries](Dialog& d) {
        for (const auto& e : d.FindItem(Dialog::kViewMode)->popUp)
            entries.push_back(e.text.ToUtf8());
    })};
    for (short entry : {1, 2, 3, 1}) {
        steps.push_back(Host::Pick(Dialog::kViewMode, entry));
        steps.push_back(Check([&pictures](Dialog& d) { pictures.push_back(Picture(d, Dialog::kView3D)); }));
    }
    Trv::Store store;
    RunDialog(store, DialogSurvey("hill.dxf"), steps);
    EXPECT_EQ(entries, (std::vector<std::string>{"Wireframe", "Shaded", "Height map"}));
    ASSERT_EQ(pictures.size(), 4u);
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_NE(pictures[1], pictures[2]);
    EXPECT_NE(pictures[0], pictures[2]);
    EXPECT_EQ(pictures[3], pictures[0]);
}

}  // namespace
