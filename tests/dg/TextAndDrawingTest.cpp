// Text measuring on the real font and in fixed metrics, and the recording
// drawing context.
#include <gtest/gtest.h>

#include "dg/DGDrawing.h"
#include "gfx/NativeContext.h"
#include "gfx/TextEngine.h"

namespace {

// Text is measured in two modes: fixed metrics, where a width follows from the count of code
// points, and the real font, where glyph shapes decide it. Drawing calls go into a NativeContext,
// which keeps them as records to be read back by kind or in order. The calls are order-sensitive:
// text takes the colour in force when it is drawn, and points join a polygon between its begin and
// its end. The last test compares a reset context with a new one, record by record.
TEST(TextEngine, FixedMetricsCountWholeCodePoints)
{
    TE::TestHooks::SetFixedMetrics(true);
    const TE::Font plain = DG::GetFont(0, 0);
    const TE::Font bold = DG::GetFont(4, 16);
    EXPECT_EQ(plain.GetSize(), 13.0);
    EXPECT_EQ(bold.GetSize(), 11.0);
    EXPECT_TRUE(bold.IsBold());
    EXPECT_DOUBLE_EQ(TE::textEngine.GetTextWidth("abc", plain), 3 * 6.5);
    // Nine bytes but three code points, of 2, 3 and 4 bytes, so the width is 3 * 6.5 = 19.5;
    // counting bytes would give 58.5.
    EXPECT_DOUBLE_EQ(TE::textEngine.GetTextWidth("\xC3\xA9\xE2\x80\xA6\xF0\x9F\x98\x80", plain), 3 * 6.5);
    // The bold font is 11 high and counts 0.6 of that per code point, 6.6, where the plain one
    // counts half of 13.
    EXPECT_DOUBLE_EQ(TE::textEngine.GetTextWidth("ab", bold), 2 * 6.6);
    EXPECT_DOUBLE_EQ(plain.GetFontFamily().GetCapISize(13), 9.1);
}

TEST(TextEngine, RealFontMeasuresGlyphsAndSurvivesBadText)
{
    const TE::Font plain = DG::GetFont(0, 0);
    const TE::Font bold = DG::GetFont(0, 16);
    const double narrow = TE::textEngine.GetTextWidth("iiii", plain);
    const double wide = TE::textEngine.GetTextWidth("WWWW", plain);
    EXPECT_GT(narrow, 0.0);
    // Fixed metrics would give both strings 4 * 6.5 = 26, so this holds only with real glyph
    // widths.
    EXPECT_GT(wide, 2 * narrow);
    EXPECT_GT(TE::textEngine.GetTextWidth("Terrivo", bold), TE::textEngine.GetTextWidth("Terrivo", plain));
    const double cap = plain.GetFontFamily().GetCapISize(13);
    EXPECT_GT(cap, 8.0);
    EXPECT_LT(cap, 11.0);
    // A malformed byte is measured as a replacement mark and leaves the measurer working.
    EXPECT_GT(TE::textEngine.GetTextWidthUtf8("\xFF", plain), 0.0);
    EXPECT_DOUBLE_EQ(TE::textEngine.GetTextWidth("WWWW", plain), wide);
}

TEST(NativeContext, RecordsPolygonsTextColoursAndIcons)
{
    NewDisplay::NativeContext ctx;
    const Gfx::Color red(255, 0, 0);
    ctx.SetForeColor(red);
    ctx.BeginPolygon(NewDisplay::LinearGradientFillEffect(red, red, {0, 0}, {0, 11}));
    ctx.MoveTo(0, 0);
    ctx.LineTo(10, 0);
    ctx.LineTo(10, 10);
    ctx.EndPolygon();
    ctx.MoveTo(1, 1);  // outside a polygon: a stroke, not a point of it
    ctx.LineTo(2, 2);
    ctx.DrawPlainText(GS::UniString("Hi"), DG::GetFont(0, 0), 3, 4, 0);
    DG::DrawIcon(ctx, DG::Icon(0, 5), DG::Rect(1, 2, 3, 4), false, 256, 1024);

    const auto polygons = ctx.Polygons();
    ASSERT_EQ(polygons.size(), 1u);
    // The stroke from (1, 1) to (2, 2) came after EndPolygon and must not appear here.
    EXPECT_EQ(polygons[0].points, (std::vector<NewDisplay::Point>{{0, 0}, {10, 0}, {10, 10}}));
    EXPECT_EQ(polygons[0].fill.GetEnd(), (NewDisplay::Point{0, 11}));
    const auto texts = ctx.OpsOf(NewDisplay::OpKind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text, "Hi");
    // DrawPlainText is given no colour, so red can come only from SetForeColor.
    EXPECT_EQ(texts[0]->color, red);
    const auto icons = ctx.OpsOf(NewDisplay::OpKind::Icon);
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0]->iconId, 5);
    EXPECT_EQ(icons[0]->v, (std::vector<double>{1, 2, 3, 4, 0}));
}

// A context reset for the next frame records as a new one: nothing of the
// last frame, its colour for texts included, is left.
TEST(NativeContext, ResetKeepsNothingOfTheLastFrame)
{
    // The text is drawn before the colour is set. A colour left over from an earlier frame would
    // therefore show in the text's record.
    auto draw = [](NewDisplay::NativeContext& ctx) {
        ctx.SetLineDashPattern(std::vector<float>{4, 3, 2});
        ctx.DrawPlainTextUtf8("Hello, world, at length", TE::Font("DejaVu Sans", 11, TE::Font::Bold), 3, 4, 0.5);
        ctx.SetForeColor(Gfx::Color(1, 2, 3, 4));
        ctx.FillRect(1, 2, 3, 4, 5, 6, 7, 8);
        DG::DrawIcon(ctx, DG::Icon(0, 7), DG::Rect(1, 2, 3, 4), true, 256, 1024);
    };
    NewDisplay::NativeContext fresh({5, 6});
    draw(fresh);
    NewDisplay::NativeContext reused;
    draw(reused);
    // The polygon is left open on purpose, so that Reset has to end that state too.
    reused.BeginPolygon(NewDisplay::LinearGradientFillEffect());
    ASSERT_EQ(reused.Records().size(), 6u);
    reused.Reset({5, 6});
    EXPECT_TRUE(reused.Records().empty());
    EXPECT_FALSE(reused.InPolygon());
    draw(reused);
    EXPECT_EQ(reused.Origin(), fresh.Origin());
    // The loop indexes both lists by the length of one, so unequal lengths must stop the test
    // here.
    ASSERT_EQ(reused.Records().size(), fresh.Records().size());
    for (std::size_t i = 0; i < fresh.Records().size(); ++i) {
        const NewDisplay::Op& a = reused.Records()[i];
        const NewDisplay::Op& b = fresh.Records()[i];
        EXPECT_TRUE(a.kind == b.kind && a.v == b.v && a.color == b.color && a.fill == b.fill && a.text == b.text &&
                    a.font == b.font && a.iconId == b.iconId)
            << i;
    }
    EXPECT_EQ(fresh.Records()[1].text, "Hello, world, at length");
    EXPECT_EQ(fresh.Records()[1].color, Gfx::Color());
}

}  // namespace
