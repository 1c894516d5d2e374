#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <random>

#include "TerrainChecks.h"
#include "trv/Surface.h"

using kxvtest::Pt;
using Trv::MeshPlan;
using Trv::MeshPoint;
using Trv::Terrain::Surface;
using Trv::Terrain::Triangulate;

namespace {

MeshPlan Singles(std::vector<MeshPoint> points)
{
    MeshPlan plan;
    plan.singles = std::move(points);
    return plan;
}

// The middle of every edge's squared length, each edge once, by a sort.
int64_t MiddleSquaredEdge(const Surface& s)
{
    std::vector<int64_t> squared;
    for (size_t h = 0; h < s.halfedges.size(); ++h) {
        if (s.halfedges[h] >= static_cast<int>(h))
            continue;
        const auto a = static_cast<size_t>(s.triangles[h]);
        const auto b = static_cast<size_t>(s.triangles[h % 3 == 2 ? h - 2 : h + 1]);
        const int64_t dx = s.xMm[b] - s.xMm[a], dy = s.yMm[b] - s.yMm[a];
        squared.push_back(dx * dx + dy * dy);
    }
    const auto mid = squared.begin() + static_cast<std::ptrdiff_t>(squared.size() / 2);
    std::nth_element(squared.begin(), mid, squared.end());
    return *mid;
}

}  // namespace

TEST(Triangulate, DegenerateSurveysStaySound)
{
    struct Case {
        const char* name;
        std::vector<MeshPoint> points;
    };
    std::vector<Case> cases;
    {
        Case c{"integer grid", {}};
        for (int i = 0; i < 30; ++i)
            for (int j = 0; j < 30; ++j)
                c.points.push_back(Pt(i, j));
        cases.push_back(c);
    }
    {
        Case c{"collinear rows", {}};
        for (int row = 0; row < 5; ++row)
            for (int i = 0; i < 40; ++i)
                c.points.push_back(Pt(i * 0.5, row * 7.0 + i * 0.001 * (row % 2)));
        cases.push_back(c);
    }
    {
        Case c{"one row and one point off it", {}};
        for (int i = 0; i < 50; ++i)
            c.points.push_back(Pt(i, 2 * i));
        c.points.push_back(Pt(10, 0));
        cases.push_back(c);
    }
    {
        const double r = 268435.456;
        Case c{"points at plus and minus 2^28 mm",
               {Pt(0, 0), Pt(r, 0), Pt(-r, 0), Pt(0, r), Pt(0, -r), Pt(r, r), Pt(-r, -r), Pt(r, -r), Pt(-r, r),
                Pt(1, 1), Pt(-0.001, 0.002)}};
        cases.push_back(c);
    }
    {
        Case c{"circle of 64 points with its centre", {Pt(0, 0)}};
        for (int k = 0; k < 64; ++k) {
            // Whole millimetres on a circle: 3-4-5 multiples keep many cocircular.
            const int q[8][2] = {{3, 4}, {4, 3}, {-3, 4}, {-4, 3}, {3, -4}, {4, -3}, {-3, -4}, {-4, -3}};
            c.points.push_back(Pt(q[k % 8][0] * (1 + k / 8), q[k % 8][1] * (1 + k / 8)));
        }
        cases.push_back(c);
    }
    {
        std::mt19937 rng(7);
        Case c{"clustered", {}};
        std::normal_distribution<double> d(0, 0.5);
        for (int k = 0; k < 2000; ++k)
            c.points.push_back(
                Pt(std::round((k % 10) * 30 + d(rng) * 1000) / 1000, std::round((k % 7) * 20 + d(rng) * 1000) / 1000));
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        const Surface s = Triangulate(Singles(c.points));
        EXPECT_TRUE(s.triangulated) << c.name;
        EXPECT_TRUE(kxvtest::SurfaceIsSound(s)) << c.name;
        EXPECT_EQ(s.constrained.size(), s.halfedges.size()) << c.name;
        EXPECT_EQ(s.crossed.size(), s.triangles.size() / 3) << c.name;
    }
}

