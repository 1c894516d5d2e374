// The import dialog's drawing kit: themes, counts, section bar, file card and
// message bar, read from the recorded operations in fixed text metrics.
#include <cstdint>
#include <limits>

#include "PreviewFixture.h"
#include "support/Strokes.h"
#include "trv/ui/DialogArt.h"

namespace {

namespace Art = Trv::DialogArt;
using kxvtest::Strokes;
using NewDisplay::OpKind;

// The drawing tests run one Art function into a fresh NativeContext and read back what it
// recorded: text operations for wording, place, colour and font, polygons for fills, strokes for
// lines. Expected breaks and cuts follow from a fixed width per character, so other text metrics
// in the fixture would shift them. ThemeOf gives the light theme for false and the dark one for
// true.
class DialogArtTest : public kxvtest::DrawingTest { };

// Pointers to members let one loop read the same role from both themes. A colour added to Theme is
// checked for opacity and for a dark variant once it is listed here.
const Gfx::Color Art::Theme::*const kRoles[] = {
    &Art::Theme::sectionFill, &Art::Theme::sectionText,    &Art::Theme::sectionNote,  &Art::Theme::cardFileFill,
    &Art::Theme::cardFill,    &Art::Theme::cardBorder,     &Art::Theme::cardText,     &Art::Theme::cardNote,
    &Art::Theme::barFill,     &Art::Theme::barWarningFill, &Art::Theme::barErrorFill, &Art::Theme::barText,
    &Art::Theme::hintIcon,    &Art::Theme::readyIcon,      &Art::Theme::warningIcon,  &Art::Theme::errorIcon,
    &Art::Theme::canvas,      &Art::Theme::canvasBorder,   &Art::Theme::canvasText,   &Art::Theme::canvasNote,
    &Art::Theme::ink,         &Art::Theme::removedPoint,   &Art::Theme::outline,      &Art::Theme::extent,
    &Art::Theme::greyText,    &Art::Theme::stripeRow,      &Art::Theme::litRow,
};

TEST_F(DialogArtTest, AppearanceChangesEveryColourButTheNoteGreyAndTheLoadedCardAtTheNextPass)
{
    const Art::Theme light = ThemeOf(false);
    const Art::Theme dark = ThemeOf(true);
    EXPECT_FALSE(light.dark);
    EXPECT_TRUE(dark.dark);
    for (auto role : kRoles) {
        EXPECT_EQ((light.*role).GetAlpha(), 255);
        EXPECT_EQ((dark.*role).GetAlpha(), 255);
        if (role == &Art::Theme::canvasNote || role == &Art::Theme::cardFileFill)
            EXPECT_EQ(light.*role, dark.*role);
        else
            EXPECT_NE(light.*role, dark.*role);
    }
    // The loop compares the themes with each other, so a few exact values are pinned to catch the
    // two being swapped or shifted together.
    EXPECT_EQ(light.canvas, Gfx::Color(0xFA, 0xFA, 0xFA));
    EXPECT_EQ(dark.canvas, Gfx::Color(0x1E, 0x1E, 0x1E));
    EXPECT_EQ(light.litRow, Gfx::Color(0xDD, 0xE8, 0xF6));
    EXPECT_EQ(dark.errorIcon, Gfx::Color(0xFF, 0x6B, 0x57));
    EXPECT_EQ(Art::Theme().sectionFill, Gfx::Color(0, 0, 0, 255));
}

TEST_F(DialogArtTest, FormatCountGroupsDigitsOfTheMagnitude)
{
    // Negative counts carry U+2212, not a hyphen, and the sign takes no part in the grouping. The
    // smallest int64 has a magnitude one above the largest, 9,223,372,036,854,775,808, which does
    // not fit the signed type, so negating n first would overflow.
    const struct {
        std::int64_t n;
        const char* text;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {1234567, "1,234,567"},
        {-42, "\u221242"},
        {-1000, "\u22121,000"},
        {std::numeric_limits<std::int64_t>::max(), "9,223,372,036,854,775,807"},
        {std::numeric_limits<std::int64_t>::min(), "\u22129,223,372,036,854,775,808"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Art::FormatCount(c.n).ToUtf8(), c.text) << c.n;
}

TEST_F(DialogArtTest, MessageBarSetsAtMostTwoLinesAndShortensOnlyTheSecond)
{
    // 12-point text: 6 points per character; the lines may be width - 52 wide.
    const struct {
        const char* text;
        // At 112 the lines get 60 points or 10 characters, so "aaaa bbbb" (9) fits and "cccc"
        // wraps. At 124 they get 72 points or 12 characters, and the second line is cut to 11
        // characters plus the ellipsis, which fills it exactly.
        float width;
        // Blank text has no lines: nothing is drawn, and the position checks below are passed
        // over.
        std::vector<std::string> lines;
    } cases[] = {
        {"Two words", 200, {"Two words"}},
        {"aaaa bbbb cccc", 112, {"aaaa bbbb", "cccc"}},
        // The rest goes into the second line before it is shortened.
        {"aaaa bbbb cccc dddd eeee", 124, {"aaaa bbbb", "cccc dddd e\u2026"}},
        // A line feed does not force a line; a first word too wide stands alone, whole.
        {"aaaaaaaaaaaaaaaaaaaaa\nbb", 112, {"aaaaaaaaaaaaaaaaaaaaa", "bb"}},
        {" \n \n  ", 200, {}},
    };
    const Art::Theme theme = ThemeOf(false);
    for (const auto& c : cases) {
        NewDisplay::NativeContext ctx;
        Art::DrawMessageBar(ctx, c.width, 40, theme, Art::Ready, GS::UniString(c.text));
        EXPECT_EQ(Texts(ctx), c.lines) << c.text;
        const auto ops = ctx.OpsOf(OpKind::Text);
        if (c.lines.size() == 1) {
            // With capitals 8.4 points high the baseline is (8.4 + 40) / 2 = 24.2, which puts
            // their middle at 20, the middle of the bar.
            EXPECT_DOUBLE_EQ(ops[0]->v[1], (0.7 * 12 + 40) / 2);  // cap-centred
        } else if (c.lines.size() == 2) {
            EXPECT_DOUBLE_EQ(ops[0]->v[1], 18);
            EXPECT_DOUBLE_EQ(ops[1]->v[1], 33);
        }
        for (const NewDisplay::Op* op : ops) {
            // The text starts at 40, so of the 52 points held back 12 stay free at the right edge.
            EXPECT_DOUBLE_EQ(op->v[0], 40);
            EXPECT_EQ(op->color, theme.barText);
            EXPECT_DOUBLE_EQ(op->font.GetSize(), 12);
        }
    }
}

TEST_F(DialogArtTest, MessageBarFillAndIconFollowTheSeverity)
{
    const Art::Theme theme = ThemeOf(true);
    // Hint and Ready share the plain bar fill and differ by icon alone; Warning and Error change
    // both.
    const struct {
        Art::Severity severity;
        Gfx::Color fill;
        Gfx::Color icon;
    } cases[] = {
        {Art::Hint, theme.barFill, theme.hintIcon},
        {Art::Ready, theme.barFill, theme.readyIcon},
        {Art::Warning, theme.barWarningFill, theme.warningIcon},
        {Art::Error, theme.barErrorFill, theme.errorIcon},
    };
    for (const auto& c : cases) {
        NewDisplay::NativeContext ctx;
        Art::DrawMessageBar(ctx, 300, 30, theme, c.severity, "Ready");
        const auto polygons = ctx.Polygons();
        ASSERT_FALSE(polygons.empty());
        EXPECT_EQ(polygons[0].fill.GetStartColor(), c.fill) << c.severity;
        bool iconDrawn = false;
        for (const auto& s : Strokes(ctx))
            iconDrawn = iconDrawn || s.colour == c.icon;
        // Polygon 0 is the bar's own background; starting at 1 keeps it from counting as the icon.
        for (std::size_t i = 1; i < polygons.size(); ++i)
            iconDrawn = iconDrawn || polygons[i].fill.GetStartColor() == c.icon;
        EXPECT_TRUE(iconDrawn) << c.severity;
    }
    // The error's cross is white on the disc.
    NewDisplay::NativeContext ctx;
    Art::DrawMessageBar(ctx, 300, 30, theme, Art::Error, "No");
    const auto strokes = Strokes(ctx);
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_EQ(strokes[0].colour, Gfx::Color(255, 255, 255, 255));
    // The ends lie 2.5 points above and below 15, the middle of the 30-point bar.
    EXPECT_EQ(strokes[0].from, (NewDisplay::Point{18.5, 12.5}));
    EXPECT_EQ(strokes[1].to, (NewDisplay::Point{18.5, 17.5}));
}

TEST_F(DialogArtTest, SectionBarGivesTheTitleWhatTheNoteLeaves)
{
    const Art::Theme theme = ThemeOf(false);
    const std::string title = "Import Options for the whole survey";  // 35 bold characters, 7.8 each
    {
        NewDisplay::NativeContext ctx;
        // The bar keeps 10 points clear at each side, leaving 180; 24 characters would need 187.2,
        // so 22 and the ellipsis remain.
        Art::DrawSectionBar(ctx, 200, 24, theme, GS::UniString(title), GS::UniString());
        const auto texts = ctx.OpsOf(OpKind::Text);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0]->text, title.substr(0, 22) + "\u2026");  // 23 x 7.8 <= 180
        EXPECT_DOUBLE_EQ(texts[0]->v[0], 10);
        EXPECT_DOUBLE_EQ(texts[0]->v[1], (0.7 * 13 + 24) / 2);
        EXPECT_EQ(texts[0]->color, theme.sectionText);
    }
    NewDisplay::NativeContext ctx;
    Art::DrawSectionBar(ctx, 200, 24, theme, GS::UniString(title), "12 of 40 layers");
    const auto texts = ctx.OpsOf(OpKind::Text);
    ASSERT_EQ(texts.size(), 2u);
    // The note is recorded first and in full; the title comes second with the width left over.
    EXPECT_EQ(texts[0]->text, "12 of 40 layers");
    // Right-aligned: 15 characters at 6.5 take 97.5 points and end 10 short of the edge, so the
    // note starts at 92.5.
    EXPECT_DOUBLE_EQ(texts[0]->v[0], 200 - 10 - 15 * 6.5);
    EXPECT_EQ(texts[0]->color, theme.sectionNote);
    // Nine characters at 7.8, the ellipsis included, take 70.2 points; a tenth would need 78.
    EXPECT_EQ(texts[1]->text, title.substr(0, 8) + "\u2026");  // 180 - 97.5 - 12 = 70.5 wide
}

