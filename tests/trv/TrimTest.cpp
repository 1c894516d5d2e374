#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "TerrainChecks.h"
#include "trv/Surface.h"
#include "trv/Trim.h"

using kxvtest::Pt;
using Trv::MeshPlan;
using Trv::MeshPoint;
using Trv::Terrain::IsSimpleRing;
using Trv::Terrain::Outline;
using Trv::Terrain::Surface;
using Trv::Terrain::Triangulate;
using Trv::Terrain::Trim;
using Trv::Terrain::TrimSettings;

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
        {1, 40, 0, 0, 25, 0},     // automatic: 25 m floor
        {2, 40, 1, 0, 4, 0},      // never below twice the median
        {1, 60, 100, 0, 60, 0},   // never above the longest hull edge
        {1, 40, 10, 45, 10, 30},  // angle capped at 30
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
    // The U's outline less its collinear vertices; the jitter keeps some.
    EXPECT_EQ(o.ring.size(), 28u);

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

TEST(Trim, EqualEdgesPeelTheHigherFirstAndASharedApexStopsTheOther)
{
    // a b d t around one inner vertex c; the outer edges a-b and b-d are
    // equally long and their triangles share the apex c.
    //        t
    //   a    c    d
    //        b
    Surface s;
    const double xy[5][2] = {{0, 0}, {10, -4}, {20, 0}, {10, 3}, {10, 1}};  // a b d t c
    for (const auto& p : xy) {
        s.vertices.push_back(Pt(p[0], p[1]));
        s.xMm.push_back(static_cast<int32_t>(p[0] * 1000));
        s.yMm.push_back(static_cast<int32_t>(p[1] * 1000));
    }
    const int a = 0, b = 1, d = 2, t = 3, c = 4, none = -1;
    s.triangles = {a, b, c, b, d, c, a, c, t, c, d, t};
    s.halfedges = {none, 5, 6, none, 9, 1, 2, 11, none, 4, none, 7};
    s.hull = {a, b, d, t};
    s.onLine.assign(12, 0);
    s.crossed.assign(4, 0);
    s.triangulated = true;
    s.medianEdge = 1;
    s.maxEdge = std::hypot(10, 4);
    ASSERT_TRUE(s.CanTrim());
    const Outline o = Trim(s, On(10.5, 0));
    ASSERT_TRUE(o.trimmed);
    // b-d (half-edge 3) goes first; a-b's triangle then has its apex on the outline.
    EXPECT_EQ(o.keep, (std::vector<uint8_t>{1, 0, 1, 1}));
    EXPECT_EQ(o.ring, (std::vector<int>{d, t, a, b, c}));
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
        {"square", {0, 1, 2, 3}, true},        {"triangle", {0, 1, 3}, true},
        {"clockwise", {0, 3, 2, 1}, false},    {"repeated vertex", {0, 1, 2, 1, 3}, false},
        {"figure eight", {0, 2, 1, 3}, false}, {"collinear side vertex", {0, 4, 1, 2, 3}, false},
        {"concave", {0, 1, 6, 2, 3, 5}, true}, {"vertex touching a non-adjacent edge", {0, 1, 2, 4, 3}, false},
        {"two vertices", {0, 1}, false},       {"index out of range", {0, 1, 9}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSimpleRing(s, c.ring), c.simple) << c.name;
}

