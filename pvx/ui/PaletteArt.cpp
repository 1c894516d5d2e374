/*
 * Paints the palette's bars, project card, message strip and result row straight into a native
 * drawing context, in coordinates that start at 0,0 in the item's top left corner. A caller gets a
 * Theme from CurrentTheme or ThemeFor and passes it with the item's size and content to a Draw
 * function. That function fills the background first, then lays marks, icons and text over it,
 * since later drawing covers earlier. The small helpers set colour and line width on the shared
 * context and leave them set, so a step that draws a path directly must set its own beforehand.
 */
#include "pvx/ui/PaletteArt.h"

#include <cmath>
#include <vector>

#include "pvx/ui/IconIds.h"
#include "shell/Art.h"

namespace Pvx::PaletteArt {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Splits 0xRRGGBB into its channels: 0xFCEBD7 gives 252, 235, 215.
Gfx::Color Hex(unsigned rgb) { return Gfx::Color((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

const Gfx::Color kWhite(255, 255, 255);

// A size of 0 keeps the size that DG::GetFont gives for the code; a positive size replaces it.
TE::Font Font(short sizeCode, bool bold, double size = 0)
{
    TE::Font font = DG::GetFont(sizeCode, bold ? 16 : 0);
    if (size > 0 && font.GetSize() != size)
        font.SetSize(size);
    return font;
}

// Height of a capital letter, used to centre a line: the baseline (Cap + height) / 2 puts capitals
// 8 high in a bar 24 high at 16, leaving 8 above and 8 below.
double Cap(const TE::Font& font) { return font.GetFontFamily().GetCapISize(font.GetSize()); }
double Width(const GS::UniString& text, const TE::Font& font) { return TE::textEngine.GetTextWidth(text, font); }

void Text(NewDisplay::NativeContext& ctx, const GS::UniString& text, const TE::Font& font, double x, double baseline,
          const Gfx::Color& colour)
{
    ctx.SetForeColor(colour);
    ctx.DrawPlainText(text, font, x, baseline, 0);
}

// A solid fill made from a gradient with the same colour at both ends, so `height` only places the
// gradient's end point and doesn't change the result. The path has to be built between
// BeginPolygon and EndPolygon to be filled.
void Fill(NewDisplay::NativeContext& ctx, float height, const Gfx::Color& colour, float left, float top, float right,
          float bottom, float radius)
{
    ctx.BeginPolygon(NewDisplay::LinearGradientFillEffect(colour, colour, {0, 0}, {0, height}));
    Shell::Art::RoundRectPath(ctx, left, top, right, bottom, radius);
    ctx.EndPolygon();
}

// Joins the points with an open line. A closed shape has to repeat its first point at the end, as
// the warning triangles do.
void Stroke(NewDisplay::NativeContext& ctx, const Gfx::Color& colour, float width,
            std::initializer_list<std::pair<double, double>> points)
{
    ctx.SetForeColor(colour);
    ctx.SetLineWidth(width);
    bool first = true;
    for (const auto& [x, y] : points) {
        first ? ctx.MoveTo(x, y) : ctx.LineTo(x, y);
        first = false;
    }
}

// An outline of 24 straight segments; the step i = 24 is a full turn and closes it at the starting
// point.
void Circle(NewDisplay::NativeContext& ctx, double cx, double cy, double r, const Gfx::Color& colour, float width)
{
    ctx.SetForeColor(colour);
    ctx.SetLineWidth(width);
    ctx.MoveTo(cx + r, cy);
    for (int i = 1; i <= 24; ++i)
        ctx.LineTo(cx + r * std::cos(2 * kPi * i / 24), cy + r * std::sin(2 * kPi * i / 24));
}

void FillCircle(NewDisplay::NativeContext& ctx, double cx, double cy, double r, const Gfx::Color& colour, float height)
{
    ctx.BeginPolygon(NewDisplay::LinearGradientFillEffect(colour, colour, {0, 0}, {0, height}));
    ctx.MoveTo(cx + r, cy);
    for (int i = 1; i <= 20; ++i)
        ctx.LineTo(cx + r * std::cos(2 * kPi * i / 20), cy + r * std::sin(2 * kPi * i / 20));
    ctx.EndPolygon();
}

void DrawBarTexts(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme,
                  const GS::UniString& title, const GS::UniString& note, float titleX)
{
    const TE::Font bold = Font(0, true);
    const TE::Font plain = Font(0, false);
    const double baseline = (Cap(bold) + height) / 2;
    if (!note.IsEmpty()) {
        // The note may use what is left between the title plus a gap of 12 and the right margin of
        // 8. With width 300, titleX 24 and a title 100 wide, that is 292 - 136 = 156.
        const double room = (width - 8) - (titleX + Width(title, bold) + 12);
        // In a narrow bar the note is dropped altogether, so the title keeps the space. When the
        // note is drawn, the title is known to fit at full length.
        if (room > 24) {
            const GS::UniString shown = Shell::Art::Fit(note, plain, room);
            Text(ctx, shown, plain, width - 8 - Width(shown, plain), baseline, theme.barNote);
        }
    }
    Text(ctx, Shell::Art::Fit(title, bold, width - titleX - 8), bold, titleX, baseline, theme.barText);
}

}  // namespace

Theme ThemeFor(bool dark)
{
    Theme t;
    t.dark = dark;
    // Takes the light value first, then the dark one. The card has the same grey in both, because
    // its text and marks are white in either theme.
    auto pick = [dark](unsigned light, unsigned darkRgb) { return Hex(dark ? darkRgb : light); };
    t.bar = pick(0xDEDEDE, 0x3A3A3A);
    t.barHover = pick(0xD5D5D5, 0x444444);
    t.barText = pick(0x262626, 0xEDEDED);
    t.barNote = pick(0x6E6E6E, 0xA0A0A0);
    t.card = pick(0x767676, 0x767676);
    t.emptyCard = pick(0xF5F5F5, 0x353535);
    t.emptyCardBorder = pick(0xBDBDBD, 0x5C5C5C);
    t.emptyCardTitle = pick(0x262626, 0xE6E6E6);
    t.emptyCardText = pick(0x6E6E6E, 0xA0A0A0);
    t.messageBack = pick(0xE2E2E2, 0x383838);
    t.warningBack = pick(0xFCEBD7, 0x4A3420);
    t.errorBack = pick(0xFBE1DE, 0x4D2523);
    t.bodyText = pick(0x262626, 0xE6E6E6);
    t.dimText = pick(0x6E6E6E, 0xA0A0A0);
    t.info = pick(0x6E6E6E, 0xA0A0A0);
    t.success = pick(0x2E8B4F, 0x4CC38A);
    t.warning = pick(0xD2691E, 0xF0904F);
    t.error = pick(0xD63A27, 0xFF6B57);
    t.link = pick(0x1F5FD0, 0x6AA6FF);
    return t;
}

// Only the dark flag comes from the shell's theme; the colours are this palette's own.
Theme CurrentTheme(const DG::Panel& panel) { return ThemeFor(Shell::Art::CurrentTheme(panel).dark); }

void DrawSectionBar(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme,
                    const GS::UniString& title, const GS::UniString& note, bool expanded, bool hovered)
{
    Fill(ctx, height, hovered ? theme.barHover : theme.bar, 0, 0, width, height, 6);
    const double m = height / 2.0;
    // The arrow points down when expanded and right when collapsed, as y grows downwards. It ends
    // before x = 24, where the title starts.
    if (expanded)
        Stroke(ctx, theme.barText, 1.6f, {{10, m - 1.5}, {13, m + 1.5}, {16, m - 1.5}});
    else
        Stroke(ctx, theme.barText, 1.6f, {{11.5, m - 3}, {14.5, m}, {11.5, m + 3}});
    DrawBarTexts(ctx, width, height, theme, title, note, 24);
}

void DrawHeadingBar(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme,
                    const GS::UniString& title, const GS::UniString& note)
{
    Fill(ctx, height, theme.bar, 0, 0, width, height, 6);
    DrawBarTexts(ctx, width, height, theme, title, note, 10);
}

void DrawCard(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme, const CardContent& content)
{
    // The picture tile is 40 high and centred. Rounding down gives whole coordinates for the
    // icon's short rectangle: a height of 57 gives 8.5, so the tile runs from 8 to 48.
    const float top = std::floor((height - 40) / 2);
    const float bottom = top + 40;
    Gfx::Color titleColour = kWhite, textColour = kWhite;
    if (!content.empty) {
        Fill(ctx, height, theme.card, 0, 0, width, height, 8);
        ctx.SetForeColor(Gfx::Color(255, 255, 255, 0xB8));
        ctx.SetLineWidth(1.5f);
        // The inset of 0.75 is half the line width, which keeps the outline inside the 40 by 40
        // tile.
        Shell::Art::RoundRectPath(ctx, 12.75f, top + 0.75f, 51.25f, bottom - 0.75f, 8);
        Shell::Art::DrawIcon(ctx, DG::Rect(12, static_cast<short>(top), 52, static_cast<short>(bottom)),
                             IconIds::kProjectCard);
    } else {
        Fill(ctx, height, theme.emptyCard, 0.5f, 0.5f, width - 0.5f, height - 0.5f, 8);
        ctx.SetForeColor(theme.emptyCardBorder);
        ctx.SetLineWidth(1);
        ctx.SetLineDashPattern(std::vector<float>{3, 2});
        Shell::Art::RoundRectPath(ctx, 0.5f, 0.5f, width - 0.5f, height - 0.5f, 8);
        // The dash pattern stays on the context, so it is cleared here; otherwise the tile's
        // outline below would be dashed too.
        ctx.SetLineDashPattern(std::vector<float>{});
        ctx.SetForeColor(theme.emptyCardText);
        ctx.SetLineWidth(1.5f);
        Shell::Art::RoundRectPath(ctx, 12.75f, top + 0.75f, 51.25f, bottom - 0.75f, 8);
        Shell::Art::DrawIcon(ctx, DG::Rect(12, static_cast<short>(top), 52, static_cast<short>(bottom)),
                             IconIds::kEmptyProjectCard);
        titleColour = theme.emptyCardTitle;
        textColour = theme.emptyCardText;
    }
    const double m = height / 2.0;
    // Text starts at 64, right of the tile, and keeps 12 free at the right edge: 64 + 12 = 76.
    const double textWidth = width - 76;
    const TE::Font titleFont = Font(0, true, 14);
    const TE::Font subtitleFont = Font(0, false, 12);
    const TE::Font detailFont = Font(4, false, 11);
    Text(ctx, Shell::Art::Fit(content.title, titleFont, textWidth), titleFont, 64, m - 9, titleColour);
    Text(ctx, Shell::Art::Fit(content.subtitle, subtitleFont, textWidth), subtitleFont, 64, m + 7, textColour);
    double x = 64;
    // A mark goes in front of the detail line, on filled cards only. It moves the text from 64 to
    // 78, and the Fit call below takes the same 14 off the available width.
    if (!content.empty && content.mark != 0) {
        x = 78;
        // Vertical centre of the mark, 3.5 above the detail's baseline, so it sits level with the
        // letters.
        const double o = (m + 21) - 3.5;
        if (content.mark == CardContent::kCheckMark) {
            Stroke(ctx, kWhite, 1.5f, {{65, o + 0.25}, {67.75, o + 3}, {73, o - 2.75}});
        } else if (content.mark == CardContent::kWarningMark) {
            Stroke(ctx, kWhite, 1.5f, {{69, o - 4.5}, {74, o + 4}, {64, o + 4}, {69, o - 4.5}});
            Stroke(ctx, kWhite, 1.5f, {{69, o - 1.25}, {69, o + 1.25}});
        }
    }
    Text(ctx, Shell::Art::Fit(content.detail, detailFont, textWidth - (x - 64)), detailFont, x, m + 21, textColour);
}

// Breaks a text into at most two lines. Spaces and newlines both just separate words, so runs of
// them collapse and a newline doesn't force a break. An empty text gives two empty lines.
std::pair<GS::UniString, GS::UniString> WrapMessage(const GS::UniString& text, const TE::Font& font, double width)
{
    std::vector<GS::UniString> words;
    GS::UniString word;
    for (USize i = 0; i < text.GetLength(); ++i) {
        const UniChar c = text[i];
        if (c == u' ' || c == u'\n') {
            if (!word.IsEmpty())
                words.push_back(word);
            word.Clear();
        } else {
            word += c;
        }
    }
    // The last word has no separator after it and would be lost without this.
    if (!word.IsEmpty())
        words.push_back(word);
    GS::UniString first;
    size_t used = 0;
    for (; used < words.size(); ++used) {
        const GS::UniString candidate = used == 0 ? words[0] : first + " " + words[used];
        // The first word is accepted whatever its width, so the first line is never empty while
        // there are words. With words 40, 50 and 30 wide, spaces of 4 and a width of 100, two
        // words take 94 and the third would make 128, so it starts the second line.
        if (used > 0 && Width(candidate, font) > width)
            break;
        first = candidate;
    }
    GS::UniString rest;
    for (size_t i = used; i < words.size(); ++i)
        rest += (rest.IsEmpty() ? GS::UniString() : GS::UniString(" ")) + words[i];
    if (rest.IsEmpty())
        return {Shell::Art::Fit(first, font, width), GS::UniString()};
    // What doesn't fit on the first line is joined again and shortened to the second, so there is
    // never a third.
    return {first, Shell::Art::Fit(rest, font, width)};
}

void DrawMessage(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme, Severity severity,
                 const GS::UniString& text, bool large)
{
    // Info and Success share the neutral background and differ only in their mark.
    const Gfx::Color& back = severity == Warning ? theme.warningBack
                             : severity == Error ? theme.errorBack
                                                 : theme.messageBack;
    Fill(ctx, height, back, 0, 0, width, height, 6);
    const double m = height / 2.0;
    switch (severity) {
    case Info:
        Circle(ctx, 17, m, 6.5, theme.info, 1.4f);
        Stroke(ctx, theme.info, 1.4f, {{17, m - 0.5}, {17, m + 3.5}});
        FillCircle(ctx, 17, m - 3.2, 0.9, theme.info, height);
        break;
    case Success:
        Circle(ctx, 17, m, 6.5, theme.success, 1.4f);
        Stroke(ctx, theme.success, 1.6f, {{14, m + 0.25}, {16.1, m + 2.3}, {20, m - 2}});
        break;
    case Warning:
        Stroke(ctx, theme.warning, 1.4f, {{17, m - 6}, {23.5, m + 5.5}, {10.5, m + 5.5}, {17, m - 6}});
        Stroke(ctx, theme.warning, 1.6f, {{17, m - 1.75}, {17, m + 1.75}});
        FillCircle(ctx, 17, m + 3.6, 0.9, theme.warning, height);
        break;
    // Error is drawn here, as a filled disc with a white cross.
    default:
        FillCircle(ctx, 17, m, 6.5, theme.error, height);
        Stroke(ctx, kWhite, 1.6f, {{14.75, m - 2.25}, {19.25, m + 2.25}});
        Stroke(ctx, kWhite, 1.6f, {{19.25, m - 2.25}, {14.75, m + 2.25}});
        break;
    }
    const TE::Font font = Font(4, false, large ? 12 : 11);
    // The text starts at 32, clear of the mark, and leaves 8 at the right: 32 + 8 = 40.
    const auto [first, second] = WrapMessage(text, font, width - 40);
    // A single line is centred by its capital height. Two lines sit around the middle instead: in
    // a strip 40 high the baselines are 18 and 30, or 18 and 31 in the large font.
    if (second.IsEmpty()) {
        Text(ctx, first, font, 32, (Cap(font) + height) / 2, theme.bodyText);
    } else {
        Text(ctx, first, font, 32, m - 2, theme.bodyText);
        Text(ctx, second, font, 32, m - 2 + (large ? 13 : 12), theme.bodyText);
    }
}

// A document icon with two lines beside it. `empty` dims the headline, while `attention` gives the
// detail line the warning colour; the two act independently.
void DrawResult(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme,
                const ResultContent& content)
{
    const short top = static_cast<short>(std::floor((height - 16) / 2));
    Shell::Art::DrawIcon(ctx, DG::Rect(2, top, 18, static_cast<short>(top + 16)), IconIds::kDocument);
    const double m = height / 2.0;
    const TE::Font plain = Font(0, false, 12);
    const TE::Font small = Font(4, false, 11);
    Text(ctx, Shell::Art::Fit(content.headline, plain, width - 28), plain, 26, m - 2,
         content.empty ? theme.dimText : theme.bodyText);
    Text(ctx, Shell::Art::Fit(content.detail, small, width - 28), small, 26, m + 11,
         content.attention ? theme.warning : theme.dimText);
}

}  // namespace Pvx::PaletteArt