TEST_F(DialogArtTest, FileCardKeepsTheEndOfAChosenFilesFolder)
{
    const Art::Theme theme = ThemeOf(false);
    const std::string folder = "/Users/surveyor/Projects/2026/Hillside/Survey data/Batch 17";  // 59 characters
    // Lines are 300 - 78 = 222 wide; the folder's small text is 5.5 points a character: 40 fit.
    for (bool hasFile : {true, false}) {
        // The loaded flag is not set in either round, so hasFile alone decides which end of the
        // folder is cut: a chosen file keeps the last 39 characters, where its nearest folder
        // stands, and without one the first 39 are kept.
        Art::CardContent card;
        card.title = "No DXF file";
        card.detail = "Click here or use Open\u2026 to choose a topographic survey.";
        card.folder = GS::UniString(folder);
        card.hasFile = hasFile;
        NewDisplay::NativeContext ctx;
        Art::DrawFileCard(ctx, 300, 64, theme, card);
        const auto texts = ctx.OpsOf(OpKind::Text);
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_EQ(texts[2]->text,
                  hasFile ? "\u2026" + folder.substr(folder.size() - 39) : folder.substr(0, 39) + "\u2026");
        EXPECT_EQ(texts[0]->color, theme.cardText);
        EXPECT_EQ(texts[1]->color, theme.cardNote);
        EXPECT_EQ(texts[2]->color, theme.cardNote);
        EXPECT_TRUE(texts[0]->font.IsBold());
        EXPECT_FALSE(texts[1]->font.IsBold());
        EXPECT_FALSE(texts[2]->font.IsBold());
        EXPECT_DOUBLE_EQ(texts[0]->v[1], 32 - 9);
        EXPECT_DOUBLE_EQ(texts[2]->v[1], 32 + 21);
        // The empty card's border is dashed 3, 2 and the pattern cleared after it.
        const auto dashes = ctx.OpsOf(OpKind::DashPattern);
        ASSERT_EQ(dashes.size(), 2u);
        EXPECT_EQ(dashes[0]->v, (std::vector<double>{3, 2}));
        EXPECT_TRUE(dashes[1]->v.empty());
        const auto icons = ctx.OpsOf(OpKind::Icon);
        ASSERT_EQ(icons.size(), 1u);
        // A card that is not loaded shows this icon whether or not hasFile is set; the loaded card
        // below uses 31180.
        EXPECT_EQ(icons[0]->iconId, 31181);
        EXPECT_EQ(icons[0]->v, (std::vector<double>{12, 12, 52, 52, 0}));
    }
}

TEST_F(DialogArtTest, LoadedFileCardIsTheSameGreyInBothAppearancesWithWhiteText)
{
    Art::CardContent card;
    card.loaded = true;
    card.hasFile = true;
    card.title = "hillside.dxf";
    card.detail = "4 layers";
    card.folder = "/survey";
    for (bool dark : {false, true}) {
        NewDisplay::NativeContext ctx;
        Art::DrawFileCard(ctx, 300, 64, ThemeOf(dark), card);
        // The expected colours are written out instead of read from the theme, so a theme change
        // that moved both appearances alike would still fail.
        EXPECT_EQ(ctx.Polygons()[0].fill.GetStartColor(), Gfx::Color(0x76, 0x76, 0x76));
        for (const NewDisplay::Op* op : ctx.OpsOf(OpKind::Text))
            EXPECT_EQ(op->color, Gfx::Color(255, 255, 255, 255)) << op->text;
        EXPECT_EQ(ctx.OpsOf(OpKind::Icon)[0]->iconId, 31180);
        EXPECT_TRUE(ctx.OpsOf(OpKind::DashPattern).empty());
        EXPECT_EQ(Strokes(ctx).front().colour, Gfx::Color(255, 255, 255, 184));  // the icon frame
    }
}

}  // namespace
