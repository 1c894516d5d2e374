// The 3D view, read from its recorded operations.
#include <algorithm>
#include <cmath>

#include "PreviewFixture.h"
#include "support/Strokes.h"
#include "trv/ui/LayerColor.h"
#include "trv/ui/PreviewKit.h"
#include "trv/ui/View3D.h"

namespace {

namespace Art = Trv::DialogArt;
using kxvtest::SceneOf;
using kxvtest::Strokes;
using NewDisplay::OpKind;

constexpr float kW = 400;
constexpr float kH = 260;

const Gfx::Color kLightBand3(155, 97, 28);
const Gfx::Color kLightBand6(71, 48, 24);
const Gfx::Color kLightBand0(200, 171, 144);

class View3DTest : public kxvtest::DrawingTest {
protected:
    NewDisplay::NativeContext Draw(const Art::PreviewScene& scene, const Art::PreviewView& view = {}, float width = kW,
                                   float height = kH)
    {
        NewDisplay::NativeContext ctx;
        Art::Draw3DView(ctx, width, height, theme, scene, view);
        return ctx;
    }

    // Two triangles over a square whose corners carry heights z0..z3; every
    // point is a vertex, of layer 0 (south) or 1 (north), and the south edge
    // is a ridge line.
    static Art::PreviewScene Square(double side, const double z[4])
    {
        Art::PreviewScene scene =
            SceneOf({{0, 0, z[0], 0}, {side, 0, z[1], 0}, {side, side, z[2], 1}, {0, side, z[3], 1}});
        scene.vertices = scene.points;
        scene.triangles = {0, 1, 2, 0, 2, 3};
        scene.ring = {0, 1, 2, 3};
        scene.hull = {0, 1, 2, 3};
        scene.ridgeLines = {{scene.points[0], scene.points[1]}};
        return scene;
    }

    static const NewDisplay::Op* Label(const NewDisplay::NativeContext& ctx)
    {
        for (const NewDisplay::Op* op : ctx.OpsOf(OpKind::Text))
            if (op->text.rfind("Z ", 0) == 0 && op->text.find("\u2013") == std::string::npos)
                return op;
        return nullptr;
    }

    // Fills of the triangles: polygons whose gradient runs one point down.
    static std::vector<NewDisplay::RecordedPolygon> Triangles(const NewDisplay::NativeContext& ctx)
    {
        std::vector<NewDisplay::RecordedPolygon> found;
        for (const auto& p : ctx.Polygons())
            if (p.points.size() == 3 && std::fabs(p.fill.GetEnd().y - p.fill.GetStart().y - 1) < 1e-9)
                found.push_back(p);
        return found;
    }

