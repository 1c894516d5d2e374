// The Top view, read from its recorded operations; two pixel checks on the
// picture made from the same recording.
#include <cmath>

#include "PreviewFixture.h"
#include "gfx/Raster.h"
#include "support/Strokes.h"
#include "trv/ui/LayerColor.h"
#include "trv/ui/TopView.h"

namespace {

namespace Art = Trv::DialogArt;
using kxvtest::SceneOf;
using kxvtest::Strokes;
using NewDisplay::OpKind;

constexpr float kW = 232;
constexpr float kH = 158;

class TopViewTest : public kxvtest::DrawingTest {
protected:
    NewDisplay::NativeContext Draw(const Art::PreviewScene& scene, const Art::PreviewView& view = {}, float width = kW,
                                   float height = kH)
    {
        NewDisplay::NativeContext ctx;
        Art::DrawTopView(ctx, width, height, theme, scene, view);
        return ctx;
    }

    // A 100 x 50 m rectangle with a point in the middle, hull round the corners.
    static Art::PreviewScene Survey()
    {
        Art::PreviewScene scene =
            SceneOf({{0, 0, 10, 0}, {100, 0, 11, 1}, {100, 50, 12, 2}, {0, 50, 13, 3}, {50, 25, 14, 3}});
        scene.hull = {0, 1, 2, 3};
        return scene;
    }