TEST(Triangulate, DuplicatePositionsKeepTheFirstInInputOrder)
{
    MeshPlan plan;
    plan.ridgeLines = {{Pt(0, 0, 5), Pt(10, 0, 6)}};
    plan.singles = {Pt(10, 0, 99), Pt(0, 10, 7), Pt(-0.0, 10, 8), Pt(0.0, -0.0, 1)};
    const Surface s = Triangulate(plan);
    ASSERT_EQ(s.vertices.size(), 3u);
    EXPECT_EQ(s.vertices[1].z, 6);  // the ridge vertex wins over the single point
    EXPECT_EQ(s.vertices[2].z, 7);  // -0.0 and +0.0 are one position
    EXPECT_TRUE(s.triangulated);
}

TEST(Triangulate, ThreePoints)
{
    const Surface line = Triangulate(Singles({Pt(0, 0), Pt(1, 1), Pt(2, 2)}));
    EXPECT_TRUE(line.triangles.empty());
    EXPECT_FALSE(line.triangulated);
    EXPECT_FALSE(line.CanTrim());
    EXPECT_EQ(line.xMm.size(), 3u);

    const Surface s = Triangulate(Singles({Pt(0, 0), Pt(0, 4), Pt(3, 0)}));
    ASSERT_EQ(s.triangles.size(), 3u);
    EXPECT_TRUE(kxvtest::SurfaceIsSound(s));
    EXPECT_EQ(s.hull.size(), 3u);
    EXPECT_DOUBLE_EQ(s.medianEdge, 4.0);
    EXPECT_DOUBLE_EQ(s.maxEdge, 5.0);
    EXPECT_TRUE(s.triangulated);
    EXPECT_FALSE(s.CanTrim());

    EXPECT_TRUE(Triangulate(Singles({Pt(0, 0), Pt(1, 1)})).xMm.empty());
}

TEST(Triangulate, CocircularPointsAreNotFlipped)
{
    // A square: both diagonals are Delaunay; the sweep's choice stays.
    const Surface s = Triangulate(Singles({Pt(0, 0), Pt(1, 0), Pt(1, 1), Pt(0, 1)}));
    ASSERT_EQ(s.triangles.size(), 6u);
    EXPECT_TRUE(kxvtest::SurfaceIsSound(s));
    EXPECT_TRUE(s.triangulated);
}

TEST(Triangulate, GridRangeAndMillimetreCollisions)
{
    struct Case {
        const char* name;
        std::vector<MeshPoint> points;
        bool triangulated;
    };
    const Case cases[] = {
        {"2^28 mm on one axis", {Pt(5, 5), Pt(5 + 268435.456, 5), Pt(5, 6)}, true},
        {"one millimetre farther", {Pt(5, 5), Pt(5 + 268435.457, 5), Pt(5, 6)}, false},
        {"minus 2^28 mm", {Pt(0, 0), Pt(0, -268435.456), Pt(1, 0)}, true},
        {"0.3 mm apart on one millimetre", {Pt(0, 0), Pt(0.0011, 0), Pt(0.0014, 0), Pt(0, 1)}, false},
        {"not a number", {Pt(0, 0), Pt(NAN, 0), Pt(0, 1)}, false},
        {"infinite", {Pt(0, 0), Pt(INFINITY, 0), Pt(0, 1)}, false},
    };
    for (const Case& c : cases) {
        const Surface s = Triangulate(Singles(c.points));
        EXPECT_EQ(s.triangulated, c.triangulated) << c.name;
        EXPECT_EQ(!s.triangles.empty(), c.triangulated) << c.name;
        EXPECT_EQ(s.vertices.size(), c.points.size()) << c.name;
        // Grid coordinates for every vertex, or none at all.
        EXPECT_EQ(s.xMm.size(), c.triangulated ? s.vertices.size() : 0u) << c.name;
        EXPECT_EQ(s.yMm.size(), s.xMm.size()) << c.name;
    }
}

