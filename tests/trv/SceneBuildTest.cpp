// Scenes made from real surveys through the engine, and both previews drawn
// from them: the project's sample survey (written by ezdxf) and every file of
// the DXF corpus.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <tuple>

#include "PreviewFixture.h"
#include "support/TempDir.h"
#include "trv/MeshBuild.h"
#include "trv/SceneBuild.h"
#include "trv/ui/TopView.h"
#include "trv/ui/View3D.h"

namespace {

namespace Art = Trv::DialogArt;
using NewDisplay::OpKind;

// Holds the checks that the tests share. ExpectConsistent compares a built scene with the parser
// and plan it came from, and DrawEverything renders a scene in each mode and appearance. A failed
// ASSERT inside either one only leaves that helper; the calling test carries on.
class SceneBuildTest : public kxvtest::DrawingTest {
protected:
    // Every index of the scene points into its list.
    static void ExpectConsistent(const Art::SurveyScene& s, const std::string& name)
    {
        const Art::PreviewScene& scene = s.scene;
        EXPECT_TRUE(scene.valid) << name;
        EXPECT_EQ(scene.points.size(), static_cast<std::size_t>(s.plan.pointCount)) << name;
        EXPECT_EQ(scene.ridgeLines.size(), s.plan.ridgeLines.size()) << name;
        EXPECT_EQ(scene.dropped.size(), s.plan.dropped.size()) << name;
        EXPECT_EQ(scene.layerNames, s.parser.layers) << name;
        EXPECT_EQ(scene.layerColors.size(), s.parser.layers.size()) << name;
        // Points that share a position are counted once, so the count equals the list's size only
        // when no position repeats.
        EXPECT_LE(scene.uniqueCount, static_cast<int>(scene.points.size())) << name;
        // The lines as drawn hold every point of the plan's lines, and the
        // hull is that of all points, lines' first, in the scene's order.
        std::size_t linePoints = 0, planLinePoints = 0;
        for (const auto& line : scene.ridgeLines)
            linePoints += line.size();
        for (const auto& line : s.plan.ridgeLines)
            planLinePoints += line.size();
        EXPECT_EQ(linePoints, planLinePoints) << name;
        std::vector<Trv::MeshPoint> all;
        for (const Art::ScenePoint& p : scene.points) {
            // Only x and y are copied, because the hull is taken in plan. The hull is a list of
            // indices, so it matches only if the points are passed in the scene's own order.
            Trv::MeshPoint m;
            m.x = p.x;
            m.y = p.y;
            all.push_back(m);
        }
        EXPECT_EQ(scene.hull, Trv::MeshBuilder::ConvexHull2D(all)) << name;
        // ASSERT stops at the first bad index, so a broken list gives one message and not one for
        // each entry.
        for (int i : scene.triangles)
            ASSERT_TRUE(i >= 0 && i < static_cast<int>(scene.vertices.size())) << name;
        for (int i : scene.ring)
            ASSERT_TRUE(i >= 0 && i < static_cast<int>(scene.vertices.size())) << name;
        EXPECT_EQ(scene.triangles.size() % 3, 0u) << name;
        // The share is a fraction and not a percentage; 1 is excluded because trimming may not
        // remove the whole surface.
        EXPECT_TRUE(scene.trimmedShare >= 0 && scene.trimmedShare < 1) << name;
        EXPECT_LE(scene.zMin, scene.zMax) << name;
    }

