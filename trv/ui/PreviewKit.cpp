/*
 * Draws the parts shared by the two previews, in view coordinates with y growing downwards. A pass
 * starts with DrawCanvasBase, whose fill covers whatever was there, and markers, arrow and names
 * go on top of it. Markers are collected by the caller and drawn in batches, halos before colours.
 * LayerColours works out the plain and faded colours once per pass, so drawing only looks them up
 * by layer index.
 */
#include "trv/ui/PreviewKit.h"

#include <cmath>
#include <cstdio>

#include "trv/ui/LayerColor.h"

namespace Trv::DialogArt {

namespace {

// Sets the size only when it really differs, with a small tolerance because sizes are
// floating-point numbers.
TE::Font SmallFont(bool bold, double points)
{
    TE::Font font = DG::GetFont(4, bold ? 16 : 0);
    if (std::fabs(font.GetSize() - points) > 1e-8)
        font.SetSize(points);
    return font;
}

}  // namespace

TE::Font TitleFont() { return SmallFont(true, 11.0); }
TE::Font NorthFont() { return SmallFont(true, 10.0); }
TE::Font NoteFont() { return SmallFont(false, 11.0); }

double TextWidth(const std::string& utf8, const TE::Font& font) { return TE::textEngine.GetTextWidthUtf8(utf8, font); }

void DrawTextAt(NewDisplay::NativeContext& ctx, const std::string& utf8, const TE::Font& font, const Gfx::Color& colour,
                double x, double baseline)
{
    ctx.SetForeColor(colour);
    ctx.DrawPlainText(GS::UniString::FromUtf8(utf8), font, x, baseline, 0.0);
}

// snprintf ends the text within the 64 bytes: 1e100 has 101 digits before the point, of which the
// first 63 characters remain.
std::string PrintFixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Both lists get one entry per layer in the same order, so one index serves Of and Faded. These
// return references into this object, which therefore has to outlive their use.
LayerColours::LayerColours(const PreviewScene& scene, const Theme& theme)
    : ink_(theme.ink),
      fadedInk_(Fade(theme.ink, theme, 0.78))
{
    colours_.reserve(scene.layerColors.size());
    faded_.reserve(scene.layerColors.size());
    for (int aci : scene.layerColors) {
        colours_.push_back(LayerColor(aci, theme));
        faded_.push_back(Fade(colours_.back(), theme, 0.78));
    }
}

// Rounds up so that the limit holds: 1001 entries with limit 500 give step 3 and 334 drawn
// entries, while step 2 would give 501. The limit must be at least 1 when count is above 0, as it
// is the divisor.
std::size_t ThinningStep(std::size_t count, std::size_t limit)
{
    return count <= limit ? 1 : (count + limit - 1) / limit;
}

void FillRectIn(NewDisplay::NativeContext& ctx, double left, double top, double right, double bottom,
                const Gfx::Color& colour)
{
    ctx.FillRect(left, top, right, bottom, colour.GetRed(), colour.GetGreen(), colour.GetBlue(), colour.GetAlpha());
}

void DrawCanvasBase(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme,
                    const std::string& title)
{
    FillRectIn(ctx, 0, 0, width, height, theme.canvas);
    ctx.SetForeColor(theme.canvasBorder);
    ctx.SetLineWidth(1.0f);
    ctx.FrameRect(0.5, 0.5, width - 0.5, height - 0.5);
    DrawTextAt(ctx, title, TitleFont(), theme.canvasText, 10, 18);
}

void DrawHotspots(NewDisplay::NativeContext& ctx, const std::vector<Marker>& markers, const Gfx::Color& halo,
                  bool large)
{
    // a is half the length of the cross's arms, b half the side of the square in its middle.
    const float a = large ? 4.5f : 3.5f;
    const float b = large ? 1.75f : 1.25f;
    auto cross = [&](const Marker& m) {
        ctx.MoveTo(m.x - a, m.y);
        ctx.LineTo(m.x + a, m.y);
        ctx.MoveTo(m.x, m.y - a);
        ctx.LineTo(m.x, m.y + a);
    };
    ctx.SetLineWidth(large ? 3.5f : 3.0f);
    ctx.SetForeColor(halo);
    for (const Marker& m : markers) {
        cross(m);
        // The halo's square is 1 point larger on each side, as its lines are wider than those of
        // the marker.
        FillRectIn(ctx, m.x - b - 1, m.y - b - 1, m.x + b + 1, m.y + b + 1, halo);
    }
    ctx.SetLineWidth(large ? 1.5f : 1.25f);
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const Marker& m = markers[i];
        // The colour is set only where it changes, so markers grouped by colour need fewer calls.
        // The first marker has to set it, because the halo colour is still active.
        if (i == 0 || !(m.colour == markers[i - 1].colour))
            ctx.SetForeColor(m.colour);
        cross(m);
        FillRectIn(ctx, m.x - b, m.y - b, m.x + b, m.y + b, m.colour);
    }
}

