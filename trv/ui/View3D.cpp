/*
 * Draws a 3D preview of a survey as wireframe, shaded surface or height map onto a native drawing
 * context. Both public entry points lead to one internal routine, which finds the projection,
 * projects the scene into a shared pass object and then paints from back to front: surface,
 * outline, ridge lines, points, north arrow and captions. The steps read projected positions and
 * colours from that pass, so the projection has to come first and the surface has to be drawn
 * before its outline. A caller's cache can carry the height range and the sorted, coloured
 * triangles over to later redraws of the same scene revision.
 */
#include "trv/ui/View3D.h"

#include <algorithm>
#include <cmath>

#include "trv/PreviewProjection.h"
#include "trv/ui/PreviewKit.h"

namespace Trv::DialogArt {

namespace {

constexpr std::size_t kMaxPoints = 20000;
constexpr std::size_t kMaxLitPoints = 5000;
constexpr std::size_t kMarkerLimit = 5000;  // beyond it, plain squares
constexpr std::size_t kMaxStrokedTriangles = 20000;

// Seven colours from low to high, light and dark.
constexpr unsigned char kHeightColours[2][7][3] = {
    {{200, 171, 144}, {190, 144, 100}, {175, 119, 61}, {155, 97, 28}, {130, 78, 8}, {102, 62, 14}, {71, 48, 24}},
    {{119, 94, 69}, {153, 109, 65}, {183, 126, 68}, {209, 147, 83}, {229, 170, 111}, {244, 195, 149}, {253, 223, 195}},
};

// The band indexes the table unchecked, so it must lie in 0 to 6. Band() clamps to that range, and
// the legend loop counts through it.
Gfx::Color HeightColor(int band, const Theme& theme)
{
    const unsigned char* c = kHeightColours[theme.dark ? 1 : 0][band];
    return Gfx::Color(c[0], c[1], c[2], 255);
}

// The 1st and 99th percentiles of the points' heights, so a single stray
// point does not squeeze every other band.
struct HeightRange {
    double low = 0;
    double high = 0;

    // Maps a height to one of seven equal bands. With low 10 and high 80, a height of 45 gives 35
    // / 70 * 7 = 3.5, so band 3.
    int Band(double h) const
    {
        // A flat survey would divide by zero or nearly so; it gets the middle band instead.
        if (high - low < 1e-9)
            return 3;
        const double b = std::trunc((h - low) / (high - low) * 7.0);
        // Heights outside the percentiles land in the end bands, and h == high, which gives
        // exactly 7, falls into band 6. Clamping before the cast also keeps far outliers within
        // what an int can hold.
        return static_cast<int>(std::clamp(b, 0.0, 6.0));
    }
};

// Needs at least one point, since z[k] is read without a check. For 250 points k is 2, so low is
// the third smallest height and high the third largest. Below 100 points k is 0 and the range is
// the plain minimum and maximum.
HeightRange RangeOf(const std::vector<ScenePoint>& points)
{
    std::vector<double> z;
    z.reserve(points.size());
    for (const ScenePoint& p : points)
        z.push_back(p.z);
    const std::size_t n = z.size();
    const std::size_t k = n / 100;
    HeightRange range;
    // nth_element puts just the wanted element in its sorted place, which avoids a full sort. The
    // second call may work on the reordered vector because it again covers the whole of it.
    std::nth_element(z.begin(), z.begin() + static_cast<long>(k), z.end());
    range.low = z[k];
    std::nth_element(z.begin(), z.begin() + static_cast<long>(n - 1 - k), z.end());
    range.high = z[n - 1 - k];
    return range;
}

// The cached range carries no key of its own: it holds until Draw3DView clears haveRange on a
// change of revision.
HeightRange RangeOf(const PreviewScene& scene, View3DCache* cache)
{
    if (cache == nullptr)
        return RangeOf(scene.points);
    if (!cache->haveRange) {
        const HeightRange range = RangeOf(scene.points);
        cache->low = range.low;
        cache->high = range.high;
        cache->haveRange = true;
    }
    HeightRange range;
    range.low = cache->low;
    range.high = cache->high;
    return range;
}

// One drawing pass: the scene projected once, the colours and the lit layer.
struct Pass {
    NewDisplay::NativeContext& ctx;
    float width, height;
    const Theme& theme;
    const PreviewScene& scene;
    const PreviewView& view;
    Projector pr;
    Mapping m;
    LayerColours colours;
    // A layer index; negative when no layer is highlighted.
    int lit;
    bool surface;
    // Can be true without a surface: a height map of a scene that has no triangles colours its
    // lines and points by band instead.
    bool heightMap;
    HeightRange range;
    Gfx::Color surfaceInk;
    std::vector<ScreenPoint> points;    // of scene.points
    std::vector<ScreenPoint> vertices;  // of scene.vertices, with a surface
    View3DCache* cache;                 // null: nothing kept between redraws

