/*
 * Checks the palette's drawing functions without a window. They draw into a recording context, and
 * the cases read back the recorded operations for texts, positions, fonts and dashes. Where only
 * the look counts, the context is painted onto a canvas and the pixels in a small box are sorted
 * into ink and ground. The fixture switches text measuring to fixed character widths, so the
 * expected positions and line breaks can be worked out by hand.
 */
#include "pvx/ui/PaletteArt.h"

#include <gtest/gtest.h>

#include <functional>

#include "Drawn.h"
#include "gfx/Raster.h"

namespace {

using NewDisplay::NativeContext;
using NewDisplay::OpKind;

// Texts drawn, with their x and baseline.
struct Drawn {
    std::string text;
    double x;
    double y;
};
std::vector<Drawn> Texts(const NativeContext& ctx)
{
    // Keeps the drawing order, which the cases rely on when they pick a text by index.
    std::vector<Drawn> out;
    for (const NewDisplay::Op* op : ctx.OpsOf(OpKind::Text))
        out.push_back({op->text, op->v[0], op->v[1]});
    return out;
}

class PaletteArt : public ::testing::Test {
protected:
    // Fixed widths make the numbers below independent of the installed fonts: half the font size
    // per plain character, 0.6 of it per bold one. The switch lies outside the fixture object, so
    // TearDown has to turn it off for tests that run later.
    void SetUp() override { TE::TestHooks::SetFixedMetrics(true); }
    void TearDown() override { TE::TestHooks::SetFixedMetrics(false); }
    const Pvx::PaletteArt::Theme light = Pvx::PaletteArt::ThemeFor(false);
};

}  // namespace

TEST_F(PaletteArt, DarkChangesEveryColourButTheCard)
{
    const Pvx::PaletteArt::Theme dark = Pvx::PaletteArt::ThemeFor(true);
    EXPECT_EQ(dark.card, light.card);
    EXPECT_EQ(light.warningBack, Gfx::Color(0xFC, 0xEB, 0xD7));
    EXPECT_EQ(dark.link, Gfx::Color(0x6A, 0xA6, 0xFF));
    // Pointers to members let one loop compare the same colour in both themes. The list is kept by
    // hand: a colour added to the theme is checked only once it is named here.
    const Gfx::Color Pvx::PaletteArt::Theme::*others[] = {&Pvx::PaletteArt::Theme::bar,
                                                          &Pvx::PaletteArt::Theme::barHover,
                                                          &Pvx::PaletteArt::Theme::barText,
                                                          &Pvx::PaletteArt::Theme::barNote,
                                                          &Pvx::PaletteArt::Theme::emptyCard,
                                                          &Pvx::PaletteArt::Theme::emptyCardBorder,
                                                          &Pvx::PaletteArt::Theme::emptyCardTitle,
                                                          &Pvx::PaletteArt::Theme::emptyCardText,
                                                          &Pvx::PaletteArt::Theme::messageBack,
                                                          &Pvx::PaletteArt::Theme::warningBack,
                                                          &Pvx::PaletteArt::Theme::errorBack,
                                                          &Pvx::PaletteArt::Theme::bodyText,
                                                          &Pvx::PaletteArt::Theme::dimText,
                                                          &Pvx::PaletteArt::Theme::info,
                                                          &Pvx::PaletteArt::Theme::success,
                                                          &Pvx::PaletteArt::Theme::warning,
                                                          &Pvx::PaletteArt::Theme::error,
                                                          &Pvx::PaletteArt::Theme::link};
    for (auto colour : others)
        EXPECT_NE(dark.*colour, light.*colour);
}

TEST_F(PaletteArt, MessagesWrapIntoTwoLinesAtMost)
{
    // Small font at 11 pt: every character 5.5 points wide.
    const TE::Font font("DejaVu Sans", 11, TE::Font::Plain);
    // At 5.5 points a character, 50 points hold nine: "aaaa bbbb" takes 49.5, and a cut word keeps
    // eight letters plus the ellipsis. A width of 22 holds exactly four, so "c d" with its
    // ellipsis just fits, and a text as wide as the limit is not cut.
    struct Case {
        const char* text;
        double width;
        const char* first;
        const char* second;
    } cases[] = {
        {"aaaa bbbb", 100, "aaaa bbbb", ""},
        {"aaaa\nbbbb", 100, "aaaa bbbb", ""},  // a line feed is a blank
        {"aaaa bbbb cccc", 50, "aaaa bbbb", "cccc"},
        {"aaaaaaaaaaaaaaaaaaaa", 50, "aaaaaaaa\xE2\x80\xA6", ""},       // one long word is cut
        {"aaaaaaaaaaaaaaaaaaaa bb", 50, "aaaaaaaaaaaaaaaaaaaa", "bb"},  // the first word goes in whole
        {"a b c d e f g h i j k l m", 22, "a b", "c d\xE2\x80\xA6"},
    };
    for (const Case& c : cases) {
        const auto [first, second] = Pvx::PaletteArt::WrapMessage(c.text, font, c.width);
        EXPECT_EQ(first.ToUtf8(), c.first) << c.text;
        EXPECT_EQ(second.ToUtf8(), c.second) << c.text;
    }
}