TEST(Triangulate, OffTheGridEachPositionOnceInFirstOrder)
{
    // Too wide for the grid: the positions are compared as numbers, so -0.0
    // meets +0.0 and a coordinate that is not a number meets nothing.
    MeshPlan plan = Singles({Pt(0, 5), Pt(300000, 0), Pt(-0.0, 5), Pt(2, 2), Pt(NAN, 1), Pt(2, 2), Pt(NAN, 1),
                             Pt(0, -0.0), Pt(300000, 0), Pt(0, 0)});
    plan.ridgeLines = {{Pt(2, 2), Pt(7, 7)}};
    for (size_t i = 0; i < 3000; ++i)
        plan.singles.push_back(Pt(static_cast<double>(i % 1000), 9));
    const Surface s = Triangulate(plan);
    ASSERT_FALSE(s.triangulated);
    std::vector<std::pair<double, double>> kept;
    for (const MeshPoint& v : s.vertices)
        kept.emplace_back(v.x, v.y);
    ASSERT_EQ(kept.size(), 2u + 5 + 1000);
    EXPECT_EQ(kept[0], std::make_pair(2.0, 2.0));
    EXPECT_EQ(kept[1], std::make_pair(7.0, 7.0));
    EXPECT_EQ(kept[2], std::make_pair(0.0, 5.0));
    EXPECT_EQ(kept[3], std::make_pair(300000.0, 0.0));
    EXPECT_TRUE(std::isnan(kept[4].first) && std::isnan(kept[5].first));
    EXPECT_EQ(kept[6], std::make_pair(0.0, 0.0));
    EXPECT_TRUE(std::signbit(kept[6].second));  // the first of the two zeros
    for (size_t i = 0; i < 1000; ++i)
        EXPECT_EQ(kept[7 + i], std::make_pair(static_cast<double>(i), 9.0)) << i;
}

TEST(Triangulate, EdgeStatisticsAndSliderEnds)
{
    // A thin fan: the hull measures only the outline, so EdgeMax can be
    // shorter than the longest interior edge.
    const Surface s = Triangulate(Singles({Pt(0, 0), Pt(10, -1), Pt(20, 0), Pt(10, 1), Pt(10, 0.5)}));
    ASSERT_TRUE(kxvtest::SurfaceIsSound(s));
    EXPECT_NEAR(s.EdgeMax(), std::hypot(10, 1), 1e-9);
    EXPECT_DOUBLE_EQ(s.EdgeMin(), 2 * s.medianEdge);

    // A full square grid has no bay: its outline edges are the usual length.
    std::vector<MeshPoint> grid;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            grid.push_back(Pt(i, j));
    const Surface square = Triangulate(Singles(grid));
    ASSERT_TRUE(square.triangulated);
    EXPECT_DOUBLE_EQ(square.maxEdge, 1.0);
    EXPECT_FALSE(square.CanTrim());

    // Two triangles are enough to trim: a kite whose far corner makes two
    // long outline edges.
    const Surface kite = Triangulate(Singles({Pt(0, 0), Pt(1, 0), Pt(10, 10), Pt(0, 1)}));
    ASSERT_EQ(kite.triangles.size(), 6u);
    EXPECT_TRUE(kite.CanTrim());

    struct Case {
        double median, hullEdge, autoEdge;
    };
    const Case cases[] = {{1, 40, 25}, {5, 40, 30}, {5, 20, 20}, {10, 100, 60}, {NAN, 40, 25}};
    for (const Case& c : cases) {
        Surface t;
        t.medianEdge = c.median;
        t.maxEdge = c.hullEdge;
        EXPECT_DOUBLE_EQ(t.AutoEdge(), c.autoEdge) << c.median << " " << c.hullEdge;
    }
}