    const Art::Theme theme = ThemeOf(false);
};

TEST_F(TopViewTest, MessagesWithoutSomethingToShow)
{
    EXPECT_EQ(Texts(Draw(Art::PreviewScene(), {}, 400)),
              (std::vector<std::string>{"Top view", "Open a DXF file to see the survey from above."}));
    EXPECT_EQ(Texts(Draw(SceneOf({}))), (std::vector<std::string>{"Top view", "Nothing is selected."}));
    // Shortened to the view's width less 24.
    EXPECT_EQ(Texts(Draw(Art::PreviewScene(), {}, 232))[1], "Open a DXF file to see the survey…");

    // Every point removed by the Z filters: rings, and a legend without a boundary.
    Art::PreviewScene removed = SceneOf({});
    removed.dropped = {{10, 10, 1, 0}, {110, 10, 1, 0}, {110, 60, 1, 0}};  // the origin off the view
    const NewDisplay::NativeContext ctx = Draw(removed, {}, 400);
    EXPECT_EQ(Texts(ctx), (std::vector<std::string>{"Top view", "N", "0 points", "3 removed",
                                                    "The Z filters remove every selected point."}));
    int rings = 0;
    for (const auto& s : Strokes(ctx))
        rings += s.colour == theme.removedPoint && s.width == 1.0 ? 1 : 0;
    EXPECT_EQ(rings, 3 * 10 + 10);  // three rings of ten segments and the legend's ring
}

TEST_F(TopViewTest, TrimmedOutlineIsSolidOverAFadedDashedHull)
{
    Art::PreviewScene scene = Survey();
    scene.vertices = scene.points;
    scene.ring = {0, 1, 4, 3};
    scene.trimmed = true;
    scene.trimmedShare = 0.12;
    NewDisplay::NativeContext ctx = Draw(scene);
    EXPECT_TRUE(HasText(ctx, "boundary, 12% trimmed"));
    const auto dashes = ctx.OpsOf(OpKind::DashPattern);
    ASSERT_EQ(dashes.size(), 2u);
    EXPECT_EQ(dashes[0]->v, (std::vector<double>{4, 3}));
    EXPECT_TRUE(dashes[1]->v.empty());
    const auto frames = ctx.OpsOf(OpKind::FrameRect);
    ASSERT_EQ(frames.size(), 2u);  // the canvas's, then the extent around the points
    EXPECT_EQ(frames[1]->v, (std::vector<double>{16, 30, 216, 130}));
    Gfx::Color frameColour;
    for (const NewDisplay::Op& op : ctx.Records()) {
        if (&op == frames[1])
            break;
        if (op.kind == OpKind::ForeColor)
            frameColour = op.color;
    }
    EXPECT_EQ(frameColour, theme.extent);
    const Gfx::Color faded = Art::Fade(theme.outline, theme, 0.55);
    int hull = 0, ring = 0;
    for (const auto& s : Strokes(ctx)) {
        hull += s.colour == faded && s.width == 1.0 ? 1 : 0;
        ring += s.colour == theme.outline && s.width == 1.5 ? 1 : 0;
    }
    EXPECT_EQ(hull, 4);
    EXPECT_EQ(ring, 4 + 1);  // the closed ring and the legend's mark

    scene.trimmed = false;
    ctx = Draw(scene);
    EXPECT_TRUE(HasText(ctx, "boundary"));
    EXPECT_TRUE(ctx.OpsOf(OpKind::DashPattern).size() == 1 && ctx.OpsOf(OpKind::DashPattern)[0]->v.empty());
}

TEST_F(TopViewTest, LargeSurveysAreThinnedToPlainSquares)
{
    std::vector<Art::ScenePoint> points;
    for (int i = 0; i < 20001; ++i)
        points.push_back({static_cast<double>(i % 200), static_cast<double>(i / 200), 0, 0});
    const NewDisplay::NativeContext ctx = Draw(SceneOf(points), {}, 600, 400);
    EXPECT_EQ(Squares(ctx, 2).size(), 10001u);  // every second one
    EXPECT_TRUE(TextOp(ctx, "20,001 points") != nullptr);

    // Markers up to 5,000 points, every point a plain square beyond.
    for (const std::size_t count : {std::size_t{5001}, std::size_t{5000}}) {
        points.resize(count);
        const NewDisplay::NativeContext some = Draw(SceneOf(points), {}, 600, 400);
        EXPECT_EQ(Squares(some, 2).size(), count > 5000 ? count : 0u) << count;
        EXPECT_EQ(Squares(some, 2.5).size(), count > 5000 ? 0u : count) << count;  // crosses with centre squares
    }
}

TEST_F(TopViewTest, RemovedPointsAreThinnedBeyondFiveThousand)
{
    const struct {
        int removed;
        int rings;
    } cases[] = {{5000, 5000}, {5001, 2501}};
    for (const auto& c : cases) {
        Art::PreviewScene scene = Survey();
        for (int i = 0; i < c.removed; ++i)
            scene.dropped.push_back({static_cast<double>(i % 100), static_cast<double>(i / 100) * 0.5, 0, 0});
        int segments = 0;
        for (const auto& s : Strokes(Draw(scene, {}, 600, 400)))
            segments += s.colour == theme.removedPoint && s.width == 1.0 ? 1 : 0;
        EXPECT_EQ(segments, 10 * c.rings + 10) << c.removed;  // ten segments a ring, and the legend's ring
    }
}

TEST_F(TopViewTest, LitLayerIsDrawnLargeOverTheFadedRest)
{
    Art::PreviewScene scene = Survey();
    scene.layerNames = {"A", "B", "C", "Spot"};
    Art::PreviewView view;
    view.highlightLayer = 3;
    NewDisplay::NativeContext ctx = Draw(scene, view);
    const Gfx::Color lit = Art::LayerColor(7, theme);
    // Three small markers (faded) then two large ones in the layer's colour, last.
    const auto small = Squares(ctx, 2.5);
    const auto large = Squares(ctx, 3.5);
    ASSERT_EQ(small.size(), 3u);
    ASSERT_EQ(large.size(), 2u);
    EXPECT_EQ(small[0]->color, Art::Fade(Art::LayerColor(1, theme), theme, 0.78));
    EXPECT_EQ(large[0]->color, lit);
    EXPECT_GT(large[0], small[2]);
    int arms = 0;  // each large cross: two arms in the layer's colour, 1.5 wide
    for (const auto& s : Strokes(ctx))
        arms += s.colour == lit && s.width == 1.5 ? 1 : 0;
    EXPECT_EQ(arms, 4);
    EXPECT_TRUE(HasText(ctx, "Spot"));

    view.layerPinned = true;
    ctx = Draw(scene, view);
    EXPECT_EQ(Squares(ctx, 2).size(), 3u);  // the others as plain squares
    // Canvas discs of radius 4 under both lit points (x 16 and 116), then theirs of 2.75.
    std::vector<std::pair<Gfx::Color, double>> discs;
    for (const auto& polygon : ctx.Polygons())
        if (polygon.fill.GetStartColor() == theme.canvas || polygon.fill.GetStartColor() == lit)
            discs.emplace_back(polygon.fill.GetStartColor(), polygon.points[0].x);
    const std::vector<std::pair<Gfx::Color, double>> expected = {{theme.canvas, 20},
                                                                 {theme.canvas, 120},
                                                                 {lit, 18.75},
                                                                 {lit, 118.75}};
    ASSERT_EQ(discs.size(), expected.size());
    for (std::size_t i = 0; i < discs.size(); ++i) {
        EXPECT_EQ(discs[i].first, expected[i].first) << i;
        EXPECT_NEAR(discs[i].second, expected[i].second, 1e-4) << i;
    }
}

TEST_F(TopViewTest, RidgeLinesInTheirLayersColoursTheLitOnesWideAndLast)
{
    Art::PreviewScene scene = Survey();
    scene.ridgeLines = {{{0, 0, 10, 0}, {100, 50, 12, 0}}, {{0, 50, 13, 1}, {50, 25, 14, 1}, {100, 0, 11, 1}}};
    // The ridge lines' strokes, the only ones 1.2 or 2 wide.
    auto ridges = [](const NewDisplay::NativeContext& ctx) {
        std::vector<std::pair<Gfx::Color, double>> out;
        for (const auto& s : Strokes(ctx))
            if (std::fabs(s.width - 1.2) < 1e-6 || s.width == 2.0)
                out.emplace_back(s.colour, s.width);
        return out;
    };
    const Gfx::Color a = Art::LayerColor(1, theme), b = Art::LayerColor(3, theme);
    auto seen = ridges(Draw(scene));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first, a);
    EXPECT_EQ(seen[1].first, b);
    EXPECT_EQ(seen[2].first, b);