TEST_F(PaletteArt, CardMarksMoveTheDetailOnFilledCardsOnly)
{
    // The same content is drawn twice, and only the empty flag changes between the two, so a
    // difference in position comes from the card's kind and not from its text or mark.
    Pvx::PaletteArt::CardContent card{false, "Villa", "Project No. 7", "Workbook not found",
                                      Pvx::PaletteArt::CardContent::kWarningMark};
    NativeContext filled;
    Pvx::PaletteArt::DrawCard(filled, 300, 64, light, card);
    const std::vector<Drawn> texts = Texts(filled);
    // Must stop the case when a text is missing, since the fixed indexes below reach up to the
    // third one, in the order title, subtitle, detail.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[2].text, "Workbook not found");
    // The title bold at 14 points, the subtitle and the detail plain.
    const auto ops = filled.OpsOf(OpKind::Text);
    const std::vector<std::pair<bool, double>> fonts = {{true, 14}, {false, 12}, {false, 11}};
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        EXPECT_EQ(ops[i]->font.IsBold(), fonts[i].first) << ops[i]->text;
        EXPECT_EQ(ops[i]->font.GetSize(), fonts[i].second) << ops[i]->text;
    }
    // The filled card starts its detail at 78 to leave 14 points for the mark. The placeholder was
    // given the same mark but starts at 64.
    EXPECT_EQ(texts[2].x, 78);
    EXPECT_EQ(texts[0].y, 32 - 9);
    card.empty = true;
    NativeContext placeholder;
    Pvx::PaletteArt::DrawCard(placeholder, 300, 64, light, card);
    EXPECT_EQ(Texts(placeholder)[2].x, 64);
    // The placeholder's dashed border is cleared again.
    const auto dashes = placeholder.OpsOf(OpKind::DashPattern);
    // One operation sets the dashes and the second, with an empty pattern, ends them. Without it,
    // later strokes in the same context would be dashed too.
    ASSERT_EQ(dashes.size(), 2u);
    EXPECT_TRUE(dashes[1]->v.empty());
}

TEST_F(PaletteArt, BarNotesNeedRoom)
{
    // Bold 13 pt: 7.8 points a character; plain 6.5.
    NativeContext roomy;
    // The note ends 8 points before the right edge: twelve characters at 6.5 take 78, so it starts
    // at 174. The title runs from 24 to 117.6, well clear of it.
    Pvx::PaletteArt::DrawSectionBar(roomy, 260, 26, light, "Project Info", "Not reserved", true, false);
    std::vector<Drawn> texts = Texts(roomy);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Not reserved");
    EXPECT_DOUBLE_EQ(texts[0].x + 12 * 6.5, 260 - 8);
    EXPECT_EQ(texts[1].x, 24);

    NativeContext tight;  // 24 points or less of room: no note at all
    // In a bar of 160 the note would have to end at 152, only 34.4 points after the title's end,
    // but it needs 78. It is then left out whole, not shortened.
    Pvx::PaletteArt::DrawSectionBar(tight, 160, 26, light, "Project Info", "Not reserved", false, true);
    texts = Texts(tight);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Project Info");
}

