#include <gtest/gtest.h>

#include <random>
#include <utility>

#include "TerrainChecks.h"
#include "trv/Surface.h"
#include "trv/Trim.h"

using kxvtest::Pt;
using Trv::MeshPlan;
using Trv::MeshPoint;
using Trv::Terrain::Surface;
using Trv::Terrain::Triangulate;

namespace {

// A 5 x 5 block of points 10 m apart, slightly jittered so that no four are
// on one circle and the Delaunay diagonals are fixed.
std::vector<MeshPoint> Block()
{
    std::vector<MeshPoint> out;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            out.push_back(Pt(i * 10 + ((i * 7 + j * 3) % 5) * 0.013, j * 10 + ((i * 2 + j * 5) % 7) * 0.011));
    return out;
}

bool IsEdge(const Surface& s, int a, int b)
{
    for (size_t h = 0; h < s.triangles.size(); ++h) {
        const size_t n = h % 3 == 2 ? h - 2 : h + 1;
        if (s.triangles[h] == a && s.triangles[n] == b)
            return true;
    }
    return false;
}

int IndexOf(const Surface& s, const MeshPoint& p)
{
    for (size_t i = 0; i < s.vertices.size(); ++i)
        if (s.vertices[i].x == p.x && s.vertices[i].y == p.y)
            return static_cast<int>(i);
    return -1;
}

}  // namespace

TEST(RidgeConstraints, SegmentsAreCountedOnce)
{
    const std::vector<MeshPoint> b = Block();
    MeshPlan plan;
    plan.singles = b;
    // Repeated, reversed, and a pair on one vertex: two constraints.
    plan.ridgeLines = {{b[0], b[6]}, {b[6], b[0]}, {b[0], b[6]}, {b[12], Pt(b[12].x, b[12].y, 9), b[18]}};
    const Surface s = Triangulate(plan);
    EXPECT_EQ(s.constraintCount, 2);
    EXPECT_EQ(s.failedConstraints, 0);
    EXPECT_TRUE(kxvtest::SurfaceIsSound(s));
    EXPECT_TRUE(kxvtest::SegmentIsConstrained(s, b[0], b[6]));
    EXPECT_TRUE(kxvtest::SegmentIsConstrained(s, b[12], b[18]));
}

TEST(RidgeConstraints, ExistingEdgeNeedsNoFlipAndLongSegmentIsForced)
{
    const std::vector<MeshPoint> b = Block();
    MeshPlan bare;
    bare.singles = b;
    const Surface plain = Triangulate(bare);
    ASSERT_TRUE(IsEdge(plain, IndexOf(plain, b[0]), IndexOf(plain, b[1])));

    MeshPlan plan = bare;
    plan.ridgeLines = {{b[0], b[1]}};
    const Surface same = Triangulate(plan);
    EXPECT_EQ(same.failedConstraints, 0);
    // The ridge points lead the vertex order, so compare by position.
    EXPECT_TRUE(kxvtest::SegmentIsConstrained(same, b[0], b[1]));
    EXPECT_EQ(same.triangles.size(), plain.triangles.size());

    // Corner to the far side: crosses many edges, all flipped away.
    plan.ridgeLines = {{b[1], b[23]}};
    const Surface forced = Triangulate(plan);
    EXPECT_EQ(forced.failedConstraints, 0);
    EXPECT_TRUE(kxvtest::SurfaceIsSound(forced));
    EXPECT_TRUE(kxvtest::SegmentIsConstrained(forced, b[1], b[23]));
}

TEST(RidgeConstraints, SegmentThroughAVertexIsSplitThere)
{
    MeshPlan plan;
    plan.singles = {Pt(0, 0), Pt(10, 0), Pt(20, 0), Pt(5, 3), Pt(15, -3), Pt(10, 8), Pt(10, -8), Pt(5, -4)};
    plan.ridgeLines = {{Pt(0, 0), Pt(20, 0)}};
    const Surface s = Triangulate(plan);
    EXPECT_EQ(s.constraintCount, 1);
    EXPECT_EQ(s.failedConstraints, 0);
    EXPECT_TRUE(kxvtest::SurfaceIsSound(s));
    EXPECT_TRUE(kxvtest::SegmentIsConstrained(s, Pt(0, 0), Pt(20, 0)));
}