    Art::PreviewView view;
    view.highlightLayer = 0;
    seen = ridges(Draw(scene, view));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first, Art::Fade(b, theme, 0.78));
    EXPECT_EQ(seen[1].first, Art::Fade(b, theme, 0.78));
    EXPECT_EQ(seen[2], std::make_pair(a, 2.0));
}

TEST_F(TopViewTest, OriginMarkOnlyWellInsideTheView)
{
    // The rectangle spans x 16 to 216 and y 30 to 130; moving it moves the origin.
    const struct {
        double dx, dy;
        bool shown;
    } cases[] = {
        {-50, -25, true},                      // origin in the middle
        {0, -25, true},                        // at x 16
        {1, -25, false},                       // at x 14
        {-100, -25, true},                     // at x 216
        {-101, -25, false}, {-50, -50, true},  // at y 30
        {-50, -51, false},  {-50, 0, true},    // at y 130
        {-50, 1, false},
    };
    for (const auto& c : cases) {
        Art::PreviewScene scene = Survey();
        for (auto& p : scene.points) {
            p.x += c.dx;
            p.y += c.dy;
        }
        const NewDisplay::NativeContext ctx = Draw(scene);
        EXPECT_EQ(HasText(ctx, "origin"), c.shown) << c.dx << ", " << c.dy;
    }
}

TEST_F(TopViewTest, SizeTextCarriesTheZoom)
{
    Art::PreviewScene scene = SceneOf({{0, 0, 0, 0}, {120, 0, 0, 0}, {120, 85, 0, 0}});
    Art::PreviewView view;
    view.topZoom = 4;
    const NewDisplay::NativeContext ctx = Draw(scene, view, 400, 300);
    const NewDisplay::Op* size = TextOp(ctx, "\u00d74  120 \u00d7 85 m");
    ASSERT_NE(size, nullptr);
    EXPECT_NEAR(size->v[0] + 14 * 5.5, 400 - 44, 1e-9);  // right-aligned to width - 44
    EXPECT_EQ(size->color, theme.canvasNote);
}

TEST_F(TopViewTest, HugeCoordinatesPrintWithinTheirBuffers)
{
    // A malformed coordinate near 1e300 gives a 301-digit extent: cut, not overflowing.
    Art::PreviewScene scene = SceneOf({{0, 0, 0, 0}, {1e300, 0, 0, 0}, {1e300, 1e300, 0, 0}});
    const NewDisplay::NativeContext ctx = Draw(scene);
    bool sizeDrawn = false;
    for (const std::string& text : Texts(ctx))
        if (text.find("\u00d7") != std::string::npos) {
            sizeDrawn = true;
            EXPECT_LT(text.size(), 140u);
        }
    EXPECT_TRUE(sizeDrawn);
}

TEST_F(TopViewTest, PickModeShowsTheRingAndTheNote)
{
    const Art::PreviewScene scene = Survey();
    Art::PreviewView view;
    view.pickMode = true;
    view.pickHover = 2;
    NewDisplay::NativeContext ctx = Draw(scene, view, 600, 158);
    EXPECT_TRUE(HasText(ctx, "Click a survey point to put the origin there (0, 0, \u00b10.00)."));
    EXPECT_FALSE(HasText(ctx, "origin"));
    int ring = 0;
    for (const auto& s : Strokes(ctx))
        ring += s.width == 1.75 && s.colour == theme.canvasText ? 1 : 0;
    EXPECT_EQ(ring, 16);
    // Without pick mode a left-over hover point shows no ring.
    view.pickMode = false;
    ring = 0;
    for (const auto& s : Strokes(Draw(scene, view, 600, 158)))
        ring += s.width == 1.75 ? 1 : 0;
    EXPECT_EQ(ring, 0);
    view.pickMode = true;
    view.pickNote = "Origin: point 3";
    EXPECT_TRUE(HasText(Draw(scene, view), "Origin: point 3"));
}

TEST_F(TopViewTest, PictureHasNorthUpAndTheHullOnTheOutermostPoints)
{
    Art::PreviewScene scene = Survey();
    const NewDisplay::NativeContext ctx = Draw(scene);
    Gfx::Canvas canvas(static_cast<int>(kW), static_cast<int>(kH), Gfx::Color(255, 0, 255));
    canvas.Paint(ctx, Gfx::Box{0, 0, kW, kH});
    auto dark = [&](int x, int y) { return canvas.Pixel(x, y).GetGreen() < 200; };
    // The arrow at x 214 from its tip at y 14 to its notch at y 26; nothing below y 30.
    EXPECT_TRUE(dark(214, 20));
    EXPECT_FALSE(dark(214, 31));
    // The hull's south edge runs along y 130 between the corners.
    const Gfx::Color edge = canvas.Pixel(116, 130);
    EXPECT_LT(std::abs(edge.GetGreen() - theme.outline.GetGreen()), 40);
    EXPECT_GT(edge.GetGreen(), edge.GetRed() + 40);
    EXPECT_EQ(canvas.Pixel(116, 134), theme.canvas);
}

}  // namespace
