/*
 * Draws the suite's panels from a few primitives: fonts and text measuring at the bottom, then
 * fills and strokes, then whole pieces such as header bars, tool rows and link lines. Single-line
 * text goes through DrawText, which shortens it with Fit before drawing, and filled shapes go
 * through FillPath. Nothing is kept between calls; colours come in through a Theme or as
 * arguments, while colour, line width and dash pattern are set on the native context as drawing
 * proceeds. Coordinates grow downwards, and text is placed by its baseline.
 */
#include "shell/Art.h"

#include "api/ACAPinc.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Shell::Art {

namespace {

constexpr double kPi = 3.14159265358979323846;
const char* const kEllipsis = "\xE2\x80\xA6";  // …

// Light and dark value of each theme colour, in the order of Theme's members.
constexpr unsigned kThemeColours[20][2] = {
    {0xE1E1E1, 0x252525},  // railBack
    {0xCBCBCB, 0x474747},  // railSelected
    {0xC4C4C4, 0x454545},  // railEdge
    {0xE07B3C, 0xF08A4B},  // accent
    {0x263238, 0xD9CDC7},  // railGlyph
    {0x262626, 0xE6E6E6},  // text
    {0x6E6E6E, 0xA0A0A0},  // secondaryText
    {0xDEDEDE, 0x3A3A3A},  // headerFill
    {0x262626, 0xEDEDED},  // headerText
    {0x767676, 0x767676},  // neutral
    {0xF5F5F5, 0x353535},  // boxFill
    {0xBDBDBD, 0x5C5C5C},  // boxBorder
    {0x237A41, 0x4CC38A},  // green
    {0xA84E0C, 0xF0904F},  // amber
    {0x1F5FD0, 0x6AA6FF},  // blue
    {0x1F5FD0, 0x6AA6FF},  // link
    {0x9A9A9A, 0x777777},  // midGrey
    {0xD0D0D0, 0x484848},  // rule
    {0xE2E2E2, 0x383838},  // paleFill
    {0xFCEBD7, 0x4A3420},  // accentTint
};

bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }

// Whole code points, so "…" never follows or leads half a surrogate pair.
std::size_t CodePoints(const std::u16string& units)
{
    // A low surrogate right after a high one is not counted, so a pair counts once; a lone
    // surrogate still counts as one. A pair followed by "a" gives 2.
    std::size_t count = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (!(IsLowSurrogate(units[i]) && i > 0 && IsHighSurrogate(units[i - 1])))
            ++count;
    }
    return count;
}

// Expects non-empty text; Fit makes sure of that by calling it only with two or more code points
// left.
void DeleteLastCodePoint(GS::UniString& text)
{
    const std::u16string& units = text.Units();
    const std::size_t n = units.size();
    // A pair takes two deletions: this one for its low half, the unconditional one below for its
    // high half.
    if (n >= 2 && IsLowSurrogate(units[n - 1]) && IsHighSurrogate(units[n - 2]))
        text.DeleteLast();
    text.DeleteLast();
}

// Every fill of the kit: a polygon filled with one colour, running as a
// same-colour gradient from (x, y1) to (x, y2); path draws its outline.
template <typename Path>
void FillPath(NewDisplay::NativeContext& ctx, const Gfx::Color& colour, double x, double y1, double y2, Path path)
{
    ctx.BeginPolygon(
        NewDisplay::LinearGradientFillEffect(colour, colour, NewDisplay::Point{x, y1}, NewDisplay::Point{x, y2}));
    // The path callback may only add outline points, since it runs between BeginPolygon and
    // EndPolygon.
    path();
    ctx.EndPolygon();
}

}  // namespace

// The panel argument is not used: the dark flag alone picks the column.
Theme CurrentTheme(const DG::Panel&)
{
    Theme t;
    t.dark = DG::IsDarkMode();
    const int column = t.dark ? 1 : 0;
    // The pointers must stand in the same order as the rows of kThemeColours. Swapping two still
    // compiles but exchanges their colours, and a new colour needs a row, a pointer and both
    // counts of 20 changed together.
    Gfx::Color* colours[20] = {&t.railBack, &t.railSelected,  &t.railEdge,   &t.accent,     &t.railGlyph,
                               &t.text,     &t.secondaryText, &t.headerFill, &t.headerText, &t.neutral,
                               &t.boxFill,  &t.boxBorder,     &t.green,      &t.amber,      &t.blue,
                               &t.link,     &t.midGrey,       &t.rule,       &t.paleFill,   &t.accentTint};
    for (int i = 0; i < 20; ++i)
        *colours[i] = Hex(kThemeColours[i][column]);
    return t;
}