    Art::Theme theme = ThemeOf(false);
};

TEST_F(View3DTest, MessagesWithoutAFrame)
{
    EXPECT_EQ(Texts(Draw(Art::PreviewScene())),
              (std::vector<std::string>{"3D view", "The survey appears here in 3D."}));
    EXPECT_EQ(Texts(Draw(SceneOf({{0, 0, 1, 0}, {5, 5, 2, 0}}))),
              (std::vector<std::string>{"3D view", "No points with an elevation to show."}));
}

TEST_F(View3DTest, ZScaleLabelNamesTheStretch)
{
    const struct {
        double width, rise;  // of the survey, metres
        double zScale;
        const char* label;
    } cases[] = {
        {100, 2, 0, "Z \u00d7 20.0 (auto)"}, {85, 10, 0, "Z \u00d7 3.4 (auto)"}, {10, 30, 0, "Z true scale (auto)"},
        {100, 0, 0, "Z true scale (auto)"},  // flat
        {100, 2, 2, "Z \u00d7 2"},           {100, 2, 5, "Z \u00d7 5"},          {100, 2, 1, "Z true scale"},
    };
    for (const auto& c : cases) {
        const double z[4] = {0, c.rise, c.rise, 0};
        Art::PreviewView view;
        view.zScale = c.zScale;
        const NewDisplay::NativeContext ctx = Draw(Square(c.width, z), view);
        const NewDisplay::Op* label = Label(ctx);
        ASSERT_NE(label, nullptr) << c.label;
        EXPECT_EQ(label->text, c.label);
        EXPECT_EQ(label->color, theme.canvasText);
        const double w = TE::CountCodePoints(label->text) * 5.5;
        EXPECT_NEAR(label->v[0], kW - 10 - w, 1e-9);
        // Underlined in the note colour.
        bool underlined = false;
        for (const auto& s : Strokes(ctx))
            underlined = underlined || (s.colour == theme.canvasNote && std::fabs(s.from.x - (kW - 10 - w)) < 1e-9 &&
                                        s.from.y == kH - 8.5 && s.to.x == kW - 10);
        EXPECT_TRUE(underlined) << c.label;
    }
}

TEST_F(View3DTest, WithoutTrianglesShadedAndHeightMapDrawTheWireframe)
{
    const double z[4] = {1, 2, 3, 4};
    Art::PreviewScene scene = Square(100, z);
    scene.triangles.clear();
    Art::PreviewView view;
    view.mode = Art::kShaded;
    NewDisplay::NativeContext ctx = Draw(scene, view);
    EXPECT_TRUE(Triangles(ctx).empty());
    EXPECT_EQ(Squares(ctx, 2.5).size(), 4u);  // every point as a marker
    EXPECT_FALSE(HasText(ctx, "To select a layer by its points, use Wireframe"));

    view.mode = Art::kHeightMap;
    ctx = Draw(scene, view);
    EXPECT_TRUE(Triangles(ctx).empty());
    const auto markers = Squares(ctx, 2.5);
    ASSERT_EQ(markers.size(), 4u);
    EXPECT_EQ(markers[0]->color, kLightBand0);
    EXPECT_EQ(markers[3]->color, kLightBand6);
    EXPECT_EQ(Squares(ctx, 11).size(), 7u);  // the legend
    EXPECT_TRUE(HasText(ctx, "1.0"));
    EXPECT_TRUE(HasText(ctx, "4.0 m"));

    // A ridge line climbing through the bands takes each segment's band.
    scene.ridgeLines = {{scene.points[0], scene.points[1], scene.points[2], scene.points[3]}};
    ctx = Draw(scene, view);
    std::vector<Gfx::Color> ridge;
    for (const auto& s : Strokes(ctx))
        if (std::fabs(s.width - 1.2) < 1e-6)
            ridge.push_back(s.colour);
    ASSERT_EQ(ridge.size(), 3u);
    EXPECT_FALSE(ridge[0] == ridge[1]);
    EXPECT_FALSE(ridge[1] == ridge[2]);
}

TEST_F(View3DTest, LargeSurveysDrawPlainSquaresAndUnstrokedTriangles)
{
    // Markers up to 5,000 points, plain squares beyond.
    for (const std::size_t count : {std::size_t{5000}, std::size_t{5001}}) {
        std::vector<Art::ScenePoint> points;
        for (std::size_t i = 0; i < count; ++i)
            points.push_back({static_cast<double>(i % 100), static_cast<double>(i / 100), 1.0 + (i % 7) * 0.1, 0});
        const NewDisplay::NativeContext ctx = Draw(SceneOf(points), {}, 800, 600);
        EXPECT_EQ(Squares(ctx, 2).size(), count > 5000 ? count : 0u) << count;
        EXPECT_EQ(Squares(ctx, 2.5).size(), count > 5000 ? 0u : count) << count;
    }
    // A shaded surface strokes each triangle in its fill up to 20,000 triangles.
    for (const int triangles : {20000, 20001}) {
        std::vector<Art::ScenePoint> points;
        for (int i = 0; i <= triangles / 2 + 1; ++i)
            for (int j = 0; j < 2; ++j)
                points.push_back({static_cast<double>(i) * 0.1, static_cast<double>(j), 1.0 + (i % 5) * 0.1, 0});
        Art::PreviewScene scene = SceneOf(points);
        scene.vertices = scene.points;
        for (int t = 0; t < triangles; ++t) {
            const int i = t / 2;
            if (t % 2 == 0)
                scene.triangles.insert(scene.triangles.end(), {2 * i, 2 * i + 2, 2 * i + 1});
            else
                scene.triangles.insert(scene.triangles.end(), {2 * i + 1, 2 * i + 2, 2 * i + 3});
        }
        Art::PreviewView view;
        view.mode = Art::kShaded;
        const NewDisplay::NativeContext ctx = Draw(scene, view);
        int thin = 0;
        for (const auto& s : Strokes(ctx))
            thin += std::fabs(s.width - 0.75) < 1e-6 ? 1 : 0;
        EXPECT_EQ(thin, triangles > 20000 ? 0 : 3 * triangles) << triangles;
    }
}

TEST_F(View3DTest, FlatSurveyIsBandThreeEverywhere)
{
    const double z[4] = {5, 5, 5, 5};
    Art::PreviewScene scene = Square(100, z);
    Art::PreviewView view;
    view.mode = Art::kHeightMap;
    NewDisplay::NativeContext ctx = Draw(scene, view);
    const auto triangles = Triangles(ctx);
    ASSERT_EQ(triangles.size(), 2u);
    for (const auto& t : triangles)
        EXPECT_EQ(t.fill.GetStartColor(), kLightBand3);
    // Without triangles the segments and the points take band 3 too.
    scene.triangles.clear();
    ctx = Draw(scene, view);
    for (const NewDisplay::Op* op : Squares(ctx, 2.5))
        EXPECT_EQ(op->color, kLightBand3);
    int ridge = 0;
    for (const auto& s : Strokes(ctx))
        ridge += std::fabs(s.width - 1.2) < 1e-6 && s.colour == kLightBand3 ? 1 : 0;
    EXPECT_EQ(ridge, 1);
}

TEST_F(View3DTest, OverASurfaceOnlyTheLitLayersPointsAreDrawn)
{
    const double z[4] = {1, 2, 3, 4};
    const Art::PreviewScene scene = Square(100, z);
    for (short mode : {Art::kShaded, Art::kHeightMap}) {
        Art::PreviewView view;
        view.mode = mode;
        NewDisplay::NativeContext ctx = Draw(scene, view);
        EXPECT_TRUE(Squares(ctx, 2.5).empty());
        EXPECT_TRUE(Squares(ctx, 3.5).empty());
        EXPECT_TRUE(HasText(ctx, "To select a layer by its points, use Wireframe"));
        // No room for the hint in a narrow view.
        EXPECT_FALSE(HasText(Draw(scene, view, 140, kH), "To select a layer by its points, use Wireframe"));
        EXPECT_FALSE(HasText(Draw(scene, view, 140, kH), "To select a layer by its points, use\u2026"));

        view.highlightLayer = 0;  // the two points of the near (south) edge, low in the view
        ctx = Draw(scene, view);
        const auto lit = Squares(ctx, 3.5);
        ASSERT_EQ(lit.size(), 2u);
        EXPECT_EQ(lit[0]->color, Art::LayerColor(1, theme));
        for (const NewDisplay::Op* op : lit)
            EXPECT_GT(op->v[1], kH / 2);
        // The halo is the surface ink: white on the light height map, else dark grey.
        const Gfx::Color halo = mode == Art::kHeightMap ? Gfx::Color(255, 255, 255) : Gfx::Color(0x26, 0x26, 0x26);
        EXPECT_EQ(Squares(ctx, 5.5)[0]->color, halo);
        // A ridge line not lit in the surface ink, a lit one in its layer's colour.
        view.highlightLayer = 1;
        ctx = Draw(scene, view);
        int ridge = 0;
        for (const auto& s : Strokes(ctx))
            ridge += std::fabs(s.width - 1.2) < 1e-6 && s.colour == halo ? 1 : 0;
        EXPECT_EQ(ridge, 1);
        view.highlightLayer = 0;
        ctx = Draw(scene, view);
        int litRidge = 0;
        for (const auto& s : Strokes(ctx))
            litRidge += std::fabs(s.width - 2) < 1e-6 && s.colour == Art::LayerColor(1, theme) ? 1 : 0;
        EXPECT_EQ(litRidge, 1);
    }
}

TEST_F(View3DTest, WireframeDrawsTheLitLayerLargeOverTheFadedRest)
{
    const double z[4] = {1, 2, 3, 4};
    Art::PreviewScene scene = Square(100, z);
    scene.triangles.clear();
    scene.layerNames = {"South", "North"};
    Art::PreviewView view;
    view.mode = Art::kWireframe;
    const Art::LayerColours colours(scene, theme);
    ASSERT_NE(colours.Faded(0), colours.Faded(1));
    for (const int lit : {0, 1}) {
        SCOPED_TRACE(lit);
        view.highlightLayer = lit;
        const NewDisplay::NativeContext ctx = Draw(scene, view);
        // The other layer's two points small and faded, then the lit two large, last.
        const auto small = Squares(ctx, 2.5);
        const auto large = Squares(ctx, 3.5);
        ASSERT_EQ(small.size(), 2u);
        ASSERT_EQ(large.size(), 2u);
        for (const NewDisplay::Op* op : small)
            EXPECT_EQ(op->color, colours.Faded(1 - lit));
        for (const NewDisplay::Op* op : large)
            EXPECT_EQ(op->color, colours.Of(lit));
        EXPECT_GT(large[0], small[1]);
    }
}

// The survey's outline is drawn closed: over a surface its outer ring in
// the surface's ink, in the wireframe its hull in the outline colour.
TEST_F(View3DTest, TheOutlineIsDrawnClosedInEachMode)
{
    const double z[4] = {1, 2, 3, 4};
    const Art::PreviewScene scene = Square(100, z);
    for (const short mode : {Art::kShaded, Art::kHeightMap, Art::kWireframe}) {
        SCOPED_TRACE(mode);
        Art::PreviewView view;
        view.mode = mode;
        const Gfx::Color ink = mode == Art::kWireframe   ? theme.outline
                               : mode == Art::kHeightMap ? Gfx::Color(255, 255, 255)
                                                         : Gfx::Color(0x26, 0x26, 0x26);
        std::vector<kxvtest::Stroke> ring;
        for (const auto& s : Strokes(Draw(scene, view)))
            if (std::fabs(s.width - 1.5) < 1e-6 && s.colour == ink)
                ring.push_back(s);
        ASSERT_EQ(ring.size(), 4u);
        for (std::size_t i = 0; i < ring.size(); ++i)
            EXPECT_EQ(ring[i].to, ring[(i + 1) % ring.size()].from) << i;
    }
}

// Ridge lines are drawn each on its own: no stroke runs from one to the
// next or from whatever was drawn before them.
TEST_F(View3DTest, RidgeLinesAreDrawnApart)
{
    const double z[4] = {1, 2, 3, 4};
    Art::PreviewScene scene = Square(100, z);
    scene.ridgeLines = {{scene.points[0], scene.points[1]}, {scene.points[2], scene.points[3]}};
    const Art::LayerColours colours(scene, theme);
    Art::PreviewView view;
    view.mode = Art::kWireframe;
    std::vector<kxvtest::Stroke> ridges;
    for (const auto& s : Strokes(Draw(scene, view)))
        if (std::fabs(s.width - 1.2) < 1e-6 && (s.colour == colours.Of(0) || s.colour == colours.Of(1)))
            ridges.push_back(s);
    ASSERT_EQ(ridges.size(), 2u);
    // Opposite edges of the square: four ends, none shared.
    EXPECT_NE(ridges[0].from, ridges[0].to);
    EXPECT_NE(ridges[1].from, ridges[1].to);
    for (const NewDisplay::Point& end : {ridges[0].from, ridges[0].to}) {
        EXPECT_NE(end, ridges[1].from);
        EXPECT_NE(end, ridges[1].to);
    }
}

TEST_F(View3DTest, FarTrianglesFirstAndFlatOnesLitFromAbove)
{
    // Triangle 0 at the south edge, triangle 1 at the north edge, both flat.
    Art::PreviewScene scene =
        SceneOf({{0, 0, 0, 0}, {100, 0, 0, 0}, {50, 10, 0, 0}, {0, 90, 0, 0}, {100, 90, 0, 0}, {50, 100, 0, 0}});
    scene.vertices = scene.points;
    scene.triangles = {0, 1, 2, 3, 4, 5};
    Art::PreviewView view;
    view.mode = Art::kShaded;
    for (bool dark : {false, true}) {
        theme = ThemeOf(dark);
        for (int steps : {0, 6}) {
            view.turnSteps = steps;
            const auto triangles = Triangles(Draw(scene, view));
            ASSERT_EQ(triangles.size(), 2u);
            // Looking north the north triangle is farther and drawn first; looking south the other.
            const double firstY = triangles[0].points[0].y;
            const double secondY = triangles[1].points[0].y;
            EXPECT_LT(firstY, secondY) << steps;
            const std::uint8_t grey = dark ? 165 : 215;  // 0.3 + 0.7 x cos 45 degrees
            EXPECT_EQ(triangles[0].fill.GetStartColor(), Gfx::Color(grey, grey, grey)) << dark;
        }
    }
}

// The depth order kept between redraws is the one a fresh drawing finds,
// after a turn, a switch to the height map, to dark and back.
TEST_F(View3DTest, TheKeptSurfaceOrderFollowsTheTurnTheModeAndTheTheme)
{
    Art::PreviewScene scene =
        SceneOf({{0, 0, 0, 0}, {100, 0, 0, 0}, {50, 10, 0, 0}, {0, 90, 0, 0}, {100, 90, 0, 0}, {50, 100, 0, 0}});
    scene.vertices = scene.points;
    scene.triangles = {0, 1, 2, 3, 4, 5};
    scene.revision = 1;  // a scene the cache may keep its order for
    const auto drawn = [](const NewDisplay::NativeContext& ctx) {
        std::vector<std::pair<double, Gfx::Color>> out;
        for (const auto& t : Triangles(ctx))
            out.emplace_back(t.points[0].y, t.fill.GetStartColor());
        return out;
    };
    Art::View3DCache cache;
    struct Step {
        short mode;
        int turn;
        bool dark;
    } steps[] = {{Art::kShaded, 0, false},   {Art::kShaded, 6, false}, {Art::kHeightMap, 6, false},
                 {Art::kHeightMap, 6, true}, {Art::kShaded, 3, true},  {Art::kShaded, 0, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.mode) + " " + std::to_string(step.turn) + " " + std::to_string(step.dark));
        Art::PreviewView view;
        view.mode = step.mode;
        view.turnSteps = step.turn;
        theme = ThemeOf(step.dark);
        NewDisplay::NativeContext kept;
        Art::Draw3DView(kept, kW, kH, theme, scene, view, cache);
        const auto fresh = drawn(Draw(scene, view));
        ASSERT_EQ(fresh.size(), 2u);
        EXPECT_EQ(drawn(kept), fresh);
    }
}

