/*
 * Runs the whole job from a survey path and ridge layer names to a placed mesh, and checks both
 * the returned result and the state left in the host. The second test expects no meshes at all, so
 * it relies on the host starting empty.
 */
#include <gtest/gtest.h>

#include "api/ACAPinc.h"
#include "app/Host.h"
#include "support/TempDir.h"
#include "trv/MainJob.h"

TEST(MainJob, MakesTheMeshFromTheSampleSurvey)
{
    const Trv::MeshBuildResult r =
        Trv::RunMainJob(std::string(KXV_RESOURCES_DIR) + "/terrivo/sample-survey.dxf", {"RIDGES"});
    ASSERT_EQ(r.error, 0) << r.message;
    EXPECT_TRUE(r.trimmed) << r.message;
    EXPECT_EQ(r.ridgeLines, 2);
    EXPECT_GT(r.points, 2000);
    // Searching backwards from position 0 can match only there, so this tests how the message
    // starts.
    EXPECT_EQ(r.message.rfind("Mesh created on the layer \u201cArchicad Layer\u201d.\n", 0), 0u) << r.message;
    EXPECT_EQ(HostApp::UndoSteps(), (std::vector<std::string>{"Terrivo - Create Mesh", "Terrivo - Set Survey Point"}));
    // Automatic placement moved the survey from its national coordinates to
    // the origin; the Survey Point is the plan position of the survey's origin.
    const API_GeoLocation geo = HostApp::GeoLocation();
    // The survey moved to the origin, so its own origin now lies equally far the other way, hence
    // the negative values.
    EXPECT_NEAR(geo.surveyPointEasting, -2600120, 30);
    EXPECT_NEAR(geo.surveyPointNorthing, -1200080, 30);
    EXPECT_EQ(r.message.find("Check the Survey Point"), std::string::npos) << r.message;
    const auto meshes = HostApp::Meshes();
    ASSERT_EQ(meshes.size(), 1u);
    for (const API_Coord& c : meshes[0].polygon) {
        EXPECT_LT(std::abs(c.x), 200);
        EXPECT_LT(std::abs(c.y), 200);
    }
}

TEST(MainJob, UnreadableSurvey)
{
    kxvtest::TempDir dir;
    // The folder "gone" is not created, so opening the file must fail.
    const std::string missing = dir / "gone/survey.dxf";
    const Trv::MeshBuildResult r = Trv::RunMainJob(missing, {});
    EXPECT_EQ(r.error, APIERR_GENERAL);
    EXPECT_EQ(r.message, "Couldn't open the survey \u201c" + missing + "\u201d.");
    EXPECT_TRUE(HostApp::Meshes().empty());
}
