#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include <array>
#include <cmath>

#include "api/ACAPinc.h"
#include "app/Host.h"
#include "support/DxfEntities.h"
#include "trv/MeshBuild.h"

namespace {

using Trv::DxfEntity;
using Trv::DxfEntityType;
using Trv::MeshBuildParams;
using Trv::MeshBuildResult;
namespace MB = Trv::MeshBuilder;

DxfEntity Pt(double x, double y, double z) { return kxvtest::Entity(DxfEntityType::Point, "Points", 0, {{x, y, z}}); }

// A 10 x 10 m square with a point in the middle.
std::vector<DxfEntity> Square() { return {Pt(0, 0, 1), Pt(10, 0, 2), Pt(10, 10, 3), Pt(0, 10, 4), Pt(5, 5, 9)}; }

// A U-shaped survey on a 2 m grid whose 12 x 12 m bay the hull bridges.
std::vector<DxfEntity> Bay()
{
    std::vector<DxfEntity> out;
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j)
            if (!(i >= 3 && i <= 7 && j >= 5))
                out.push_back(Pt(i * 2 + (j % 2) * 0.003, j * 2 + (i % 3) * 0.002, 100 + i));
    return out;
}

bool HasReport(const std::string& prefix)
{
    for (const auto& line : HostApp::ReportLines())
        if (line.text.rfind(prefix, 0) == 0)
            return true;
    return false;
}

}  // namespace

TEST(MeshBuild, MeshFromASquareAndTheResultText)
{
    const MeshBuildResult r = MB::Build(Square(), MeshBuildParams{});
    ASSERT_EQ(r.error, 0) << r.message;
    EXPECT_EQ(r.message, "Mesh created on the layer \u201cArchicad Layer\u201d.\n"
                         "5 survey points \u2192 4 on the boundary, 0 ridge lines, 1 single point.\n"
                         "Survey Point set to X 0.000, Y 0.000, Z 0.000.");
    EXPECT_EQ(r.points, 5);
    EXPECT_EQ(r.boundaryPoints, 4);
    EXPECT_EQ(r.singlePoints, 1);
    EXPECT_FALSE(r.trimmed);
    const auto meshes = HostApp::Meshes();
    ASSERT_EQ(meshes.size(), 1u);
    // Clockwise outline: the shoelace sum is negative.
    double twiceArea = 0;
    for (size_t i = 0; i + 1 < meshes[0].polygon.size(); ++i)
        twiceArea +=
            meshes[0].polygon[i].x * meshes[0].polygon[i + 1].y - meshes[0].polygon[i + 1].x * meshes[0].polygon[i].y;
    EXPECT_EQ(twiceArea, -200);
    ASSERT_EQ(meshes[0].levelLines.size(), 1u);
    EXPECT_EQ(meshes[0].levelLines[0][0].z, 9);
    EXPECT_EQ(HostApp::UndoSteps(), (std::vector<std::string>{"Terrivo - Create Mesh", "Terrivo - Set Survey Point"}));
}

