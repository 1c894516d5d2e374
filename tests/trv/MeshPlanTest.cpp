/*
 * Checks how drawing entities become a mesh plan: which vertices are dropped, which stay joined as
 * lines, and where the survey lands relative to the project origin. A test fills MeshBuildParams,
 * calls Plan and reads the result; helpers such as SurveyPointToWrite and SurveyCoordinatesOf then
 * work from the finished plan. Plan takes the survey frame from the host when it is called, so
 * SetFrame, overrides and injected failures must come before the call they are meant for.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "api/ACAPinc.h"
#include "app/Host.h"
#include "support/DxfEntities.h"
#include "trv/GeoScenario.h"
#include "trv/MeshPlan.h"

namespace {

using Trv::DxfEntity;
using Trv::DxfEntityType;
using Trv::MeshBuildParams;
using Trv::MeshPlan;
namespace MB = Trv::MeshBuilder;

using kxvtest::kPi;
using kxvtest::Radians;
using kxvtest::SetFrame;

DxfEntity Pt(double x, double y, double z, int layerIndex = 0)
{
    return kxvtest::Entity(DxfEntityType::Point, "P", layerIndex, {{x, y, z}});
}

TEST(MeshPlan, DroppedPointCutsDrawnLinesButNotRidgeLines)
{
    MeshBuildParams params;
    params.dropZeroZ = true;
    params.ridgeLayers = {"Ridge"};
    // Both lines lose their middle vertex (z = 0). The ridge line closes over the gap and joins
    // (0, 0) to (2, 0); the road is cut there, which leaves one vertex on each side and no line to
    // draw.
    std::vector<DxfEntity> entities = {
        kxvtest::Entity(DxfEntityType::Polyline, "Ridge", 0, {{0, 0, 5}, {1, 0, 0}, {2, 0, 6}}),
        kxvtest::Entity(DxfEntityType::Polyline, "Road", 1, {{0, 1, 5}, {1, 1, 0}, {2, 1, 6}}),
        Pt(9, 9, 9, 2),
    };
    MeshPlan plan = MB::Plan(entities, params);
    ASSERT_EQ(plan.error, 0);
    ASSERT_EQ(plan.ridgeLines.size(), 1u);
    ASSERT_EQ(plan.ridgeLines[0].size(), 2u);
    EXPECT_EQ(plan.ridgeLines[0][1].x, 2.0);
    EXPECT_EQ(plan.ridgeLines[0][1].layerIndex, 0);
    EXPECT_TRUE(plan.drawnLines.empty());
    // Points first, then the vertices of non-ridge lines.
    ASSERT_EQ(plan.singles.size(), 3u);
    EXPECT_EQ(plan.singles[0].x, 9.0);
    EXPECT_EQ(plan.singles[1].y, 1.0);
    ASSERT_EQ(plan.dropped.size(), 2u);
    EXPECT_EQ(plan.droppedZeroZ, 2);
    EXPECT_EQ(plan.pointCount, 5);
    // Samples: the first and the latest kept point.
    ASSERT_EQ(plan.samples.size(), 2u);
    // Samples follow the order of the entities, not that of singles: the first comes from the
    // ridge line, the last from the point.
    EXPECT_EQ(plan.samples[0].second.x, 0.0);
    EXPECT_EQ(plan.samples[1].second.x, 9.0);
}

TEST(MeshPlan, RidgeLineOnOneSpotBecomesASinglePoint)
{
    MeshBuildParams params;
    params.ridgeLayers = {"Ridge"};
    // Only x and y decide whether neighbours are equal. The first line has both ends at (3, 4) and
    // shrinks to one point; the second keeps (0, 0), (1, 0), (0, 0).
    std::vector<DxfEntity> entities = {
        kxvtest::Entity(DxfEntityType::Line, "Ridge", 0, {{3, 4, 1}, {3, 4, 2}}),
        kxvtest::Entity(DxfEntityType::Polyline, "Ridge", 0, {{0, 0, 1}, {0, 0, 2}, {1, 0, 1}, {1, 0, 3}, {0, 0, 1}}),
        kxvtest::Entity(DxfEntityType::Line, "Road", 1, {{5, 5, 1}, {6, 6, 1}}),
    };
    MeshPlan plan = MB::Plan(entities, params);
    ASSERT_EQ(plan.ridgeLines.size(), 1u);
    // Equal neighbours keep the first; the closing vertex stays.
    ASSERT_EQ(plan.ridgeLines[0].size(), 3u);
    EXPECT_EQ(plan.ridgeLines[0][0].z, 1.0);
    EXPECT_EQ(plan.ridgeLines[0][1].z, 1.0);
    ASSERT_EQ(plan.singles.size(), 3u);
    EXPECT_EQ(plan.singles[0].x, 3.0);  // the shrunken ridge line, in the order met
    ASSERT_EQ(plan.drawnLines.size(), 1u);
    // Three ridge vertices and three singles: the road's ends count as singles although its line
    // is also drawn.
    EXPECT_EQ(plan.pointCount, 6);
}

TEST(MeshPlan, NeedsThreePoints)
{
    MeshBuildParams params;
    std::vector<DxfEntity> three = {Pt(0, 0, 1), Pt(1, 0, 1), Pt(0, 1, 1)};
    EXPECT_EQ(MB::Plan(three, params).error, 0);
    // Two points remain, and the plan still lists them beside the error.
    three.pop_back();
    MeshPlan plan = MB::Plan(three, params);
    EXPECT_EQ(plan.error, APIERR_BADPOLY);
    EXPECT_EQ(plan.errorText, "Not enough points after filtering (need at least 3).");
    EXPECT_EQ(plan.singles.size(), 2u);
    EXPECT_EQ(MB::Plan({}, params).error, APIERR_BADPOLY);
}

TEST(MeshPlan, AutomaticPlacementMovesOnlyFarSurveys)
{
    MeshBuildParams params;
    // The line's ends have z = 0 and are dropped, so they do not affect the shift. It is the mean
    // of the three kept points: y is (100 + 100 + 130) / 3 = 110, where the middle of the extent
    // would be 115.
    std::vector<DxfEntity> far = {Pt(500000, 100, 10), Pt(500010, 100, 20), Pt(500020, 130, 30),
                                  kxvtest::Entity(DxfEntityType::Line, "L", 1, {{500000, 100, 0}, {500001, 101, 0}})};
    params.dropZeroZ = true;
    MeshPlan plan = MB::Plan(far, params);
    ASSERT_EQ(plan.error, 0);
    EXPECT_TRUE(plan.shifted);
    EXPECT_DOUBLE_EQ(plan.shift.x, 500010);
    EXPECT_DOUBLE_EQ(plan.shift.y, 110);
    EXPECT_DOUBLE_EQ(plan.shift.z, 20);
    EXPECT_DOUBLE_EQ(plan.singles[0].x, -10);
    EXPECT_DOUBLE_EQ(plan.singles[2].y, 20);
    // Dropped points are shifted as well, so they share the kept points' coordinates: 500000 -
    // 500010 = -10.
    EXPECT_DOUBLE_EQ(plan.dropped[0].x, -10);
    EXPECT_DOUBLE_EQ(plan.samples[0].second.x, -10);
    EXPECT_EQ(plan.samples[0].first.x, 500000);
    // The Survey Point to write is the shift negated, because survey zero now lies that far from
    // the project origin.
    Trv::MeshPoint sp = MB::SurveyPointToWrite(plan);
    EXPECT_DOUBLE_EQ(sp.x, -500010);
    EXPECT_DOUBLE_EQ(sp.z, -20);
    EXPECT_FALSE(plan.swapHint);

    std::vector<DxfEntity> near = {Pt(90000, 0, 1), Pt(90001, 0, 1), Pt(90000, 1, 1)};
    MeshPlan stays = MB::Plan(near, MeshBuildParams());
    EXPECT_FALSE(stays.shifted);
    EXPECT_EQ(stays.singles[0].x, 90000);
    sp = MB::SurveyPointToWrite(stays);
    EXPECT_EQ(sp.x, 0);
    EXPECT_EQ(sp.y, 0);
}

TEST(MeshPlan, FarSurveysFailOffsetAndSurveyPointPlacement)
{
    MeshBuildParams params;
    params.placement = Trv::kPlaceOffset;
    params.offsetX = 120000;
    std::vector<DxfEntity> entities = {Pt(0.4, 0, 1), Pt(-1, 0, 1), Pt(0, 1, 1)};
    MeshPlan plan = MB::Plan(entities, params);
    EXPECT_TRUE(plan.tooFar);
    EXPECT_EQ(plan.error, APIERR_BADPOLY);
    EXPECT_EQ(plan.maxAbsXY.x, 120000.4);
    EXPECT_EQ(plan.errorText,
              "After the offset the survey is still about 120 km from the origin. Check the X and Y values.");

    SetFrame(90, 10, 20, 0);
    params = MeshBuildParams();
    params.placement = Trv::kPlaceSurveyPoint;
    // The mean of these points is (650001, 5200001), and the advice in the message is that mean
    // negated: a Survey Point there brings the middle of the survey to the origin.
    std::vector<DxfEntity> utm = {Pt(650000.4, 5200000, 1), Pt(650001.6, 5200000, 1), Pt(650001, 5200003, 1)};
    plan = MB::Plan(utm, params);
    EXPECT_TRUE(plan.tooFar);
    EXPECT_EQ(plan.errorText, "With the project's Survey Point the survey stays about 5200 km from the origin. "
                              "Set the Survey Point's Easting and Northing to about -650001 and -5200001 "
                              "(Location Settings), or use Automatic or Offset placement.");
    // The plan still carries its points for the dialog to draw.
    EXPECT_EQ(plan.singles.size(), 3u);
    EXPECT_FALSE(plan.shifted);
}

TEST(MeshPlan, SurveyPointPlacementTurnsByProjectNorth)
{
    // Project North at 80° turns the survey by 80 - 90 = -10°. Survey zero lands on the Survey
    // Point (1000, 2000, 50), so a height of 1 becomes 51.
    SetFrame(80, 1000, 2000, 50);
    // With the transformation unreadable, turn and origin come from Project North and the Survey
    // Point instead.
    HostApp::FailCall("ACAPI_SurveyPoint_GetSurveyPointTransformation", APIERR_GENERAL, {"", 0, -1});
    MeshBuildParams params;
    params.placement = Trv::kPlaceSurveyPoint;
    std::vector<DxfEntity> entities = {Pt(0, 0, 1), Pt(10, 0, 2), Pt(0, 10, 3)};
    MeshPlan plan = MB::Plan(entities, params);
    ASSERT_EQ(plan.error, 0);
    EXPECT_NEAR(plan.turn, Radians(-10), 1e-12);
    EXPECT_TRUE(plan.rotated);
    EXPECT_FALSE(plan.usesTransformation);
    EXPECT_EQ(plan.singles[0].x, 1000);
    EXPECT_EQ(plan.singles[0].y, 2000);
    EXPECT_EQ(plan.singles[0].z, 51);
    // Survey east turned clockwise by 10°.
    EXPECT_EQ(plan.singles[1].x, MB::R3(1000 + 10 * std::cos(Radians(-10))));
    EXPECT_EQ(plan.singles[1].y, MB::R3(2000 + 10 * std::sin(Radians(-10))));
    EXPECT_NEAR(plan.givenOffset.x, plan.frame.surveyPointInPlan.x, 1e-9);
    EXPECT_FALSE(MB::ReplacesSurveyPoint(plan));
    // Transform places a file point the same way, without a layer.
    Trv::MeshPoint t = MB::Transform(entities[1].points[0], false, plan);
    EXPECT_EQ(t.x, plan.singles[1].x);
    EXPECT_EQ(t.layerIndex, -1);
}

TEST(MeshPlan, SurveyPointPlacementUsesAnAgreeingTransformationQuietly)
{
    SetFrame(120, 300, 400, 10);
    double t = MB::TurnOf(Radians(120));
    // The matrix below has three rows of four and leads from plan to survey, the inverse of the
    // placing. Its last column makes plan (300.0005, 400, 10) map to survey zero.
    double c = std::cos(t), s = std::sin(t);
    // Agrees with the frame to within the tolerances (0.5 mm off in plan).
    HostApp::OverrideSurveyPointTransformation(
        {c, s, 0, -(c * 300.0005 + s * 400), -s, c, 0, s * 300.0005 - c * 400, 0, 0, 1, -10});
    MeshBuildParams params;
    params.placement = Trv::kPlaceSurveyPoint;
    MeshPlan plan = MB::Plan({Pt(0, 0, 0), Pt(5, 0, 0), Pt(0, 5, 0)}, params);
    EXPECT_TRUE(plan.usesTransformation);
    // The transformation's 300.0005 is used, not the frame's 300: agreement only spares the
    // report.
    EXPECT_NEAR(plan.offset.x, 300.0005, 1e-9);
    EXPECT_EQ(plan.cosTurn, c);
    EXPECT_TRUE(HostApp::ReportLines().empty());
}

TEST(MeshPlan, DifferingTransformationIsReportedOnceAndWins)
{
    SetFrame(90, 100, 200, 3);
    HostApp::OverrideSurveyPointTransformation({1, 0, 0, -150, 0, 1, 0, -200, 0, 0, 1, -3});
    MeshBuildParams params;
    params.placement = Trv::kPlaceSurveyPoint;
    std::vector<DxfEntity> entities = {Pt(0, 0, 0), Pt(5, 0, 0), Pt(0, 5, 0)};
    MeshPlan plan;
    // The same disagreement is met three times, but just one line may reach the report.
    for (int i = 0; i < 3; ++i)
        plan = MB::Plan(entities, params);
    EXPECT_EQ(plan.singles[0].x, 150);
    EXPECT_EQ(plan.singles[0].z, 3);
    auto lines = HostApp::ReportLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text,
              "MeshBuilder: Survey Point transformation (turn 0.000000000, origin 150.000 200.000 3.000) "
              "differs from Project North and the Survey Point (turn 0.000000000, origin 100.000 200.000 "
              "3.000) - placing with the transformation in plan");
    // The plan follows the transformation to x = 150 while the project's Survey Point stays at
    // 100.
    EXPECT_TRUE(MB::ReplacesSurveyPoint(plan));
}

TEST(MeshPlan, ATransformationOffInTurnOrElevationAloneIsReportedToo)
{
    const double t = Radians(0.01);  // beyond the turn's tolerance
    // Each case is off in one quantity. The turn case recomputes the last column so that plan
    // (100, 200) still maps to survey zero; the elevation case is 2 mm off.
    const struct {
        const char* name;
        std::array<double, 12> m;
        const char* turnAndOrigin;  // of the transformation, as reported
    } cases[] = {
        {"turn",
         {std::cos(t), std::sin(t), 0, -100 * std::cos(t) - 200 * std::sin(t), -std::sin(t), std::cos(t), 0,
          100 * std::sin(t) - 200 * std::cos(t), 0, 0, 1, -3},
         "turn 0.000174533, origin 100.000 200.000 3.000"},
        {"elevation",
         {1, 0, 0, -100, 0, 1, 0, -200, 0, 0, 1, -3.002},
         "turn 0.000000000, origin 100.000 200.000 3.002"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Report lines pile up over the cases, so the count before the call is the baseline.
        const std::size_t before = HostApp::ReportLines().size();
        SetFrame(90, 100, 200, 3);
        HostApp::OverrideSurveyPointTransformation(c.m);
        MeshBuildParams params;
        params.placement = Trv::kPlaceSurveyPoint;
        MB::Plan({Pt(0, 0, 0), Pt(5, 0, 0), Pt(0, 5, 0)}, params);
        const auto lines = HostApp::ReportLines();
        ASSERT_EQ(lines.size(), before + 1);
        EXPECT_EQ(lines.back().text, std::string("MeshBuilder: Survey Point transformation (") + c.turnAndOrigin +
                                         ") differs from Project North and the Survey Point (turn 0.000000000, origin "
                                         "100.000 200.000 3.000) - placing with the transformation in plan");
    }
}

TEST(MeshPlan, SwapHintWhenXAndYAreExchanged)
{
    MeshBuildParams params;
    params.placement = Trv::kPlaceOffset;
    // The offsets suit x near 5200000 and y near 650000. Read as it stands, the file lands near
    // (-4550000, 4550000); with X and Y exchanged it lands within about 100 of the origin, and
    // this contrast raises the hint.
    params.offsetX = -5200000;
    params.offsetY = -650000;
    // The file's X holds the Northing and its Y the Easting.
    std::vector<DxfEntity> swapped = {Pt(650000, 5200000, 1), Pt(650100, 5200000, 1), Pt(650000, 5200100, 1)};
    MeshPlan plan = MB::Plan(swapped, params);
    EXPECT_TRUE(plan.swapHint);
    EXPECT_GT(plan.centreDistance, 1000);
    EXPECT_LT(plan.swappedDistance, 1000);
    params.swapXY = true;
    plan = MB::Plan(swapped, params);
    EXPECT_FALSE(plan.swapHint);
    EXPECT_FALSE(plan.tooFar);
    EXPECT_EQ(plan.singles[0].x, 0);
    // Samples hold survey coordinates after the exchange, so this x is the file's y.
    EXPECT_EQ(plan.samples[0].first.x, 5200000);
}

TEST(MeshPlan, HeightFencesAndKeepsZ)
{
    std::vector<DxfEntity> entities = {Pt(0, 0, 1), Pt(0, 0, 2), Pt(0, 0, 3)};
    double low = 0, high = 0;
    // Three heights are too few for fences, and infinite bounds exclude nothing.
    MB::FileZBounds(entities, false, low, high);
    EXPECT_TRUE(std::isinf(low) && low < 0);
    EXPECT_TRUE(std::isinf(high) && high > 0);
    entities.push_back(Pt(0, 0, 1000));
    entities.push_back(Pt(0, 0, 4));
    entities.push_back(Pt(0, 0, 0));
    // Here z = 0 is left out. The heights 1, 2, 3, 4 and 1000 have quartiles 2 and 4, and the
    // bounds match these moved out by five times their spread of 2: 2 - 10 = -8 and 4 + 10 = 14.
    MB::FileZBounds(entities, true, low, high);
    EXPECT_EQ(low, -8);
    EXPECT_EQ(high, 14);
    // Equal heights have no spread to build a fence from, so the bound stays infinite instead of
    // closing in on 2.
    std::vector<DxfEntity> flat = {Pt(0, 0, 2), Pt(0, 0, 2), Pt(0, 0, 2), Pt(0, 0, 2)};
    MB::FileZBounds(flat, true, low, high);
    EXPECT_TRUE(std::isinf(high));

    MeshBuildParams params;
    params.dropZeroZ = true;
    params.dropOutliers = true;
    params.zLow = -8;
    params.zHigh = 14;
    EXPECT_TRUE(MB::KeepsZ(1000, params));  // fences apply only with boundsFromFile
    params.boundsFromFile = true;
    EXPECT_FALSE(MB::KeepsZ(1000, params));
    EXPECT_FALSE(MB::KeepsZ(-8.5, params));
    // A height on the fence is kept. Zero lies inside the fences and still goes, because of
    // dropZeroZ.
    EXPECT_TRUE(MB::KeepsZ(14, params));
    EXPECT_FALSE(MB::KeepsZ(0, params));
    // All six points stand on (0, 0), yet the four kept ones are counted one by one: coincident
    // points are not merged here.
    MeshPlan plan = MB::Plan(entities, params);
    EXPECT_EQ(plan.droppedOutliers, 1);
    EXPECT_EQ(plan.droppedZeroZ, 1);
    EXPECT_EQ(plan.pointCount, 4);
}

TEST(MeshPlan, SurveyPointQueries)
{
    // A Survey Point 0.4 mm from the origin counts as lying there, so the offset of 50 replaces
    // nothing.
    SetFrame(90, 0.0004, 0, 0);
    MeshBuildParams params;
    params.placement = Trv::kPlaceOffset;
    params.offsetX = 50;
    std::vector<DxfEntity> entities = {Pt(0, 0, 1), Pt(10, 0, 1), Pt(0, 10, 1)};
    MeshPlan plan = MB::Plan(entities, params);
    EXPECT_FALSE(MB::ReplacesSurveyPoint(plan));
    // Now the Survey Point matches the offset in plan. Half a millimetre of height counts as
    // equal, two millimetres do not.
    SetFrame(90, 50, 0, 0.0005);
    EXPECT_FALSE(MB::ReplacesSurveyPoint(MB::Plan(entities, params)));
    SetFrame(90, 50, 0, 0.002);
    EXPECT_TRUE(MB::ReplacesSurveyPoint(MB::Plan(entities, params)));
    HostApp::FailCall("ACAPI_GeoLocation_GetGeoLocation", APIERR_GENERAL);
    MeshPlan unread = MB::Plan(entities, params);
    EXPECT_FALSE(unread.frameRead);
    EXPECT_FALSE(MB::ReplacesSurveyPoint(unread));
}

TEST(MeshPlan, SurveyCoordinatesSnapToTheFileWithinACentimetre)
{
    SetFrame(60, 1000, 2000, 100);
    MeshBuildParams params;
    params.placement = Trv::kPlaceSurveyPoint;
    params.swapXY = true;
    std::vector<DxfEntity> entities = {Pt(10.0004, 20.0004, 5.0004, 0), Pt(30, 40, 6, 0), Pt(50, 60, 7, 1)};
    MeshPlan plan = MB::Plan(entities, params);
    ASSERT_EQ(plan.error, 0);
    // Works back from a planned point. A file point found there on the same layer supplies its own
    // numbers, which is why exact comparison holds.
    Trv::MeshPoint back = MB::SurveyCoordinatesOf(entities, true, plan, plan.singles[0]);
    EXPECT_EQ(back.x, 20.0004);  // file y first: swapped order
    EXPECT_EQ(back.y, 10.0004);
    EXPECT_EQ(back.z, 5.0004);
    EXPECT_EQ(back.layerIndex, 0);
    // The same spot on another layer does not snap.
    Trv::MeshPoint other = plan.singles[0];
    other.layerIndex = 1;
    back = MB::SurveyCoordinatesOf(entities, true, plan, other);
    // Without a match, undoing the placement comes within 2 mm of the file's value but does not
    // return the same number.
    EXPECT_NEAR(back.x, 20.0004, 0.002);
    EXPECT_NE(back.x, 20.0004);
}

}  // namespace
