#pragma once
// The pieces the Top view and the 3D view share: the canvas with its frame
// and title, point markers, the north arrow, the origin mark, the lit layer's
// name, the layer colours of a pass, the fonts and the bounded number texts.
#include <string>
#include <vector>

#include "gfx/NativeContext.h"
#include "trv/PreviewScene.h"
#include "trv/ui/DialogArt.h"

namespace Trv::DialogArt {

// A point marker collected before drawing, in view coordinates.
struct Marker {
    float x = 0;
    float y = 0;
    Gfx::Color colour;
};

// The previews' fonts: titles, the north arrow's "N", everything else.
TE::Font TitleFont();
TE::Font NorthFont();
TE::Font NoteFont();

double TextWidth(const std::string& utf8, const TE::Font& font);
void DrawTextAt(NewDisplay::NativeContext& ctx, const std::string& utf8, const TE::Font& font, const Gfx::Color& colour,
                double x, double baseline);

// value printed with "%.*f" into a fixed buffer; a huge value is cut, never
// written past the buffer.
std::string PrintFixed(double value, int decimals);

// The colour of every layer of the scene for one drawing pass, plain and faded
// (for layers that are not lit); an index outside the list gives the theme's ink.
class LayerColours {
public:
    LayerColours(const PreviewScene& scene, const Theme& theme);
    const Gfx::Color& Of(int layerIndex) const
    {
        return layerIndex >= 0 && static_cast<std::size_t>(layerIndex) < colours_.size() ? colours_[layerIndex] : ink_;
    }
    const Gfx::Color& Faded(int layerIndex) const
    {
        return layerIndex >= 0 && static_cast<std::size_t>(layerIndex) < faded_.size() ? faded_[layerIndex] : fadedInk_;
    }

private:
    std::vector<Gfx::Color> colours_;
    std::vector<Gfx::Color> faded_;
    Gfx::Color ink_;
    Gfx::Color fadedInk_;
};

// Points more than 4 beyond the view's edges are not drawn.
inline bool Visible(float sx, float sy, float width, float height)
{
    return sx >= -4.0f && sx <= width + 4.0f && sy >= -4.0f && sy <= height + 4.0f;
}

// A point of the view.
struct ScreenPoint {
    float x, y;
};

// The closed line through the points at(indices[0]), at(indices[1]), ... and back to the first.
template <typename At> void StrokeClosed(NewDisplay::NativeContext& ctx, const std::vector<int>& indices, At at)
{
    const std::size_t n = indices.size();
    ScreenPoint p = at(indices[0]);
    ctx.MoveTo(p.x, p.y);
    for (std::size_t i = 1; i <= n; ++i) {
        p = at(indices[i % n]);
        ctx.LineTo(p.x, p.y);
    }
}

// Every count-th entry, count ≤ limit: 1 when count ≤ limit, else ceiling (count / limit).
std::size_t ThinningStep(std::size_t count, std::size_t limit);

void DrawCanvasBase(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme,
                    const std::string& title);
// Every halo is drawn before the first marker, so no marker is covered by a
// neighbour's halo.
void DrawHotspots(NewDisplay::NativeContext& ctx, const std::vector<Marker>& markers, const Gfx::Color& halo,
                  bool large);
// The lit layer's markers: over a halo disc when the layer is pinned,
// otherwise as large crosses.
void DrawLitMarkers(NewDisplay::NativeContext& ctx, const std::vector<Marker>& markers, const Gfx::Color& halo,
                    bool pinned);
// The arrow at (x, 23) pointing along (dirX, dirY), y up; nothing for a zero direction.
void DrawNorthArrow(NewDisplay::NativeContext& ctx, float x, double dirX, double dirY, const Theme& theme);
void DrawOriginMark(NewDisplay::NativeContext& ctx, const Theme& theme, float x, float y);
// The lit layer's swatch and name after the view's title, up to rightLimit.
void DrawLitLayerName(NewDisplay::NativeContext& ctx, const Theme& theme, const PreviewScene& scene, int layer,
                      const std::string& viewTitle, double rightLimit);
void FillRectIn(NewDisplay::NativeContext& ctx, double left, double top, double right, double bottom,
                const Gfx::Color& colour);

}  // namespace Trv::DialogArt
