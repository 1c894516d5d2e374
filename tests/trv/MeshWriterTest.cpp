/*
 * Checks the writing side of a mesh: CreateMeshElement turns a boundary, level lines and level
 * points into one host element, while SetSurveyPoint and SurveyPointError write and verify the
 * project's Survey Point. The tests run against a host that records what it is given, so they
 * compare stored meshes, undo steps, the call journal and report lines with the input. Failures
 * are injected by host function name before the call under test, and records build up within a
 * test.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "api/ACAPinc.h"
#include "app/Host.h"
#include "trv/MeshWriter.h"

namespace {

namespace MB = Trv::MeshBuilder;
using Trv::MeshPoint;

MeshPoint P(double x, double y, double z)
{
    MeshPoint p;
    p.x = x;
    p.y = y;
    p.z = z;
    return p;
}

const std::vector<MeshPoint> kTriangle = {P(0, 0, 1), P(0, 10, 2), P(10, 0, 3)};  // clockwise

// The whole line must match, so a changed code or word in a message fails the test.
bool HasReport(const std::string& text)
{
    for (const auto& line : HostApp::ReportLines())
        if (line.text == text)
            return true;
    return false;
}

// With start position 0, rfind can match only at the beginning, which makes this a prefix test.
int Count(const std::vector<std::string>& lines, const std::string& prefix)
{
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

}  // namespace

TEST(MeshWriter, ThreePointMeshWithoutLevelLines)
{
    // The two empty level lines must not leave empty sub-lines in the element.
    ASSERT_EQ(MB::CreateMeshElement(kTriangle, {{}, {}}), 0);
    const auto meshes = HostApp::Meshes();
    ASSERT_EQ(meshes.size(), 1u);
    const HostApp::MeshRecord& m = meshes[0];
    // Three corners are stored as four: the first is repeated to close the ring, and its height
    // with it (1, 2, 3, 1). The clockwise order is kept.
    EXPECT_EQ(m.mesh.poly.nCoords, 4);
    EXPECT_EQ(m.mesh.poly.nSubPolys, 1);
    ASSERT_EQ(m.polygon.size(), 4u);
    EXPECT_EQ(m.polygon[3].x, m.polygon[0].x);
    EXPECT_EQ(m.polygon[3].y, m.polygon[0].y);
    EXPECT_EQ(m.heights, (std::vector<double>{1, 2, 3, 1}));
    EXPECT_EQ(m.mesh.levelLines.nSubLines, 0);
    EXPECT_EQ(m.mesh.levelLines.nCoords, 0);
    EXPECT_TRUE(m.levelLines.empty());
    EXPECT_EQ(m.mesh.skirt, APIMeshSkirt_SurfaceOnly);
    EXPECT_EQ(m.mesh.skirtLevel, 0);
    EXPECT_EQ(HostApp::UndoSteps(), std::vector<std::string>{"Terrivo - Create Mesh"});
}

TEST(MeshWriter, LevelLinesInOrder)
{
    const std::vector<std::vector<MeshPoint>> lines = {{P(1, 1, 5), P(2, 1, 6)},
                                                       {},
                                                       {P(3, 2, 7)},
                                                       {P(4, 1, 1), P(4, 2, 2), P(4, 3, 3)}};
    ASSERT_EQ(MB::CreateMeshElement(kTriangle, lines), 0);
    const HostApp::MeshRecord m = HostApp::Meshes().at(0);
    // The empty line vanishes and later ones move up, so levelLines[1] is the third input line.
    // The one-point line stays: 2 + 1 + 3 = 6 coordinates.
    EXPECT_EQ(m.mesh.levelLines.nSubLines, 3);
    EXPECT_EQ(m.mesh.levelLines.nCoords, 6);
    ASSERT_EQ(m.levelLines.size(), 3u);
    EXPECT_EQ(m.levelLines[0].size(), 2u);
    EXPECT_EQ(m.levelLines[1].size(), 1u);
    EXPECT_EQ(m.levelLines[2].size(), 3u);
    EXPECT_EQ(m.levelLines[2][1].z, 2);
    EXPECT_EQ(m.levelLines[1][0].c.x, 3);
}

// Level points follow the lines, one line each, in order; the skipped ones
// (first, inner, last) are left out.
TEST(MeshWriter, LevelPointsAfterTheLinesWithoutTheSkippedOnes)
{
    const std::vector<MeshPoint> points = {P(1, 1, 10), P(2, 1, 11), P(3, 1, 12), P(4, 1, 13), P(5, 1, 14)};
    ASSERT_EQ(MB::CreateMeshElement(kTriangle, {{P(1, 2, 5), P(2, 2, 6)}}, {points, {0, 2, 4}}), 0);
    const HostApp::MeshRecord m = HostApp::Meshes().at(0);
    // One line of two vertices plus points 1 and 3 gives 3 sub-lines and 2 + 1 + 1 = 4
    // coordinates.
    EXPECT_EQ(m.mesh.levelLines.nSubLines, 3);
    EXPECT_EQ(m.mesh.levelLines.nCoords, 4);
    ASSERT_EQ(m.levelLines.size(), 3u);
    ASSERT_EQ(m.levelLines[1].size(), 1u);
    ASSERT_EQ(m.levelLines[2].size(), 1u);
    EXPECT_EQ(m.levelLines[0][1].z, 6);
    EXPECT_EQ(m.levelLines[1][0].c.x, 2);
    EXPECT_EQ(m.levelLines[1][0].z, 11);
    EXPECT_EQ(m.levelLines[2][0].c.x, 4);
    EXPECT_EQ(m.levelLines[2][0].z, 13);
}

TEST(MeshWriter, ActiveStoryAndStoryFailure)
{
    HostApp::SetStories({{0, 0.0, "Ground"}, {1, 3.0, "First"}, {2, 6.0, "Second"}}, 2);
    ASSERT_EQ(MB::CreateMeshElement({P(0, 0, 101.25), P(0, 5, 100), P(5, 0, 100)}, {}), 0);
    HostApp::MeshRecord m = HostApp::Meshes().at(0);
    EXPECT_EQ(m.floorInd, 2);
    // The base level cancels the active story's 6.0, so heights are stored as given: 6 - 6 +
    // 101.25 = 101.25.
    EXPECT_DOUBLE_EQ(m.mesh.level, -6.0);
    EXPECT_EQ(m.heights[0], 101.25);  // above project zero: story level plus base level
    EXPECT_EQ(m.mesh.levelLinked, 0);

    // Losing the story settings is reported but does not stop the mesh, which becomes the second
    // one on record.
    HostApp::FailCall("ACAPI_ProjectSetting_GetStorySettings", APIERR_GENERAL);
    ASSERT_EQ(MB::CreateMeshElement(kTriangle, {}), 0);
    m = HostApp::Meshes().at(1);
    EXPECT_EQ(m.floorInd, 0);  // the Mesh tool's defaults
    EXPECT_EQ(m.mesh.level, 0);
    EXPECT_TRUE(HasReport("MeshBuilder: GetStorySettings failed - Mesh tool defaults kept for story and elevation"));
}

TEST(MeshWriter, FailuresCreateNothing)
{
    struct Case {
        const char* call;
        GSErrCode inject;
        int skip;  // host calls of that name let through first
        GSErrCode expected;
        const char* report;
    };
    const Case cases[] = {
        {"ACAPI_Element_GetDefaults", APIERR_GENERAL, 0, APIERR_GENERAL,
         "MeshBuilder: GetDefaults failed (-2130313215)"},
        {"BMAllocateHandle", APIERR_MEMFULL, 1, APIERR_MEMFULL, nullptr},  // after the story list
        {"BMAllocateHandle", APIERR_MEMFULL, 4, APIERR_MEMFULL, nullptr},  // a level-line block
        {"ACAPI_Element_Create", APIERR_BADPOLY, 0, APIERR_BADPOLY, nullptr},
    };
    for (const Case& c : cases) {
        // Removes the previous case's failure, so that only the current one can act.
        HostApp::ClearFailures();
        HostApp::FailCall(c.call, c.inject, {"", c.skip, 1});
        EXPECT_EQ(MB::CreateMeshElement(kTriangle, {{P(1, 1, 1)}}), c.expected) << c.call;
        if (c.report) {
            EXPECT_TRUE(HasReport(c.report)) << c.call;
        }
    }
    // A boundary the host refuses: crossing edges.
    HostApp::ClearFailures();
    // The edges (0, 0)-(10, 10) and (10, 0)-(0, 10) cross at (5, 5).
    EXPECT_EQ(MB::CreateMeshElement({P(0, 0, 0), P(10, 10, 0), P(10, 0, 0), P(0, 10, 0)}, {}), APIERR_BADPOLY);
    EXPECT_EQ(MB::CreateMeshElement({P(0, 0, 0), P(1, 1, 0)}, {}), APIERR_BADPOLY);
    // Checked after all the attempts: a failed one leaves neither an element nor an undo step.
    EXPECT_TRUE(HostApp::Meshes().empty());
    EXPECT_TRUE(HostApp::UndoSteps().empty());
}

TEST(MeshWriter, SurveyPointWriteAndLock)
{
    API_GeoLocation geo;
    // The latitude is not SetSurveyPoint's to change; it survives only if the rest of the location
    // is carried over into the write.
    geo.latitude = 47.5;
    HostApp::SetGeoLocation(geo);
    ASSERT_EQ(MB::SetSurveyPoint(10, 20, 5), 0);
    API_GeoLocation now = HostApp::GeoLocation();
    EXPECT_EQ(now.surveyPointEasting, 10);
    EXPECT_EQ(now.surveyPointNorthing, 20);
    EXPECT_EQ(now.surveyPointElevation, 5);
    EXPECT_EQ(now.latitude, 47.5);

    HostApp::LockSurveyPoint(true);
    // A locked Survey Point is unlocked, written and locked again. The journal shows one call each
    // way, and the lock calls add no undo step of their own.
    ASSERT_EQ(MB::SetSurveyPoint(11, 21, 6), 0);
    EXPECT_EQ(HostApp::GeoLocation().surveyPointEasting, 11);
    EXPECT_TRUE(HostApp::SurveyPointLocked());
    const auto journal = HostApp::Journal();
    EXPECT_EQ(Count(journal, "ACAPI_SurveyPoint_SetSurveyPointLocked false"), 1);
    EXPECT_EQ(Count(journal, "ACAPI_SurveyPoint_SetSurveyPointLocked true"), 1);
    EXPECT_EQ(HostApp::UndoSteps(),
              (std::vector<std::string>{"Terrivo - Set Survey Point", "Terrivo - Set Survey Point"}));

    // Unlock refused: written again all the same, locked again, and the second
    // write's answer (still not editable) is the result.
    HostApp::FailCall("ACAPI_SurveyPoint_SetSurveyPointLocked", APIERR_NOACCESSRIGHT);
    EXPECT_EQ(MB::SetSurveyPoint(12, 22, 7), APIERR_NOTEDITABLE);
    EXPECT_EQ(HostApp::GeoLocation().surveyPointEasting, 11);
    EXPECT_TRUE(HostApp::SurveyPointLocked());
    EXPECT_TRUE(HasReport("MeshBuilder: SetGeoLocation failed (" + std::to_string(APIERR_NOTEDITABLE) + ")"));

    // Not editable although not locked.
    HostApp::LockSurveyPoint(false);
    HostApp::FailCall("ACAPI_GeoLocation_SetGeoLocation", APIERR_NOTEDITABLE);
    EXPECT_EQ(MB::SetSurveyPoint(12, 22, 7), APIERR_NOTEDITABLE);

    HostApp::FailCall("ACAPI_GeoLocation_GetGeoLocation", APIERR_GENERAL);
    EXPECT_EQ(MB::SetSurveyPoint(12, 22, 7), APIERR_GENERAL);
    EXPECT_TRUE(HasReport("MeshBuilder: GetGeoLocation failed (-2130313215)"));
}

TEST(MeshWriter, SurveyPointErrorAndTolerance)
{
    Trv::MeshPlan plan;
    double tolerance = 0;
    // -1 stands for no measurement. Even without samples the tolerance is set, to its base of 2
    // mm.
    EXPECT_EQ(MB::SurveyPointError(plan, tolerance), -1);
    EXPECT_EQ(tolerance, 0.002);

    // Survey origin at plan (100, 200, 3), north up; samples 5 km out.
    API_GeoLocation geo;
    geo.surveyPointEasting = 100;
    geo.surveyPointNorthing = 200;
    geo.surveyPointElevation = 3;
    HostApp::SetGeoLocation(geo);
    // Each pair is a survey point, then its plan point. The first maps back to (3000.001, 4000,
    // 10), a miss of 0.001. The second is exact in plan but 0.01 too high, which goes to the
    // report and not into the result.
    plan.samples = {{P(3000, 4000, 10), P(3100.001, 4200, 13)}, {P(0, 0, 0), P(100, 200, 3.01)}};
    const double miss = MB::SurveyPointError(plan, tolerance);
    EXPECT_NEAR(miss, 0.001, 1e-9);
    // The first sample lies 5000 from survey zero; a millionth of that, 0.005, comes on top of the
    // base 0.002.
    EXPECT_NEAR(tolerance, 0.007, 1e-12);
    EXPECT_TRUE(HasReport("MeshBuilder: the Survey Point maps the mesh heights back 0.010 m off"));

    // A rotated plan gets the base tolerance alone, although the samples are just as far out.
    plan.rotated = true;
    MB::SurveyPointError(plan, tolerance);
    EXPECT_EQ(tolerance, 0.002);

    // An unreadable transformation also gives -1, so it cannot pass for a miss of zero.
    HostApp::FailCall("ACAPI_SurveyPoint_GetSurveyPointTransformation", APIERR_GENERAL);
    EXPECT_EQ(MB::SurveyPointError(plan, tolerance), -1);
}