TEST(MeshBuild, RefusedInputs)
{
    struct Case {
        const char* name;
        std::vector<DxfEntity> entities;
        int placement;
        GSErrCode error;
        const char* message;
    };
    const Case cases[] = {
        {"collinear ridge",
         {kxvtest::Entity(DxfEntityType::Polyline, "Ridge", 1, {{0, 0, 1}, {1, 1, 1}, {2, 2, 1}, {5, 5, 2}})},
         0,
         APIERR_BADPOLY,
         "All points are collinear, so they can't make a mesh polygon."},
        // As a survey writes them, so never quite on one line in floating
        // point; refused here rather than by the host.
        {"five on a line",
         {Pt(100.0, 200.0, 1), Pt(102.7, 203.3, 2), Pt(105.4, 206.6, 3), Pt(108.1, 209.9, 4), Pt(110.8, 213.2, 5)},
         0,
         APIERR_BADPOLY,
         "All points are collinear, so they can't make a mesh polygon."},
        {"a ridge line and points near it, Offset placement",
         {kxvtest::Entity(DxfEntityType::Polyline, "Ridge", 1, {{110.8, 213.2, 5}, {100.0004, 199.9997, 1}}),
          Pt(105.3997, 206.6004, 3), Pt(102.7, 203.3, 2)},
         Trv::kPlaceOffset,
         APIERR_BADPOLY,
         "All points are collinear, so they can't make a mesh polygon."},
        {"too few after the plan",
         {Pt(0, 0, 1), Pt(1, 0, 1)},
         0,
         APIERR_BADPOLY,
         "Not enough points after filtering (need at least 3)."},
        {"duplicates",
         {Pt(0, 0, 1), Pt(1, 0, 1), Pt(1, 0, 2)},
         0,
         APIERR_BADPOLY,
         "Not enough unique XY points after deduplication."},
    };
    for (const Case& c : cases) {
        MeshBuildParams params;
        params.ridgeLayers = {"Ridge"};
        params.placement = c.placement;
        const MeshBuildResult r = MB::Build(c.entities, params);
        EXPECT_EQ(r.error, c.error) << c.name;
        EXPECT_EQ(r.message, c.message) << c.name;
    }
    HostApp::FailCall("ACAPI_GeoLocation_GetGeoLocation", APIERR_GENERAL, {"", 0, -1});
    MeshBuildParams params;
    params.placement = Trv::kPlaceSurveyPoint;
    const MeshBuildResult r = MB::Build(Square(), params);
    EXPECT_EQ(r.error, APIERR_GENERAL);
    EXPECT_EQ(r.message, "Couldn't read the project's Survey Point. Use Automatic or Offset placement.");
    EXPECT_TRUE(HostApp::Meshes().empty());

    // The least that is not refused: three points whose hull is a triangle.
    HostApp::ClearFailures();
    const MeshBuildResult triangle = MB::Build({Pt(0, 0, 1), Pt(4, 0, 2), Pt(0, 3, 3)}, MeshBuildParams{});
    EXPECT_EQ(triangle.error, 0) << triangle.message;
    EXPECT_EQ(triangle.boundaryPoints, 3);
    ASSERT_EQ(HostApp::Meshes().size(), 1u);
    EXPECT_EQ(HostApp::Meshes()[0].polygon.size(), 4u);
}

TEST(MeshBuild, DuplicatesKeepRidgeVerticesAndTheFirstPoint)
{
    std::vector<DxfEntity> entities = Square();
    // Drawn right to left: the ridge's vertices are not in position order.
    entities.push_back(kxvtest::Entity(DxfEntityType::Line, "Ridge", 1, {{8, 7, 60}, {2, 3, 50}}));
    entities.push_back(Pt(2, 3, -1));  // on a ridge vertex: the ridge's height wins
    entities.push_back(Pt(6, 2, 7));
    entities.push_back(Pt(6, 2, 8));  // the first of two stays
    MeshBuildParams params;
    params.ridgeLayers = {"Ridge"};
    const MeshBuildResult r = MB::Build(entities, params);
    ASSERT_EQ(r.error, 0) << r.message;
    EXPECT_EQ(r.ridgeLines, 1);
    EXPECT_EQ(r.singlePoints, 2);  // (5, 5) and (6, 2)
    const auto mesh = HostApp::Meshes().at(0);
    ASSERT_EQ(mesh.levelLines.size(), 3u);
    EXPECT_EQ(mesh.levelLines[0][1].z, 50);
    EXPECT_EQ(mesh.levelLines[2][0].z, 7);
}