// A null pointer gives an empty string.
GS::UniString U(const char* utf8) { return GS::UniString(utf8 != nullptr ? utf8 : ""); }

TE::Font FontFor(bool bold, bool small, double points)
{
    TE::Font font = DG::GetFont(small ? 4 : 0, bold ? 16 : 0);
    // With points at zero or below, the font keeps the size DG gave it; the tolerance skips
    // SetSize when the size already matches.
    if (points > 0.0 && std::fabs(font.GetSize() - points) > 1e-8)
        font.SetSize(points);
    return font;
}

double Width(const GS::UniString& text, const TE::Font& font) { return TE::textEngine.GetTextWidth(text, font); }

double CapHeight(const TE::Font& font) { return font.GetFontFamily().GetCapISize(font.GetSize()); }

// Drops code points from the end until the rest plus the ellipsis fits. "abc" is tried as "ab…",
// then "a…", and ends as "…" alone, which is returned even if it is wider than maxWidth; a
// negative maxWidth therefore also yields "…".
GS::UniString Fit(const GS::UniString& text, const TE::Font& font, double maxWidth)
{
    if (Width(text, font) <= maxWidth)
        return text;
    const GS::UniString ellipsis(kEllipsis);
    GS::UniString rest = text;
    for (;;) {
        if (CodePoints(rest.Units()) < 2)
            return ellipsis;
        DeleteLastCodePoint(rest);
        GS::UniString candidate = rest + ellipsis;
        if (Width(candidate, font) <= maxWidth)
            return candidate;
    }
}

// The counterpart of Fit that keeps the end of the text: "abc" is tried as "…bc", then "…c", then
// "…".
GS::UniString FitFromStart(const GS::UniString& text, const TE::Font& font, double maxWidth)
{
    if (Width(text, font) <= maxWidth)
        return text;
    const GS::UniString ellipsis(kEllipsis);
    std::u16string rest = text.Units();
    for (;;) {
        if (CodePoints(rest) < 2)
            return ellipsis;
        // A leading surrogate pair goes as two units, so the ellipsis is never followed by its
        // orphaned low half.
        const std::size_t drop = rest.size() >= 2 && IsHighSurrogate(rest[0]) && IsLowSurrogate(rest[1]) ? 2 : 1;
        rest.erase(0, drop);
        GS::UniString candidate = ellipsis + GS::UniString(rest);
        if (Width(candidate, font) <= maxWidth)
            return candidate;
    }
}

// Measuring and drawing of wrapped text both take their line pitch from here, which keeps reserved
// and used height equal.
double LineHeight(bool small) { return small ? 14.0 : 16.0; }

// Fills each line with as many words as fit. Runs of spaces shrink to one, and "\n" forces a
// break, so "a\n\nb" gives "a", an empty line and "b". The width must be measured with the same
// bold and small flags that the text is drawn with.
std::vector<GS::UniString> WrapText(const GS::UniString& text, bool bold, bool small, double width)
{
    const TE::Font font = FontFor(bold, small);
    const std::string utf8 = text.ToUtf8();
    std::vector<GS::UniString> lines;
    std::string word;
    std::string line;
    auto endWord = [&] {
        if (word.empty())
            return;
        // The first word of a line is taken without measuring. A word wider than the line thus
        // stands alone on it, unbroken, and DrawText shortens it when it is drawn.
        if (line.empty()) {
            line = word;
        } else {
            const std::string joined = line + " " + word;
            if (Width(GS::UniString(joined), font) <= width) {
                line = joined;
            } else {
                lines.emplace_back(line);
                line = word;
            }
        }
        word.clear();
    };
    // Going byte by byte cannot split a character, because the bytes of a multi-byte UTF-8
    // sequence never equal a space or newline.
    for (char c : utf8) {
        if (c == '\n') {
            endWord();
            lines.emplace_back(line);
            line.clear();
        } else if (c == ' ') {
            endWord();
        } else {
            word += c;
        }
    }
    endWord();
    // Empty text still gives one empty line, so its height is one line and not zero. A single
    // trailing newline adds no extra line: "a\n" stays at one.
    if (!line.empty() || lines.empty())
        lines.emplace_back(line);
    return lines;
}