namespace {

// The plain all-pairs check the add-on's grid must agree with: 0 simple,
// 1 rejected before the edge pairs (size, repeats, collinear triple,
// orientation), 2 rejected by two edges that meet.
int QuadraticRingCheck(const std::vector<int64_t>& x, const std::vector<int64_t>& y, const std::vector<int>& ring)
{
    const size_t n = ring.size();
    if (n < 3)
        return 1;
    std::vector<uint8_t> seen(x.size(), 0);
    for (int v : ring) {
        if (v < 0 || static_cast<size_t>(v) >= x.size() || seen[static_cast<size_t>(v)])
            return 1;
        seen[static_cast<size_t>(v)] = 1;
    }
    auto orient = [&](int a, int b, int p) { return (x[b] - x[a]) * (y[p] - y[a]) - (y[b] - y[a]) * (x[p] - x[a]); };
    __int128 twiceArea = 0;
    for (size_t i = 0; i < n; ++i) {
        const int a = ring[i], b = ring[(i + 1) % n], c = ring[(i + 2) % n];
        if (orient(a, b, c) == 0)
            return 1;
        twiceArea += static_cast<__int128>(x[a]) * y[b] - static_cast<__int128>(x[b]) * y[a];
    }
    if (twiceArea <= 0)
        return 1;
    auto sign = [](int64_t v) { return (v > 0) - (v < 0); };
    auto onEdge = [&](int p, int a, int b) {
        return orient(a, b, p) == 0 && x[p] >= std::min(x[a], x[b]) && x[p] <= std::max(x[a], x[b]) &&
               y[p] >= std::min(y[a], y[b]) && y[p] <= std::max(y[a], y[b]);
    };
    for (size_t i = 0; i < n; ++i) {
        const int a = ring[i], b = ring[(i + 1) % n];
        for (size_t j = i + 1; j < n; ++j) {
            const int c = ring[j], d = ring[(j + 1) % n];
            if (a == c || a == d || b == c || b == d)
                continue;
            if (sign(orient(a, b, c)) * sign(orient(a, b, d)) < 0 && sign(orient(c, d, a)) * sign(orient(c, d, b)) < 0)
                return 2;
            if (onEdge(c, a, b) || onEdge(d, a, b) || onEdge(a, c, d) || onEdge(b, c, d))
                return 2;
        }
    }
    return 0;
}

}  // namespace

