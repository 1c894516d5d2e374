// The drawing kit: themes, fitting and wrapping, shapes and composite elements,
// measured in fixed metrics (6.5 points per code point for regular text, 5.5
// for small, 7.8 for bold) so that the numbers come out exactly.
#include <gtest/gtest.h>

#include "dg/DGHost.h"
#include "shell/Art.h"

#include <cmath>

namespace {

namespace Art = Shell::Art;
using NewDisplay::OpKind;

// Each test gets its own instance, so the recording context starts empty every time and the
// operation counts below are exact.
class ArtTest : public testing::Test {
protected:
    // The switch reaches beyond the fixture, so TearDown turns it off again. Left on, it would
    // change the widths seen by any test that runs later in the same process.
    void SetUp() override { TE::TestHooks::SetFixedMetrics(true); }
    void TearDown() override { TE::TestHooks::SetFixedMetrics(false); }

    // Gathers the strings of the recorded text operations, so that one comparison against a list
    // catches a wrong, missing or additional text.
    static std::vector<std::string> Texts(const NewDisplay::NativeContext& ctx)
    {
        std::vector<std::string> texts;
        for (const NewDisplay::Op* op : ctx.OpsOf(OpKind::Text))
            texts.push_back(op->text);
        return texts;
    }

    // Wraps non-bold text and converts the lines to UTF-8, which lets the tables below spell their
    // expectations as byte strings.
    static std::vector<std::string> Lines(const char* text, bool small, double width)
    {
        std::vector<std::string> lines;
        for (const GS::UniString& line : Art::WrapText(Art::U(text), false, small, width))
            lines.push_back(line.ToUtf8());
        return lines;
    }

    // The theme follows the host's appearance; the panel is not consulted.
    static Art::Theme Theme()
    {
        const GSResModule module = RS::OpenModule(std::string(KXV_TEST_DATA_DIR) + "/shell");
        DG::Palette panel(module, 900, module, GS::Guid());
        return Art::CurrentTheme(panel);
    }