TEST(MeshBuild, TrimmedOutlineAndItsFallbacks)
{
    MeshBuildParams params;
    params.trim = true;
    params.maxEdge = 3;
    MeshBuildResult r = MB::Build(Bay(), params);
    ASSERT_EQ(r.error, 0) << r.message;
    EXPECT_TRUE(r.trimmed);
    EXPECT_NE(r.message.find(" on the boundary (empty bays trimmed), "), std::string::npos) << r.message;
    const auto polygon = HostApp::Meshes().at(0).polygon;
    EXPECT_EQ(polygon.size(), static_cast<size_t>(r.boundaryPoints) + 1);
    // Clockwise, as the hull outline: the shoelace sum is negative.
    double twiceArea = 0;
    for (size_t i = 0; i + 1 < polygon.size(); ++i)
        twiceArea += polygon[i].x * polygon[i + 1].y - polygon[i + 1].x * polygon[i].y;
    EXPECT_LT(twiceArea, 0);
    const int trimmedPoints = r.boundaryPoints;

    // Every survey point is on the trimmed outline or a level point, never
    // both; also with a ridge line inside, whose vertices come first.
    auto onOutlineOrLevel = [](const MeshBuildResult& built, size_t singles, const char* name) {
        const auto mesh = HostApp::Meshes().back();
        std::set<std::pair<double, double>> outline;
        for (const auto& c : mesh.polygon)
            outline.insert({c.x, c.y});
        size_t levelPoints = 0;
        for (const auto& line : mesh.levelLines) {
            if (line.size() != 1)
                continue;
            ++levelPoints;
            EXPECT_EQ(outline.count({line[0].c.x, line[0].c.y}), 0u) << name;
        }
        EXPECT_EQ(levelPoints, static_cast<size_t>(built.singlePoints)) << name;
        EXPECT_EQ(levelPoints + static_cast<size_t>(built.boundaryPoints), singles) << name;
    };
    onOutlineOrLevel(r, Bay().size(), "points alone");
    std::vector<DxfEntity> ridged = Bay();
    ridged.push_back(kxvtest::Entity(DxfEntityType::Line, "Ridge", 1, {{1.0, 3.0, 120}, {3.0, 9.0, 130}}));
    MeshBuildParams ridgeParams = params;
    ridgeParams.ridgeLayers = {"Ridge"};
    const MeshBuildResult withRidge = MB::Build(ridged, ridgeParams);
    ASSERT_EQ(withRidge.error, 0) << withRidge.message;
    EXPECT_TRUE(withRidge.trimmed);
    EXPECT_EQ(withRidge.ridgeLines, 1);
    onOutlineOrLevel(withRidge, Bay().size(), "with a ridge line");

    // The host refuses the trimmed outline once: the hull is placed instead.
    HostApp::FailCall("ACAPI_Element_Create", APIERR_BADPOLY, {"", 0, 1});
    r = MB::Build(Bay(), params);
    ASSERT_EQ(r.error, 0) << r.message;
    EXPECT_FALSE(r.trimmed);
    EXPECT_TRUE(r.hullFallback);
    EXPECT_LT(r.boundaryPoints, trimmedPoints);
    EXPECT_NE(r.message.find("\nArchicad didn\u2019t take the trimmed boundary, so the mesh has the full outline "
                             "(convex hull)."),
              std::string::npos);
    EXPECT_TRUE(HasReport("MeshBuilder: Archicad didn't accept the trimmed boundary (error -2130313111)"));

    // Refused twice: the hull attempt's code.
    HostApp::FailCall("ACAPI_Element_Create", APIERR_BADPOLY, {"", 0, 1});
    HostApp::FailCall("ACAPI_Element_Create", APIERR_GENERAL, {"", 0, 1});
    r = MB::Build(Bay(), params);
    EXPECT_EQ(r.error, APIERR_GENERAL);
    EXPECT_EQ(r.message, "Archicad couldn't create the mesh (error -2130313215). Nothing was changed.");
    EXPECT_EQ(HostApp::Meshes().size(), 3u);

    HostApp::FailCall("ACAPI_Element_Create", APIERR_BADPOLY, {"", 0, 2});
    r = MB::Build(Bay(), params);
    EXPECT_EQ(r.message, "Archicad couldn't create the mesh (error -2130313111): the boundary polygon is invalid, for "
                         "example because points overlap or lie on one line. Nothing was changed.");
}

