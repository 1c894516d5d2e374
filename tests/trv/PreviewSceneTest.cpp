// The previews' mappings, point-at functions, hit tests and Z-scale rules.
//
// Most cases use a 232 x 158 view of a 100 x 50 m rectangle: the Top view
// fits it at 2 points per metre around (116, 80), so plan (0, 0) is at
// (16, 130) and (100, 50) at (216, 30); the 3D view from the south also fits
// it at 2 points per metre, around (116, 81).
#include <cmath>

#include "PreviewFixture.h"
#include "trv/PreviewScene.h"

namespace {

namespace Art = Trv::DialogArt;
using kxvtest::SceneOf;

// The pointer positions below are worked out for this view size; changing either value moves the
// fit and its centre, and those literals must be worked out again.
constexpr float kW = 232;
constexpr float kH = 158;

// The corners run counterclockwise from the south-west, and each one's layer equals its index, so
// an expected layer and index can be read off the same corner.
Art::PreviewScene Rectangle()
{
    Art::PreviewScene scene = SceneOf({{0, 0, 0, 0}, {100, 0, 0, 1}, {100, 50, 0, 2}, {0, 50, 0, 3}});
    scene.hull = {0, 1, 2, 3};
    return scene;
}

TEST(PreviewScene, TopViewPointAtInvertsTheMappingZoomedAndCentred)
{
    const Art::PreviewScene scene = Rectangle();
    Art::PreviewView view;
    double x = 0, y = 0;
    // Screen y grows downwards while plan y grows north: x = 50 + (16 - 116) / 2 = 0 and y = 25 -
    // (130 - 80) / 2 = 0.
    ASSERT_TRUE(Art::TopViewPointAt(scene, view, kW, kH, 16, 130, x, y));
    EXPECT_NEAR(x, 0, 1e-9);
    EXPECT_NEAR(y, 0, 1e-9);
    ASSERT_TRUE(Art::TopViewPointAt(scene, view, kW, kH, 216, 30, x, y));
    EXPECT_NEAR(x, 100, 1e-9);
    EXPECT_NEAR(y, 50, 1e-9);
    // Zoom 2 centred on (25, 10): 4 points per metre, (0, 0) at (16, 120).
    view.topZoom = 2;
    view.topCentred = true;
    view.topCentreX = 25;
    view.topCentreY = 10;
    // The chosen centre takes the place of the rectangle's: x = 25 + (16 - 116) / 4 = 0 and y = 10
    // - (120 - 80) / 4 = 0.
    ASSERT_TRUE(Art::TopViewPointAt(scene, view, kW, kH, 16, 120, x, y));
    EXPECT_NEAR(x, 0, 1e-9);
    EXPECT_NEAR(y, 0, 1e-9);
    // The hit test must use the same zoomed mapping as the point-at function, so the pixel that
    // gave (0, 0) also finds corner 0.
    EXPECT_EQ(Art::TopViewHitAt(scene, view, kW, kH, 16, 120, false).index, 0);

    Art::PreviewScene closed = scene;
    // The points are still in the list; clearing the flag alone must stop the mapping.
    closed.valid = false;
    EXPECT_FALSE(Art::TopViewPointAt(closed, view, kW, kH, 16, 120, x, y));
}

TEST(PreviewScene, View3DPointAtGivesTheProjectedPoint)
{
    const Art::PreviewScene scene = Rectangle();
    Art::PreviewView view;
    double u = 0, v = 0;
    // Here u = (16 - 116) / 2 = -50 and v = (81 - 106) / 2 = -12.5. The corner lies 25 m south of
    // the centre, which the tilt halves to 12.5.
    ASSERT_TRUE(Art::View3DPointAt(scene, view, kW, kH, 16, 106, u, v));
    EXPECT_NEAR(u, -50, 1e-9);    // west of the centre
    EXPECT_NEAR(v, -12.5, 1e-9);  // the near edge, depth halved
    EXPECT_EQ(Art::View3DHitAt(scene, view, kW, kH, 16, 106, false).index, 0);
    // Seen from the north (6 steps) the same corner is on the far right.
    view.turnSteps = 6;
    // Half a turn changes the sign of both offsets: the corner moves to 116 + 50 * 2 = 216 across
    // and 81 - 12.5 * 2 = 56 down.
    EXPECT_EQ(Art::View3DHitAt(scene, view, kW, kH, 216, 56, false).index, 0);
}

TEST(PreviewScene, TwoPointsMapInTheTopViewButHaveNo3DFrame)
{
    const Art::PreviewScene scene = SceneOf({{0, 0, 1, 0}, {10, 5, 2, 0}});
    Art::PreviewView view;
    double a = 0, b = 0;
    EXPECT_TRUE(Art::TopViewPointAt(scene, view, kW, kH, 50, 50, a, b));
    EXPECT_FALSE(Art::View3DPointAt(scene, view, kW, kH, 50, 50, a, b));
    // Without a 3D frame no pointer position may find a point, so the whole view is swept in steps
    // of 4: 58 columns by 40 rows.
    for (float x = 0; x < kW; x += 4)
        for (float y = 0; y < kH; y += 4)
            ASSERT_EQ(Art::View3DHitAt(scene, view, kW, kH, x, y, false).kind, Art::kNoHit);
}

TEST(PreviewScene, PointsOnOneNorthSouthLineStillMap)
{
    // No x extent: the 1e-6 floor leaves the height of the view to decide (5 points per metre).
    const Art::PreviewScene scene = SceneOf({{5, 0, 0, 0}, {5, 10, 1, 0}, {5, 20, 2, 0}});
    Art::PreviewView view;
    double x = 0, y = 0;
    ASSERT_TRUE(Art::TopViewPointAt(scene, view, kW, kH, 116, 80, x, y));
    EXPECT_NEAR(x, 5, 1e-9);
    EXPECT_NEAR(y, 10, 1e-9);
    // Point (5, 0) is 10 m south of the centre, so at 5 points per metre it is drawn at y = 80 +
    // 50 = 130.
    const Art::PreviewHit hit = Art::TopViewHitAt(scene, view, kW, kH, 116, 130, false);
    EXPECT_EQ(hit.kind, Art::kPointHit);
    EXPECT_EQ(hit.index, 0);
}

TEST(PreviewScene, TopViewHitTestOrderAndRadii)
{
    Art::PreviewScene scene = Rectangle();
    // A ridge line along the south edge, 1 point below the pointer at (21, 131).
    scene.ridgeLines = {{{0, 0, 0, 0}, {100, 0, 0, 1}}};
    scene.dropped = {{50, 25, 0, 2}};  // at (116, 80)
    // The ridge line is drawn at y 130, so (60, 133) is 3 away from it and (60, 134.5) is 4.5
    // away. The corner at (16, 130) is about 5.1 from (21, 131) and still wins, because points are
    // tried before lines whatever the distances. The removed point is 3 away from (119, 80). While
    // picking, only the scene's own points count.
    const struct {
        const char* what;
        double zoom;
        float x, y;
        bool picking;
        int kind, layer, index;
    } cases[] = {
        {"point 5 away beats a line 1 away", 1, 21, 131, false, Art::kPointHit, 0, 0},
        {"line within 4", 1, 60, 133, false, Art::kRidgeLineHit, 1, 0},
        {"line beyond 4", 1, 60, 134.5f, false, Art::kNoHit, Art::kNoIndex, Art::kNoIndex},
        {"picking finds no line", 1, 60, 133, true, Art::kNoHit, Art::kNoIndex, Art::kNoIndex},
        {"removed point", 1, 119, 80, false, Art::kRemovedPointHit, 2, 0},
        {"picking finds no removed point", 1, 119, 80, true, Art::kNoHit, Art::kNoIndex, Art::kNoIndex},
        {"nothing", 1, 70, 60, false, Art::kNoHit, Art::kNoIndex, Art::kNoIndex},
    };
    for (const auto& c : cases) {
        // Each case starts from a new view, so no zoom carries over from the case before.
        Art::PreviewView view;
        view.topZoom = c.zoom;
        const Art::PreviewHit hit = Art::TopViewHitAt(scene, view, kW, kH, c.x, c.y, c.picking);
        EXPECT_EQ(hit.kind, c.kind) << c.what;
        EXPECT_EQ(hit.layer, c.layer) << c.what;
        EXPECT_EQ(hit.index, c.index) << c.what;
    }
}

TEST(PreviewScene, ZoomedTopViewNarrowsThePointRadiusUnlessPicking)
{
    const Art::PreviewScene scene = Rectangle();
    Art::PreviewView view;
    view.topZoom = 2;  // 4 points per metre, centred on (100, 50): that corner is at (116, 80)
    view.topCentred = true;
    view.topCentreX = 100;
    view.topCentreY = 50;
    EXPECT_EQ(Art::TopViewHitAt(scene, view, kW, kH, 120, 80, false).kind, Art::kNoHit);  // 4 away, radius 3
    // At 2 away the pointer is inside the narrowed radius of 3.
    EXPECT_EQ(Art::TopViewHitAt(scene, view, kW, kH, 118, 80, false).index, 2);
    EXPECT_EQ(Art::TopViewHitAt(scene, view, kW, kH, 120, 80, true).index, 2);  // picking keeps 6
}

TEST(PreviewScene, EqualDistancesGoToTheLowerIndex)
{
    // (1, 0) maps 2 points right of (0, 0); the pointer is halfway.
    for (bool swapped : {false, true}) {
        // The first two points are drawn at x 16 and 18, so a pointer at 17 is 1 away from both.
        // The layer tells which of them was found: after the swap index 0 holds the point of layer
        // 1, which shows that list order decides the tie and not position.
        std::vector<Art::ScenePoint> points = {{0, 0, 0, 0}, {1, 0, 0, 1}, {100, 50, 0, 2}, {0, 50, 0, 3}};
        if (swapped)
            std::swap(points[0], points[1]);
        const Art::PreviewScene scene = SceneOf(points);
        const Art::PreviewHit hit = Art::TopViewHitAt(scene, Art::PreviewView(), kW, kH, 17, 130, false);
        EXPECT_EQ(hit.index, 0);
        EXPECT_EQ(hit.layer, swapped ? 1 : 0);
    }
}

TEST(PreviewScene, RemovedPointsAloneMapTheTopViewAndAreTheOnlyHits)
{
    Art::PreviewScene scene = SceneOf({});
    // These two corners span the same 100 x 50 m as the full rectangle, so (100, 50) is again at
    // (216, 30). The index of the hit counts within this list.
    scene.dropped = {{0, 0, 0, 2}, {100, 50, 0, 3}};
    const Art::PreviewHit hit = Art::TopViewHitAt(scene, Art::PreviewView(), kW, kH, 216, 30, false);
    EXPECT_EQ(hit.kind, Art::kRemovedPointHit);
    EXPECT_EQ(hit.layer, 3);
    EXPECT_EQ(hit.index, 1);
    EXPECT_EQ(Art::TopViewHitAt(scene, Art::PreviewView(), kW, kH, 216, 30, true).kind, Art::kNoHit);
}

TEST(PreviewScene, OverASurfaceOnlyTheLitLayersPointsAndRidgeLinesCanBeHit)
{
    Art::PreviewScene scene = Rectangle();
    scene.vertices = scene.points;
    // Two triangles sharing the diagonal from corner 0 to corner 2 cover the rectangle and give
    // the scene a surface.
    scene.triangles = {0, 1, 2, 0, 2, 3};
    scene.ridgeLines = {{{0, 50, 0, 3}, {100, 50, 0, 2}}};  // the far edge, at y 56
    for (short mode : {Art::kShaded, Art::kHeightMap}) {
        Art::PreviewView view;
        view.mode = mode;
        // With no layer highlighted, the pointer is exactly on corner 0 and still finds nothing.
        EXPECT_EQ(Art::View3DHitAt(scene, view, kW, kH, 16, 106, false).kind, Art::kNoHit);
        // The layer reported is that of the line's second vertex, 2, and not that of its first, 3.
        const Art::PreviewHit line = Art::View3DHitAt(scene, view, kW, kH, 116, 57, false);
        EXPECT_EQ(line.kind, Art::kRidgeLineHit);
        EXPECT_EQ(line.layer, 2);
        view.highlightLayer = 0;
        const Art::PreviewHit point = Art::View3DHitAt(scene, view, kW, kH, 16, 106, false);
        EXPECT_EQ(point.kind, Art::kPointHit);
        EXPECT_EQ(point.index, 0);
        EXPECT_EQ(point.layer, 0);
    }
    // The default mode leaves points open to hits even though the scene has triangles and no layer
    // is highlighted.
    Art::PreviewView wire;
    EXPECT_EQ(Art::View3DHitAt(scene, wire, kW, kH, 16, 106, false).kind, Art::kPointHit);
    // Without triangles every point counts, whatever the mode.
    scene.triangles.clear();
    wire.mode = Art::kShaded;
    EXPECT_EQ(Art::View3DHitAt(scene, wire, kW, kH, 16, 106, false).kind, Art::kPointHit);
}

TEST(PreviewScene, BearingAndZScaleRules)
{
    // The bearing is 180 plus 30 degrees a step, wrapped into 0 up to 360. For -13 steps, 180 -
    // 390 = -210 becomes 150.
    const struct {
        int steps;
        double bearing;
    } bearings[] = {{-1, 150}, {0, 180}, {1, 210}, {6, 0}, {11, 150}, {12, 180}, {-13, 150}};
    for (const auto& b : bearings) {
        Art::PreviewView view;
        view.turnSteps = b.steps;
        EXPECT_DOUBLE_EQ(Art::ViewBearing(view), b.bearing) << b.steps;
    }
    // The steps go 0, 1, 2, 3, 5 and back to 0. A value a hair above 1 still moves on to 2, one
    // past the last step returns to 0, and a negative one is treated like 0.
    const struct {
        double current, next;
    } scales[] = {{0, 1}, {1, 2}, {1.0000000001, 2}, {2, 3}, {3, 5}, {5, 0}, {7, 0}, {-1, 1}};
    for (const auto& s : scales)
        EXPECT_DOUBLE_EQ(Art::NextZScale(s.current), s.next) << s.current;

    // In a 400 x 300 view the area is the bottom right corner, from x 250 and y 274 onwards, with
    // its edges included. The last two calls miss it by one point, first to the left and then
    // above.
    EXPECT_TRUE(Art::HitsZScale(400, 300, 250, 274));
    EXPECT_TRUE(Art::HitsZScale(400, 300, 400, 300));
    EXPECT_FALSE(Art::HitsZScale(400, 300, 249, 290));
    EXPECT_FALSE(Art::HitsZScale(400, 300, 300, 273));
}

}  // namespace