    ScreenPoint Project(const ScenePoint& p) const { return {m.X(pr.U(p.x, p.y)), m.Y(pr.V(p.x, p.y, p.z))}; }
};

// Takes the cross product of two edges as the normal, with heights stretched by zFactor so that
// the shading fits the drawn shape. Corners must run counter-clockwise in plan for the normal to
// point up. A level triangle then has lambert 0.707 and s 0.795, which gives grey 165 on the dark
// theme and 215 on the light one.
Gfx::Color ShadedGrey(const Pass& pass, const ScenePoint& a, const ScenePoint& b, const ScenePoint& c)
{
    const double zf = pass.pr.zFactor;
    const double e1x = b.x - a.x, e1y = b.y - a.y, e1z = (b.z - a.z) * zf;
    const double e2x = c.x - a.x, e2y = c.y - a.y, e2z = (c.z - a.z) * zf;
    const double nx = e1y * e2z - e1z * e2y;
    const double ny = e1z * e2x - e1x * e2z;
    const double nz = e1x * e2y - e1y * e2x;
    const double n2 = nx * nx + ny * ny + nz * nz;
    // Light from the north-west, 45 degrees above the horizon, fixed in plan.
    const double lambert =
        n2 > 0.0 ? std::max((-0.5 * nx + 0.5 * ny + 0.7071067811865476 * nz) / std::sqrt(n2), 0.0) : 0.0;
    const double s = 0.3 + 0.7 * lambert;
    const double grey = pass.theme.dark ? 30.0 + 170.0 * s : 120.0 + 120.0 * s;
    const auto g = static_cast<std::uint8_t>(std::round(std::clamp(grey, 0.0, 255.0)));
    return Gfx::Color(g, g, g, 255);
}

// The surface's triangles from far to near with their colours: depth and
// colour in triangle order, where neighbours lie close in memory; then
// farthest first, ties by triangle index.
void OrderSurface(const Pass& pass, std::vector<View3DCache::Entry>& out)
{
    const PreviewScene& scene = pass.scene;
    const std::size_t count = scene.triangles.size() / 3;
    // Depth is worked out once per vertex, as neighbouring triangles share vertices.
    std::vector<double> vertexDepth(scene.vertices.size());
    for (std::size_t i = 0; i < scene.vertices.size(); ++i)
        vertexDepth[i] = pass.pr.Depth(scene.vertices[i].x, scene.vertices[i].y, scene.vertices[i].z);
    struct Item {
        double depth;
        int t;
        Gfx::Color colour;
        // The tie on index makes the order definite; std::sort is not stable, and equal depths
        // could otherwise swap places between rebuilds.
        bool operator<(const Item& o) const { return depth < o.depth || (depth == o.depth && t < o.t); }
    };
    std::vector<Item> order(count);
    for (std::size_t t = 0; t < count; ++t) {
        const int* tri = &scene.triangles[3 * t];
        const ScenePoint& a = scene.vertices[tri[0]];
        const ScenePoint& b = scene.vertices[tri[1]];
        const ScenePoint& c = scene.vertices[tri[2]];
        // The sum of the three depths sorts just as their mean would, without the division.
        order[t] = {vertexDepth[tri[0]] + vertexDepth[tri[1]] + vertexDepth[tri[2]], static_cast<int>(t),
                    pass.heightMap ? HeightColor(pass.range.Band((a.z + b.z + c.z) / 3.0), pass.theme)
                                   : ShadedGrey(pass, a, b, c)};
    }
    std::sort(order.begin(), order.end());
    out.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = {order[i].t, order[i].colour};
}

// The order from the cache while what it depends on stays, else made anew.
const std::vector<View3DCache::Entry>& SurfaceOrder(const Pass& pass, std::vector<View3DCache::Entry>& local)
{
    View3DCache* cache = pass.cache;
    if (cache == nullptr) {
        OrderSurface(pass, local);
        return local;
    }
    const Projector& pr = pass.pr;
    // The values are compared exactly, so the slightest change of turn or stretch rebuilds the
    // list. The height range is not compared: a new revision clears haveRange and haveOrder
    // together.
    const bool kept = cache->haveOrder && cache->cx == pr.cx && cache->cy == pr.cy && cache->cz == pr.cz &&
                      cache->zFactor == pr.zFactor && cache->s == pr.s && cache->c == pr.c &&
                      cache->heightMap == pass.heightMap && cache->dark == pass.theme.dark;
    if (!kept) {
        // Cleared before the rebuild so that, should it throw, the old keys cannot vouch for a
        // half-made list.
        cache->haveOrder = false;
        OrderSurface(pass, cache->order);
        cache->cx = pr.cx;
        cache->cy = pr.cy;
        cache->cz = pr.cz;
        cache->zFactor = pr.zFactor;
        cache->s = pr.s;
        cache->c = pr.c;
        cache->heightMap = pass.heightMap;
        cache->dark = pass.theme.dark;
        cache->haveOrder = true;
    }
    return cache->order;
}

// Paints the farthest triangles first so that nearer ones cover them, with no depth buffer. It
// also fills pass.vertices, which DrawOutline reads afterwards.
void DrawSurface(Pass& pass)
{
    const PreviewScene& scene = pass.scene;
    NewDisplay::NativeContext& ctx = pass.ctx;
    pass.vertices.reserve(scene.vertices.size());
    for (const ScenePoint& v : scene.vertices)
        pass.vertices.push_back(pass.Project(v));

    std::vector<View3DCache::Entry> local;
    const std::vector<View3DCache::Entry>& order = SurfaceOrder(pass, local);
    const bool stroke = order.size() <= kMaxStrokedTriangles;
    ctx.SetLineWidth(0.75f);
    for (const View3DCache::Entry& item : order) {
        const int* tri = &scene.triangles[3 * static_cast<std::size_t>(item.triangle)];
        const Gfx::Color& colour = item.colour;
        const ScreenPoint& pa = pass.vertices[tri[0]];
        const ScreenPoint& pb = pass.vertices[tri[1]];
        const ScreenPoint& pc = pass.vertices[tri[2]];
        // Two equal stops make a solid fill; the end point lies one unit lower so that the
        // gradient's axis has a length.
        ctx.BeginPolygon(NewDisplay::LinearGradientFillEffect(colour, colour, NewDisplay::Point{pa.x, pa.y},
                                                              NewDisplay::Point{pa.x, pa.y + 1.0}));
        ctx.MoveTo(pa.x, pa.y);
        ctx.LineTo(pb.x, pb.y);
        ctx.LineTo(pc.x, pc.y);
        ctx.EndPolygon();
        // A stroke in the fill's own colour widens the triangle by about 0.375 on each side, so it
        // overlaps its neighbours' edges. It is drawn straight after its fill, so that nearer
        // triangles still cover it.
        if (stroke) {
            ctx.SetForeColor(colour);
            ctx.MoveTo(pa.x, pa.y);
            ctx.LineTo(pb.x, pb.y);
            ctx.LineTo(pc.x, pc.y);
            ctx.LineTo(pa.x, pa.y);
        }
    }
}

// The ring indexes scene.vertices, while the hull indexes scene.points. Without a surface
// pass.vertices is empty, so the ring's corners are projected here on the fly.
void DrawOutline(Pass& pass)
{
    const PreviewScene& scene = pass.scene;
    NewDisplay::NativeContext& ctx = pass.ctx;
    if (pass.surface) {
        if (scene.ring.size() < 3)
            return;
        ctx.SetForeColor(pass.surfaceInk);
        ctx.SetLineWidth(1.5f);
        StrokeClosed(ctx, scene.ring, [&](int i) { return pass.vertices[i]; });
        return;
    }
    if (scene.trimmed && scene.ring.size() >= 3) {
        ctx.SetForeColor(pass.theme.outline);
        ctx.SetLineWidth(1.5f);
        StrokeClosed(ctx, scene.ring, [&](int i) { return pass.Project(scene.vertices[i]); });
    } else if (scene.hull.size() >= 3) {
        ctx.SetForeColor(pass.theme.outline);
        ctx.SetLineWidth(1.5f);
        StrokeClosed(ctx, scene.hull, [&](int i) { return pass.points[i]; });
    }
}

// Draws unlit lines first and the lit layer's lines over them, thicker. A line's pass follows the
// layer of its first point, while a segment's colour follows its end point or, in a height map
// without a surface, the mean height of its two ends.
void DrawRidgeLines(Pass& pass)
{
    NewDisplay::NativeContext& ctx = pass.ctx;
    const int lit = pass.lit;
    auto segmentColour = [&](bool isLit, const ScenePoint& from, const ScenePoint& to) -> Gfx::Color {
        if (pass.surface)
            return isLit ? pass.colours.Of(to.layerIndex) : pass.surfaceInk;
        const bool faded = lit >= 0 && to.layerIndex != lit;
        if (pass.heightMap) {
            const Gfx::Color c = HeightColor(pass.range.Band((from.z + to.z) / 2.0), pass.theme);
            return faded ? Fade(c, pass.theme, 0.78) : c;
        }
        return faded ? pass.colours.Faded(to.layerIndex) : pass.colours.Of(to.layerIndex);
    };
    // The colour last set is remembered across both passes, so that runs of segments in one colour
    // set it once. The flag is needed because the default value of current might equal the first
    // colour.
    bool haveColour = false;
    Gfx::Color current;
    auto draw = [&](bool litPass) {
        for (const std::vector<ScenePoint>& line : pass.scene.ridgeLines) {
            if (line.size() < 2)
                continue;
            const bool isLit = lit >= 0 && line[0].layerIndex == lit;
            if (isLit != litPass)
                continue;
            ScreenPoint a = pass.Project(line[0]);
            for (std::size_t i = 1; i < line.size(); ++i) {
                const ScreenPoint b = pass.Project(line[i]);
                const Gfx::Color colour = segmentColour(isLit, line[i - 1], line[i]);
                if (!haveColour || !(colour == current)) {
                    ctx.SetForeColor(colour);
                    current = colour;
                    haveColour = true;
                }
                ctx.MoveTo(a.x, a.y);
                ctx.LineTo(b.x, b.y);
                a = b;
            }
        }
    };
    ctx.SetLineWidth(1.2f);
    draw(false);
    if (lit >= 0) {
        ctx.SetLineWidth(2.0f);
        draw(true);
    }
}

// Without a surface the other layers' points are drawn first, then the lit layer's on top. Over a
// surface just the lit layer's points appear.
void DrawPoints(Pass& pass)
{
    const PreviewScene& scene = pass.scene;
    NewDisplay::NativeContext& ctx = pass.ctx;
    const int lit = pass.lit;
    if (!pass.surface) {
        const std::size_t count = scene.points.size();
        const std::size_t step = ThinningStep(count, kMaxPoints);
        const bool squares = count > kMarkerLimit || pass.view.layerPinned;
        const float half = pass.heightMap ? 1.5f : 1.0f;
        std::vector<Marker> markers;
        for (std::size_t i = 0; i < count; i += step) {
            const ScenePoint& p = scene.points[i];
            // Left to the second half, which draws this layer on top and thins it by its own
            // count.
            if (lit >= 0 && p.layerIndex == lit)
                continue;
            const ScreenPoint s = pass.points[i];
            if (!Visible(s.x, s.y, pass.width, pass.height))
                continue;
            Gfx::Color colour;
            if (pass.heightMap) {
                colour = HeightColor(pass.range.Band(p.z), pass.theme);
                if (lit >= 0)
                    colour = Fade(colour, pass.theme, 0.78);
            } else {
                colour = lit >= 0 ? pass.colours.Faded(p.layerIndex) : pass.colours.Of(p.layerIndex);
            }
            if (squares)
                FillRectIn(ctx, s.x - half, s.y - half, s.x + half, s.y + half, colour);
            else
                markers.push_back({s.x, s.y, colour});
        }
        if (!markers.empty())
            DrawHotspots(ctx, markers, pass.theme.canvas, false);
    }
    if (lit < 0)
        return;
    // Thinning by the layer's own count keeps a small layer whole within a very large survey.
    std::size_t litCount = 0;
    for (const ScenePoint& p : scene.points)
        litCount += p.layerIndex == lit ? 1 : 0;
    const std::size_t step = ThinningStep(litCount, kMaxLitPoints);
    std::vector<Marker> markers;
    std::size_t seen = 0;
    for (std::size_t i = 0; i < scene.points.size(); ++i) {
        // seen advances just on points of the lit layer, because || stops at the first true test.
        // With a step of 3 the layer's points 0, 3, 6 and so on are taken. Counting before the
        // visibility test keeps the choice the same when the view moves.
        if (scene.points[i].layerIndex != lit || seen++ % step != 0)
            continue;
        const ScreenPoint s = pass.points[i];
        if (Visible(s.x, s.y, pass.width, pass.height))
            markers.push_back({s.x, s.y, pass.colours.Of(lit)});
    }
    DrawLitMarkers(ctx, markers, pass.surface ? pass.surfaceInk : pass.theme.canvas, pass.view.layerPinned);
}

void DrawTopLine(Pass& pass)
{
    const TE::Font font = NoteFont();
    // The right-hand limit for text, which leaves room for the north arrow at width - 18. The zoom
    // label, if shown, moves it left by its own width plus 12.
    double r = pass.width - 44.0;
    if (pass.view.zoom3d > 1.0) {
        const std::string zoom = "\xC3\x97" + PrintFixed(pass.view.zoom3d, 0);
        const double w = TextWidth(zoom, font);
        DrawTextAt(pass.ctx, zoom, font, pass.theme.canvasNote, r - w, 18.0);
        r -= w + 12.0;
    }
    DrawLitLayerName(pass.ctx, pass.theme, pass.scene, pass.lit, "3D view", r);
    if (pass.lit == kNoIndex && pass.surface) {
        const double x = TextWidth("3D view", TitleFont()) + 22.0;
        // With less than 30 units left the hint is dropped rather than cut down to a scrap.
        if (r - x >= 30.0) {
            pass.ctx.SetForeColor(pass.theme.canvasNote);
            pass.ctx.DrawPlainText(Fit("To select a layer by its points, use Wireframe", font, r - x), font, x, 18.0,
                                   0.0);
        }
    }
}

void DrawBottomLine(Pass& pass)
{
    NewDisplay::NativeContext& ctx = pass.ctx;
    const TE::Font font = NoteFont();
    const float width = pass.width;
    const float height = pass.height;
    const double y = height - 11.0;
    const Theme& theme = pass.theme;

    const std::string range =
        "Z " + PrintFixed(pass.scene.zMin, 1) + "\xE2\x80\x93" + PrintFixed(pass.scene.zMax, 1) + " m";
    DrawTextAt(ctx, range, font, theme.canvasNote, 10.0, y);

    // A zScale of zero or less means automatic stretch. The label still shows the factor really in
    // use, taken from the projector.
    const bool autoScale = pass.view.zScale <= 0.0;
    std::string label = pass.pr.zFactor > 1.05 ? "Z \xC3\x97 " + PrintFixed(pass.pr.zFactor, autoScale ? 1 : 0)
                                               : std::string("Z true scale");
    if (autoScale)
        label += " (auto)";
    const double labelWidth = TextWidth(label, font);
    DrawTextAt(ctx, label, font, theme.canvasText, width - 10.0 - labelWidth, y);
    ctx.SetForeColor(theme.canvasNote);
    ctx.SetLineWidth(1.0f);
    ctx.MoveTo(width - 10.0 - labelWidth, height - 8.5);
    ctx.LineTo(width - 10.0, height - 8.5);

    if (!pass.heightMap)
        return;
    // Bands are reckoned on the scene's own z values, so zShift is added back for the printed
    // figures.
    const std::string lo = PrintFixed(pass.range.low + pass.scene.zShift, 1);
    const std::string hi = PrintFixed(pass.range.high + pass.scene.zShift, 1) + " m";
    const double loWidth = TextWidth(lo, font);
    // The 84 is seven swatches at a pitch of 12, each 11 wide with a gap of 1. With width 600, lo
    // 30 wide and hi 40 wide, total is 166, x is 217, the swatches start at 253 and hi is written
    // at 343.
    const double total = loWidth + 6.0 + 84.0 + 6.0 + TextWidth(hi, font);
    const double x = (width - total) / 2.0;
    // The legend is left out when it would come within 8 units of the height range on the left or
    // the scale label on the right.
    if (!(x > TextWidth(range, font) + 18.0 && x + total < width - 10.0 - labelWidth - 8.0))
        return;
    DrawTextAt(ctx, lo, font, theme.canvasNote, x, y);
    const double x0 = x + loWidth + 6.0;
    for (int i = 0; i < 7; ++i)
        FillRectIn(ctx, x0 + 12.0 * i, height - 20.0, x0 + 12.0 * i + 11.0, height - 9.0, HeightColor(i, theme));
    DrawTextAt(ctx, hi, font, theme.canvasNote, x0 + 90.0, y);
}

}  // namespace

namespace {

void Draw(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme, const PreviewScene& scene,
          const PreviewView& view, View3DCache* cache)
{
    DrawCanvasBase(ctx, width, height, theme, "3D view");
    if (!scene.valid) {
        DrawCentered(ctx, width, height, theme, "The survey appears here in 3D.");
        return;
    }
    Projector pr;
    Mapping m;
    // Fills pr and m, which everything below relies on. On failure the message is drawn and
    // RangeOf is not reached.
    if (!View3DFrame(scene.points, view, width, height, pr, m)) {
        DrawCentered(ctx, width, height, theme, "No points with an elevation to show.");
        return;
    }
    Pass pass{ctx,
              width,
              height,
              theme,
              scene,
              view,
              pr,
              m,
              LayerColours(scene, theme),
              view.highlightLayer,
              view.mode != kWireframe && !scene.triangles.empty(),
              view.mode == kHeightMap,
              RangeOf(scene, cache),
              Gfx::Color(0x26, 0x26, 0x26, 255),
              {},
              {},
              cache};
    // The light theme's highest bands are dark brown, where the near-black ink would hardly show,
    // so lines over them turn white.
    if (!theme.dark && pass.heightMap)
        pass.surfaceInk = Gfx::Color(255, 255, 255, 255);
    // Kept index for index with scene.points, as the hull and the point markers look positions up
    // by that index.
    pass.points.reserve(scene.points.size());
    for (const ScenePoint& p : scene.points)
        pass.points.push_back(pass.Project(p));

    if (pass.surface)
        DrawSurface(pass);
    DrawOutline(pass);
    DrawRidgeLines(pass);
    DrawPoints(pass);

    // North is turned like a direction on the ground; the 0.5 is the sine of the 30 degree viewing
    // height, which shortens the upright part.
    DrawNorthArrow(ctx, width - 18.0f, pr.s * scene.northY - pr.c * scene.northX,
                   0.5 * (-pr.s * scene.northX - pr.c * scene.northY), theme);
    DrawTopLine(pass);
    DrawBottomLine(pass);
}

}  // namespace

void Draw3DView(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme,
                const PreviewScene& scene, const PreviewView& view)
{
    Draw(ctx, width, height, theme, scene, view, nullptr);
}

void Draw3DView(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme,
                const PreviewScene& scene, const PreviewView& view, View3DCache& cache)
{
    // Revision 0 marks a scene that cannot be told from another, so the cache is emptied and this
    // drawing goes without it.
    if (scene.revision == 0) {
        cache = View3DCache();
        Draw(ctx, width, height, theme, scene, view, nullptr);
        return;
    }
    // The scene must get a new revision whenever its points, vertices or triangles change;
    // otherwise old triangle indexes and colours would be used on the new data.
    if (cache.revision != scene.revision) {
        cache.revision = scene.revision;
        cache.haveRange = false;
        cache.haveOrder = false;
    }
    Draw(ctx, width, height, theme, scene, view, &cache);
}

}  // namespace Trv::DialogArt