double WrappedHeight(const GS::UniString& text, bool bold, bool small, double width)
{
    // Three small lines give 3 * 14 = 42.
    return static_cast<double>(WrapText(text, bold, small, width).size()) * LineHeight(small);
}

// Measures regular weight only; bold text can wrap differently and needs WrappedHeight.
double NativeTextHeight(const GS::UniString& text, bool small, double width)
{
    return WrappedHeight(text, false, small, width);
}

double DrawWrapped(NewDisplay::NativeContext& ctx, const GS::UniString& text, double x, double top, bool bold,
                   bool small, const Gfx::Color& colour, double width)
{
    const std::vector<GS::UniString> lines = WrapText(text, bold, small, width);
    const double lineHeight = LineHeight(small);
    // Each baseline lies 4 above the bottom of its line: with small text and top 0 they fall at
    // 10, 24 and 38. The returned height equals WrappedHeight for the same arguments, so a caller
    // can place the next item below.
    for (std::size_t k = 0; k < lines.size(); ++k)
        DrawText(ctx, lines[k], x, top + lineHeight - 4 + static_cast<double>(k) * lineHeight, bold, small, colour,
                 width);
    return lineHeight * static_cast<double>(lines.size());
}

void DrawPlainText(NewDisplay::NativeContext& ctx, const GS::UniString& text, const TE::Font& font,
                   const Gfx::Color& colour, double x, double baseline)
{
    ctx.SetForeColor(colour);
    ctx.DrawPlainText(text, font, x, baseline, 0.0);
}

void DrawText(NewDisplay::NativeContext& ctx, const GS::UniString& text, double x, double baseline, bool bold,
              bool small, const Gfx::Color& colour, double maxWidth)
{
    const TE::Font font = FontFor(bold, small);
    DrawPlainText(ctx, Fit(text, font, maxWidth), font, colour, x, baseline);
}

// The colour and line width stay set on the context afterwards.
void StrokeLine(NewDisplay::NativeContext& ctx, float x1, float y1, float x2, float y2, const Gfx::Color& colour,
                float width)
{
    ctx.SetForeColor(colour);
    ctx.SetLineWidth(width);
    ctx.MoveTo(x1, y1);
    ctx.LineTo(x2, y2);
}

void FillPolygon(NewDisplay::NativeContext& ctx, const std::vector<float>& xy, const Gfx::Color& colour)
{
    // xy holds x and y in turn, so an odd last value is ignored. The test for three points also
    // protects the reads of xy[0] and xy[1] below.
    const std::size_t n = xy.size() / 2;
    if (n < 3)
        return;
    float minY = xy[1];
    float maxY = xy[1];
    for (std::size_t i = 1; i < n; ++i) {
        minY = std::min(minY, xy[2 * i + 1]);
        maxY = std::max(maxY, xy[2 * i + 1]);
    }
    // The extra 1.0 keeps the gradient's two ends apart even when all points share one y.
    FillPath(ctx, colour, xy[0], minY, maxY + 1.0, [&] {
        ctx.MoveTo(xy[0], xy[1]);
        for (std::size_t i = 1; i < n; ++i)
            ctx.LineTo(xy[2 * i], xy[2 * i + 1]);
        ctx.LineTo(xy[0], xy[1]);
    });
}

void FillRect(NewDisplay::NativeContext& ctx, float left, float top, float right, float bottom,
              const Gfx::Color& colour)
{
    FillPolygon(ctx, {left, top, right, top, right, bottom, left, bottom}, colour);
}

void FillRoundRect(NewDisplay::NativeContext& ctx, float left, float top, float right, float bottom, float radius,
                   const Gfx::Color& colour)
{
    FillPath(ctx, colour, left, top, bottom, [&] { RoundRectPath(ctx, left, top, right, bottom, radius); });
}

// Only adds outline points, n straight segments starting at the right; FillCircle uses it as a
// fill path. The step i == n returns to the start and closes the ring. With n = 4 the points are
// right, bottom, left, top and right again.
void StrokeRing(NewDisplay::NativeContext& ctx, double cx, double cy, double r, int n)
{
    ctx.MoveTo(cx + r, cy);
    for (int i = 1; i <= n; ++i) {
        const double a = i * 2.0 * kPi / n;
        ctx.LineTo(cx + r * std::cos(a), cy + r * std::sin(a));
    }
}