void DrawLitMarkers(NewDisplay::NativeContext& ctx, const std::vector<Marker>& markers, const Gfx::Color& halo,
                    bool pinned)
{
    if (pinned) {
        // Two passes here as well: discs of radius 4 for the halos, then discs of 2.75, leaving a
        // rim of 1.25 points.
        for (const Marker& m : markers)
            FillCircle(ctx, m.x, m.y, 4.0f, halo);
        for (const Marker& m : markers)
            FillCircle(ctx, m.x, m.y, 2.75f, m.colour);
    } else if (!markers.empty()) {
        DrawHotspots(ctx, markers, halo, true);
    }
}

void DrawNorthArrow(NewDisplay::NativeContext& ctx, float x, double dirX, double dirY, const Theme& theme)
{
    const double n = std::hypot(dirX, dirY);
    // Written as a negation so that a direction that is not a number is turned away along with the
    // zero direction.
    if (!(n > 0.0))
        return;
    const double f = dirX / n;
    const double g = -dirY / n;  // view y grows downwards
    const Gfx::Color& c = theme.canvasText;
    // Both ends of the gradient have the same colour, which makes it a plain fill.
    ctx.BeginPolygon(
        NewDisplay::LinearGradientFillEffect(c, c, NewDisplay::Point{x, 14.0}, NewDisplay::Point{x, 32.0}));
    // The tip lies 9 points ahead of (x, 23), the two tails 6 behind and 5 to the side, the notch
    // 3 behind. Pointing straight up, f = 0 and g = -1, which gives the tip (x, 14), tails (x + 5,
    // 29) and (x - 5, 29), and the notch (x, 26).
    ctx.MoveTo(x + 9 * f, 23 + 9 * g);
    ctx.LineTo(x - 6 * f - 5 * g, 23 - 6 * g + 5 * f);
    ctx.LineTo(x - 3 * f, 23 - 3 * g);
    ctx.LineTo(x - 6 * f + 5 * g, 23 - 6 * g - 5 * f);
    ctx.LineTo(x + 9 * f, 23 + 9 * g);
    ctx.EndPolygon();
    DrawTextAt(ctx, "N", NorthFont(), c, x - 20.0, 27.0);
}

void DrawOriginMark(NewDisplay::NativeContext& ctx, const Theme& theme, float x, float y)
{
    ctx.SetForeColor(theme.canvasText);
    ctx.SetLineWidth(1.25f);
    ctx.MoveTo(x - 6, y);
    ctx.LineTo(x + 6, y);
    ctx.MoveTo(x, y - 6);
    ctx.LineTo(x, y + 6);
    StrokeRing(ctx, x, y, 3, 12);
}

void DrawLitLayerName(NewDisplay::NativeContext& ctx, const Theme& theme, const PreviewScene& scene, int layer,
                      const std::string& viewTitle, double rightLimit)
{
    if (layer < 0 || static_cast<std::size_t>(layer) >= scene.layerNames.size())
        return;
    // The title starts at x = 10, so 22 leaves a gap of 12 before the swatch; the name follows
    // after 8 points of swatch and 4 of gap.
    const double s = TextWidth(viewTitle, TitleFont()) + 22.0;
    const double n = s + 12.0;
    // With less than 30 points for the name, the swatch is left out too.
    if (rightLimit - n < 30.0)
        return;
    // A layer without an entry in the colour list counts as colour 7, the ink.
    const int aci = static_cast<std::size_t>(layer) < scene.layerColors.size() ? scene.layerColors[layer] : 7;
    FillRectIn(ctx, s, 9, s + 8, 17, LayerColor(aci, theme));
    const TE::Font font = NoteFont();
    const GS::UniString name = Fit(GS::UniString::FromUtf8(scene.layerNames[layer]), font, rightLimit - n);
    ctx.SetForeColor(theme.canvasText);
    ctx.DrawPlainText(name, font, n, 18, 0.0);
}

}  // namespace Trv::DialogArt
