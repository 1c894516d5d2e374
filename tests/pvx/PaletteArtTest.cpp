#include "pvx/ui/PaletteArt.h"

#include <gtest/gtest.h>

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