TEST(MeshBuild, SurveyPointTexts)
{
    // Offset placement, north up: the Survey Point becomes the offset.
    MeshBuildParams params;
    params.placement = Trv::kPlaceOffset;
    params.offsetX = 10;
    params.offsetY = 20;
    params.offsetZ = 5;
    MeshBuildResult r = MB::Build(Square(), params);
    ASSERT_EQ(r.error, 0);
    EXPECT_EQ(HostApp::GeoLocation().surveyPointEasting, 10);
    EXPECT_EQ(HostApp::GeoLocation().surveyPointNorthing, 20);
    EXPECT_EQ(HostApp::GeoLocation().surveyPointElevation, 5);
    EXPECT_NE(r.message.find("\nSurvey Point set to X 10.000, Y 20.000, Z 5.000."), std::string::npos);
    EXPECT_EQ(r.message.find("It was"), std::string::npos);

    // Automatic placement over a Survey Point elsewhere replaces it and says so.
    params = MeshBuildParams{};
    r = MB::Build(Square(), params);
    EXPECT_NE(r.message.find("\nSurvey Point set to X 0.000, Y 0.000, Z 0.000.\nIt was X 10.000, Y 20.000, Z 5.000 "
                             "before; Undo doesn\u2019t bring that back."),
              std::string::npos)
        << r.message;

    // A Survey Point transformation that maps the mesh 5 m off the survey: said
    // in the result and in the report window.
    HostApp::OverrideSurveyPointTransformation({1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0});
    r = MB::Build(Square(), params);
    HostApp::ClearSurveyPointTransformationOverride();
    EXPECT_NE(r.message.find("\nCheck the Survey Point in Location Settings: it maps the mesh back to the survey "
                             "coordinates 5.000 m off."),
              std::string::npos)
        << r.message;
    EXPECT_TRUE(HasReport("MeshBuilder: the Survey Point maps the mesh back to the survey 5.000 m off"));

    // Locked and the unlock refused: written again all the same, which the lock
    // refuses; the Mesh stays, the user sets it by hand.
    API_GeoLocation geo = HostApp::GeoLocation();
    geo.surveyPointEasting = 1;
    HostApp::SetGeoLocation(geo);
    HostApp::LockSurveyPoint(true);
    HostApp::FailCall("ACAPI_SurveyPoint_SetSurveyPointLocked", APIERR_NOACCESSRIGHT);
    const size_t before = HostApp::Meshes().size();
    r = MB::Build(Square(), params);
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(HostApp::Meshes().size(), before + 1);
    EXPECT_EQ(r.message, "Mesh created on the layer \u201cArchicad Layer\u201d, but the Survey Point couldn't be moved "
                         "(error -2130313009). Set it by hand to X 0.000, Y 0.000, Z 0.000.");
}

TEST(MeshBuild, RotatedProjectAndUnknownLayer)
{
    API_GeoLocation geo;
    geo.projectNorth = 0;  // east up: the survey turns by -90°
    HostApp::SetGeoLocation(geo);
    HostApp::FailCall("ACAPI_Attribute_Get", APIERR_BADINDEX);
    MeshBuildParams params;
    params.placement = Trv::kPlaceOffset;
    params.offsetX = 10;
    const MeshBuildResult r = MB::Build(Square(), params);
    ASSERT_EQ(r.error, 0) << r.message;
    EXPECT_EQ(r.layer, "unknown");
    EXPECT_EQ(r.message.rfind("Mesh created on the layer \u201cunknown\u201d.\n", 0), 0u);
    // An offset of 10 east in the survey is 10 down the plan once turned: the
    // values written, as Location Settings shows them.
    EXPECT_NE(r.message.find("\nSurvey Point set to Easting 0.000, Northing \u221210.000, Elevation 0.000 "
                             "(Location Settings, Project North 0\u00b0)."),
              std::string::npos)
        << r.message;
}

