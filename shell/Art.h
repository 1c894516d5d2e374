#pragma once
// Shell::Art: the drawing kit of the palette, its pages and the About dialog.
// Everything draws through the host's native context inside a user item's
// update event; coordinates are points of the item's client area, origin top
// left, y down. Nothing is cached between drawing passes.
#include "dg/DG.h"
#include "gfx/GfxColor.h"
#include "gfx/NativeContext.h"
#include "gs/UniString.h"

#include <cstdint>
#include <vector>

namespace Shell::Art {

struct Theme {
    bool dark = false;
    Gfx::Color railBack;
    Gfx::Color railSelected;
    Gfx::Color railEdge;
    Gfx::Color accent;
    Gfx::Color railGlyph;
    Gfx::Color text;
    Gfx::Color secondaryText;
    Gfx::Color headerFill;
    Gfx::Color headerText;
    Gfx::Color neutral;
    Gfx::Color boxFill;
    Gfx::Color boxBorder;
    Gfx::Color green;
    Gfx::Color amber;
    Gfx::Color blue;
    Gfx::Color link;
    Gfx::Color midGrey;
    Gfx::Color rule;
    Gfx::Color paleFill;
    Gfx::Color accentTint;
};

// An opaque colour from its 0xRRGGBB value.
constexpr Gfx::Color Hex(unsigned rgb)
{
    return Gfx::Color(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                      static_cast<std::uint8_t>(rgb), 255);
}

// The light or dark theme, as the host's appearance is now.
Theme CurrentTheme(const DG::Panel& panel);
GS::UniString U(const char* utf8);
// The dialog font (the small one when `small`), bold or plain, at `points`
// when that is above 0.
TE::Font FontFor(bool bold, bool small, double points = 0.0);
double Width(const GS::UniString& text, const TE::Font& font);
double CapHeight(const TE::Font& font);
// The text, or its start followed by "…", at most maxWidth wide in the font;
// "…" alone when fewer than two code points would remain.
GS::UniString Fit(const GS::UniString& text, const TE::Font& font, double maxWidth);
// The mirror of Fit: "…" followed by the text's end, so that a long folder
// path still shows the folder itself.
GS::UniString FitFromStart(const GS::UniString& text, const TE::Font& font, double maxWidth);

// Lines of 16 points, 14 for small text.
double LineHeight(bool small);
std::vector<GS::UniString> WrapText(const GS::UniString& text, bool bold, bool small, double width);
double WrappedHeight(const GS::UniString& text, bool bold, bool small, double width);
double NativeTextHeight(const GS::UniString& text, bool small, double width);
// Returns the height drawn.
double DrawWrapped(NewDisplay::NativeContext& ctx, const GS::UniString& text, double x, double top, bool bold,
                   bool small, const Gfx::Color& colour, double width);
// One line in the font and colour, as it is.
void DrawPlainText(NewDisplay::NativeContext& ctx, const GS::UniString& text, const TE::Font& font,
                   const Gfx::Color& colour, double x, double baseline);
// One line, shortened with "…" to maxWidth.
void DrawText(NewDisplay::NativeContext& ctx, const GS::UniString& text, double x, double baseline, bool bold,
              bool small, const Gfx::Color& colour, double maxWidth);

void StrokeLine(NewDisplay::NativeContext& ctx, float x1, float y1, float x2, float y2, const Gfx::Color& colour,
                float width);
// xy holds x, y pairs; fewer than three points draw nothing.
void FillPolygon(NewDisplay::NativeContext& ctx, const std::vector<float>& xy, const Gfx::Color& colour);
void FillRect(NewDisplay::NativeContext& ctx, float left, float top, float right, float bottom,
              const Gfx::Color& colour);
void FillRoundRect(NewDisplay::NativeContext& ctx, float left, float top, float right, float bottom, float radius,
                   const Gfx::Color& colour);
// A closed ring of n segments, stroked in the current colour and line width.
void StrokeRing(NewDisplay::NativeContext& ctx, double cx, double cy, double r, int n);
// A disc: the ring of `sides` segments, filled.
void FillCircle(NewDisplay::NativeContext& ctx, float cx, float cy, float r, const Gfx::Color& colour, int sides = 24);
// An icon of the add-on's own resources, scaled into rect.
void DrawIcon(NewDisplay::NativeContext& ctx, const DG::Rect& rect, short iconId);
// The outline of a rounded rectangle as path calls: inside a polygon it is the
// polygon's outline, outside it is stroked with the current pen.
void RoundRectPath(NewDisplay::NativeContext& ctx, float left, float top, float right, float bottom, float radius);

void DrawHeaderBar(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme,
                   const GS::UniString& title, short iconId);
void DrawEmptyBox(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme,
                  const GS::UniString& title, const GS::UniString& text);
void DrawSectionTitle(NewDisplay::NativeContext& ctx, float width, float y, const Theme& theme,
                      const GS::UniString& title, const GS::UniString& note);
void DrawPausedMark(NewDisplay::NativeContext& ctx, float x, float y, const Theme& theme, const Gfx::Color& outer);
void DrawToolRow(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme, short iconId,
                 const GS::UniString& title, const GS::UniString& status, const GS::UniString& note,
                 const Gfx::Color& statusColour, bool paused, bool last);
void DrawLinkLine(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme,
                  const GS::UniString& prefix, const GS::UniString& link, const GS::UniString& suffix);

}  // namespace Shell::Art