void FillCircle(NewDisplay::NativeContext& ctx, float cx, float cy, float r, const Gfx::Color& colour, int sides)
{
    FillPath(ctx, colour, cx, cy - r, cy + r, [&] { StrokeRing(ctx, cx, cy, r, sides); });
}

void DrawIcon(NewDisplay::NativeContext& ctx, const DG::Rect& rect, short iconId)
{
    DG::DrawIcon(ctx, DG::Icon(ACAPI_GetOwnResModule(), iconId), rect, false, 256, 1024);
}

// Adds the outline clockwise from the top edge; within FillPath it is filled, on its own it is
// stroked, as in DrawEmptyBox. The radius is not limited here, so it must be at most half the
// shorter side or the corners overlap.
void RoundRectPath(NewDisplay::NativeContext& ctx, float left, float top, float right, float bottom, float radius)
{
    const double r = radius;
    struct Corner {
        double cx, cy, from;
    };
    const Corner corners[4] = {
        {right - r, top + r, -90.0},
        {right - r, bottom - r, 0.0},
        {left + r, bottom - r, 90.0},
        {left + r, top + r, 180.0},
    };
    ctx.MoveTo(left + r, top);
    for (const Corner& c : corners) {
        // Seven points at 15-degree steps make each quarter circle, and the LineTo to the next
        // corner's first point draws the straight side. For a box from (0, 0) with right 100 and
        // radius 6, the first corner runs from (94, 0) to (100, 6).
        for (int k = 0; k <= 6; ++k) {
            const double a = (c.from + 15.0 * k) * kPi / 180.0;
            ctx.LineTo(c.cx + r * std::cos(a), c.cy + r * std::sin(a));
        }
    }
    ctx.LineTo(left + r, top);
}

void DrawHeaderBar(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme,
                   const GS::UniString& title, short iconId)
{
    FillPath(ctx, theme.headerFill, 0.0, 0.0, height, [&] { RoundRectPath(ctx, 0, 0, width, height, 6); });
    double x = 10;
    if (iconId != 0) {
        // Centres the 24-unit icon: a height of 32 gives g = 4, so it spans 4 to 28.
        const auto g = static_cast<short>((height - 24) / 2);
        DrawIcon(ctx, DG::Rect(8, g, 32, static_cast<short>(g + 24)), iconId);
        x = 40;
    }
    // Centres the capitals, not the whole line box: cap height 8 in a bar of 32 puts the baseline
    // at 20, leaving 12 above and below.
    const double cap = CapHeight(FontFor(true, false));
    DrawText(ctx, title, x, (cap + height) / 2, true, false, theme.headerText, width - x - 10);
}

void DrawEmptyBox(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme,
                  const GS::UniString& title, const GS::UniString& text)
{
    FillPath(ctx, theme.boxFill, 0.0, 0.0, height, [&] { RoundRectPath(ctx, 0, 0, width, height, 8); });
    ctx.SetLineDashPattern(std::vector<float>{3.0f, 2.0f});
    ctx.SetLineWidth(1.0f);
    ctx.SetForeColor(theme.boxBorder);
    // The inset of 0.5 keeps the one-unit line inside the box, as a stroke centred on 0.5 covers 0
    // to 1. It follows the fill, which would otherwise cover its inner edge.
    RoundRectPath(ctx, 0.5f, 0.5f, width - 0.5f, height - 0.5f, 8);
    // Back to solid, or later strokes on this context would come out dashed.
    ctx.SetLineDashPattern(std::vector<float>{});
    DrawText(ctx, title, 12, height / 2 - 3, true, false, theme.text, width - 24);
    DrawText(ctx, text, 12, height / 2 + 13, false, true, theme.secondaryText, width - 24);
}