// Every line the art strokes shows in the picture, in its colour over its
// ground: the bars' arrows, the cards' marks, border and ground, the
// messages' signs; and no sign strays out of its place.
TEST_F(PaletteArt, StrokedLinesShowInThePicture)
{
    namespace Art = Pvx::PaletteArt;
    const Gfx::Color white(255, 255, 255);
    const Gfx::Color black(0, 0, 0);  // where nothing is drawn
    // The three helpers return the drawing as a function, so the table can hold calls with
    // different arguments. The inner lambdas copy those arguments because they run after the
    // helper has returned.
    const auto bar = [this](bool open) {
        return [this, open](NativeContext& ctx) { Art::DrawSectionBar(ctx, 260, 26, light, "Info", "", open, false); };
    };
    const auto card = [this](int mark, bool empty = false) {
        return [this, mark, empty](NativeContext& ctx) {
            Art::DrawCard(ctx, 300, 64, light, {empty, "Villa", "Project No. 7", "Synced today", mark});
        };
    };
    const auto message = [this](Art::Severity severity) {
        return
            [this, severity](NativeContext& ctx) { Art::DrawMessage(ctx, 300, 30, light, severity, "Done.", false); };
    };
    // Comes to 49.5, so the tick's box runs from 44.5 to 54.5. The mark boxes end at x 76, short
    // of the detail text that starts at 78.
    const double o = 32 + 21 - 3.5;  // the card mark's middle
    struct Case {
        const char* what;
        std::function<void(NativeContext&)> draw;
        Gfx::Box box;  // where the lines lie
        Gfx::Color ink, back;
        // These minimums also tell shapes apart: the open bar's arrow must be 6 wide and 3 high,
        // the folded one 3 wide and 6 high.
        int width, height;  // of the ink, at least
        // Thin strokes blend with their ground at the edges, so most rows allow a distance of 120.
        // The filled ground has to match its colour exactly, hence 0.
        int near;           // how near to the ink its nearest pixel comes, at most
    } cases[] = {
        {"open bar's arrow", bar(true), {8, 8, 19, 18}, light.barText, light.bar, 6, 3, 120},
        {"folded bar's arrow", bar(false), {8, 8, 19, 18}, light.barText, light.bar, 3, 6, 120},
        {"card's tick", card(Art::CardContent::kCheckMark), {62, o - 5, 76, o + 5}, white, light.card, 8, 5, 120},
        {"card's warning", card(Art::CardContent::kWarningMark), {62, o - 6, 76, o + 6}, white, light.card, 9, 8, 120},
        {"placeholder's dashed border",
         card(0, true),
         {0, 10, 2, 54},
         light.emptyCardBorder,
         light.emptyCard,
         1,
         20,
         10},
        {"placeholder's ground", card(0, true), {200, 3, 296, 12}, light.emptyCard, black, 96, 9, 0},
        // The signs' rings, and what is inside them.
        {"information ring", message(Art::Info), {9.5, 13.5, 11.5, 16.5}, light.info, light.messageBack, 1, 3, 120},
        {"information stem", message(Art::Info), {15, 14, 19, 19.5}, light.info, light.messageBack, 1, 3, 120},
        {"success ring", message(Art::Success), {9.5, 13.5, 11.5, 16.5}, light.success, light.messageBack, 1, 3, 120},
        {"success tick", message(Art::Success), {13, 12, 21, 18.5}, light.success, light.messageBack, 5, 4, 120},
        {"warning triangle", message(Art::Warning), {9, 8, 25, 22}, light.warning, light.warningBack, 12, 10, 120},
        {"error cross", message(Art::Error), {13, 11, 21, 19}, white, light.error, 4, 4, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new context for each row, or the lines of earlier drawings would be painted into this
        // picture as well.
        NativeContext ctx;
        c.draw(ctx);
        // The canvas starts black and is as high as the card, the tallest of the drawings. A part
        // that was not drawn stays black, which is what the ground row is checked against.
        Gfx::Canvas picture(300, 64, black);
        picture.Paint(ctx, {0, 0, 300, 64});
        const kxvtest::Ink ink = kxvtest::InkIn(picture, c.box, c.ink, c.back);
        EXPECT_GE(ink.Width(), c.width);
        EXPECT_GE(ink.Height(), c.height);
        EXPECT_LE(ink.nearest, c.near);
    }
    // Left of the signs and above them the message shows only its ground.
    for (const Art::Severity severity : {Art::Info, Art::Success, Art::Warning}) {
        SCOPED_TRACE(severity);
        NativeContext ctx;
        message(severity)(ctx);
        const Gfx::Color sign = severity == Art::Info      ? light.info
                                : severity == Art::Success ? light.success
                                                           : light.warning;
        const Gfx::Color back = severity == Art::Warning ? light.warningBack : light.messageBack;
        // This canvas starts in the message's own ground colour, so ink in the boxes can only come
        // from the sign. The boxes cover the strip left of x 8.5 over the full height and the area
        // above y 7 up to x 26, and not one pixel may count as ink.
        Gfx::Canvas picture(300, 30, back);
        picture.Paint(ctx, {0, 0, 300, 30});
        EXPECT_EQ(kxvtest::InkIn(picture, {0, 0, 8.5, 30}, sign, back).count, 0);
        EXPECT_EQ(kxvtest::InkIn(picture, {8.5, 0, 26, 7}, sign, back).count, 0);
    }
}
