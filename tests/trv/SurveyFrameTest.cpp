/*
 * Checks how the Survey Point, the north direction and the Survey Point transformation are read
 * from the host, and how lengths, angles and positions are rounded and put into text. The frame
 * tests prepare the simulated host, call ReadSurveyFrame and then look at the frame and at the
 * lines reported. A transformation that can't be used only clears turnAboutZ and the read still
 * succeeds; a failed geolocation call makes it return false.
 */
#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

#include "api/ACAPinc.h"
#include "app/Host.h"
#include "trv/GeoScenario.h"
#include "trv/SurveyFrame.h"

namespace {

using namespace Trv::MeshBuilder;

using kxvtest::kPi;
using kxvtest::Radians;
using kxvtest::SetFrame;

// Three rows of four values, with the shift at indices 3, 7 and 11. Applied to a column, a
// positive angle turns clockwise: 90 degrees takes (1, 0) to (0, -1) before the shift.
std::array<double, 12> TurnAbout(double degrees, double tx, double ty, double tz)
{
    double c = std::cos(Radians(degrees));
    double s = std::sin(Radians(degrees));
    return {c, s, 0, tx, -s, c, 0, ty, 0, 0, 1, tz};
}

TEST(SurveyFrame, TextsIgnoreTheLocale)
{
    // A decimal comma from this locale would show up in every text below that has decimals.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    struct MetersCase {
        double value;
        const char* text;
    };
    // Halves round away from zero, so -0.0005 gives a last digit of 1. A value that rounds to zero
    // loses its sign, and other negative values get U+2212 instead of a hyphen.
    const MetersCase meters[] = {
        {-0.0005, "\u22120.001"}, {-0.0004999, "0.000"}, {-0.0004, "0.000"},
        {1e6, "1000000.000"},     {-2.5, "\u22122.500"}, {0.0, "0.000"},
    };
    for (const auto& c : meters)
        EXPECT_EQ(Trv::Meters(c.value), c.text) << c.value;
    EXPECT_EQ(LocationText(Trv::MeshPoint{1250.5, -3.25, 0, -1}),
              "Easting 1250.500, Northing \u22123.250, Elevation 0.000");
    EXPECT_EQ(Trv::SurveyPointText(1, -2, 3.0004), "X 1.000, Y \u22122.000, Z 3.000");

    struct DegreesCase {
        double radians;
        const char* text;
    };
    // Angles are brought into the range from 0 up to but not including 360, and trailing zeros are
    // dropped. The range must hold for the printed text too: -0.00001 degrees is 359.99999, which
    // four decimals would show as 360.
    const DegreesCase degrees[] = {
        {kPi / 2, "90\u00B0"},          {-kPi / 2, "270\u00B0"},   {0.5, "28.6479\u00B0"},
        {2 * kPi, "0\u00B0"},           {1.25 * kPi, "225\u00B0"}, {Radians(123.45), "123.45\u00B0"},
        {Radians(-0.00001), "0\u00B0"},  // prints as 360.0000
    };
    for (const auto& c : degrees)
        EXPECT_EQ(DegreesText(c.radians), c.text) << c.radians;
}

TEST(SurveyFrame, RoundingAndTurn)
{
    EXPECT_EQ(R3(1.0005), 1.001);
    EXPECT_EQ(R3(-1.0005), -1.001);
    EXPECT_EQ(R3(2.0004), 2.0);
    EXPECT_EQ(TurnOf(kPi / 2), 0.0);
    EXPECT_NEAR(TurnOf(0.0), -kPi / 2, 1e-15);
    // The turn is the north angle less 90 degrees, so 80 gives -10 and north straight up gives 0.
    EXPECT_NEAR(TurnOf(Radians(80)), Radians(-10), 1e-15);
    EXPECT_NEAR(TurnOf(Radians(-80)), Radians(-170), 1e-12);
    // 271 less 90 is 181, which must wrap to stay within half a turn.
    EXPECT_LE(std::fabs(TurnOf(Radians(271))), kPi);
}