// A ridge along a thin band of two staggered rows crosses one edge per
// point: mending the band beside it takes more flips in a row than the
// per-segment repair makes, so the surface's last Delaunay pass finishes it.
TEST(RidgeConstraints, ALongRidgeThroughAThinBandLeavesTheBandDelaunay)
{
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "drawn right to left" : "drawn left to right");
        MeshPlan plan;
        for (int i = 1; i < 200; ++i) {
            plan.singles.push_back(Pt(i * 0.1, 0.5));
            plan.singles.push_back(Pt(i * 0.1 + 0.05, -0.5));
        }
        plan.ridgeLines = {{Pt(0, 0), Pt(20, 0)}};
        if (reversed)
            std::swap(plan.ridgeLines[0][0], plan.ridgeLines[0][1]);
        const Surface s = Triangulate(plan);
        EXPECT_EQ(s.failedConstraints, 0);
        EXPECT_TRUE(kxvtest::SurfaceIsSound(s));
        EXPECT_TRUE(kxvtest::SegmentIsConstrained(s, Pt(0, 0), Pt(20, 0)));
    }
}

TEST(RidgeConstraints, CrossingRidgeFailsAndItsTrianglesAreCrossed)
{
    const std::vector<MeshPoint> b = Block();
    MeshPlan plan;
    plan.singles = b;
    plan.ridgeLines = {{b[1], b[23]}, {b[3], b[21]}};  // two diagonals that cross between vertices
    const Surface s = Triangulate(plan);
    EXPECT_EQ(s.constraintCount, 2);
    EXPECT_EQ(s.failedConstraints, 1);
    EXPECT_TRUE(kxvtest::SurfaceIsSound(s));
    EXPECT_TRUE(kxvtest::SegmentIsConstrained(s, b[1], b[23]));
    int crossed = 0;
    for (uint8_t c : s.crossed)
        crossed += c;
    EXPECT_GT(crossed, 0);
    // Only the failed segment's triangles: trimming stays on elsewhere.
    EXPECT_LT(crossed, static_cast<int>(s.crossed.size()) / 2);
    // No edge lies along the failed one: only the enforced ridge is a line edge.
    const int v1 = IndexOf(s, b[1]), v23 = IndexOf(s, b[23]);
    for (size_t h = 0; h < s.triangles.size(); ++h) {
        const int a = s.triangles[h], c = s.triangles[h % 3 == 2 ? h - 2 : h + 1];
        EXPECT_EQ(s.onLine[h], (a == v1 && c == v23) || (a == v23 && c == v1) ? 1 : 0) << a << "-" << c;
    }
}

TEST(RidgeConstraints, DrawnLinesOnlyMarkEdgesThatExist)
{
    const std::vector<MeshPoint> b = Block();
    MeshPlan plan;
    plan.singles = b;
    plan.drawnLines = {{b[0], b[1]}, {b[1], b[23]}};
    const Surface s = Triangulate(plan);
    EXPECT_EQ(s.constraintCount, 0);
    const int v0 = IndexOf(s, b[0]), v1 = IndexOf(s, b[1]), v23 = IndexOf(s, b[23]);
    int marked = 0;
    for (size_t h = 0; h < s.triangles.size(); ++h) {
        const size_t n = h % 3 == 2 ? h - 2 : h + 1;
        const int a = s.triangles[h], c = s.triangles[n];
        EXPECT_EQ(s.constrained[h], 0);
        const bool onFirst = (a == v0 && c == v1) || (a == v1 && c == v0);
        EXPECT_EQ(s.onLine[h], onFirst ? 1 : 0) << a << "-" << c;
        marked += s.onLine[h];
        EXPECT_FALSE((a == v1 && c == v23) || (a == v23 && c == v1));
    }
    EXPECT_GE(marked, 1);
}

