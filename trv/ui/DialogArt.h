#pragma once
// Trv::DialogArt: the drawing kit of Terrivo's import dialog. The dialog draws
// its section bars, file card, message bar and two previews into user items
// through the host's native context inside the user-item update event;
// coordinates are points of the item's client area, origin top left, y down.
// Nothing is cached between drawing passes: the theme is rebuilt and the fonts
// fetched on every pass, so an appearance change shows at the next redraw.
#include <cstdint>
#include <string>

#include "dg/DG.h"
#include "gfx/GfxColor.h"
#include "gfx/NativeContext.h"
#include "gs/UniString.h"
#include "shell/Art.h"

namespace Trv::DialogArt {

// The dialog's colours in the light or the dark appearance; all opaque.
struct Theme {
    bool dark = false;
    Gfx::Color sectionFill;
    Gfx::Color sectionText;
    Gfx::Color sectionNote;
    Gfx::Color cardFileFill;
    Gfx::Color cardFill;
    Gfx::Color cardBorder;
    Gfx::Color cardText;
    Gfx::Color cardNote;
    Gfx::Color barFill;
    Gfx::Color barWarningFill;
    Gfx::Color barErrorFill;
    Gfx::Color barText;
    Gfx::Color hintIcon;
    Gfx::Color readyIcon;
    Gfx::Color warningIcon;
    Gfx::Color errorIcon;
    Gfx::Color canvas;  // preview background, marker halos, target of Fade
    Gfx::Color canvasBorder;
    Gfx::Color canvasText;
    Gfx::Color canvasNote;
    Gfx::Color ink;  // DXF colour 7 and layers without a colour
    Gfx::Color removedPoint;
    Gfx::Color outline;
    Gfx::Color extent;
    Gfx::Color greyText;   // greyed layer-list text
    Gfx::Color stripeRow;  // even layer-list rows
    Gfx::Color litRow;     // the tinted layer-list row
};

// What the message bar shows; the dialog's checks decide it.
enum Severity : int { Hint = 0, Ready = 1, Warning = 2, Error = 3 };

// The file card's three lines.
struct CardContent {
    bool loaded = false;  // a file is loaded: the filled style with white text
    GS::UniString title;
    GS::UniString detail;
    GS::UniString folder;
    bool hasFile = false;  // a file was chosen: a long folder keeps its end
};

// The theme of the host's appearance now.
Theme CurrentTheme(const DG::Panel& panel);

void DrawSectionBar(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme,
                    const GS::UniString& title, const GS::UniString& note);
void DrawFileCard(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme,
                  const CardContent& card);
// The text is set into at most two lines; the second ends in "…" when the rest
// does not fit.
void DrawMessageBar(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme, Severity severity,
                    const GS::UniString& text);

// 1234567 -> "1,234,567"; negative numbers start with the minus sign U+2212.
GS::UniString FormatCount(std::int64_t n);

// Pieces the previews share.
using Shell::Art::Fit;
using Shell::Art::StrokeRing;
// A 20-sided disc.
void FillCircle(NewDisplay::NativeContext& ctx, float cx, float cy, float radius, const Gfx::Color& colour);
// A message centred in a preview.
void DrawCentered(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme,
                  const std::string& utf8);
// The colour moved the share t of the way towards the canvas.
Gfx::Color Fade(const Gfx::Color& colour, const Theme& theme, double t);

}  // namespace Trv::DialogArt