// The median edge is the middle of every edge's length, each edge once, on
// surveys large enough that only a sample of the triangles guides the search:
// spread lengths, one length throughout, a few lengths close together,
// clusters of short edges among long ones, and surveys whose triangle order
// misleads the sample.
TEST(Triangulate, MedianEdgeIsTheMiddleOfAllEdgeLengths)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> metres(0, 400);
    auto u = [&] { return std::round(metres(rng) * 1000) / 1000; };
    std::vector<std::pair<const char*, std::vector<MeshPoint>>> cases(4);
    cases[0].first = "uniform";
    for (int i = 0; i < 40000; ++i)
        cases[0].second.push_back(Pt(u(), u()));
    cases[1].first = "grid";
    cases[2].first = "grid with millimetre jitter";
    for (int i = 0; i < 200; ++i)
        for (int j = 0; j < 200; ++j) {
            cases[1].second.push_back(Pt(i * 2, j * 2));
            cases[2].second.push_back(Pt(i * 2 + 0.001 * ((i * 7 + j) % 3), j * 2 + 0.001 * ((i + j * 5) % 2)));
        }
    cases[3].first = "clusters";
    for (int c = 0; c < 400; ++c) {
        const double x = u() * 10, y = u() * 10;
        for (int k = 0; k < 100; ++k)
            cases[3].second.push_back(Pt(x + (k % 10) * 0.05, y + (k / 10) * 0.05 + 0.001 * (k % 3)));
    }
    // Spokes along the whole-millimetre directions of length 1.105 m, each a
    // chain of equal steps, around a fine grid: the sample puts the median
    // among the steps, the only length of their band, while the true median
    // is longer. A direction within 0.01 rad of the last is left out: far out,
    // the chord between the two would share the steps' band.
    cases.emplace_back("spokes of equal steps", std::vector<MeshPoint>{});
    {
        constexpr int c = 1105;
        std::vector<std::pair<int, int>> all, directions;
        for (int x = -c; x <= c; ++x)
            for (int y = -c; y <= c; ++y)
                if (x * x + y * y == c * c)
                    all.emplace_back(x, y);
        auto angle = [](std::pair<int, int> d) { return std::atan2(d.second, d.first); };
        std::sort(all.begin(), all.end(), [&](auto p, auto q) { return angle(p) < angle(q); });
        for (const auto& d : all)
            if (directions.empty() || angle(d) - angle(directions.back()) >= 0.01)
                directions.push_back(d);
        auto& points = cases.back().second;
        for (int x = -492; x <= 492; x += 12)
            for (int y = -492; y <= 492; y += 12)
                points.push_back(Pt(x / 1000.0, y / 1000.0));
        for (int k = 1; k <= 260; ++k)
            for (const auto& [x, y] : directions)
                points.push_back(Pt(k * x / 1000.0, k * y / 1000.0));
        // Far corners that make the hull a triangle: the triangles then fill
        // all the room the sweep reserved, and a read past them is an error.
        for (const auto& [x, y] : {std::pair{-1000, -1000}, std::pair{1000, 0}, std::pair{0, 1000}})
            points.push_back(Pt(x, y));
    }
    // A spiral of even density turning 1/36.1873 of a turn a point: the
    // lengths near the sample's median are many more than the sample
    // suggests, too many for the full pass to keep. Both surveys were found
    // by a search over their families; another triangle order needs another.
    cases.emplace_back("spiral", std::vector<MeshPoint>{});
    auto mm = [](double v) { return std::round(v * 1000) / 1000; };
    for (int k = 0; k < 33000; ++k) {
        const double r = std::sqrt(k + 0.5), turn = 2 * M_PI / 36.1873 * k;
        cases.back().second.push_back(Pt(mm(r * std::cos(turn)), mm(r * std::sin(turn))));
    }
    for (const auto& [name, points] : cases) {
        const Surface s = Triangulate(Singles(points));
        ASSERT_TRUE(s.triangulated) << name;
        EXPECT_EQ(s.medianEdge, std::sqrt(static_cast<double>(MiddleSquaredEdge(s))) / 1000.0) << name;
    }
}

// Every point on one arm of a parabola: each flip touches the hull. Finding
// the hull vertex of a flipped edge by walking the hull made this take about
// 15 s here; it now takes well under one.
TEST(Triangulate, PointsOnAConvexCurve)
{
    std::vector<MeshPoint> points;
    for (int i = 0; i < 12000; ++i) {
        const double x = i * 0.02;
        points.push_back(Pt(x, std::round(x * x * 10) / 1000));
    }
    // Thread CPU time: a loaded machine stretches wall time, not this.
    const std::clock_t start = std::clock();
    const Surface s = Triangulate(Singles(points));
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    EXPECT_TRUE(s.triangulated);
    EXPECT_TRUE(kxvtest::SurfaceIsSound(s));
    EXPECT_LT(seconds, 5.0);
}
