/*
 * Draws the dialog's section bars, file card and message bar, and supplies the small helpers the
 * previews reuse. CurrentTheme turns a two-column colour table into a Theme, and the drawing
 * functions take that Theme along with the item's size. Text is first shortened to the width left
 * between fixed margins, then placed by its baseline. DrawMessageBar hands its icon to
 * DrawSeverityIcon and its text to BarLines, which decides between one line and two. The context
 * keeps its colour, line width and dash pattern from call to call, so the order of the setters
 * matters.
 */
#include "trv/ui/DialogArt.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "api/ACAPinc.h"
#include "shell/Art.h"

namespace Trv::DialogArt {

namespace {

using Shell::Art::CapHeight;
using Shell::Art::DrawPlainText;
using Shell::Art::FillRoundRect;
using Shell::Art::FitFromStart;
using Shell::Art::FontFor;
using Shell::Art::Hex;
using Shell::Art::Width;

// The same in both appearances: it is drawn on the filled card and on the error disc, not on the
// canvas.
constexpr Gfx::Color kWhite(255, 255, 255, 255);

// Light and dark value of each colour, in the order of Theme's members.
constexpr unsigned kThemeColours[][2] = {
    {0xDEDEDE, 0x3A3A3A},  // sectionFill
    {0x262626, 0xEDEDED},  // sectionText
    {0x6E6E6E, 0xA0A0A0},  // sectionNote
    {0x767676, 0x767676},  // cardFileFill
    {0xF5F5F5, 0x353535},  // cardFill
    {0xBDBDBD, 0x5C5C5C},  // cardBorder
    {0x262626, 0xE6E6E6},  // cardText
    {0x6E6E6E, 0xA0A0A0},  // cardNote
    {0xE2E2E2, 0x383838},  // barFill
    {0xFCEBD7, 0x4A3420},  // barWarningFill
    {0xFBE1DE, 0x4D2523},  // barErrorFill
    {0x262626, 0xE6E6E6},  // barText
    {0x6E6E6E, 0xA0A0A0},  // hintIcon
    {0x2E8B4F, 0x4CC38A},  // readyIcon
    {0xD2691E, 0xF0904F},  // warningIcon
    {0xD63A27, 0xFF6B57},  // errorIcon
    {0xFAFAFA, 0x1E1E1E},  // canvas
    {0xCDCDCD, 0x444444},  // canvasBorder
    {0x5A5A5A, 0xB4B4B4},  // canvasText
    {0x8A8A8A, 0x8A8A8A},  // canvasNote
    {0x262626, 0xE6E6E6},  // ink
    {0xA8A8A8, 0x6E6E6E},  // removedPoint
    {0x2F8F55, 0x4CC38A},  // outline
    {0x7A9CCF, 0x5B7FB8},  // extent
    {0xA3A3A3, 0x6E6E6E},  // greyText
    {0xF4F5F6, 0x2A2A2A},  // stripeRow
    {0xDDE8F6, 0x34404F},  // litRow
};

// Paired with kThemeColours by position: entry i receives row i. A new colour has to go into both
// tables at the same place, otherwise the colours after it move to the wrong members.
Gfx::Color Theme::*const kThemeRoles[] = {
    &Theme::sectionFill,  &Theme::sectionText,  &Theme::sectionNote,  &Theme::cardFileFill, &Theme::cardFill,
    &Theme::cardBorder,   &Theme::cardText,     &Theme::cardNote,     &Theme::barFill,      &Theme::barWarningFill,
    &Theme::barErrorFill, &Theme::barText,      &Theme::hintIcon,     &Theme::readyIcon,    &Theme::warningIcon,
    &Theme::errorIcon,    &Theme::canvas,       &Theme::canvasBorder, &Theme::canvasText,   &Theme::canvasNote,
    &Theme::ink,          &Theme::removedPoint, &Theme::outline,      &Theme::extent,       &Theme::greyText,
    &Theme::stripeRow,    &Theme::litRow,
};
// Compares the lengths only; the order of the two tables has to be kept by hand.
static_assert(std::size(kThemeColours) == std::size(kThemeRoles));

// Draws an open line through the points. The list must hold at least one point, because the first
// is read unconditionally; a closed figure repeats its first point at the end, as the warning
// triangle does.
void Stroke(NewDisplay::NativeContext& ctx, std::initializer_list<NewDisplay::Point> points)
{
    auto it = points.begin();
    ctx.MoveTo(it->x, it->y);
    for (++it; it != points.end(); ++it)
        ctx.LineTo(it->x, it->y);
}

// The icon is centred on x = 21, with m as the bar's vertical middle. Circle and triangle both
// reach from 13.75 to 28.25, so the text can start at x = 40 for each severity.
void DrawSeverityIcon(NewDisplay::NativeContext& ctx, const Theme& theme, Severity severity, double m)
{
    switch (severity) {
    case Error:
        // The disc comes first because the white cross is stroked on top of it.
        FillCircle(ctx, 21, static_cast<float>(m), 7.25f, theme.errorIcon);
        ctx.SetForeColor(kWhite);
        ctx.SetLineWidth(1.75f);
        Stroke(ctx, {{18.5, m - 2.5}, {23.5, m + 2.5}});
        Stroke(ctx, {{23.5, m - 2.5}, {18.5, m + 2.5}});
        break;
    case Warning:
        ctx.SetForeColor(theme.warningIcon);
        ctx.SetLineWidth(1.5f);
        Stroke(ctx, {{21, m - 6.75}, {28.25, m + 6}, {13.75, m + 6}, {21, m - 6.75}});
        ctx.SetLineWidth(1.75f);
        Stroke(ctx, {{21, m - 2}, {21, m + 2}});
        FillCircle(ctx, 21, static_cast<float>(m + 4), 1.0f, theme.warningIcon);
        break;
    case Ready:
        ctx.SetForeColor(theme.readyIcon);
        ctx.SetLineWidth(1.5f);
        StrokeRing(ctx, 21, m, 7.25, 24);
        ctx.SetLineWidth(1.75f);
        Stroke(ctx, {{17.75, m + 0.25}, {20, m + 2.5}, {24.25, m - 2.25}});
        break;
    // Takes Hint and also a value outside the enum, so some icon is drawn in either case.
    default:
        ctx.SetForeColor(theme.hintIcon);
        ctx.SetLineWidth(1.5f);
        StrokeRing(ctx, 21, m, 7.25, 24);
        Stroke(ctx, {{21, m - 0.75}, {21, m + 4}});
        FillCircle(ctx, 21, static_cast<float>(m - 3.6), 0.95f, theme.hintIcon);
        break;
    }
}

// At most two lines of at most w: the first never shortened, the second
// taking every word left and ending in "…" when they do not fit.
std::vector<GS::UniString> BarLines(const GS::UniString& text, const TE::Font& font, double w)
{
    // Splitting byte by byte is sound in UTF-8: a space or newline byte never occurs inside a
    // longer character. Several separators in a row give no empty words.
    std::vector<std::string> words;
    std::string word;
    for (char c : text.ToUtf8()) {
        if (c == ' ' || c == '\n') {
            if (!word.empty())
                words.push_back(std::move(word));
            // A moved-from string has an unspecified value, so it is emptied explicitly before the
            // next word is collected.
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    // Without words there are no lines, and DrawMessageBar then shows just the bar and its icon.
    if (words.empty())
        return {};

    std::vector<GS::UniString> lines;
    std::string line;
    std::size_t next = 0;
    // Fills the lines greedily. With room for two words per line, "A B C D E" gives "A B" as the
    // first line and "C D" as the second, and stops with next at "E".
    for (; next < words.size(); ++next) {
        // The first word of a line is taken unmeasured, so a word wider than w still gets a line
        // and the loop moves on.
        if (line.empty()) {
            line = words[next];
            continue;
        }
        const std::string joined = line + " " + words[next];
        if (Width(GS::UniString(joined), font) <= w) {
            line = joined;
        } else if (lines.empty()) {
            lines.emplace_back(line);
            line = words[next];
        } else {
            // Leaves next on the word that did not fit, which is where the loop below picks up.
            break;
        }
    }
    // Puts the left-over words back, "C D E" in the example, so that Fit sees text that is too
    // long and shortens it. When all words were placed, next is already at the end and nothing is
    // added.
    for (; next < words.size(); ++next)
        line += " " + words[next];
    lines.push_back(Fit(GS::UniString(line), font, w));
    return lines;
}

}  // namespace

// Takes only the dark flag from the shell's theme and uses it to pick the column of kThemeColours:
// 0 for light, 1 for dark.
Theme CurrentTheme(const DG::Panel& panel)
{
    Theme theme;
    theme.dark = Shell::Art::CurrentTheme(panel).dark;
    const int column = theme.dark ? 1 : 0;
    for (std::size_t i = 0; i < std::size(kThemeRoles); ++i)
        theme.*kThemeRoles[i] = Hex(kThemeColours[i][column]);
    return theme;
}

void FillCircle(NewDisplay::NativeContext& ctx, float cx, float cy, float radius, const Gfx::Color& colour)
{
    Shell::Art::FillCircle(ctx, cx, cy, radius, colour, 20);
}

// Keeps 12 points free on each side. The width is measured on the shortened text, so what is drawn
// is what gets centred; the baseline lies 4 points below the middle to bring the letters about to
// half height.
void DrawCentered(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme,
                  const std::string& utf8)
{
    const TE::Font font = FontFor(false, false, 12.0);
    const GS::UniString shown = Fit(GS::UniString::FromUtf8(utf8), font, width - 24.0);
    DrawPlainText(ctx, shown, font, theme.canvasNote, (width - Width(shown, font)) / 2.0, height / 2.0 + 4.0);
}

// Mixes each channel separately: 38 moved 0.78 of the way to 250 is 38 + 212 * 0.78 = 203.36, so
// 203. The result is opaque, which keeps overlapping faded lines from adding up to a stronger
// colour. The clamp keeps the cast in range when t lies outside 0 to 1.
Gfx::Color Fade(const Gfx::Color& colour, const Theme& theme, double t)
{
    auto mix = [t](std::uint8_t c, std::uint8_t target) {
        const double v = std::round(c + (static_cast<double>(target) - c) * t);
        return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
    };
    return Gfx::Color(mix(colour.GetRed(), theme.canvas.GetRed()), mix(colour.GetGreen(), theme.canvas.GetGreen()),
                      mix(colour.GetBlue(), theme.canvas.GetBlue()), 255);
}

// The note is measured and drawn first because the title gets what it leaves. In a bar 600 wide
// the note may take (600 - 20) * 0.65 = 377 points; a note of 100 leaves the title 600 - 20 - 112
// = 468.
void DrawSectionBar(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme,
                    const GS::UniString& title, const GS::UniString& note)
{
    FillRoundRect(ctx, 0, 0, width, height, 6, theme.sectionFill);
    const TE::Font bold = FontFor(true, false);
    const TE::Font plain = FontFor(false, false);
    // Centres capital letters: with a cap height of 8 in a bar of 24 the baseline is 16, leaving 8
    // points above and below.
    const double baseline = (CapHeight(bold) + height) / 2.0;
    // Stays 0 without a note, and the title then gets the full width without the gap of 12.
    double w = 0.0;
    if (!note.IsEmpty()) {
        const GS::UniString shown = Fit(note, plain, (width - 20.0) * 0.65);
        w = Width(shown, plain);
        DrawPlainText(ctx, shown, plain, theme.sectionNote, width - 10.0 - w, baseline);
    }
    DrawPlainText(ctx, Fit(title, bold, width - 20.0 - (w > 0.0 ? w + 12.0 : 0.0)), bold, theme.sectionText, 10.0,
                  baseline);
}

void DrawFileCard(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme,
                  const CardContent& card)
{
    // Centres the 40-point icon square vertically; a card 76 high puts its top at 18.
    const double t = (height - 40.0) / 2.0;
    const DG::Rect square(12, static_cast<short>(t), 52, static_cast<short>(t + 40.0));
    // Sets width and shape but no colour, so the caller has to set the fore colour first.
    auto iconFrame = [&] {
        ctx.SetLineWidth(1.5f);
        Shell::Art::RoundRectPath(ctx, 12.75f, static_cast<float>(t + 0.75), 51.25f, static_cast<float>(t + 39.25),
                                  8.0f);
    };
    // These are the values for a loaded file; the other branch replaces all three.
    Gfx::Color first = kWhite;
    Gfx::Color rest = kWhite;
    short iconId = 31180;
    if (card.loaded) {
        FillRoundRect(ctx, 0, 0, width, height, 8, theme.cardFileFill);
        ctx.SetForeColor(Gfx::Color(255, 255, 255, 184));
        iconFrame();
    } else {
        // The inset of half a point keeps the 1-point border inside the item.
        FillRoundRect(ctx, 0.5f, 0.5f, width - 0.5f, height - 0.5f, 8, theme.cardFill);
        ctx.SetLineDashPattern(GS::Array<float>{3.0f, 2.0f});
        ctx.SetLineWidth(1.0f);
        ctx.SetForeColor(theme.cardBorder);
        Shell::Art::RoundRectPath(ctx, 0.5f, 0.5f, width - 0.5f, height - 0.5f, 8);
        // The empty pattern ends the dashes; without it the icon frame below would be dashed too.
        ctx.SetLineDashPattern(GS::Array<float>{});
        ctx.SetForeColor(theme.cardNote);
        iconFrame();
        iconId = 31181;
        first = theme.cardText;
        rest = theme.cardNote;
    }
    DG::DrawIcon(ctx, DG::Icon(ACAPI_GetOwnResModule(), iconId), square, false, 256, 1024);

    // 64 points to the left of the text and 14 to the right of it.
    const double w = width - 78.0;
    const TE::Font titleFont = FontFor(true, false, 14.0);
    const TE::Font detailFont = FontFor(false, false, 12.0);
    const TE::Font folderFont = FontFor(false, true, 11.0);
    DrawPlainText(ctx, Fit(card.title, titleFont, w), titleFont, first, 64.0, height / 2.0 - 9.0);
    DrawPlainText(ctx, Fit(card.detail, detailFont, w), detailFont, rest, 64.0, height / 2.0 + 7.0);
    // A real folder is shortened at its start, because the end of a path tells more; other text in
    // this line is shortened the usual way.
    const GS::UniString folder =
        card.hasFile ? FitFromStart(card.folder, folderFont, w) : Fit(card.folder, folderFont, w);
    DrawPlainText(ctx, folder, folderFont, rest, 64.0, height / 2.0 + 21.0);
}

void DrawMessageBar(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme, Severity severity,
                    const GS::UniString& text)
{
    const double m = height / 2.0;
    // Hint and Ready share the plain fill and differ only by their icon.
    const Gfx::Color& fill =
        severity == Error ? theme.barErrorFill : (severity == Warning ? theme.barWarningFill : theme.barFill);
    FillRoundRect(ctx, 0, 0, width, height, 6, fill);
    DrawSeverityIcon(ctx, theme, severity, m);

    const TE::Font font = FontFor(false, false, 12.0);
    // 40 points on the left for the icon and 12 on the right.
    const std::vector<GS::UniString> lines = BarLines(text, font, width - 52.0);
    if (lines.size() == 1) {
        DrawPlainText(ctx, lines[0], font, theme.barText, 40.0, (CapHeight(font) + height) / 2.0);
    } else if (lines.size() == 2) {
        // The two baselines are 15 points apart around the middle: in a bar 34 high they lie at 15
        // and 30.
        DrawPlainText(ctx, lines[0], font, theme.barText, 40.0, m - 2.0);
        DrawPlainText(ctx, lines[1], font, theme.barText, 40.0, m + 13.0);
    }
}

GS::UniString FormatCount(std::int64_t n)
{
    // The magnitude in unsigned arithmetic: the smallest 64-bit value has no
    // positive counterpart.
    std::uint64_t magnitude = n < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    // Ample room: a 64-bit number has at most 20 decimal digits.
    char digits[32];
    int count = 0;
    // Collects the digits from the last to the first. The test comes at the end so that 0 still
    // yields one digit.
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    std::string text = n < 0 ? "\xE2\x88\x92" : "";  // −
    // Writes the digits back in reading order, with a comma wherever a multiple of three digits
    // remains. For 1234567 commas follow i = 6 and i = 3, giving 1,234,567; i = 0 gets none.
    for (int i = count - 1; i >= 0; --i) {
        text += digits[i];
        if (i > 0 && i % 3 == 0)
            text += ',';
    }
    return GS::UniString(text);
}

}  // namespace Trv::DialogArt