void DrawSectionTitle(NewDisplay::NativeContext& ctx, float width, float y, const Theme& theme,
                      const GS::UniString& title, const GS::UniString& note)
{
    double w = 0;
    // The note gets at most half the width and the title the rest less a gap of 8. With width 200
    // and a note 140 wide, the note is cut to 100 and the title has 92.
    if (!note.IsEmpty())
        w = std::min<double>(width / 2.0, Width(note, FontFor(false, true)));
    DrawText(ctx, title, 0, y - 7, true, false, theme.text, width - w - 8);
    if (!note.IsEmpty())
        DrawText(ctx, note, width - w, y - 7, false, true, theme.secondaryText, w);
    // y is the bottom of the section title: the rule fills the last unit above it.
    FillRect(ctx, 0, y - 1, width, y, theme.rule);
}

void DrawPausedMark(NewDisplay::NativeContext& ctx, float x, float y, const Theme& theme, const Gfx::Color& outer)
{
    // The larger triangle goes first and shows as a rim around the accent one, setting the mark
    // off from whatever lies beneath.
    FillPolygon(ctx, {x, y - 6.5f, x + 6.5f, y + 5.0f, x - 6.5f, y + 5.0f}, outer);
    FillPolygon(ctx, {x, y - 4.5f, x + 4.8f, y + 3.8f, x - 4.8f, y + 3.8f}, theme.accent);
}

void DrawToolRow(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme, short iconId,
                 const GS::UniString& title, const GS::UniString& status, const GS::UniString& note,
                 const Gfx::Color& statusColour, bool paused, bool last)
{
    const float m = height / 2;
    const auto e = static_cast<short>((height - 26) / 2);
    if (iconId != 0)
        DrawIcon(ctx, DG::Rect(2, e, 28, static_cast<short>(e + 26)), iconId);
    // Drawn after the icon so that it overlaps its top right corner; the boxFill rim assumes the
    // row lies on that background.
    if (paused)
        DrawPausedMark(ctx, 27, static_cast<float>(e + 1), theme, theme.boxFill);
    // Title and status both end 16 before the right edge (38 + width - 54 and 48 + width - 64),
    // clear of the arrow that starts at width - 11.
    DrawText(ctx, title, 38, m - 3, true, false, theme.text, width - 54);
    FillCircle(ctx, 41, m + 8.5f, 3, statusColour);
    DrawText(ctx, status, 48, m + 12, false, true, statusColour, width - 64);
    // The width the status can take up, capped like its drawing above, so the note starts right
    // behind it.
    const double s = std::min<double>(Width(status, FontFor(false, true)), width - 64);
    // The note is left out unless more than 20 units remain. At width 200 the status may take 136,
    // and a note appears only if it takes less than 116.
    if (!note.IsEmpty() && s < width - 84)
        DrawText(ctx, U(" \xC2\xB7 ") + note, 48 + s, m + 12, false, true, theme.secondaryText, width - 64 - s);
    // The two strokes meet at (width - 6.5, m) and form an arrow pointing right.
    StrokeLine(ctx, width - 11, m - 4.5f, width - 6.5f, m, theme.secondaryText, 1.4f);
    StrokeLine(ctx, width - 6.5f, m, width - 11, m + 4.5f, theme.secondaryText, 1.4f);
    // The last row has no rule below it; the others start theirs at 38, in line with the title.
    if (!last)
        FillRect(ctx, 38, height - 1, width, height, theme.rule);
}

void DrawLinkLine(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme,
                  const GS::UniString& prefix, const GS::UniString& link, const GS::UniString& suffix)
{
    const TE::Font font = FontFor(false, false);
    const double b = (CapHeight(font) + height) / 2;
    double d = 0;
    if (!prefix.IsEmpty()) {
        DrawText(ctx, prefix, 0, b, false, false, theme.text, width);
        d = Width(prefix, font);
    }
    // Room for the suffix is set aside first, so a long link is shortened and the suffix keeps its
    // place. The shortened text is needed here, before drawing, because the underline and the
    // suffix position both follow its width.
    const GS::UniString shown = Fit(link, font, width - d - Width(suffix, font));
    DrawText(ctx, shown, d, b, false, false, theme.link, width - d - Width(suffix, font));
    const double linkWidth = Width(shown, font);
    StrokeLine(ctx, static_cast<float>(d), static_cast<float>(b + 2), static_cast<float>(d + linkWidth),
               static_cast<float>(b + 2), theme.link, 1.0f);
    if (!suffix.IsEmpty())
        DrawText(ctx, suffix, d + linkWidth, b, false, false, theme.text, Width(suffix, font));
}

}  // namespace Shell::Art
