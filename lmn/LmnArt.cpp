/*
 * Draws the page's section bars and selection card in the suite's colours, fonts and shapes.
 * CurrentTheme gives the colours that a caller passes to DrawSectionBar and DrawCard. DrawCard has
 * two forms, one for a selection and one for none; the first uses StripMarks to show where the
 * selected elements lie in the stack.
 */
#include "lmn/LmnArt.h"

#include <algorithm>
#include <cmath>

#include "lmn/TypeIcons.h"
#include "shell/Art.h"

namespace Lmn::Art {

namespace {

// Also the height of the card's icon and strip, so one cell is one unit high.
constexpr int kCells = 36;
// The dialog manager's size codes: large is the regular dialog font.
constexpr short kLarge = 0;
constexpr short kSmall = 4;
constexpr double kSmallestText = 13.0;
const Gfx::Color kWhite(255, 255, 255, 255);

// The suite's own text fitter; the kit only chooses the fonts.
GS::UniString Fit(const GS::UniString& text, const TE::Font& font, double maxWidth)
{
    return Shell::Art::Fit(text, font, maxWidth);
}

TE::Font Sized(short style, double size)
{
    TE::Font font = DG::GetFont(kLarge, style);
    // Sets the size only when it really differs; the margin absorbs rounding in the stored size.
    if (std::fabs(font.GetSize() - size) > 1e-8)
        font.SetSize(size);
    return font;
}

void FillRounded(NewDisplay::NativeContext& ctx, float l, float t, float r, float b, float radius,
                 const Gfx::Color& colour)
{
    // Both ends of the gradient have the same colour, which makes it a plain fill.
    ctx.BeginPolygon(
        NewDisplay::LinearGradientFillEffect(colour, colour, NewDisplay::Point{l, t}, NewDisplay::Point{l, b}));
    Shell::Art::RoundRectPath(ctx, l, t, r, b, radius);
    ctx.EndPolygon();
}

void StrokeRounded(NewDisplay::NativeContext& ctx, float l, float t, float r, float b, float radius,
                   const Gfx::Color& colour, float width)
{
    // Colour and width are not put back afterwards, so callers set their own colour before drawing
    // text.
    ctx.SetForeColor(colour);
    ctx.SetLineWidth(width);
    Shell::Art::RoundRectPath(ctx, l, t, r, b, radius);
}

}  // namespace

Theme CurrentTheme(const DG::Panel& panel)
{
    const Shell::Art::Theme s = Shell::Art::CurrentTheme(panel);
    Theme t;
    t.dark = s.dark;
    t.barFill = s.headerFill;
    t.barHover = s.dark ? Gfx::Color(68, 68, 68, 255) : Gfx::Color(213, 213, 213, 255);
    t.barText = s.headerText;
    t.barNote = s.secondaryText;
    t.cardFill = s.neutral;
    t.emptyFill = s.boxFill;
    t.emptyBorder = s.boxBorder;
    t.emptyTitle = s.text;
    t.emptyText = s.secondaryText;
    t.rowTint = s.dark ? Gfx::Color(36, 66, 110, 255) : Gfx::Color(207, 224, 252, 255);
    t.rowTintText = s.dark ? Gfx::Color(255, 255, 255, 255) : Gfx::Color(15, 35, 64, 255);
    return t;
}

void DrawSectionBar(NewDisplay::NativeContext& ctx, float w, float h, const Theme& theme, const GS::UniString& title,
                    const GS::UniString& note, bool open, bool hovered)
{
    FillRounded(ctx, 0, 0, w, h, 6, hovered ? theme.barHover : theme.barFill);
    const float e = h / 2;
    ctx.SetForeColor(theme.barText);
    ctx.SetLineWidth(1.6f);
    // The arrow points down when the section is open and right when it is closed.
    if (open) {
        ctx.MoveTo(10, e - 1.5);
        ctx.LineTo(13, e + 1.5);
        ctx.LineTo(16, e - 1.5);
    } else {
        ctx.MoveTo(11.5, e - 3);
        ctx.LineTo(14.5, e);
        ctx.LineTo(11.5, e + 3);
    }
    const TE::Font titleFont = DG::GetFont(kLarge, 16);
    const TE::Font noteFont = DG::GetFont(kLarge, 0);
    // Centres the capitals in the bar: with a cap height of 8 and h = 24 the baseline is at 16,
    // leaving 8 above and below.
    const double baseline = (titleFont.GetFontFamily().GetCapISize(titleFont.GetSize()) + h) / 2;
    double noteRoom = 0.0;
    if (!note.IsEmpty()) {
        const double m = TE::textEngine.GetTextWidth(note, noteFont);
        ctx.SetForeColor(theme.barNote);
        ctx.DrawPlainText(note, noteFont, w - 8 - m, baseline, 0.0);
        // The note's width plus a gap of 8 to the title, which gives way by being shortened while
        // the note is drawn whole.
        noteRoom = m + 8;
    }
    ctx.SetForeColor(theme.barText);
    ctx.DrawPlainText(Fit(title, titleFont, w - 32 - noteRoom), titleFont, 24, baseline, 0.0);
}

// Maps positions to the strip's cells and joins neighbouring marked cells into runs of first cell
// and length: cells 4, 5 and 9 give (4, 2) and (9, 1).
std::vector<std::pair<int, int>> StripMarks(const GS::Array<int>& positions, int stackCount)
{
    std::vector<std::pair<int, int>> runs;
    if (stackCount <= 0 || positions.IsEmpty())
        return runs;
    bool marked[kCells] = {};
    // Position 50 of 100 falls in cell 49 * 36 / 100 = 17. The product is taken in long long so
    // that large positions do not overflow, and the clamp keeps positions outside the stack within
    // the array.
    for (int p : positions)
        marked[std::clamp(static_cast<int>((static_cast<long long>(p) - 1) * kCells / stackCount), 0, kCells - 1)] =
            true;
    for (int i = 0; i < kCells;) {
        if (!marked[i]) {
            ++i;
            continue;
        }
        int k = 0;
        while (i + k < kCells && marked[i + k])
            ++k;
        runs.emplace_back(i, k);
        i += k;
    }
    return runs;
}

void DrawCard(NewDisplay::NativeContext& ctx, float w, float h, const Theme& theme, const CardContent& content)
{
    // Rounded down to a whole unit, so the icon's box, which takes shorts, lines up with the frame
    // and strip.
    const float t = std::floor((h - 36) / 2);
    const DG::Rect iconBox(10, static_cast<short>(t), 46, static_cast<short>(t + 36));
    if (content.hasSelection) {
        FillRounded(ctx, 0, 0, w, h, 8, theme.cardFill);
        StrokeRounded(ctx, 10.75f, t + 0.75f, 45.25f, t + 35.25f, 7, Gfx::Color(255, 255, 255, 184), 1.5f);
        Shell::Art::DrawIcon(ctx, iconBox, content.iconId);
        Shell::Art::FillRect(ctx, w - 16, t, w - 12, t + 36, Gfx::Color(255, 255, 255, 77));
        for (const auto& [cell, run] : StripMarks(content.positions, content.stackCount)) {
            // A mark is at least 3 high to stay visible. Near the end it is moved up to fit: cell
            // 35 alone is drawn from 33 to 36.
            const int v = std::max(3, run);
            const float top = t + std::min(cell, kCells - v);
            Shell::Art::FillRect(ctx, w - 18, top, w - 10, top + v, kWhite);
        }
        const TE::Font titleFont = Sized(0, 12.0);
        // Three-digit positions do not fit the card at 17 pt: the text steps
        // down a point at a time, to 13 pt at least, before it is shortened.
        TE::Font textFont = Sized(16, 17.0);
        // Text starts at 56 and may run to w - 26, which leaves 8 before the marks at w - 18.
        while (textFont.GetSize() > kSmallestText && TE::textEngine.GetTextWidth(content.text, textFont) > w - 82)
            textFont.SetSize(textFont.GetSize() - 1.0);
        ctx.SetForeColor(kWhite);
        ctx.DrawPlainText(Fit(content.title, titleFont, w - 82), titleFont, 56, h / 2 - 6, 0.0);
        ctx.DrawPlainText(Fit(content.text, textFont, w - 82), textFont, 56, h / 2 + 13, 0.0);
        return;
    }
    FillRounded(ctx, 0.5f, 0.5f, w - 0.5f, h - 0.5f, 8, theme.emptyFill);
    ctx.SetLineDashPattern(std::vector<float>{3, 2});
    StrokeRounded(ctx, 0.5f, 0.5f, w - 0.5f, h - 0.5f, 8, theme.emptyBorder, 1);
    // Back to solid lines, or the icon's frame below would be dashed too.
    ctx.SetLineDashPattern(std::vector<float>{});
    StrokeRounded(ctx, 10.75f, t + 0.75f, 45.25f, t + 35.25f, 7, theme.emptyText, 1.5f);
    Shell::Art::DrawIcon(ctx, iconBox, TypeIcons::ListIconId(19));
    const TE::Font titleFont = DG::GetFont(kLarge, 16);
    const TE::Font textFont = DG::GetFont(kSmall, 0);
    ctx.SetForeColor(theme.emptyTitle);
    // There is no strip here, so the text may run to w - 10.
    ctx.DrawPlainText(Fit(content.title, titleFont, w - 66), titleFont, 56, h / 2 - 4, 0.0);
    ctx.SetForeColor(theme.emptyText);
    ctx.DrawPlainText(Fit(content.text, textFont, w - 66), textFont, 56, h / 2 + 12, 0.0);
}

}  // namespace Lmn::Art