// Random ridge lines over a grid survey: lines run along grid rows, cross
// each other and pass through vertices. Whatever is reported enforced must be
// in the triangulation as constrained edges.
TEST(RidgeConstraints, EnforcedSegmentsExistOnDegenerateSurveys)
{
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> coord(0, 39);
    MeshPlan plan;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j)
            plan.singles.push_back(Pt(i, j));
    for (int k = 0; k < 60; ++k)
        plan.ridgeLines.push_back({Pt(coord(rng), coord(rng)), Pt(coord(rng), coord(rng))});
    const Surface s = Triangulate(plan);
    ASSERT_TRUE(s.triangulated);
    EXPECT_TRUE(kxvtest::SurfaceIsSound(s));
    EXPECT_GT(s.failedConstraints, 0);
    int covered = 0;
    for (const auto& line : plan.ridgeLines)
        covered += kxvtest::SegmentIsConstrained(s, line[0], line[1]) ? 1 : 0;
    EXPECT_GE(covered, s.constraintCount - s.failedConstraints);
}

TEST(RidgeConstraints, AFailedSegmentMarksOnlyTheEdgesAlongItself)
{
    // The row's ridge crosses the vertical one, enforced first, before it
    // reaches (10, 0): it fails there. Its edge from (10, 0) to its end lies
    // along it; the row goes on past its end, and that edge is no line.
    MeshPlan plan;
    plan.singles = {Pt(0, 0), Pt(10, 0), Pt(20, 0), Pt(30, 0),  Pt(5, -5),
                    Pt(5, 5), Pt(15, 9), Pt(25, 9), Pt(15, -9), Pt(25, -9)};
    plan.ridgeLines = {{Pt(5, -5), Pt(5, 5)}, {Pt(0, 0), Pt(20, 0)}};
    const Surface s = Triangulate(plan);
    ASSERT_EQ(s.constraintCount, 2);
    ASSERT_EQ(s.failedConstraints, 1);
    const int v10 = IndexOf(s, Pt(10, 0)), v20 = IndexOf(s, Pt(20, 0)), v30 = IndexOf(s, Pt(30, 0));
    ASSERT_TRUE(IsEdge(s, v10, v20) || IsEdge(s, v20, v10));
    ASSERT_TRUE(IsEdge(s, v20, v30) || IsEdge(s, v30, v20));
    for (size_t h = 0; h < s.triangles.size(); ++h) {
        const int a = s.triangles[h], c = s.triangles[h % 3 == 2 ? h - 2 : h + 1];
        if ((a == v10 && c == v20) || (a == v20 && c == v10)) {
            EXPECT_EQ(s.onLine[h], 1);
            EXPECT_EQ(s.constrained[h], 0);
        }
        if ((a == v20 && c == v30) || (a == v30 && c == v20)) {
            EXPECT_EQ(s.onLine[h], 0);
        }
    }
}

TEST(RidgeConstraints, ALoneRidgeBetweenAnyTwoPointsIsEnforced)
{
    // The jittered block, and a lattice of whole millimetres where every
    // small triangle has the least area the grid allows and many points
    // share circles.
    std::vector<MeshPoint> lattice;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            lattice.push_back(Pt(i * 0.001, j * 0.001));
    for (const std::vector<MeshPoint>& points : {Block(), lattice}) {
        for (size_t i = 0; i < points.size(); ++i) {
            for (size_t j = i + 1; j < points.size(); ++j) {
                MeshPlan plan;
                plan.singles = points;
                plan.ridgeLines = {{points[i], points[j]}};
                const Surface s = Triangulate(plan);
                EXPECT_EQ(s.failedConstraints, 0) << i << "-" << j;
                EXPECT_TRUE(kxvtest::SegmentIsConstrained(s, points[i], points[j])) << i << "-" << j;
            }
        }
    }
}
