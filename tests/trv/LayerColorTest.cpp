// DXF colour indices as the dialog shows them, readable on each canvas.
#include "trv/ui/LayerColor.h"

#include <algorithm>
#include <string>

#include "PreviewFixture.h"
#include "trv/DxfParser.h"

namespace {

namespace Art = Trv::DialogArt;

class LayerColorTest : public kxvtest::DrawingTest { };

TEST_F(LayerColorTest, BaseColoursMoveTowardsTheInkUntilTheyStandOut)
{
    const struct {
        int aci;
        Gfx::Color light;
        Gfx::Color dark;
    } cases[] = {
        {1, {255, 0, 0}, {255, 0, 0}},           {2, {140, 140, 0}, {255, 255, 0}},  // three steps on the light canvas
        {5, {0, 0, 255}, {84, 84, 255}},                                             // two steps on the dark one
        {7, {38, 38, 38}, {230, 230, 230}},                                          // the theme's ink
        {9, {129, 129, 129}, {192, 192, 192}},   {10, {255, 0, 0}, {255, 0, 0}},
        {11, {209, 105, 105}, {255, 128, 128}},  {12, {204, 0, 0}, {213, 46, 46}},
        {30, {209, 105, 0}, {255, 128, 0}},      {250, {51, 51, 51}, {118, 118, 118}},
        {255, {140, 140, 140}, {255, 255, 255}},  // the last grey is white
        {0, {140, 140, 140}, {255, 255, 255}},    // out of range: white
        {256, {140, 140, 140}, {255, 255, 255}}, {-3, {140, 140, 140}, {255, 255, 255}},
    };
    const Art::Theme light = ThemeOf(false);
    const Art::Theme dark = ThemeOf(true);
    for (const auto& c : cases) {
        EXPECT_EQ(Art::LayerColor(c.aci, light), c.light) << c.aci;
        EXPECT_EQ(Art::LayerColor(c.aci, dark), c.dark) << c.aci;
    }
    // The hue wheel starts over: 50 is 2's yellow, 130 is 4's cyan.
    for (const Art::Theme& theme : {light, dark}) {
        EXPECT_EQ(Art::LayerColor(50, theme), Art::LayerColor(2, theme));
        EXPECT_EQ(Art::LayerColor(130, theme), Art::LayerColor(4, theme));
    }
}

// The sample survey's thousands of terrain points form a grid on which its
// ridge, road and benchmark points must stand out: a grid as colourful as
// they are drowns them, on the dark canvas most.
TEST_F(LayerColorTest, TheSampleSurveysFeaturePointsStandOutOnItsPointGrid)
{
    Trv::DxfParser parser;
    ASSERT_TRUE(parser.Parse(std::string(KXV_RESOURCES_DIR) + "/terrivo/sample-survey.dxf"));
    auto chroma = [](const Gfx::Color& c) {
        return std::max({c.GetRed(), c.GetGreen(), c.GetBlue()}) - std::min({c.GetRed(), c.GetGreen(), c.GetBlue()});
    };
    for (const bool darkMode : {false, true}) {
        const Art::Theme theme = ThemeOf(darkMode);
        const int grid = chroma(Art::LayerColor(parser.LayerColor("TERRAIN_POINTS"), theme));
        for (const char* layer : {"RIDGES", "ROAD", "BENCHMARKS"})
            EXPECT_GE(chroma(Art::LayerColor(parser.LayerColor(layer), theme)) - grid, 128)
                << layer << (darkMode ? " on the dark canvas" : " on the light canvas");
    }
}

}  // namespace
