#include <gtest/gtest.h>

#include "TerrainChecks.h"
#include "trv/Surface.h"
#include "trv/Trim.h"

using kxvtest::Pt;
using Trv::MeshPlan;
using Trv::MeshPoint;
using Trv::Terrain::IsSimpleRing;
using Trv::Terrain::Outline;
using Trv::Terrain::Surface;
using Trv::Terrain::Trim;
using Trv::Terrain::TrimSettings;
using Trv::Terrain::Triangulate;

namespace {

// A U-shaped survey: a 2 m grid of 20 x 20 m with a 12 m deep, 8 m wide bay
// cut into its top side, which the hull bridges with long thin triangles.
MeshPlan Bay()
{
    MeshPlan plan;
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j) {
            const double x = i * 2 + (j % 2) * 0.003, y = j * 2 + (i % 3) * 0.002;
            if (i >= 3 && i <= 7 && j >= 5)
                continue;
            plan.singles.push_back(Pt(x, y));
        }
    return plan;
}

TrimSettings On(double maxEdge, double minAngle)
{
    TrimSettings t;
    t.enabled = true;
    t.maxEdge = maxEdge;
    t.minAngle = minAngle;
    return t;
}

}  // namespace

TEST(Trim, UntrimmedCasesGiveTheHull)
{
    const Surface bay = Triangulate(Bay());
    const Surface one = Triangulate([] {
        MeshPlan p;
        p.singles = {Pt(0, 0), Pt(5, 0), Pt(0, 5)};
        return p;
    }());
    struct Case {
        const char* name;
        const Surface& surface;
        TrimSettings settings;
    };
    const Case cases[] = {
        {"trimming off", bay, TrimSettings{}},
        {"one triangle", one, On(0, 10)},
        {"empty surface", Surface{}, On(0, 10)},
    };
    for (const Case& c : cases) {
        const Outline o = Trim(c.surface, c.settings);
        EXPECT_EQ(o.ring, c.surface.hull) << c.name;
        EXPECT_FALSE(o.trimmed) << c.name;
        EXPECT_EQ(o.maxEdge, 0) << c.name;
        EXPECT_EQ(o.minAngle, 0) << c.name;
        EXPECT_EQ(o.area, o.hullArea) << c.name;
        EXPECT_EQ(o.keep.size(), c.surface.triangles.size() / 3) << c.name;
    }
}

TEST(Trim, LimitsFollowTheMedianAndTheHull)
{
    Surface s = Triangulate(Bay());
    ASSERT_TRUE(s.CanTrim());
    struct Case {
        double median, hullEdge, maxEdge, minAngle;
        double usedEdge, usedAngle;
    };
    const Case cases[] = {
        {1, 40, 0, 0, 25, 0},      // automatic: 25 m floor
        {2, 40, 1, 0, 4, 0},       // never below twice the median
        {1, 60, 100, 0, 60, 0},    // never above the longest hull edge
        {1, 40, 10, 45, 10, 30},   // angle capped at 30
        {1, 40, 10, -5, 10, 0},
    };
    for (const Case& c : cases) {
        s.medianEdge = c.median;
        s.maxEdge = c.hullEdge;
        const Outline o = Trim(s, On(c.maxEdge, c.minAngle));
        EXPECT_DOUBLE_EQ(o.maxEdge, c.usedEdge) << c.median << " " << c.maxEdge;
        EXPECT_DOUBLE_EQ(o.minAngle, c.usedAngle) << c.median << " " << c.minAngle;
    }
}

TEST(Trim, PeelsTheBayIntoOneSimpleRing)
{
    const Surface s = Triangulate(Bay());
    ASSERT_TRUE(s.CanTrim());
    const Outline o = Trim(s, On(3, 0));
    ASSERT_TRUE(o.trimmed);
    EXPECT_TRUE(IsSimpleRing(s, o.ring));
    // 400 m² less the 12 x 12 m bay; the two 2 m² triangles in the bay's
    // inner corners have no edge over 3 m and stay.
    EXPECT_NEAR(o.hullArea, 400, 0.2);
    EXPECT_NEAR(o.area, 400 - 12 * 12 + 4, 0.2);
    // The grid's collinear outline vertices are gone: the U has 8 corners.
    EXPECT_LE(o.ring.size(), 40u);

    // Min angle peels thin triangles whose outer edge lies between 2m and e.
    const Outline thin = Trim(s, On(100, 30));
    EXPECT_TRUE(thin.trimmed);
    EXPECT_TRUE(IsSimpleRing(s, thin.ring));
    EXPECT_LT(thin.area, thin.hullArea);
    // Without an angle, edges up to the hull's longest are kept.
    EXPECT_FALSE(Trim(s, On(100, 0)).trimmed);
}

TEST(Trim, LinesAndCrossedTrianglesAreNeverPeeled)
{
    MeshPlan plan = Bay();
    // The hull edge across the bay's mouth as a drawn line: the bay stays.
    plan.drawnLines = {{Pt(4, 20.004), Pt(16, 20.004)}};
    const Surface s = Triangulate(plan);
    const Outline o = Trim(s, On(3, 0));
    EXPECT_GT(o.area, 390);

    // A failed ridge segment through the bay keeps the triangles it crosses.
    MeshPlan crossing = Bay();
    crossing.ridgeLines = {{Pt(0, 20 + 0), Pt(20, 0 + 0.002 * 1)}, {Pt(0, 0), Pt(20, 20 + 0.002 * 1)}};
    const Surface c = Triangulate(crossing);
    ASSERT_EQ(c.failedConstraints, 1);
    const Outline co = Trim(c, On(3, 0));
    int crossed = 0;
    for (size_t t = 0; t < c.crossed.size(); ++t) {
        crossed += c.crossed[t];
        if (c.crossed[t]) {
            EXPECT_EQ(co.keep[t], 1) << t;
        }
    }
    EXPECT_GT(crossed, 0);
}

TEST(Trim, IsSimpleRingRejectsBadRings)
{
    MeshPlan plan;
    plan.singles = {Pt(0, 0), Pt(4, 0), Pt(4, 4), Pt(0, 4), Pt(2, 0), Pt(2, 2), Pt(6, 2)};
    const Surface s = Triangulate(plan);
    ASSERT_EQ(s.vertices.size(), 7u);
    struct Case {
        const char* name;
        std::vector<int> ring;
        bool simple;
    };
    const Case cases[] = {
        {"square", {0, 1, 2, 3}, true},
        {"triangle", {0, 1, 3}, true},
        {"clockwise", {0, 3, 2, 1}, false},
        {"repeated vertex", {0, 1, 2, 1, 3}, false},
        {"figure eight", {0, 2, 1, 3}, false},
        {"collinear side vertex", {0, 4, 1, 2, 3}, false},
        {"concave", {0, 1, 6, 2, 3, 5}, true},
        {"vertex touching a non-adjacent edge", {0, 1, 2, 4, 3}, false},
        {"two vertices", {0, 1}, false},
        {"index out of range", {0, 1, 9}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSimpleRing(s, c.ring), c.simple) << c.name;
}
