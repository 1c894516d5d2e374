#pragma once
// The drawing kit of the Pavox page and its dialogs: a theme that follows the
// host's light or dark appearance, and one function per drawn item. Each draws
// the whole item inside its update event; coordinates are points from the
// item's top-left corner, y down. No state.
#include "dg/DG.h"
#include "gfx/GfxColor.h"
#include "gfx/NativeContext.h"
#include "gs/UniString.h"

namespace Pvx::PaletteArt {

struct Theme {
    bool dark = false;
    Gfx::Color bar, barHover, barText, barNote;
    Gfx::Color card, emptyCard, emptyCardBorder, emptyCardTitle, emptyCardText;
    Gfx::Color messageBack, warningBack, errorBack;
    Gfx::Color bodyText, dimText;
    Gfx::Color info, success, warning, error, link;
};

enum Severity : int { Info = 0, Success = 1, Warning = 2, Error = 3 };

struct CardContent {
    // Values of mark (filled cards only).
    static constexpr int kNoMark = 0;
    static constexpr int kCheckMark = 1;
    static constexpr int kWarningMark = 2;  // a triangle

    bool empty = false;  // drawn as a placeholder
    GS::UniString title;
    GS::UniString subtitle;
    GS::UniString detail;
    int mark = kNoMark;
};

struct ResultContent {
    bool empty = false;      // no result yet: a dim headline
    bool attention = false;  // the detail in the warning colour
    GS::UniString headline;
    GS::UniString detail;
};

Theme CurrentTheme(const DG::Panel& panel);
Theme ThemeFor(bool dark);

void DrawSectionBar(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme,
                    const GS::UniString& title, const GS::UniString& note, bool expanded, bool hovered);
void DrawHeadingBar(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme,
                    const GS::UniString& title, const GS::UniString& note);
void DrawCard(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme,
              const CardContent& content);
// `large` for the dialogs, not for the page.
void DrawMessage(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme, Severity severity,
                 const GS::UniString& text, bool large);
void DrawResult(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme,
                const ResultContent& content);

// The two lines a message is wrapped into (the second may be empty).
std::pair<GS::UniString, GS::UniString> WrapMessage(const GS::UniString& text, const TE::Font& font, double width);

}  // namespace Pvx::PaletteArt