// Random and adversarial rings: star-shaped polygons bent by touching
// vertices, points and runs laid on other edges (the closing one included),
// spikes, swaps and repeated positions, on lattices from 1 mm to 10^9 mm.
TEST(Trim, IsSimpleRingAgreesWithTheAllPairsCheck)
{
    std::mt19937_64 rng(20261217);
    auto pick = [&rng](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
    const int64_t scales[] = {1, 3, 1000, 1000000, 1000000000};
    const int64_t offsets[] = {0, -1000000000, 1000000000, 7};
    int outcomes[3] = {0, 0, 0};
    for (int round = 0; round < 6000; ++round) {
        const int64_t offset = offsets[pick(0, 3)];
        const int64_t radius = pick(3, 40);
        int64_t scale = scales[pick(0, 4)];
        const int kind = static_cast<int>(pick(0, 3));
        std::vector<std::pair<int64_t, int64_t>> pts;
        if (kind == 0) {
            // A handful of points on a tiny lattice, in random order.
            const int m = static_cast<int>(pick(3, 10));
            for (int k = 0; k < m; ++k)
                pts.push_back({pick(0, 3), pick(0, 3)});
        } else if (kind == 1) {
            // A thin band out along a zig-zag and back one unit beside it.
            const int m = static_cast<int>(pick(3, 30));
            for (int k = 0; k < m; ++k)
                pts.push_back({k * 2, (k % 2) * pick(1, 3)});
            for (int k = m - 1; k >= 0; --k)
                pts.push_back({k * 2, (k % 2) * pick(1, 3) + pick(0, 2)});
        } else {
            // A star-shaped polygon: vertices sorted by angle around the origin.
            const int m = static_cast<int>(pick(4, 60));
            for (int k = 0; k < m; ++k)
                pts.push_back({pick(-radius, radius), pick(-radius, radius)});
            auto half = [](const std::pair<int64_t, int64_t>& p) {
                return p.second < 0 || (p.second == 0 && p.first < 0);
            };
            std::sort(pts.begin(), pts.end(), [&](const auto& p, const auto& q) {
                if (half(p) != half(q))
                    return half(p) < half(q);
                return p.first * q.second - p.second * q.first > 0;
            });
        }
        const int m = static_cast<int>(pts.size());
        const int bends = kind == 3 ? static_cast<int>(pick(1, 3)) : static_cast<int>(pick(0, 1));
        for (int b = 0; b < bends; ++b) {
            const int v = static_cast<int>(pick(0, m - 1)), e = static_cast<int>(pick(0, m - 1));
            const auto p = pts[static_cast<size_t>(e)], q = pts[static_cast<size_t>((e + 1) % m)];
            switch (pick(0, 4)) {
            case 0:  // touch or repeat another vertex
                pts[static_cast<size_t>(v)] = p;
                break;
            case 1: {  // land on another edge, between or beyond its ends
                const int64_t t = pick(-1, 3);
                pts[static_cast<size_t>(v)] = {p.first + (q.first - p.first) * t / 2,
                                               p.second + (q.second - p.second) * t / 2};
                if ((q.first - p.first) % 2 != 0 || (q.second - p.second) % 2 != 0)
                    pts[static_cast<size_t>(v)] = {p.first + (q.first - p.first) * t,
                                                   p.second + (q.second - p.second) * t};
                break;
            }
            case 2: {  // a run of two along another edge's line: a collinear overlap
                const int64_t t = pick(-1, 2);
                pts[static_cast<size_t>(v)] = {p.first + (q.first - p.first) * t, p.second + (q.second - p.second) * t};
                pts[static_cast<size_t>((v + 1) % m)] = {p.first + (q.first - p.first) * (t + 1),
                                                         p.second + (q.second - p.second) * (t + 1)};
                break;
            }
            case 3:  // a spike far out
                pts[static_cast<size_t>(v)] = {pts[static_cast<size_t>(v)].first * pick(2, 9),
                                               pts[static_cast<size_t>(v)].second * pick(2, 9) + pick(-1, 1)};
                break;
            default:  // swap two vertices
                std::swap(pts[static_cast<size_t>(v)], pts[static_cast<size_t>(e)]);
            }
        }
        // Huge lattices stay where the integer predicates cannot overflow.
        int64_t reach = 1;
        for (const auto& [px, py] : pts)
            reach = std::max({reach, px < 0 ? -px : px, py < 0 ? -py : py});
        scale = std::min(scale, 700000000 / reach);
        Surface s;
        for (const auto& [px, py] : pts) {
            s.xMm.push_back(static_cast<int32_t>(offset + px * scale));
            s.yMm.push_back(static_cast<int32_t>(offset / 2 + py * scale));
        }
        // The ring starts anywhere, so any edge can be the closing one.
        std::vector<int> ring(static_cast<size_t>(m));
        const int start = static_cast<int>(pick(0, m - 1));
        for (int k = 0; k < m; ++k)
            ring[static_cast<size_t>(k)] = (start + k) % m;
        __int128 twiceArea = 0;
        for (int k = 0; k < m; ++k) {
            const size_t a = static_cast<size_t>(ring[static_cast<size_t>(k)]);
            const size_t b = static_cast<size_t>(ring[static_cast<size_t>((k + 1) % m)]);
            twiceArea += static_cast<__int128>(s.xMm[a]) * s.yMm[b] - static_cast<__int128>(s.xMm[b]) * s.yMm[a];
        }
        if (twiceArea < 0 && pick(0, 7) != 0)
            std::reverse(ring.begin(), ring.end());
        const int expected = QuadraticRingCheck({s.xMm.begin(), s.xMm.end()}, {s.yMm.begin(), s.yMm.end()}, ring);
        ++outcomes[expected];
        ASSERT_EQ(IsSimpleRing(s, ring), expected == 0) << "round " << round << ", " << m << " vertices";
    }
    // Both answers, and rejections by meeting edges, must be well represented.
    EXPECT_GT(outcomes[0], 600);
    EXPECT_GT(outcomes[2], 600);
}
