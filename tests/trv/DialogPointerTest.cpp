// The pointer over the import dialog's previews, as a user moves and clicks
// it: picking the origin, lighting and selecting layers, centring a zoomed
// view, the height stretch of the 3D view, and the tooltips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "DialogRun.h"
#include "support/TempDir.h"
#include "trv/PreviewProjection.h"

namespace {

using namespace kxvtest;
namespace Host = DG::Host;
using Dialog = Trv::TerrivoDialog;

// The name is longer than the placement note has room for; the note shows it cut off after "of
// the" with an ellipsis.
const char* const kLongLayer = "Terrain points of the northern slope";

// Five points near the origin; the one to pick lies at (12.5, −3.25, 95.5)
// on a layer whose name is too long for the note.
std::string SmallSurvey()
{
    // The layers come in the order EDGE, the long name, TOP. The point to pick has a negative Y
    // and a height other than 0, so a lost or doubled minus sign shows up in the offsets.
    return DxfSurvey(DxfPoint("EDGE", 0, 5, 90) + DxfPoint(kLongLayer, 12.5, -3.25, 95.5) +
                     DxfPoint("EDGE", 25, 20, 96) + DxfPoint("EDGE", 5, 24, 97) + DxfPoint("TOP", 22, 0, 92));
}

// Finds a point by its position in the scene, that is, after placement: once an origin is picked,
// the same point has to be looked up at 0, 0. The height is not compared, and the first match
// wins. A miss is reported as a failure and returns −1.
int SceneIndexNear(const Dialog& d, double x, double y)
{
    const auto& points = d.Scene().points;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (std::fabs(points[i].x - x) < 1e-6 && std::fabs(points[i].y - y) < 1e-6)
            return static_cast<int>(i);
    }
    ADD_FAILURE() << "no scene point at " << x << ", " << y;
    return -1;
}

// Carries out one action from inside a Check step, while the dialog runs. It lets a test take
// coordinates from the current scene and look at the dialog between two actions; an action that
// cannot be carried out counts as a failure.
void Apply(Dialog& d, const Host::Action& action) { EXPECT_TRUE(Host::Apply(d, action)); }

// Rows count from 1, and the list reports 0 when nothing is selected. A missing name also returns
// 0, so it is reported as a failure here; otherwise comparing it with an empty selection would
// pass.
short RowNamed(Dialog& d, const std::string& name)
{
    const std::vector<std::string> names = ListedNames(d);
    for (std::size_t r = 0; r < names.size(); ++r) {
        if (names[r] == name)
            return static_cast<short>(r + 1);
    }
    ADD_FAILURE() << "no row " << name;
    return 0;
}

// The Top view shows this in pick mode while no point is under the pointer. Once one is, the note
// gives that point's coordinates instead.
const char* const kDefaultPickNote = "Click a survey point to put the origin there (0, 0, \u00b10.00).";