TEST_F(View3DTest, TurnedToTheNorthTheArrowPointsDown)
{
    const double z[4] = {1, 2, 3, 4};
    for (int steps : {0, 3, 6}) {
        Art::PreviewView view;
        view.turnSteps = steps;
        const NewDisplay::NativeContext ctx = Draw(Square(100, z), view);
        const auto polygons = ctx.Polygons();
        ASSERT_FALSE(polygons.empty());
        const NewDisplay::Point tip = polygons.back().points[0];
        if (steps == 0) {
            EXPECT_LT(tip.y, 23 - 4);
        } else if (steps == 6) {
            EXPECT_GT(tip.y, 23 + 4);
        } else {
            EXPECT_NEAR(tip.y, 23, 1e-9);  // looking east, north is to the left
            EXPECT_LT(tip.x, kW - 18);
        }
    }
}

TEST_F(View3DTest, HeightLegendKeepsItsDistanceFromBothTexts)
{
    const double z[4] = {1, 2, 3, 4};
    Art::PreviewView view;
    view.mode = Art::kHeightMap;
    // Left text "Z 0.0–0.0 m" (60.5 wide), label "Z × 13.3 (auto)" (82.5), legend 16.5 + 96 + 27.5:
    // it needs 8 points on either side, so widths above 297 and 341.
    const struct {
        float width;
        bool legend;
    } cases[] = {{400, true}, {350, true}, {340, false}, {300, false}};
    for (const auto& c : cases) {
        const NewDisplay::NativeContext ctx = Draw(Square(100, z), view, c.width, kH);
        EXPECT_EQ(Squares(ctx, 11).size(), c.legend ? 7u : 0u) << c.width;
    }
}