    // Both previews in every mode and both appearances; the number of texts drawn.
    static void DrawEverything(const Art::PreviewScene& scene)
    {
        for (bool dark : {false, true}) {
            const Art::Theme theme = ThemeOf(dark);
            for (short mode : {Art::kWireframe, Art::kHeightMap, Art::kShaded}) {
                Art::PreviewView view;
                view.mode = mode;
                // Index 0 would lie outside an empty layer list, so such a scene is drawn with no
                // highlight.
                view.highlightLayer = scene.layerNames.empty() ? -1 : 0;
                // New contexts for each combination keep texts recorded by an earlier drawing from
                // satisfying the checks below.
                NewDisplay::NativeContext top, solid;
                Art::DrawTopView(top, 420, 300, theme, scene, view);
                Art::Draw3DView(solid, 420, 300, theme, scene, view);
                ASSERT_FALSE(top.OpsOf(OpKind::Text).empty());
                ASSERT_FALSE(solid.OpsOf(OpKind::Text).empty());
            }
        }
    }
};

TEST_F(SceneBuildTest, SampleSurveyBecomesATrimmedSceneInItsOwnHeights)
{
    Art::SurveyScene s;
    Art::MakeSurveyScene(std::string(KXV_RESOURCES_DIR) + "/terrivo/sample-survey.dxf", {"RIDGES"}, s);
    ASSERT_TRUE(s.loaded);
    ExpectConsistent(s, "sample");
    // This is a reference, so the checks after the second trim see what TrimScene wrote into
    // s.scene.
    const Art::PreviewScene& scene = s.scene;
    EXPECT_EQ(scene.ridgeLines.size(), 2u);
    EXPECT_GE(scene.hull.size(), 3u);
    // The list holds three indices a triangle, so this asks for more than one triangle a point:
    // 100 points need over 300 indices.
    EXPECT_GT(scene.triangles.size(), 3 * scene.points.size());  // about two triangles a point
    // Trimming again (a slider move) replaces the kept triangles, never adds to them.
    const std::vector<int> kept = scene.triangles;
    // Only the switch is set here, so the equality below relies on the default limits keeping the
    // same triangles as the limits MakeSurveyScene trimmed with.
    Trv::Terrain::TrimSettings trim;
    trim.enabled = true;
    Art::TrimScene(s.surface, trim, s.outline, s.scene);
    EXPECT_EQ(scene.triangles, kept);
    // The neighbour's plot is cut out of the hull.
    EXPECT_TRUE(scene.trimmed);
    EXPECT_GT(scene.trimmedShare, 0.05);
    // Placed next to the origin, north up, yet heights quoted as the survey has them.
    EXPECT_LT(std::abs(scene.points[0].x), 200);
    EXPECT_NEAR(scene.northX, 0, 1e-12);
    EXPECT_NEAR(scene.northY, 1, 1e-12);
    // The height range below is taken from all parsed points, which is comparable with the scene's
    // only if none of them was dropped.
    ASSERT_TRUE(scene.dropped.empty());
    double low = 1e300, high = -1e300;
    for (const Trv::DxfPoint& p : s.parser.allPoints) {
        low = std::min(low, p.z);
        high = std::max(high, p.z);
    }
    // The points were moved in plan but their heights were not, so the range must match the file's
    // to within a millimetre.
    EXPECT_NEAR(scene.zMin, low, 1e-3);
    EXPECT_NEAR(scene.zMax, high, 1e-3);

    // Whole at zoom 1: every point is drawn as a marker in the Top view.
    const Art::Theme theme = ThemeOf(false);
    NewDisplay::NativeContext top;
    Art::DrawTopView(top, 420, 300, theme, scene, Art::PreviewView());
    // Each scene point gives one square, including points that share a position.
    EXPECT_EQ(Squares(top, 2.5).size(), scene.points.size());
    // Adding 0.5 before the cast rounds to the nearest whole percent: a share of 0.126 gives 13.1
    // and so 13.
    EXPECT_TRUE(HasText(top, "boundary, " +
                                 Art::FormatCount(static_cast<int>(scene.trimmedShare * 100 + 0.5)).ToUtf8() +
                                 "% trimmed"));
    Art::PreviewView shaded;
    shaded.mode = Art::kShaded;
    NewDisplay::NativeContext solid;
    Art::Draw3DView(solid, 420, 300, theme, scene, shaded);
    // Every kept triangle needs a polygon of its own; the view may draw others besides, so this is
    // a lower bound.
    EXPECT_GE(solid.Polygons().size(), scene.triangles.size() / 3);
    DrawEverything(scene);
}

// The dialog's 3D view keeps its surface order between redraws; through
// turns, stretches, modes, appearances and retrims it draws what a view
// drawn afresh draws.
TEST_F(SceneBuildTest, KeptThreeDViewDrawsAsAFreshOne)
{
    Art::SurveyScene s;
    Art::MakeSurveyScene(std::string(KXV_RESOURCES_DIR) + "/terrivo/sample-survey.dxf", {"RIDGES"}, s);
    ASSERT_TRUE(s.loaded);
    // The cache and the kept context live through all the steps below, while the view drawn for
    // comparison uses the overload without a cache and a new context each time.
    Art::View3DCache cache;
    NewDisplay::NativeContext kept;
    Art::PreviewView view;
    // The lambda captures by reference, so each call draws with the view and scene as the lines
    // before it left them.
    auto same = [&](const std::string& step) {
        // The step's text also picks the appearance: a name containing "dark" is drawn with the
        // dark theme.
        const Art::Theme theme = ThemeOf(step.find("dark") != std::string::npos);
        // This clears the polygons and texts of the previous step, but not the cache, whose reuse
        // is what the test is about.
        kept.Reset();
        Art::Draw3DView(kept, 420, 300, theme, s.scene, view, cache);
        NewDisplay::NativeContext fresh;
        Art::Draw3DView(fresh, 420, 300, theme, s.scene, view);
        const auto a = kept.Polygons();
        const auto b = fresh.Polygons();
        // The sizes must agree before the loop indexes both lists together.
        ASSERT_EQ(a.size(), b.size()) << step;
        // Polygons are compared place by place, because a later one paints over an earlier one and
        // the order is part of the picture.
        for (std::size_t i = 0; i < a.size(); ++i)
            ASSERT_TRUE(a[i].fill == b[i].fill && a[i].points == b[i].points) << step << " " << i;
        EXPECT_EQ(Texts(kept), Texts(fresh)) << step;
    };
    view.mode = Art::kShaded;
    same("shaded");
    // Nothing has changed since the last call, so this step covers drawing from an order that is
    // already kept.
    same("shaded again");
    // Four steps turn the view by 120 degrees, which changes which facets are in front.
    view.turnSteps = 4;
    same("turned");
    view.zScale = 3;
    same("stretched");
    view.zoom3d = 4;
    same("zoomed");
    view.mode = Art::kHeightMap;
    same("height map");
    same("height map dark");
    Trv::Terrain::TrimSettings trim;
    trim.enabled = true;
    // The shorter edge limit can change the triangle list while the view stays as it was, so an
    // order kept for the old triangles may not be reused.
    trim.maxEdge = 4;
    Art::TrimScene(s.surface, trim, s.outline, s.scene);
    same("retrimmed dark");
    view.mode = Art::kShaded;
    same("retrimmed shaded");
    // Filling again empties the triangle list until the next trim, so the kept order must not
    // bring the old facets back.
    Art::FillScene(s.parser, s.plan, s.scene, s.surface);
    same("refilled");
}

TEST_F(SceneBuildTest, ASceneRefilledWithASmallerSurveyHoldsNothingOfTheLargerOne)
{
    // The dialog refills one scene on every change, keeping its lists' memory.
    Art::SurveyScene large, small;
    Art::MakeSurveyScene(std::string(KXV_RESOURCES_DIR) + "/terrivo/sample-survey.dxf", {"RIDGES"}, large);
    Art::MakeSurveyScene(std::string(KXV_CORPUS_DIR) + "/dxf/leica_disto_s910_r12_points.dxf", {}, small);
    ASSERT_TRUE(large.loaded && small.loaded);
    // Leftovers can show only if the second survey is the shorter one, so the test insists on that
    // first.
    ASSERT_LT(small.scene.points.size(), large.scene.points.size());
    Art::PreviewScene& scene = large.scene;
    // The small survey's parser and plan are written into the scene and surface that still hold
    // the large one.
    Art::FillScene(small.parser, small.plan, scene, large.surface);
    EXPECT_TRUE(scene.triangles.empty()) << "the kept triangles come from the trim";
    Trv::Terrain::TrimSettings trim;
    // The settings come from the small survey, so that the result can be compared with the scene
    // built from it directly. The surface and outline passed on are still the large survey's
    // objects, so remains in either would show as well.
    trim.enabled = small.params.trim;
    trim.maxEdge = small.params.maxEdge;
    trim.minAngle = small.params.minAngle;
    Art::TrimScene(large.surface, trim, large.outline, scene);

    // Tuples supply the equality that EXPECT_EQ needs. The values are compared exactly, since both
    // scenes are computed from the same input.
    auto xyz = [](const std::vector<Art::ScenePoint>& points) {
        std::vector<std::tuple<double, double, double, int>> out;
        for (const Art::ScenePoint& p : points)
            out.emplace_back(p.x, p.y, p.z, p.layerIndex);
        return out;
    };
    const Art::PreviewScene& fresh = small.scene;
    EXPECT_EQ(xyz(scene.points), xyz(fresh.points));
    EXPECT_EQ(xyz(scene.vertices), xyz(fresh.vertices));
    EXPECT_EQ(scene.hull, fresh.hull);
    EXPECT_EQ(scene.triangles, fresh.triangles);
    EXPECT_EQ(scene.ring, fresh.ring);
    // The large survey had ridge lines and the small one has none, so any line found here would be
    // a leftover.
    EXPECT_TRUE(scene.ridgeLines.empty());
    EXPECT_EQ(scene.layerNames, fresh.layerNames);
    EXPECT_EQ(scene.uniqueCount, fresh.uniqueCount);
    EXPECT_EQ(scene.trimmed, fresh.trimmed);
}

TEST_F(SceneBuildTest, EveryCorpusFileGivesAConsistentSceneAndDraws)
{
    int loaded = 0;
    // The iterator throws if the folder is missing, and it gives the files in no fixed order, so
    // the failure messages carry the file's name.
    for (const auto& entry : std::filesystem::directory_iterator(std::string(KXV_CORPUS_DIR) + "/dxf")) {
        Art::SurveyScene s;
        Art::MakeSurveyScene(entry.path().string(), {}, s);
        // A file that does not load is skipped; the minimum count at the end keeps the test from
        // passing when too many are.
        if (!s.loaded)
            continue;
        ++loaded;
        const std::string name = entry.path().filename().string();
        ExpectConsistent(s, name);
        DrawEverything(s.scene);
    }
    EXPECT_GE(loaded, 20);
}

TEST_F(SceneBuildTest, TheDistinctCountComparesPlacedPositionsExactlyWhateverTheTriangulationMakesOfThem)
{
    // The last two values are the same for every point, so only x and y can tell two of them
    // apart.
    auto at = [](double x, double y) { return Trv::MeshPoint{x, y, 1.0, 0}; };
    struct Case {
        const char* name;
        std::vector<std::vector<Trv::MeshPoint>> lines;
        std::vector<Trv::MeshPoint> singles;
        int distinct;
    };
    // In the first case the singles add only (0, 3) and (2, 2) to the line's two positions,
    // because -0 equals 0, which makes 4. In the millimetre case 0.0011 and 0.0014 both round to
    // 0.001 and still count as two. Collinear points and lone points form no triangles, so the
    // count cannot come from a triangulation.
    const std::vector<Case> cases = {
        {"repeats among the singles and of a line's vertex, -0 and 0",
         {{at(0, 0), at(4, 0)}},
         {at(-0.0, 0), at(4, 0), at(0, 3), at(0, 3), at(2, 2), at(0, -0.0)},
         4},
        {"all on one line", {}, {at(0, 0), at(1, 1), at(2, 2), at(1, 1)}, 3},
        {"two positions only", {}, {at(0, 0), at(5, 5), at(5, 5)}, 2},
        {"farther apart than the grid reaches", {}, {at(0, 0), at(300000, 0), at(0, 7), at(300000, 0), at(2, 9)}, 4},
        {"two positions on one millimetre", {}, {at(0.0011, 0), at(0.0014, 0), at(0, 5), at(5, 5), at(0, 5)}, 4},
        {"a point on its own", {}, {at(3, 4)}, 1},
    };
    const Trv::DxfParser parser;
    for (const Case& c : cases) {
        Trv::MeshPlan plan;
        plan.ridgeLines = c.lines;
        plan.singles = c.singles;
        Art::PreviewScene scene;
        Trv::Terrain::Surface surface;
        Art::FillScene(parser, plan, scene, surface);
        EXPECT_EQ(scene.uniqueCount, c.distinct) << c.name;
        // Repeats stay in the point list even though they are counted once: the first case has 6
        // singles and 2 line points, so 8. A case holds at most one line, so its first is enough.
        EXPECT_EQ(scene.points.size(), c.singles.size() + (c.lines.empty() ? 0 : c.lines[0].size())) << c.name;
    }
}

TEST_F(SceneBuildTest, UnreadableFileGivesAnEmptyScene)
{
    Art::SurveyScene s;
    kxvtest::TempDir dir;
    // Nothing creates the subfolder or the file in the new directory, so opening it must fail.
    Art::MakeSurveyScene(dir / "gone/survey.dxf", {}, s);
    EXPECT_FALSE(s.loaded);
    EXPECT_FALSE(s.scene.valid);
    EXPECT_TRUE(s.scene.points.empty());
}

// A light speckle in the Shaded view is a facet that leans away from every
// neighbour it shares an edge with, at the Z scale the preview opens with.
// The sample's road edges lie on the hillside and make none.
TEST_F(SceneBuildTest, SampleSurveysRoadEdgesMakeNoFacetLeaningAwayFromItsNeighbours)
{
    Art::SurveyScene s;
    Art::MakeSurveyScene(std::string(KXV_RESOURCES_DIR) + "/terrivo/sample-survey.dxf", {"RIDGES"}, s);
    ASSERT_TRUE(s.loaded);
    const std::vector<Art::ScenePoint>& v = s.scene.vertices;
    const std::vector<int>& t = s.scene.triangles;
    // Heights are stretched before the normals are taken, so the angles below are those of the
    // surface as drawn. A slope of 0.1 becomes 0.36, which is about 20 degrees and no longer 6.
    const double zFactor = 3.6;
    std::vector<std::array<double, 3>> normal;
    std::map<std::pair<int, int>, std::vector<std::size_t>> byEdge;
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        const Art::ScenePoint &a = v[t[i]], &b = v[t[i + 1]], &c = v[t[i + 2]];
        const double ux = b.x - a.x, uy = b.y - a.y, uz = (b.z - a.z) * zFactor;
        const double wx = c.x - a.x, wy = c.y - a.y, wz = (c.z - a.z) * zFactor;
        // This is the cross product of two sides. Its direction depends on the winding, so
        // neighbours can be compared only if their triangles run the same way round.
        const double nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
        // The floor avoids dividing by zero for a triangle without area.
        const double len = std::max(std::sqrt(nx * nx + ny * ny + nz * nz), 1e-12);
        normal.push_back({nx / len, ny / len, nz / len});
        for (int k = 0; k < 3; ++k) {
            // Neighbours run along a shared edge in opposite directions, so the smaller index goes
            // first: 4 to 7 and 7 to 4 both become (4, 7). The value stored is the facet's number,
            // i / 3.
            const int p = t[i + k], q = t[i + (k + 1) % 3];
            byEdge[{std::min(p, q), std::max(p, q)}].push_back(i / 3);
        }
    }
    std::vector<int> near(normal.size(), 0), far(normal.size(), 0);
    for (const auto& [edge, pair] : byEdge) {
        // An edge on the rim of the trimmed surface belongs to one facet only and has no neighbour
        // to compare.
        if (pair.size() != 2)
            continue;
        const auto &m = normal[pair[0]], &n = normal[pair[1]];
        // The dot product of two unit normals is the cosine of the angle between them, so a value
        // below cos 12, about 0.978, means they lean more than 12 degrees apart.
        const bool apart = m[0] * n[0] + m[1] * n[1] + m[2] * n[2] < std::cos(12 * 3.14159265358979 / 180);
        // The edge counts for both of its facets, in far if they lean apart and in near if not.
        for (std::size_t f : pair)
            ++(apart ? far : near)[f];
    }
    const auto names = s.scene.layerNames;
    const int road = static_cast<int>(std::find(names.begin(), names.end(), "ROAD") - names.begin());
    int speckles = 0;
    for (std::size_t f = 0; f < normal.size(); ++f) {
        bool onRoad = false;
        // One corner on the layer is enough to make the facet a road facet.
        for (int k = 0; k < 3; ++k)
            onRoad = onRoad || v[t[3 * f + k]].layerIndex == road;
        // A speckle has no neighbour within 12 degrees and at least two beyond. Counts of 0 near
        // and 3 far qualify; 1 near and 2 far do not, and neither does a rim facet with a single
        // neighbour.
        if (onRoad && near[f] == 0 && far[f] >= 2)
            ++speckles;
    }
    EXPECT_EQ(speckles, 0);
}

}  // namespace