// The whole drawn text has to match, so looking for the layer TOP does not find it inside a longer
// text.
bool Shows(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A user item as the screen shows it: drawn again only when the dialog asks
// for it, so a change it forgets to redraw stays unseen.
class Screen {
public:
    // The first drawing is taken at once, so a test must create the screen in the state it wants
    // to start from. The counter and the texts already have their initial values when the body
    // runs.
    Screen(Dialog& d, short item) : d_(d), item_(item) { Draw(); }
    const std::vector<std::string>& Texts()
    {
        // The item's redraw counter tells whether the dialog has asked for a new drawing since the
        // last one. If it has not moved, the old texts are returned, as a user would still see
        // them.
        if (d_.FindItem(item_)->redraws != drawnAt_)
            Draw();
        return texts_;
    }

private:
    void Draw()
    {
        drawnAt_ = d_.FindItem(item_)->redraws;
        texts_ = DrawnTexts(d_, item_);
    }
    Dialog& d_;
    short item_;
    int drawnAt_ = 0;
    std::vector<std::string> texts_;
};

class DialogPointer : public testing::Test {
protected:
    // As with any fixture, this runs before each test, so a test may overwrite the file with a
    // survey of its own.
    void SetUp() override
    {
        BootForDialog();
        ASSERT_TRUE(WriteFile(small, SmallSurvey()));
    }
    Trv::Store store;
    // Declared before `small`, whose path is built from it.
    TempDir dir;
    std::string small = dir / "small.dxf";
};

TEST_F(DialogPointer, PickingAPointMakesItTheOriginAndNamesItUntilAnOffsetChanges)
{
    RunDialog(store, small,
              {Host::Click(Dialog::kPickOrigin), Check([](Dialog& d) {
                   const Pixel p = TopPixel(d, 12.5, -3.25);
                   // The pointer sits three pixels beside the point on purpose: a hover has to
                   // catch a point nearby, not just the exact pixel.
                   Apply(d, Host::MouseMove(Dialog::kTopView, p.x, static_cast<short>(p.y + 3)));
                   EXPECT_EQ(d.View().pickHover, SceneIndexNear(d, 12.5, -3.25));
                   EXPECT_EQ(d.View().pickNote, "Click to put the origin here: X 12.500, Y -3.250, Z 95.500.");
                   Apply(d, Host::MouseDown(Dialog::kTopView, p.x, p.y));
                   // One click does several things together: it switches to the Offset placement,
                   // ends pick mode, clears the hover note and fills in the offsets. Each is
                   // checked, since the dialog keeps them in different places.
                   EXPECT_EQ(d.Settings().placement, Trv::kPlaceOffset);
                   EXPECT_TRUE(ItemChecked(d, Dialog::kOffset));
                   EXPECT_FALSE(ItemChecked(d, Dialog::kPickOrigin));
                   EXPECT_FALSE(d.View().pickMode);
                   EXPECT_EQ(d.View().pickNote, "");
                   // An offset is the coordinate with its sign reversed, so that adding the two
                   // gives 0: 12.5 becomes −12.500, −3.25 becomes 3.250 and 95.5 becomes −95.500.
                   EXPECT_EQ(ItemText(d, Dialog::kOffsetX), "-12.500");
                   EXPECT_EQ(ItemText(d, Dialog::kOffsetY), "3.250");
                   EXPECT_EQ(ItemText(d, Dialog::kOffsetZ), "-95.500");
                   EXPECT_EQ(ItemText(d, Dialog::kPlacementNote),
                             "Origin at a point of \u201cTerrain points of the \u2026\u201d (X 12.500, Y -3.250, Z "
                             "95.500).");
                   // The plan now puts the picked point at the project origin.
                   const int at = SceneIndexNear(d, 0, 0);
                   ASSERT_GE(at, 0);
                   EXPECT_DOUBLE_EQ(d.Scene().points[at].z, 0.0);
               }),
               Host::Type(Dialog::kOffsetX, "-12.5"), Check([](Dialog& d) {
                   // The typed −12.5 is the same number as the −12.500 already there. Typing alone
                   // is enough to make the note forget the point.
                   EXPECT_EQ(ItemText(d, Dialog::kPlacementNote),
                             "Meters, whatever the working unit. Enter the real-world reference point with a minus "
                             "sign.");
               })});
    // No mesh was made, yet the store holds the placement and the offsets once the run is over, so
    // they do not depend on an accepted dialog.
    EXPECT_EQ(store.placement, Trv::kPlaceOffset);
    EXPECT_EQ(store.offsetY, "3.250");
}

TEST_F(DialogPointer, APointAtZeroPicksAsZeroAndSwapXYForgetsThePickedPoint)
{
    RunDialog(store, small,
              {Host::Click(Dialog::kPickOrigin), Check([](Dialog& d) {
                   const Pixel p = TopPixel(d, 0, 5);
                   Apply(d, Host::MouseDown(Dialog::kTopView, p.x, p.y));
                   // Reversing the sign of 0 must not show as −0.000.
                   EXPECT_EQ(ItemText(d, Dialog::kOffsetX), "0.000");
                   EXPECT_EQ(ItemText(d, Dialog::kOffsetY), "-5.000");
                   EXPECT_EQ(ItemText(d, Dialog::kPlacementNote),
                             "Origin at a point of \u201cEDGE\u201d (X 0.000, Y 5.000, Z 90.000).");
               }),
               Host::Click(Dialog::kSwapXY), Check([](Dialog& d) {
                   // The swap leaves the offsets as they are, but the point they came from now has
                   // other coordinates, so the note may no longer name it.
                   EXPECT_EQ(ItemText(d, Dialog::kOffsetY), "-5.000");
                   EXPECT_EQ(ItemText(d, Dialog::kPlacementNote).rfind("Meters, whatever the working unit.", 0), 0u);
               })});
}

// The picked point belongs to its file: once another file is open, by the
// chooser or from Recent Files, the note no longer names it, even where the
// offsets read the same.
TEST_F(DialogPointer, AnotherFileOpenedForgetsThePickedOrigin)
{
    // The second file holds the same survey, so offsets and points agree in both. Only the change
    // of file can make the note drop the point.
    const std::string twin = dir / "twin.dxf";
    ASSERT_TRUE(WriteFile(twin, SmallSurvey()));
    const std::string picked = "Origin at a point of \u201cEDGE\u201d (X 0.000, Y 5.000, Z 90.000).";
    // The point at (0, 5); once the survey is placed by the picked origin,
    // the Top view shows it at (0, 0).
    const auto pick = [&](double y) {
        // `y` is copied into the step, because the step runs later, when the call that made it has
        // long returned. The rest is held by reference and lives until the end of the test.
        return Check([&, y](Dialog& d) {
            Apply(d, Host::Click(Dialog::kPickOrigin));
            const Pixel p = TopPixel(d, 0, y);
            Apply(d, Host::MouseDown(Dialog::kTopView, p.x, p.y));
            // The same text is expected from both picks, although the second one clicks at 0: the
            // note gives the point's coordinates in the file, not those after placement.
            EXPECT_EQ(ItemText(d, Dialog::kPlacementNote), picked);
        });
    };
    const auto forgotten = Check([](Dialog& d) {
        // The unchanged offset shows that opening a file forgets the point and not the numbers.
        // That is also why the next pick finds the point at 5 − 5 = 0.
        EXPECT_EQ(ItemText(d, Dialog::kOffsetY), "-5.000");
        EXPECT_EQ(ItemText(d, Dialog::kPlacementNote).rfind("Meters, whatever the working unit.", 0), 0u)
            << ItemText(d, Dialog::kPlacementNote);
    });
    RunDialog(store, small,
              {pick(5), Host::Click(Dialog::kOpen), Host::Choose({twin}), forgotten, pick(0),
               // Recent Files: its heading, then twin.dxf, then small.dxf.
               Host::Pick(Dialog::kRecent, 3),
               Check([&](Dialog& d) { EXPECT_EQ(DrawnTexts(d, Dialog::kFileCard).at(0), "small.dxf"); }), forgotten});
}

TEST_F(DialogPointer, LeavingThePickedLayersPointTakesItsNoteOffTheTopView)
{
    // The hovered point's layer is pinned: leaving it lights nothing new, yet
    // the view must lose the point's note.
    RunDialog(store, small,
              {Check([](Dialog& d) {
                   const Pixel p = TopPixel(d, 22, 0);
                   // Outside pick mode a click selects the layer. It is done first so that the
                   // later hover finds the layer already lit and changes no highlight.
                   Apply(d, Host::MouseDown(Dialog::kTopView, p.x, p.y));
                   EXPECT_EQ(DG::ListBox(d, Dialog::kLayerList).GetSelectedItem(), RowNamed(d, "TOP"));
               }),
               Host::Click(Dialog::kPickOrigin), Check([](Dialog& d) {
                   // The screen is created after pick mode is on, so its first drawing already
                   // holds the general note.
                   Screen top(d, Dialog::kTopView);
                   EXPECT_TRUE(Shows(top.Texts(), kDefaultPickNote));
                   const Pixel p = TopPixel(d, 22, 0);
                   Apply(d, Host::MouseMove(Dialog::kTopView, p.x, p.y));
                   EXPECT_TRUE(Shows(top.Texts(), "Click to put the origin here: X 22.000, Y 0.000, Z 92.000."));
                   Apply(d, Host::MouseExit(Dialog::kTopView));
                   // If the dialog redrew only when the highlight changes, the old drawing with
                   // the point's coordinates would still be returned here.
                   EXPECT_TRUE(Shows(top.Texts(), kDefaultPickNote));
               })});
}

TEST_F(DialogPointer, BothViewsAsShownNameTheLitLayerAndLetItGo)
{
    RunDialog(store, small, {Check([](Dialog& d) {
                  // Two separate screens are needed, because the pointer is only over the Top view
                  // while the 3D view has to be redrawn along with it.
                  Screen top(d, Dialog::kTopView);
                  Screen view3D(d, Dialog::kView3D);
                  // The name must not be there beforehand, or finding it after the hover would
                  // prove nothing.
                  EXPECT_FALSE(Shows(top.Texts(), "TOP"));
                  const Pixel p = TopPixel(d, 22, 0);
                  Apply(d, Host::MouseMove(Dialog::kTopView, p.x, p.y));
                  EXPECT_TRUE(Shows(top.Texts(), "TOP"));
                  EXPECT_TRUE(Shows(view3D.Texts(), "TOP"));
                  Apply(d, Host::MouseExit(Dialog::kTopView));
                  EXPECT_FALSE(Shows(top.Texts(), "TOP"));
                  EXPECT_FALSE(Shows(view3D.Texts(), "TOP"));
              })});
}

TEST_F(DialogPointer, ATypedOffsetUnderThePointerDropsTheHoveredPointsNote)
{
    // Typing leaves the pointer where it is; the rebuilt scene has no
    // hovered point until the pointer moves again.
    RunDialog(store, small, {Host::Click(Dialog::kOffset), Host::Click(Dialog::kPickOrigin), Check([](Dialog& d) {
                                 // The pixel is worked out before the offset changes and used
                                 // again afterwards. It still hits the point once X has moved by 5
                                 // m, so the view moves along with the survey.
                                 const Pixel p = TopPixel(d, 22, 0);
                                 Apply(d, Host::MouseMove(Dialog::kTopView, p.x, p.y));
                                 EXPECT_TRUE(Shows(DrawnTexts(d, Dialog::kTopView),
                                                   "Click to put the origin here: X 22.000, Y 0.000, Z 92.000."));
                                 Apply(d, Host::Type(Dialog::kOffsetX, "5"));
                                 // This confirms that typing did not take the pointer off the
                                 // view, so the missing note comes from the rebuilt scene and not
                                 // from a pointer that left.
                                 EXPECT_EQ(Host::PointerItem(d), Dialog::kTopView);
                                 EXPECT_TRUE(Shows(DrawnTexts(d, Dialog::kTopView), kDefaultPickNote));
                                 // A move of one pixel is enough to find the point again. The note
                                 // still gives X 22.000 and not 27.000, as it quotes the survey's
                                 // own coordinates.
                                 Apply(d, Host::MouseMove(Dialog::kTopView, p.x, static_cast<short>(p.y + 1)));
                                 EXPECT_TRUE(Shows(DrawnTexts(d, Dialog::kTopView),
                                                   "Click to put the origin here: X 22.000, Y 0.000, Z 92.000."));
                             })});
}

TEST_F(DialogPointer, AClickOnARidgeLineOrARemovedPointSelectsItsLayer)
{
    // KERB's line runs between two points; one of GROUND's points sits at Z = 0,
    // which the default filter removes.
    const std::string line = "  0\nLINE\n  8\nKERB\n 10\n0\n 20\n10\n 30\n95\n 11\n30\n 21\n10\n 31\n95\n";
    ASSERT_TRUE(WriteFile(small, DxfSurvey(DxfPoint("GROUND", 0, 0, 90) + DxfPoint("GROUND", 30, 0, 91) +
                                           DxfPoint("GROUND", 30, 30, 92) + DxfPoint("GROUND", 0, 30, 93) + line +
                                           DxfPoint("GROUND", 15, 22, 0))));
    RunDialog(store, small, {Check([](Dialog& d) {
                  Apply(d, Host::ListClick(Dialog::kLayerList, RowNamed(d, "KERB"), 13));
                  // The scene has to hold one ridge line and one removed point before the clicks.
                  // Without them, the two places clicked below would be empty space.
                  ASSERT_EQ(d.Scene().ridgeLines.size(), 1u);
                  ASSERT_EQ(d.Scene().dropped.size(), 1u);
                  DG::ListBox list(d, Dialog::kLayerList);
                  const Pixel onLine = TopPixel(d, 15, 10);
                  // Two pixels beside the line still count as a hit, as they do beside a point.
                  Apply(d, Host::MouseDown(Dialog::kTopView, onLine.x, static_cast<short>(onLine.y + 2)));
                  EXPECT_EQ(list.GetSelectedItem(), RowNamed(d, "KERB"));
                  // The removed point takes no part in the mesh, but it is still in the view and
                  // leads back to its layer. It lies 12 m from the line and farther still from the
                  // corners, so nothing else is near.
                  const Pixel removed = TopPixel(d, 15, 22);
                  Apply(d, Host::MouseDown(Dialog::kTopView, removed.x, removed.y));
                  EXPECT_EQ(list.GetSelectedItem(), RowNamed(d, "GROUND"));
              })});
}

TEST_F(DialogPointer, InPickModeEmptySpaceDoesNothingUnlessTheViewIsZoomed)
{
    RunDialog(store, small,
              {Host::Click(Dialog::kPickOrigin), Host::MouseDown(Dialog::kTopView, 3, 3), Check([](Dialog& d) {
                   EXPECT_TRUE(d.View().pickMode);
                   EXPECT_FALSE(d.View().topCentred);
                   EXPECT_EQ(d.Settings().placement, Trv::kPlaceAutomatic);
               }),
               Host::Click(Dialog::kTopZoomIn), Host::MouseDown(Dialog::kTopView, 30, 30), Check([](Dialog& d) {
                   EXPECT_TRUE(d.View().pickMode);
                   // The same kind of miss in a zoomed view moves the view there, so a user can
                   // look for the point to pick without leaving pick mode.
                   EXPECT_TRUE(d.View().topCentred);
                   EXPECT_EQ(d.Settings().placement, Trv::kPlaceAutomatic);
               }),
               // A pick in the zoomed view centres it on the new origin.
               Check([](Dialog& d) {
                   // The pixel is worked out again here, since both the zoom and the new centre
                   // have moved the points on the view.
                   const Pixel p = TopPixel(d, 22, 0);
                   Apply(d, Host::MouseDown(Dialog::kTopView, p.x, p.y));
                   EXPECT_EQ(d.Settings().placement, Trv::kPlaceOffset);
                   EXPECT_TRUE(d.View().topCentred);
                   // The picked point is the new origin, so the centre reads 0, 0 in the
                   // coordinates of the rebuilt scene, not 22, 0.
                   EXPECT_DOUBLE_EQ(d.View().topCentreX, 0.0);
                   EXPECT_DOUBLE_EQ(d.View().topCentreY, 0.0);
                   EXPECT_TRUE(ItemEnabled(d, Dialog::kTopWhole));
               })});
}

TEST_F(DialogPointer, HoverLightsALayerAndASmallSlipKeepsIt)
{
    RunDialog(store, small, {Check([](Dialog& d) {
                  // The layer numbers are taken from the scene itself, so the test does not rely
                  // on how the dialog numbers them.
                  const int top = d.Scene().points[SceneIndexNear(d, 22, 0)].layerIndex;
                  const int edge = d.Scene().points[SceneIndexNear(d, 25, 20)].layerIndex;
                  const Pixel p = TopPixel(d, 22, 0);
                  Apply(d, Host::MouseMove(Dialog::kTopView, p.x, p.y));
                  EXPECT_EQ(d.View().highlightLayer, top);
                  // Nine pixels away the layer stays lit, fourteen pixels away it goes dark, so
                  // the slack ends somewhere in between. This keeps the light from flickering with
                  // a hand that is not quite still.
                  Apply(d, Host::MouseMove(Dialog::kTopView, static_cast<short>(p.x + 9), p.y));
                  EXPECT_EQ(d.View().highlightLayer, top);
                  Apply(d, Host::MouseMove(Dialog::kTopView, static_cast<short>(p.x + 14), p.y));
                  EXPECT_EQ(d.View().highlightLayer, -1);
                  // Onto another point at once, and off the view altogether.
                  Apply(d, Host::MouseMove(Dialog::kTopView, p.x, p.y));
                  const Pixel q = TopPixel(d, 25, 20);
                  Apply(d, Host::MouseMove(Dialog::kTopView, q.x, q.y));
                  // The light passes straight to the other layer, without the pointer having to
                  // cross empty space first.
                  EXPECT_EQ(d.View().highlightLayer, edge);
                  Apply(d, Host::MouseExit(Dialog::kTopView));
                  EXPECT_EQ(d.View().highlightLayer, -1);
                  // The layer's row in the list is tinted along with the views; 0 means that no
                  // row is.
                  EXPECT_EQ(d.TintedRow(), 0);
              })});
}

TEST_F(DialogPointer, AClickSelectsALayerAndASecondClickOrEmptySpaceLetsItGo)
{
    RunDialog(store, small, {Check([](Dialog& d) {
                  const int top = d.Scene().points[SceneIndexNear(d, 22, 0)].layerIndex;
                  const Pixel p = TopPixel(d, 22, 0);
                  Apply(d, Host::MouseDown(Dialog::kTopView, p.x, p.y));
                  EXPECT_EQ(d.PinnedLayer(), top);
                  EXPECT_TRUE(d.View().layerPinned);
                  EXPECT_EQ(d.View().highlightLayer, top);
                  Apply(d, Host::MouseDown(Dialog::kTopView, p.x, p.y));
                  // The second click lets the layer go. The pointer is still on the point, and
                  // lighting the layer again at once would make it look as if the click had done
                  // nothing.
                  EXPECT_EQ(d.PinnedLayer(), -1);
                  // The point just clicked does not light its layer until the pointer leaves it.
                  Apply(d, Host::MouseMove(Dialog::kTopView, static_cast<short>(p.x + 1), p.y));
                  EXPECT_EQ(d.View().highlightLayer, -1);
                  // Moving over an empty corner ends that pause, and the next time the pointer
                  // reaches the point the layer lights up as usual.
                  Apply(d, Host::MouseMove(Dialog::kTopView, 2, 2));
                  Apply(d, Host::MouseMove(Dialog::kTopView, p.x, p.y));
                  EXPECT_EQ(d.View().highlightLayer, top);
                  Apply(d, Host::MouseDown(Dialog::kTopView, p.x, p.y));
                  EXPECT_EQ(d.PinnedLayer(), top);
                  // Empty space lets go of a selected layer too, so the layer is selected again
                  // just before this.
                  Apply(d, Host::MouseDown(Dialog::kTopView, 2, 2));
                  EXPECT_EQ(d.PinnedLayer(), -1);
                  EXPECT_FALSE(d.View().layerPinned);
              })});
}

TEST_F(DialogPointer, ASelectedLayerIsMarkedAsSuchInTheViewAndTheList)
{
    // EDGE is the file's first layer.
    RunDialog(store, small, {Check([](Dialog& d) {
                  DG::ListBox list(d, Dialog::kLayerList);
                  const Pixel p = TopPixel(d, 25, 20);
                  Apply(d, Host::MouseMove(Dialog::kTopView, p.x, p.y));
                  // The picture of the merely lit layer is kept, and the one after the click has
                  // to differ from it. The list confirms the difference: hovering selects no row.
                  const std::string lit = Picture(d, Dialog::kTopView);
                  EXPECT_EQ(list.GetSelectedItem(), 0);
                  Apply(d, Host::MouseDown(Dialog::kTopView, p.x, p.y));
                  EXPECT_NE(Picture(d, Dialog::kTopView), lit);
                  EXPECT_EQ(list.GetSelectedItem(), RowNamed(d, "EDGE"));
                  Apply(d, Host::MouseDown(Dialog::kTopView, p.x, p.y));
                  EXPECT_EQ(list.GetSelectedItem(), 0);
                  // The layer is selected a third time so that both ways of letting go start from
                  // a selected row.
                  Apply(d, Host::MouseDown(Dialog::kTopView, p.x, p.y));
                  EXPECT_EQ(list.GetSelectedItem(), RowNamed(d, "EDGE"));
                  Apply(d, Host::MouseDown(Dialog::kTopView, 2, 2));
                  EXPECT_EQ(list.GetSelectedItem(), 0);
              })});
}

TEST_F(DialogPointer, SelectingTheLitLayerRedrawsBothViewsToMarkIt)
{
    // The pointer already lights EDGE: the click changes no highlight, only
    // the mark of a selected layer, which both views must draw again.
    RunDialog(store, small, {Check([](Dialog& d) {
                  const Pixel p = TopPixel(d, 25, 20);
                  Apply(d, Host::MouseMove(Dialog::kTopView, p.x, p.y));
                  const std::string lit = Picture(d, Dialog::kTopView);
                  // The counters are read after the hover has done its redrawing, so an increase
                  // below can only come from the click. The picture alone would not do, since
                  // taking it draws the view anew whether or not the dialog asked for that.
                  const int top = d.FindItem(Dialog::kTopView)->redraws;
                  const int view3D = d.FindItem(Dialog::kView3D)->redraws;
                  Apply(d, Host::MouseDown(Dialog::kTopView, p.x, p.y));
                  EXPECT_EQ(DG::ListBox(d, Dialog::kLayerList).GetSelectedItem(), RowNamed(d, "EDGE"));
                  EXPECT_NE(Picture(d, Dialog::kTopView), lit);
                  EXPECT_GT(d.FindItem(Dialog::kTopView)->redraws, top);
                  EXPECT_GT(d.FindItem(Dialog::kView3D)->redraws, view3D);
              })});
}

TEST_F(DialogPointer, SelectingALayerOutOfSightScrollsTheListToIt)
{
    // Layer Lk has its one point at (4k, (k mod 3) · 5); L01 is the file's first.
    std::string points;
    // The heights run from 101 to 112, so none is 0 and no layer loses its point to the default
    // filter. L09, for example, lies at 36, 0.
    for (int k = 1; k <= 12; ++k)
        points += DxfPoint("L" + std::string(k < 10 ? "0" : "") + std::to_string(k), 4.0 * k, (k % 3) * 5.0, 100 + k);
    ASSERT_TRUE(WriteFile(small, DxfSurvey(points)));
    // 194 pixels: seven rows below the header; a row out of sight comes to the middle.
    const struct {
        const char* name;
        int layer;     // k of Lk, the layer clicked in the Top view
        bool byName;   // the list sorted by name, Z to A
        short scroll;  // the first row shown before
        short row;     // where the layer is listed
        short after;   // the first row shown after
    } cases[] = {
        {"below the rows shown", 9, false, 1, 9, 6},   {"just below", 8, false, 1, 8, 5},
        {"the last row shown", 7, false, 1, 7, 1},     {"the last row", 12, false, 1, 12, 9},
        {"the first row shown", 6, false, 6, 6, 6},    {"just above", 5, false, 6, 5, 2},
        {"the file's first layer", 1, false, 6, 1, 1}, {"the file's first layer, listed last", 1, true, 1, 12, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Host::Action> steps;
        // Two clicks on the same heading are needed: the second reverses the order, which puts L01
        // in row 12.
        if (c.byName) {
            steps.push_back(Host::HeaderClick(Dialog::kLayerList, 2));
            steps.push_back(Host::HeaderClick(Dialog::kLayerList, 2));
        }
        steps.push_back(Host::Scroll(Dialog::kLayerList, c.scroll));
        steps.push_back(Check([&c](Dialog& d) {
            // The expected positions rest on seven visible rows. If the list's height changes,
            // this stops the case before the numbers below mislead.
            ASSERT_EQ(d.FindItem(Dialog::kLayerList)->rect.GetHeight(), 194);
            const std::string name = "L" + std::string(c.layer < 10 ? "0" : "") + std::to_string(c.layer);
            // This checks that the row in the table really holds the layer that is about to be
            // clicked, also after sorting.
            ASSERT_EQ(Cell(d, c.row, 3), name);
            DG::ListBox list(d, Dialog::kLayerList);
            // The starting position has to have been reached, or a list that did not move could
            // pass for one that was left alone.
            ASSERT_EQ(list.GetScrollPosition(), c.scroll);
            const Pixel p = TopPixel(d, 4.0 * c.layer, (c.layer % 3) * 5.0);
            Apply(d, Host::MouseDown(Dialog::kTopView, p.x, p.y));
            EXPECT_EQ(list.GetSelectedItem(), c.row);
            EXPECT_EQ(list.GetScrollPosition(), c.after);
        }));
        // A new store, so that a sort order from an earlier case cannot carry over into this one.
        Trv::Store fresh;
        RunDialog(fresh, small, steps);
    }
}

TEST_F(DialogPointer, TheZCornerCyclesTheHeightStretchOnlyWithASurvey)
{
    std::vector<Host::Action> steps;
    std::vector<double> seen;
    // Five clicks go once round the cycle: 1, 2, 3, 5 and back to 0, which is also the value
    // without a survey.
    for (int i = 0; i < 5; ++i) {
        steps.push_back(Host::MouseDown(Dialog::kView3D, 430, 260));
        steps.push_back(Check([&seen](Dialog& d) { seen.push_back(d.View().zScale); }));
    }
    RunDialog(store, small, steps);
    EXPECT_EQ(seen, (std::vector<double>{1, 2, 3, 5, 0}));
    // Without a survey the same spot does nothing, so the value must still be 0 after the click.
    RunDialog(store, "",
              {Host::MouseDown(Dialog::kView3D, 430, 260), Check([](Dialog& d) { EXPECT_EQ(d.View().zScale, 0.0); })});
}

TEST_F(DialogPointer, AZoomed3DViewCentresWhereEmptySpaceIsClicked)
{
    RunDialog(store, small,
              {Host::Click(Dialog::k3DZoomIn), Host::MouseDown(Dialog::kView3D, 40, 40), Check([](Dialog& d) {
                   EXPECT_TRUE(d.View().centred3d);
                   EXPECT_TRUE(ItemEnabled(d, Dialog::k3DWhole));
               }),
               Host::Click(Dialog::k3DWhole), Check([](Dialog& d) { EXPECT_FALSE(d.View().centred3d); })});
}

TEST_F(DialogPointer, TooltipsGiveTheItemsTextAndTheSliderItsSurveysRange)
{
    // Only the beginning of each tooltip is kept, enough to show that the item has its own text
    // and not a neighbour's.
    struct Tip {
        short item;
        std::string start;
    };
    const Tip tips[] = {
        {Dialog::kSwapXY, "Only for files whose X is the Northing"},
        {Dialog::kShowSymbols, "INSERT entities: symbols such as survey crosses"},
        {Dialog::kRecent, "The last five DXF files you opened here."},
        {Dialog::k3DZoomIn, "Zoom in. Click empty space in the zoomed view to centre it there."},
        {Dialog::kTopZoomIn, "Zoom in. Click empty space in the zoomed view to centre it there."},
        {Dialog::kTurnRight, "Turn the terrain 30\u00b0 to the right."},
        {Dialog::kMinAngleValue, "Also cut thin slivers off the outline"},
        {Dialog::kView3D, "Hover over a point or Ridge line to light up its layer (over Shaded"},
        {Dialog::kPickOrigin, "Turn on, then click a survey point in the Top view"},
    };
    std::string withFile, withoutFile;
    RunDialog(store, DialogSurvey("hill.dxf"), {Check([&](Dialog& d) {
                  for (const Tip& tip : tips) {
                      const auto text = Host::ToolTip(d, tip.item, 2, 2);
                      // A failed ASSERT inside the step leaves only the step. `withFile` then
                      // stays empty, and the check of its beginning after the run fails too.
                      ASSERT_TRUE(text.has_value()) << tip.item;
                      EXPECT_EQ(text->ToUtf8().rfind(tip.start, 0), 0u) << tip.item << ": " << text->ToUtf8();
                  }
                  // The button and the file card have no tooltip at all, which the host reports as
                  // no value, not as an empty text.
                  EXPECT_FALSE(Host::ToolTip(d, Dialog::kMakeMesh, 2, 2).has_value());
                  EXPECT_FALSE(Host::ToolTip(d, Dialog::kFileCard, 2, 2).has_value());
                  withFile = Host::ToolTip(d, Dialog::kMaxEdgeCaption, 2, 2)->ToUtf8();
                  // The caption and the slider give the same text, so the range can be read from
                  // either.
                  EXPECT_EQ(Host::ToolTip(d, Dialog::kMaxEdge, 2, 2)->ToUtf8(), withFile);
              })});
    RunDialog(store, "",
              {Check([&](Dialog& d) { withoutFile = Host::ToolTip(d, Dialog::kMaxEdgeValue, 2, 2)->ToUtf8(); })});
    // Without a survey there is no point spacing to work from, so the text ends after its first
    // sentence and quotes no numbers.
    EXPECT_EQ(withoutFile, "The longest outline edge to keep.");
    // The lengths depend on the survey, so only the fixed words around them are compared. The
    // beginning is longer than the ending, so once it has matched, the subtraction in the last
    // check cannot go below zero.
    const std::string start = "The longest outline edge to keep: from twice the usual point spacing (";
    ASSERT_EQ(withFile.rfind(start, 0), 0u) << withFile;
    EXPECT_NE(withFile.find(" m). Auto for this survey: "), std::string::npos) << withFile;
    const std::string end = " m; another file starts at its own Auto.";
    EXPECT_EQ(withFile.substr(withFile.size() - end.size()), end);
}

}  // namespace