TEST_F(View3DTest, HeightRangeLeavesOutTheOuterPercent)
{
    // 200 points at heights 0 to 198 and one stray at 1000: the range is 2 to 197.
    std::vector<Art::ScenePoint> points;
    for (int i = 0; i < 199; ++i)
        points.push_back({static_cast<double>(i % 20), static_cast<double>(i / 20), static_cast<double>(i), 0});
    points.push_back({10, 12, 1000, 0});
    Art::PreviewView view;
    view.mode = Art::kHeightMap;
    view.zScale = 1;
    NewDisplay::NativeContext ctx = Draw(SceneOf(points), view, 600, kH);
    EXPECT_TRUE(HasText(ctx, "2.0"));
    EXPECT_TRUE(HasText(ctx, "197.0 m"));
    const auto markers = Squares(ctx, 2.5);
    ASSERT_EQ(markers.size(), 200u);
    EXPECT_EQ(markers[0]->color, kLightBand0);
    EXPECT_EQ(markers[100]->color, kLightBand3);  // (100 - 2) / 195 x 7 = 3.5
    EXPECT_EQ(markers[199]->color, kLightBand6);

    // Under 100 points the range is the full one.
    points.resize(50);
    ctx = Draw(SceneOf(points), view, 600, kH);
    EXPECT_TRUE(HasText(ctx, "0.0"));
    EXPECT_TRUE(HasText(ctx, "49.0 m"));
}

}  // namespace