TEST(MeshBuild, ConvexHull)
{
    auto P = [](double x, double y) {
        Trv::MeshPoint p;
        p.x = x;
        p.y = y;
        return p;
    };
    EXPECT_EQ(MB::ConvexHull2D({P(0, 0), P(2, 0), P(1, 0), P(2, 2), P(0, 2), P(1, 1)}), (std::vector<int>{0, 1, 3, 4}));
    // Zero sorts between the negative and the positive coordinates.
    EXPECT_EQ(MB::ConvexHull2D({P(0, 1), P(-1, 0), P(0, -1), P(1, 0), P(0, 0)}), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_TRUE(MB::ConvexHull2D({P(0, 0), P(1, 1), P(2, 2)}).empty());
    EXPECT_TRUE(MB::ConvexHull2D({P(0, 0), P(1, 1)}).empty());
    // A point that is not a number (the reader never gives one) leaves no hull.
    EXPECT_TRUE(MB::ConvexHull2D({P(0, 0), P(NAN, 1), P(2, 0), P(0, 2)}).empty());

    // On a line once rounded to whole millimetres from the first point, as
    // the triangulation takes them: no hull, though floating point sees a
    // sliver. A millimetre off the line is a hull.
    const struct {
        const char* name;
        std::vector<Trv::MeshPoint> points;
        std::size_t split;  // of the two-list form: the first list's size
        bool onLine;
    } lines[] = {
        {"as a survey writes them", {P(100.0, 200.0), P(102.7, 203.3), P(105.4, 206.6), P(108.1, 209.9)}, 2, true},
        {"off by less than half a millimetre",
         {P(100.0, 200.0), P(102.7004, 203.2996), P(105.3997, 206.6004), P(110.8, 213.2)},
         0,
         true},
        {"on one millimetre but one", {P(3, 1), P(3.0004, 1.0004), P(5.5, 7.5), P(2.9996, 0.9996)}, 3, true},
        {"all on one millimetre", {P(3, 1), P(3.0004, 1.0004), P(2.9997, 0.9999)}, 1, true},
        {"along x", {P(10, 20), P(12.5, 20), P(15, 20.0004)}, 1, true},
        {"a millimetre off", {P(100.0, 200.0), P(102.7, 203.3), P(105.4, 206.601), P(108.1, 209.9)}, 4, false},
        {"a millimetre off, last", {P(100.0, 200.0), P(102.7, 203.3), P(108.1, 209.9), P(105.4, 206.599)}, 1, false},
        {"a millimetre off x", {P(10, 20), P(12.5, 20), P(15, 20.001)}, 1, false},
        // Beyond the grid's reach of the first point the grid cannot judge.
        {"beyond the grid", {P(0, 0), P(300000, 0), P(0, 300000)}, 1, false},
    };
    for (const auto& c : lines) {
        const auto split = c.points.begin() + static_cast<std::ptrdiff_t>(c.split);
        EXPECT_EQ(MB::ConvexHull2D(c.points).empty(), c.onLine) << c.name;
        EXPECT_EQ(MB::ConvexHull2D({c.points.begin(), split}, {split, c.points.end()}).empty(), c.onLine) << c.name;
    }

    // Leaving out the points inside the extreme points' octagon keeps
    // the hull of every kind of survey: scattered, on a grid with repeats and
    // collinear edges, all on a circle, along one diagonal band, and
    // scattered over a diamond and an L, which fill little of their bounding
    // boxes.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-500, 500);
    auto mm = [](double v) { return std::round(v * 1000) / 1000; };
    std::vector<std::vector<Trv::MeshPoint>> surveys(6);
    for (int i = 0; i < 3000; ++i) {
        surveys[0].push_back(P(mm(u(rng)), mm(u(rng))));
        surveys[1].push_back(P((i % 40) * 2.5, (i / 40 % 30) * 2.5));
        const double a = i * 0.0021;
        surveys[2].push_back(P(mm(300 * std::cos(a)), mm(300 * std::sin(a))));
        const double t = u(rng);
        surveys[3].push_back(P(mm(t), mm(t + u(rng) / 1000)));
        const double s = u(rng), d = u(rng);
        surveys[4].push_back(P(mm((s + d) / 2), mm((s - d) / 2)));
        const double along = u(rng), across = u(rng) / 10;
        surveys[5].push_back(i % 2 == 0 ? P(mm(along), mm(across)) : P(mm(across), mm(along)));
    }
    for (const auto& points : surveys) {
        // The plain monotone chain over every point, as positions.
        std::vector<std::pair<double, double>> xy;
        for (const auto& p : points)
            xy.emplace_back(p.x, p.y);
        std::sort(xy.begin(), xy.end());
        xy.erase(std::unique(xy.begin(), xy.end()), xy.end());
        auto cross = [](auto a, auto b, auto c) {
            return (b.first - a.first) * (c.second - a.second) - (b.second - a.second) * (c.first - a.first);
        };
        std::vector<std::pair<double, double>> chain;
        for (int pass = 0; pass < 2; ++pass) {
            const std::size_t floor = chain.size();
            for (std::size_t k = 0; k < xy.size(); ++k) {
                const auto& q = pass == 0 ? xy[k] : xy[xy.size() - 1 - k];
                while (chain.size() >= floor + 2 && !(cross(chain[chain.size() - 2], chain.back(), q) > 0))
                    chain.pop_back();
                chain.push_back(q);
            }
            chain.pop_back();
        }
        std::vector<std::pair<double, double>> hull;
        for (int i : MB::ConvexHull2D(points))
            hull.emplace_back(points[static_cast<std::size_t>(i)].x, points[static_cast<std::size_t>(i)].y);
        EXPECT_EQ(hull, chain);
        // The points split into two lists give the same indices.
        const auto split = points.begin() + static_cast<std::ptrdiff_t>(points.size() / 3);
        EXPECT_EQ(MB::ConvexHull2D({points.begin(), split}, {split, points.end()}), MB::ConvexHull2D(points));
    }
}