    NewDisplay::NativeContext ctx;
    const Gfx::Color black{0, 0, 0};
};

TEST_F(ArtTest, DarkModeChangesEveryColourButTheNeutralGreyAtTheNextPass)
{
    // Theme() returns a copy, so this one keeps its light colours after the switch to dark mode
    // below. The theme has to be fetched again for the change to show.
    const Art::Theme light = Theme();
    DG::Host::SetDarkMode(true);
    const Art::Theme dark = Theme();
    EXPECT_FALSE(light.dark);
    EXPECT_TRUE(dark.dark);
    EXPECT_EQ(light.link, Gfx::Color(0x1F, 0x5F, 0xD0));
    EXPECT_EQ(dark.link, Gfx::Color(0x6A, 0xA6, 0xFF));
    // Pointers to members let a single loop compare each role between the two themes. The neutral
    // grey is absent because it has to stay equal, which is checked after the loop. A colour added
    // to the theme is only covered once it is listed here.
    const Gfx::Color Art::Theme::*roles[] = {
        &Art::Theme::railBack,   &Art::Theme::railSelected, &Art::Theme::railEdge,      &Art::Theme::accent,
        &Art::Theme::railGlyph,  &Art::Theme::text,         &Art::Theme::secondaryText, &Art::Theme::headerFill,
        &Art::Theme::headerText, &Art::Theme::boxFill,      &Art::Theme::boxBorder,     &Art::Theme::green,
        &Art::Theme::amber,      &Art::Theme::blue,         &Art::Theme::link,          &Art::Theme::midGrey,
        &Art::Theme::rule,       &Art::Theme::paleFill,     &Art::Theme::accentTint};
    for (auto role : roles) {
        EXPECT_NE(light.*role, dark.*role);
        EXPECT_EQ((light.*role).GetAlpha(), 255);
    }
    EXPECT_EQ(light.neutral, Gfx::Color(0x76, 0x76, 0x76));
    EXPECT_EQ(dark.neutral, light.neutral);
}

TEST_F(ArtTest, DrawTextShortensWithAnEllipsisByWholeCodePoints)
{
    // Room is counted in code points of 6.5 points, the ellipsis included. "Terriv" needs 39
    // points; 26 points hold four code points, so three letters and the ellipsis remain. The
    // ellipsis is drawn even where it is wider than the room, as with "W" in 3 points. Some
    // literals are split because a hex escape would otherwise swallow a following "e" or "d" as
    // another digit.
    const struct {
        const char* text;
        double maxWidth;
        const char* drawn;
    } cases[] = {
        {"Pavox", 40, "Pavox"},             // fits
        {"W", 3, "\xE2\x80\xA6"},           // one character: "…" alone
        {"Terriv", 26, "Ter\xE2\x80\xA6"},  // three letters and "…"
        {"Gr\xC3\xB6\xC3\x9F"
         "e",
         26, "Gr\xC3\xB6\xE2\x80\xA6"},  // non-ASCII
        {"ab\xF0\x9F\x98\x80"
         "d",
         25, "ab\xE2\x80\xA6"},  // the emoji goes whole
        {"", 0, ""},
    };
    // The empty string still records one text operation, with empty text, so its expected list has
    // one entry and not none.
    for (const auto& c : cases) {
        // A new context for each case keeps the texts of earlier cases out of the comparison.
        NewDisplay::NativeContext one;
        Art::DrawText(one, Art::U(c.text), 0, 10, false, false, black, c.maxWidth);
        EXPECT_EQ(Texts(one), std::vector<std::string>{c.drawn}) << c.text;
    }
}

TEST_F(ArtTest, FitFromStartKeepsTheEndOfTheText)
{
    const TE::Font font = Art::FontFor(false, false);
    // Here the beginning is given up instead of the end. "/surveys/2026" would take 84.5 points;
    // 39 points hold six code points, the ellipsis and the five of "/2026". A text exactly as wide
    // as the room, 5 * 6.5 = 32.5, is left whole.
    const struct {
        const char* text;
        double maxWidth;
        const char* shown;
    } cases[] = {
        {"Pavox", 32.5, "Pavox"},  // exactly as wide as the room
        {"/surveys/2026", 39,
         "\xE2\x80\xA6"
         "/2026"},
        {"W", 3, "\xE2\x80\xA6"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Art::FitFromStart(Art::U(c.text), font, c.maxWidth).ToUtf8(), c.shown) << c.text;
}

TEST_F(ArtTest, WrapTextBreaksAtBlanksAndLineFeedsOnly)
{
    // Empty text still gives one line, and an empty line between two line feeds is kept. Runs of
    // blanks shrink to one, and those at either end vanish. A word wider than the room stays
    // whole: "extraordinary" takes 84.5 points in a width of 20. The limit is inclusive, so "a b"
    // stays on one line at exactly 19.5.
    const struct {
        const char* text;
        double width;
        std::vector<std::string> lines;
    } cases[] = {
        {"", 100, {""}},
        {"one\n\ntwo", 100, {"one", "", "two"}},
        {"one two", 100, {"one two"}},
        {"extraordinary", 20, {"extraordinary"}},
        {"  lead   trail  ", 200, {"lead trail"}},
        {"Gr\xC3\xB6\xC3\x9F"
         "e Ma\xC3\x9F",
         40,
         {"Gr\xC3\xB6\xC3\x9F"
          "e",
          "Ma\xC3\x9F"}},
        {"a b c d", 19.5, {"a b", "c d"}},  // "a b" is exactly 19.5 wide
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lines(c.text, false, c.width), c.lines) << c.text;
}

TEST_F(ArtTest, HeightsAndBaselinesFollowTheLineHeights)
{
    // Three lines of small text at 14 points each.
    EXPECT_EQ(Art::WrappedHeight(Art::U("one\ntwo\nthree"), false, true, 300), 42);
    // Neither word fits into 13 points, since each takes 19.5, so there are two lines at the
    // regular line height of 16.
    EXPECT_EQ(Art::NativeTextHeight(Art::U("one two"), false, 13), 32);
    // The return value is the height used, which a caller can add to its y to go on below the
    // text.
    EXPECT_EQ(Art::DrawWrapped(ctx, Art::U("one line"), 5, 100, false, false, black, 300), 16);
    const auto texts = ctx.OpsOf(OpKind::Text);
    ASSERT_EQ(texts.size(), 1u);
    // The y passed in is the top of the text, while the operation records the baseline, 12 points
    // further down: 100 + 12 = 112.
    EXPECT_EQ(texts[0]->v, (std::vector<double>{5, 112, 0}));
    EXPECT_EQ(texts[0]->color, black);
}

TEST_F(ArtTest, ShapesTraceTheirOutlinesAndFillTopToBottom)
{
    Art::FillPolygon(ctx, {0, 0, 10, 10}, black);  // two points: nothing
    EXPECT_TRUE(ctx.Records().empty());

    Art::FillRect(ctx, 1, 2, 11, 7, black);
    Art::FillCircle(ctx, 50, 40, 3, black);
    Art::FillRoundRect(ctx, 0, 0, 100, 40, 8, black);
    const auto polygons = ctx.Polygons();
    ASSERT_EQ(polygons.size(), 3u);

    // The outline returns to its first corner, hence five points for a rectangle.
    EXPECT_EQ(polygons[0].points, (std::vector<NewDisplay::Point>{{1, 2}, {11, 2}, {11, 7}, {1, 7}, {1, 2}}));
    EXPECT_EQ(polygons[0].fill.GetStart(), (NewDisplay::Point{1, 2}));
    // A rectangle's fill ends one point past its bottom edge, at 8 for a bottom of 7. The circle
    // and the rounded rectangle below end exactly on theirs.
    EXPECT_EQ(polygons[0].fill.GetEnd(), (NewDisplay::Point{1, 8}));

    const auto& circle = polygons[1].points;
    // 24 steps of 15 degrees plus the starting point. Since y grows downwards, index 6 lies below
    // the centre, at 40 + 3.
    ASSERT_EQ(circle.size(), 25u);
    EXPECT_EQ(circle.front(), (NewDisplay::Point{53, 40}));
    EXPECT_NEAR(circle[6].x, 50, 1e-9);  // a quarter turn: straight down
    EXPECT_NEAR(circle[6].y, 43, 1e-9);
    // Points that come out of sine and cosine are compared with a tolerance; the starting point is
    // exact.
    EXPECT_NEAR(circle.back().x, 53, 1e-9);
    EXPECT_EQ(polygons[1].fill.GetStart(), (NewDisplay::Point{50, 37}));
    EXPECT_EQ(polygons[1].fill.GetEnd(), (NewDisplay::Point{50, 43}));

    const auto& round = polygons[2].points;
    // Index 0 is the move, 1 to 7 the top right corner, 8 to 14 the bottom right, 15 to 21 the
    // bottom left, 22 to 28 the top left, and 29 closes the outline. With a radius of 8 the first
    // arc begins at x = 100 - 8 = 92.
    ASSERT_EQ(round.size(), 30u);  // move, 4 corners of 7 points, close
    EXPECT_EQ(round.front(), (NewDisplay::Point{8, 0}));
    EXPECT_NEAR(round[1].x, 92, 1e-9);  // top right starts at -90 degrees
    EXPECT_NEAR(round[1].y, 0, 1e-9);
    EXPECT_NEAR(round[14].x, 92, 1e-9);  // bottom right ends at 90 degrees
    EXPECT_NEAR(round[14].y, 40, 1e-9);
    EXPECT_NEAR(round[28].x, 8, 1e-9);  // top left ends at 270 degrees
    EXPECT_NEAR(round[28].y, 0, 1e-9);
    EXPECT_EQ(round.back(), (NewDisplay::Point{8, 0}));
    EXPECT_EQ(polygons[2].fill.GetEnd(), (NewDisplay::Point{0, 40}));
}

TEST_F(ArtTest, SectionTitleGivesTheTitleTheRoomTheNoteLeaves)
{
    const Art::Theme theme = Theme();
    // Without a note the title may use the width less 8. Eleven bold code points take 85.8 points
    // and a twelfth would make 93.6, too much for 92.
    Art::DrawSectionTitle(ctx, 100, 30, theme, Art::U("Recent Files and Results"), GS::UniString());
    // 100 - 8 = 92 points of bold text: ten characters and "…".
    EXPECT_EQ(Texts(ctx), std::vector<std::string>{"Recent Fil\xE2\x80\xA6"});
    // The baseline sits 7 points above the bottom of the 30-point title.
    EXPECT_EQ(ctx.OpsOf(OpKind::Text)[0]->v, (std::vector<double>{0, 23, 0}));
    ASSERT_EQ(ctx.Polygons().size(), 1u);
    // The rule is a filled rectangle one point high along the bottom edge; point 2 is its lower
    // right corner.
    EXPECT_EQ(ctx.Polygons()[0].points.front(), (NewDisplay::Point{0, 29}));
    EXPECT_EQ(ctx.Polygons()[0].points[2], (NewDisplay::Point{100, 30}));

    NewDisplay::NativeContext withNote;
    Art::DrawSectionTitle(withNote, 200, 30, theme, Art::U("Files"), Art::U("3 files"));
    const auto texts = withNote.OpsOf(OpKind::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1]->text, "3 files");
    // The note is flush right: seven small characters take 38.5 points, so it starts at 161.5.
    EXPECT_EQ(texts[1]->v[0], 200 - 7 * 5.5);
    EXPECT_EQ(texts[1]->color, theme.secondaryText);
}

TEST_F(ArtTest, ToolRowHidesTheNoteWhenTheStatusLeavesNoRoom)
{
    const Art::Theme theme = Theme();
    const struct {
        const char* status;
        const char* note;  // as drawn, or null when hidden
    } cases[] = {
        {"Ready", " \xC2\xB7 paused"},
        {"0123456789012345678901", nullptr},                 // 22 small characters = 121 points, not below 200 - 84
        {"012345678901234567890", " \xC2\xB7\xE2\x80\xA6"},  // 115.5 points: 20.5 left for the note
    };
    for (const auto& c : cases) {
        NewDisplay::NativeContext row;
        Art::DrawToolRow(row, 200, 48, theme, 0, Art::U("Terrivo"), Art::U(c.status), Art::U("paused"), theme.green,
                         false, true);
        // The texts are expected in drawing order: name, status, then the note if there is one.
        std::vector<std::string> expected{"Terrivo", c.status};
        if (c.note != nullptr)
            expected.push_back(c.note);
        EXPECT_EQ(Texts(row), expected) << c.status;
        // An icon number of 0 draws no icon at all, not an empty one.
        EXPECT_TRUE(row.OpsOf(OpKind::Icon).empty());
    }

    NewDisplay::NativeContext paused;
    Art::DrawToolRow(paused, 200, 48, theme, 31100, Art::U("Terrivo"), Art::U("Paused"), GS::UniString(), theme.amber,
                     true, false);
    const auto icons = paused.OpsOf(OpKind::Icon);
    ASSERT_EQ(icons.size(), 1u);
    // The icon is 26 points square and centred in the height of the row: (48 - 26) / 2 = 11.
    EXPECT_EQ(icons[0]->v, (std::vector<double>{2, 11, 28, 37, 0}));
    const auto polygons = paused.Polygons();
    ASSERT_EQ(polygons.size(), 4u);  // two triangles, status dot, rule
    // The triangle in the box colour has to come first, because the accent-coloured one is drawn
    // over it. In the other order it would cover the accent.
    EXPECT_EQ(polygons[0].fill.GetStartColor(), theme.boxFill);
    EXPECT_EQ(polygons[0].points.front(), (NewDisplay::Point{27, 12 - 6.5}));
    EXPECT_EQ(polygons[1].fill.GetStartColor(), theme.accent);
    // The rule begins at x = 38, clear of the icon that ends at 28, and lies on the last point of
    // the 48-point row.
    EXPECT_EQ(polygons[3].points.front(), (NewDisplay::Point{38, 47}));
}

TEST_F(ArtTest, NarrowLinkLineShortensTheLinkAndUnderlinesWhatIsShown)
{
    DG::Host::SetDarkMode(true);
    const Art::Theme theme = Theme();
    Art::DrawLinkLine(ctx, 100, 18, theme, Art::U("Home:   "), Art::U("www.kestrix.com"), GS::UniString());
    const auto texts = ctx.OpsOf(OpKind::Text);
    ASSERT_EQ(texts.size(), 2u);
    // Seven code points fit into the 48 points, 45.5 wide: six letters and the ellipsis.
    EXPECT_EQ(texts[1]->text, "www.ke\xE2\x80\xA6");  // 48 points left after the 52-point prefix
    EXPECT_EQ(texts[1]->color, Gfx::Color(0x6A, 0xA6, 0xFF));
    // The baseline centres a letter height of 0.7 times the 13-point size in the line: (9.1 + 18)
    // / 2 = 13.55.
    const double baseline = (0.7 * 13 + 18) / 2;
    EXPECT_EQ(texts[1]->v, (std::vector<double>{52, baseline, 0}));
    const auto moves = ctx.OpsOf(OpKind::MoveTo);
    const auto lines = ctx.OpsOf(OpKind::LineTo);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_NEAR(moves[0]->v[0], 52, 1e-6);
    EXPECT_NEAR(moves[0]->v[1], baseline + 2, 1e-5);
    // The underline ends after the seven code points drawn, at 97.5. Measured on the full link of
    // 15 it would run to 149.5, outside the 100-point line.
    EXPECT_NEAR(lines[0]->v[0], 52 + 7 * 6.5, 1e-6);
}

TEST_F(ArtTest, HeaderBarAndEmptyBoxPlaceIconTitleAndDashedBorder)
{
    const Art::Theme theme = Theme();
    Art::DrawHeaderBar(ctx, 300, 40, theme, Art::U("Terrivo"), 31100);
    const auto icons = ctx.OpsOf(OpKind::Icon);
    ASSERT_EQ(icons.size(), 1u);
    // A 24-point icon centred in the 40-point bar, with the same 8 points to its left. The title
    // follows 8 points after it, at x = 40.
    EXPECT_EQ(icons[0]->v, (std::vector<double>{8, 8, 32, 32, 0}));
    const auto title = ctx.OpsOf(OpKind::Text);
    EXPECT_EQ(title[0]->v, (std::vector<double>{40, (0.7 * 13 + 40) / 2, 0}));
    EXPECT_EQ(title[0]->color, theme.headerText);

    NewDisplay::NativeContext box;
    Art::DrawEmptyBox(box, 200, 80, theme, Art::U("No files yet"), Art::U("Open a survey"));
    // Filled over its whole size, then the dashed border.
    const auto fills = box.Polygons();
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].fill.GetStartColor(), theme.boxFill);
    // The limits start at the opposite edges so that the points of the outline pull them outwards.
    // Comparing the resulting bounds leaves the order and number of points open.
    double left = 200, top = 80, right = 0, bottom = 0;
    for (const NewDisplay::Point& point : fills[0].points) {
        left = std::min(left, point.x);
        top = std::min(top, point.y);
        right = std::max(right, point.x);
        bottom = std::max(bottom, point.y);
    }
    EXPECT_EQ(std::vector<double>({left, top, right, bottom}), std::vector<double>({0, 0, 200, 80}));
    const auto dashes = box.OpsOf(OpKind::DashPattern);
    // The second, empty pattern switches back to solid lines; without it, whatever is stroked next
    // would be dashed too.
    ASSERT_EQ(dashes.size(), 2u);
    EXPECT_EQ(dashes[0]->v, (std::vector<double>{3, 2}));
    EXPECT_TRUE(dashes[1]->v.empty());
    const auto texts = box.OpsOf(OpKind::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->v, (std::vector<double>{12, 37, 0}));
    // The second line has its baseline 16 points below the first and uses a smaller font.
    EXPECT_EQ(texts[1]->v, (std::vector<double>{12, 53, 0}));
    EXPECT_TRUE(texts[1]->font.GetSize() < texts[0]->font.GetSize());
}

}  // namespace
