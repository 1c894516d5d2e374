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
    std::vector<Drawn> out;
    for (const NewDisplay::Op* op : ctx.OpsOf(OpKind::Text))
        out.push_back({op->text, op->v[0], op->v[1]});
    return out;
}

class PaletteArt : public ::testing::Test {
protected:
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
    Pvx::PaletteArt::CardContent card{false, "Villa", "Project No. 7", "Workbook not found",
                                      Pvx::PaletteArt::CardContent::kWarningMark};
    NativeContext filled;
    Pvx::PaletteArt::DrawCard(filled, 300, 64, light, card);
    const std::vector<Drawn> texts = Texts(filled);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[2].text, "Workbook not found");
    EXPECT_EQ(texts[2].x, 78);
    EXPECT_EQ(texts[0].y, 32 - 9);
    card.empty = true;
    NativeContext placeholder;
    Pvx::PaletteArt::DrawCard(placeholder, 300, 64, light, card);
    EXPECT_EQ(Texts(placeholder)[2].x, 64);
    // The placeholder's dashed border is cleared again.
    const auto dashes = placeholder.OpsOf(OpKind::DashPattern);
    ASSERT_EQ(dashes.size(), 2u);
    EXPECT_TRUE(dashes[1]->v.empty());
}

TEST_F(PaletteArt, BarNotesNeedRoom)
{
    // Bold 13 pt: 7.8 points a character; plain 6.5.
    NativeContext roomy;
    Pvx::PaletteArt::DrawSectionBar(roomy, 260, 26, light, "Project Info", "Not reserved", true, false);
    std::vector<Drawn> texts = Texts(roomy);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Not reserved");
    EXPECT_DOUBLE_EQ(texts[0].x + 12 * 6.5, 260 - 8);
    EXPECT_EQ(texts[1].x, 24);

    NativeContext tight;  // 24 points or less of room: no note at all
    Pvx::PaletteArt::DrawSectionBar(tight, 160, 26, light, "Project Info", "Not reserved", false, true);
    texts = Texts(tight);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Project Info");
}

// Every line the art strokes shows in the picture, in its colour over its
// ground: the bars' arrows, the cards' marks and the messages' signs.
TEST_F(PaletteArt, StrokedLinesShowInThePicture)
{
    namespace Art = Pvx::PaletteArt;
    const Gfx::Color white(255, 255, 255);
    const auto bar = [this](bool open) {
        return [this, open](NativeContext& ctx) { Art::DrawSectionBar(ctx, 260, 26, light, "Info", "", open, false); };
    };
    const auto card = [this](int mark) {
        return [this, mark](NativeContext& ctx) {
            Art::DrawCard(ctx, 300, 64, light, {false, "Villa", "Project No. 7", "Synced today", mark});
        };
    };
    const auto message = [this](Art::Severity severity) {
        return
            [this, severity](NativeContext& ctx) { Art::DrawMessage(ctx, 300, 30, light, severity, "Done.", false); };
    };
    const double o = 32 + 21 - 3.5;  // the card mark's middle
    struct Case {
        const char* what;
        std::function<void(NativeContext&)> draw;
        Gfx::Box box;  // where the lines lie
        Gfx::Color ink, back;
        int width, height;  // of the ink, at least
    } cases[] = {
        {"open bar's arrow", bar(true), {8, 8, 19, 18}, light.barText, light.bar, 6, 3},
        {"folded bar's arrow", bar(false), {8, 8, 19, 18}, light.barText, light.bar, 3, 6},
        {"card's tick", card(Art::CardContent::kCheckMark), {62, o - 5, 76, o + 5}, white, light.card, 8, 5},
        {"card's warning", card(Art::CardContent::kWarningMark), {62, o - 6, 76, o + 6}, white, light.card, 9, 8},
        // Inside the signs' rings, which are drawn as lines of their own.
        {"information stem", message(Art::Info), {15, 14, 19, 19.5}, light.info, light.messageBack, 1, 3},
        {"success tick", message(Art::Success), {13, 12, 21, 18.5}, light.success, light.messageBack, 5, 4},
        {"warning triangle", message(Art::Warning), {9, 8, 25, 22}, light.warning, light.warningBack, 12, 10},
        {"error cross", message(Art::Error), {13, 11, 21, 19}, white, light.error, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NativeContext ctx;
        c.draw(ctx);
        Gfx::Canvas picture(300, 64, Gfx::Color(0xEC, 0xEC, 0xEC));
        picture.Paint(ctx, {0, 0, 300, 64});
        const kxvtest::Ink ink = kxvtest::InkIn(picture, c.box, c.ink, c.back);
        EXPECT_GE(ink.Width(), c.width);
        EXPECT_GE(ink.Height(), c.height);
    }
}
