/*
 * Paints the survey plan in one call, back to front: canvas, extent frame, outline, ridge lines,
 * removed points, survey points, origin mark, then the texts. DrawTopView fills one TopMapping and
 * hands it to the helpers, so they share one survey-to-screen conversion. A highlighted layer
 * index, negative for none, decides which lines and points keep full colour. Nothing is remembered
 * between calls, but the pen's colour, width and dashes stay in the context, so a step sets what
 * it needs before it strokes.
 */
#include "trv/ui/TopView.h"

#include "trv/PreviewProjection.h"
#include "trv/ui/PreviewKit.h"

namespace Trv::DialogArt {

namespace {

constexpr std::size_t kMaxPoints = 20000;
constexpr std::size_t kMaxLitPoints = 5000;
constexpr std::size_t kMaxRemoved = 5000;
constexpr std::size_t kMarkerLimit = 5000;  // beyond it, plain squares

// Lines on the lit layer go in a second pass, so that they end up above the faded ones. With lit =
// 2, a line on layer 0 is drawn faded at width 1.2, then a line on layer 2 in full colour at width
// 2.0. With lit = -1 the first pass draws them in their own colours and the second does not run.
void DrawRidgeLines(NewDisplay::NativeContext& ctx, const PreviewScene& scene, const TopMapping& m,
                    const LayerColours& colours, int lit)
{
    auto draw = [&](bool litPass) {
        for (const std::vector<ScenePoint>& line : scene.ridgeLines) {
            // This also guards line[0] below. The first point's layer stands for the whole line.
            if (line.size() < 2)
                continue;
            const int layer = line[0].layerIndex;
            const bool isLit = lit >= 0 && layer == lit;
            if (isLit != litPass)
                continue;
            ctx.SetForeColor(lit < 0 || isLit ? colours.Of(layer) : colours.Faded(layer));
            ctx.MoveTo(m.X(line[0].x), m.Y(line[0].y));
            for (std::size_t i = 1; i < line.size(); ++i)
                ctx.LineTo(m.X(line[i].x), m.Y(line[i].y));
        }
    };
    ctx.SetLineWidth(1.2f);
    draw(false);
    if (lit >= 0) {
        ctx.SetLineWidth(2.0f);
        draw(true);
    }
}

void DrawRemoved(NewDisplay::NativeContext& ctx, const PreviewScene& scene, const TopMapping& m, const Theme& theme,
                 float width, float height)
{
    if (scene.dropped.empty())
        return;
    ctx.SetForeColor(theme.removedPoint);
    ctx.SetLineWidth(1.0f);
    // The list is not empty here. The step depends on the list's size and not on the view, so
    // panning or zooming keeps the same selection of points.
    const std::size_t step = ThinningStep(scene.dropped.size(), kMaxRemoved);
    for (std::size_t i = 0; i < scene.dropped.size(); i += step) {
        const float sx = m.X(scene.dropped[i].x);
        const float sy = m.Y(scene.dropped[i].y);
        if (Visible(sx, sy, width, height))
            StrokeRing(ctx, sx, sy, 2.4, 10);
    }
}

void DrawPoints(NewDisplay::NativeContext& ctx, const PreviewScene& scene, const PreviewView& view, const TopMapping& m,
                const LayerColours& colours, const Theme& theme, float width, float height)
{
    const int lit = view.highlightLayer;
    const std::size_t count = scene.points.size();
    // Lit points count towards this step although the loop skips them; they are thinned separately
    // further down.
    const std::size_t step = ThinningStep(count, kMaxPoints);
    // The test uses the full count, not the thinned one: 5000 points still get markers, 5001 get
    // squares. A pinned layer forces squares at any count.
    const bool squares = count > kMarkerLimit || view.layerPinned;
    std::vector<Marker> markers;
    for (std::size_t i = 0; i < count; i += step) {
        const ScenePoint& p = scene.points[i];
        // Left for the lit pass below, which has to paint over the other layers.
        if (lit >= 0 && p.layerIndex == lit)
            continue;
        const float sx = m.X(p.x);
        const float sy = m.Y(p.y);
        if (!Visible(sx, sy, width, height))
            continue;
        const Gfx::Color& colour = lit < 0 ? colours.Of(p.layerIndex) : colours.Faded(p.layerIndex);
        // Squares are filled at once, 2 units wide; markers are only collected here and go out in
        // one DrawHotspots call after the loop.
        if (squares)
            FillRectIn(ctx, sx - 1, sy - 1, sx + 1, sy + 1, colour);
        else
            markers.push_back({sx, sy, colour});
    }
    if (!markers.empty())
        DrawHotspots(ctx, markers, theme.canvas, false);

    if (lit < 0)
        return;
    // Counting the lit layer on its own keeps a small layer from being thinned because the whole
    // survey is large.
    std::size_t litCount = 0;
    for (const ScenePoint& p : scene.points)
        litCount += p.layerIndex == lit ? 1 : 0;
    const std::size_t litStep = ThinningStep(litCount, kMaxLitPoints);
    std::vector<Marker> litMarkers;
    std::size_t seen = 0;
    for (const ScenePoint& p : scene.points) {
        if (p.layerIndex != lit)
            continue;
        // The counter moves on lit points only, and before the visibility test. A litStep of 3
        // keeps the lit points 0, 3, 6 and so on, wherever they lie in the full list. This line is
        // reached only if a lit point exists, so litCount is at least 1.
        if (seen++ % litStep != 0)
            continue;
        const float sx = m.X(p.x);
        const float sy = m.Y(p.y);
        if (Visible(sx, sy, width, height))
            litMarkers.push_back({sx, sy, colours.Of(lit)});
    }
    DrawLitMarkers(ctx, litMarkers, theme.canvas, view.layerPinned);
}

// The legend's items left to right; one that does not fit is left out and the
// next tried in its place.
void DrawLegend(NewDisplay::NativeContext& ctx, const PreviewScene& scene, const Theme& theme, float width,
                float height, bool trimmedOutline, bool originShown)
{
    const float y = height - 11.0f;
    const TE::Font font = NoteFont();
    float x = 10.0f;
    // The mark gets the 14 units before the text, and 14 more separate the items. With x = 10 and
    // a text 60 wide, the text starts at 24 and the next item at 98. An item that is left out does
    // not move x.
    auto item = [&](const std::string& text, auto mark) {
        const double w = TextWidth(text, font);
        if (x + 14.0 + w > width - 10.0)
            return;
        mark(x);
        DrawTextAt(ctx, text, font, theme.canvasNote, x + 14.0, y);
        x += static_cast<float>(14.0 + w + 14.0);
    };
    item(FormatCount(scene.uniqueCount).ToUtf8() + (scene.uniqueCount == 1 ? " point" : " points"),
         [&](float at) { FillRectIn(ctx, at + 3, y - 5.5, at + 6, y - 2.5, theme.ink); });
    if (!scene.dropped.empty())
        item(FormatCount(static_cast<std::int64_t>(scene.dropped.size())).ToUtf8() + " removed", [&](float at) {
            ctx.SetForeColor(theme.removedPoint);
            ctx.SetLineWidth(1.0f);
            StrokeRing(ctx, at + 4.5, y - 4.0, 2.6, 10);
        });
    // The same minimum of three as for the drawn outline, so the legend names a boundary only when
    // there is one. The trimmed share is a fraction: 0.12 reads as "12% trimmed".
    if (scene.hull.size() >= 3)
        item(trimmedOutline ? "boundary, " + PrintFixed(scene.trimmedShare * 100.0, 0) + "% trimmed" : "boundary",
             [&](float at) {
                 ctx.SetForeColor(theme.outline);
                 ctx.SetLineWidth(1.5f);
                 ctx.MoveTo(at, y - 4.0);
                 ctx.LineTo(at + 10.0, y - 4.0);
             });
    if (originShown)
        item("origin", [&](float at) { DrawOriginMark(ctx, theme, at + 4.5f, y - 4.0f); });
}

}  // namespace

void DrawTopView(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme,
                 const PreviewScene& scene, const PreviewView& view)
{
    DrawCanvasBase(ctx, width, height, theme, "Top view");
    if (!scene.valid) {
        DrawCentered(ctx, width, height, theme, "Open a DXF file to see the survey from above.");
        return;
    }
    TopMapping m;
    // The mapping may be used only after this succeeds; the drawing below depends on it.
    if (!MakeTopMapping(scene, view, width, height, m)) {
        DrawCentered(ctx, width, height, theme, "Nothing is selected.");
        return;
    }
    const LayerColours colours(scene, theme);
    const int lit = view.highlightLayer;

    if (!scene.points.empty()) {
        ctx.SetForeColor(theme.extent);
        ctx.SetLineWidth(1.0f);
        // maxY is passed before minY because north is up, which makes it the top edge on screen.
        ctx.FrameRect(m.X(m.minX), m.Y(m.maxY), m.X(m.maxX), m.Y(m.minY));
    }

    // With a usable trimmed ring the hull steps back to a thin, faded, dashed line and the ring
    // becomes the solid boundary. Otherwise the hull itself is drawn solid.
    const bool trimmedOutline = scene.ring.size() >= 3 && scene.trimmed;
    if (scene.hull.size() >= 3) {
        if (trimmedOutline) {
            ctx.SetLineDashPattern(GS::Array<float>{4.0f, 3.0f});
            ctx.SetForeColor(Fade(theme.outline, theme, 0.55));
            ctx.SetLineWidth(1.0f);
        } else {
            ctx.SetForeColor(theme.outline);
            ctx.SetLineWidth(1.5f);
        }
        // Hull entries are indices into scene.points, while the ring's entries further down index
        // scene.vertices; the two must not be swapped.
        StrokeClosed(ctx, scene.hull, [&](int i) {
            return ScreenPoint{m.X(scene.points[i].x), m.Y(scene.points[i].y)};
        });
        // Clears the dashes, which would otherwise carry over to the ring and the ridge lines.
        ctx.SetLineDashPattern(GS::Array<float>{});
    }
    if (trimmedOutline) {
        ctx.SetForeColor(theme.outline);
        ctx.SetLineWidth(1.5f);
        StrokeClosed(ctx, scene.ring, [&](int i) {
            return ScreenPoint{m.X(scene.vertices[i].x), m.Y(scene.vertices[i].y)};
        });
    }

    DrawRidgeLines(ctx, scene, m, colours, lit);
    DrawRemoved(ctx, scene, m, theme, width, height);
    DrawPoints(ctx, scene, view, m, colours, theme, width, height);

    const float ox = m.X(0.0);
    const float oy = m.Y(0.0);
    // The margins keep the mark away from the texts along the top and bottom edges. In a 400 by
    // 300 view it shows for x from 16 to 384 and y from 30 to 272. The legend gets the same flag,
    // so it lists the origin only when the mark is drawn.
    const bool originShown = ox >= 16.0f && ox <= width - 16.0f && oy >= 30.0f && oy <= height - 28.0f;
    if (originShown)
        DrawOriginMark(ctx, theme, ox, oy);

    // A negative hover index means no point, and one beyond the current points is ignored.
    if (view.pickMode && view.pickHover >= 0 && static_cast<std::size_t>(view.pickHover) < scene.points.size()) {
        const ScenePoint& p = scene.points[view.pickHover];
        ctx.SetForeColor(theme.canvasText);
        ctx.SetLineWidth(1.75f);
        StrokeRing(ctx, m.X(p.x), m.Y(p.y), 6.0, 16);
    }

    DrawNorthArrow(ctx, width - 18.0f, scene.northX, scene.northY, theme);

    const TE::Font font = NoteFont();
    // The right end of the space still free in the title row, starting left of the north arrow. At
    // width 400 it is 356; a size text 80 wide starts at 276 and leaves 264 for the layer name.
    double r = width - 44.0;
    if (!scene.points.empty()) {
        std::string size = PrintFixed(m.maxX - m.minX, 0) + " \xC3\x97 " + PrintFixed(m.maxY - m.minY, 0) + " m";
        if (view.topZoom > 1.0)
            size = "\xC3\x97" + PrintFixed(view.topZoom, 0) + "  " + size;
        const double w = TextWidth(size, font);
        DrawTextAt(ctx, size, font, theme.canvasNote, r - w, 18.0);
        r -= w + 12.0;
    }
    DrawLitLayerName(ctx, theme, scene, lit, "Top view", r);

    if (view.pickMode) {
        // The literal is split after \xB1 because a hex escape takes in all hex digits that
        // follow, so the zero of "0.00" would become part of it.
        const std::string note = view.pickNote.empty() ? "Click a survey point to put the origin there (0, 0, \xC2\xB1"
                                                         "0.00)."
                                                       : view.pickNote;
        ctx.SetForeColor(theme.canvasText);
        // The pick note takes the legend's place in the bottom row, cut to the width between the
        // two margins of 10.
        ctx.DrawPlainText(Fit(GS::UniString::FromUtf8(note), font, width - 20.0), font, 10.0, height - 11.0, 0.0);
    } else {
        DrawLegend(ctx, scene, theme, width, height, trimmedOutline, originShown);
    }
    if (scene.points.empty())
        DrawCentered(ctx, width, height, theme, "The Z filters remove every selected point.");
}

}  // namespace Trv::DialogArt