// Bit for bit what rounding with the library gives, signed zeros, halves and
// values past the whole-number range included.
TEST(SurveyFrame, RoundingMatchesTheLibrary)
{
    // Near 4503599627370.5 the value times 1000 reaches 2^52, beyond which a double has no
    // fraction left to round. The value just below 0.0005 is there because adding a half and
    // cutting off can round it up.
    const double cases[] = {0.0,
                            -0.0,
                            0.0004,
                            -0.0004,
                            0.0005,
                            -0.0005,
                            0.0015,
                            -0.0025,
                            0.49999999999999994e-3,
                            1.0005,
                            -1.0005,
                            2.0004,
                            123456.7895,
                            -98765.4325,
                            4503599627370.4995,
                            4503599627370.5,
                            -4503599627370.5,
                            9.1e15,
                            -9.1e15,
                            1e300,
                            -1e300,
                            std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    std::vector<double> values(std::begin(cases), std::end(cases));
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> spread(-2e5, 2e5);
    for (int i = 0; i < 20000; ++i) {
        const double v = spread(random);
        values.push_back(v);
        // Takes the half above the rounded value and steps one double from it towards v: 1.2 leads
        // to the neighbour of 1.2005.
        values.push_back(std::nextafter(std::round(v * 1000.0) / 1000.0 + 0.0005, v));  // near a half
    }
    for (const double v : values) {
        const double expected = std::round(v * 1000.0) / 1000.0, got = R3(v);
        // Compares bytes because == treats 0.0 and -0.0 as equal and a NaN as different from
        // itself.
        EXPECT_EQ(std::memcmp(&expected, &got, sizeof got), 0) << std::hexfloat << v;
    }
}

TEST(SurveyFrame, ReadsNorthSurveyPointAndTurnTransformation)
{
    Trv::SurveyFrame frame;
    SetFrame(90, 100, 200, 5);
    ASSERT_TRUE(ReadSurveyFrame(frame));
    EXPECT_EQ(frame.surveyPointInPlan.x, 100);
    EXPECT_EQ(frame.surveyPointInPlan.y, 200);
    EXPECT_EQ(frame.surveyPointInPlan.z, 5);
    EXPECT_TRUE(frame.turnAboutZ);
    EXPECT_NEAR(frame.transformation[3], -100, 1e-9);

    // North now lies along x, so a Survey Point 10 along x is 10 to the north: (0, 10) once
    // turned.
    SetFrame(0, 10, 0, 0);  // east up
    ASSERT_TRUE(ReadSurveyFrame(frame));
    EXPECT_NEAR(frame.surveyPointInPlan.x, 0, 1e-12);
    EXPECT_NEAR(frame.surveyPointInPlan.y, 10, 1e-12);
    EXPECT_EQ(frame.surveyPointInPlan.layerIndex, -1);

    HostApp::OverrideSurveyPointTransformation(TurnAbout(30, 123, -456, 7));
    ASSERT_TRUE(ReadSurveyFrame(frame));
    EXPECT_TRUE(frame.turnAboutZ);
    EXPECT_TRUE(HostApp::ReportLines().empty());
}

TEST(SurveyFrame, UnreadableValuesFallBackSilently)
{
    SetFrame(45, 10, 20, 30);
    // Only the transformation is lost: it reads as zeros, while the Survey Point still comes
    // through.
    HostApp::FailCall("ACAPI_SurveyPoint_GetSurveyPointTransformation", APIERR_GENERAL);
    Trv::SurveyFrame frame;
    ASSERT_TRUE(ReadSurveyFrame(frame));
    EXPECT_FALSE(frame.turnAboutZ);
    EXPECT_EQ(frame.transformation[0], 0.0);
    EXPECT_EQ(frame.surveyPoint.y, 20);

    // The frame still holds the Survey Point read above, so this also shows that a failed read
    // puts the defaults in its place: north straight up and a point at zero.
    HostApp::FailCall("ACAPI_GeoLocation_GetGeoLocation", APIERR_GENERAL);
    EXPECT_FALSE(ReadSurveyFrame(frame));
    EXPECT_EQ(frame.northAngle, kPi / 2);
    EXPECT_EQ(frame.surveyPoint.x, 0.0);
    EXPECT_TRUE(HostApp::ReportLines().empty());
}

TEST(SurveyFrame, ScaledTransformationIsRefusedAndReportedOnce)
{
    auto scaled = TurnAbout(0, 0, 0, 0);
    // Both axes grow alike, so the angles stay right and only the length of the rows gives the
    // scale away. An excess of 2e-6 is already too much.
    scaled[0] = 1.000002;
    scaled[5] = 1.000002;
    HostApp::OverrideSurveyPointTransformation(scaled);
    Trv::SurveyFrame frame;
    // Repeated reads refuse the transformation each time but leave a single line in the report.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(ReadSurveyFrame(frame));
        EXPECT_FALSE(frame.turnAboutZ);
    }
    auto lines = HostApp::ReportLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text,
              "MeshBuilder: the Survey Point transformation is not a turn about Z - placing with Project North");
    EXPECT_FALSE(lines[0].alert);
}

TEST(SurveyFrame, EveryDepartureFromATurnAboutZIsRefused)
{
    // A 30° turn with one value moved by 1e-5: a tilt (m2, m6, m8, m9), a
    // vertical scale (m10), a mirror or stretch (m0, m5) and a skew (m1, m4).
    for (int index : {2, 6, 8, 9, 10, 0, 5, 1, 4}) {
        auto m = TurnAbout(30, 1, 2, 3);
        m[index] += 1e-5;
        HostApp::OverrideSurveyPointTransformation(m);
        Trv::SurveyFrame frame;
        ASSERT_TRUE(ReadSurveyFrame(frame));
        EXPECT_FALSE(frame.turnAboutZ) << index;
    }
}

TEST(SurveyFrame, ReportOnceRemembersOnlyTheLastLine)
{
    // Only a line equal to the one just before it is held back, so A is reported again after B and
    // four lines remain. The percent sign must come through as plain text, not as a format.
    for (const char* line : {"A", "A", "B", "A", "A", "100% sure"})
        Trv::ReportOnce(line);
    auto lines = HostApp::ReportLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2].text, "A");
    EXPECT_EQ(lines[3].text, "100% sure");
}

}  // namespace
