// The divide-and-conquer route against the sweep it stands in for: the same
// triangles, marks and figures, and the same triangles kept by trimming, on
// surveys along curves, on points tied on circles and with ridge lines. And
// the choice between the two: a survey the sweep finishes cheaper keeps its
// output to the half-edge; the others leave it early and get the other
// route's.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <string>

#include "TerrainChecks.h"
#include "trv/DxfParser.h"
#include "trv/MeshPlan.h"
#include "trv/Surface.h"
#include "trv/TriangulationRoute.h"
#include "trv/Trim.h"

using kxvtest::Pt;
using Trv::MeshPlan;
using Trv::MeshPoint;
using Trv::Terrain::Route;
using Trv::Terrain::Surface;
using Trv::Terrain::Triangulate;

namespace {

constexpr double kPi = 3.14159265358979323846;

using Triangle = std::array<int, 3>;

int Next(int h) { return h % 3 == 2 ? h - 2 : h + 1; }

// Triangles rotated to start at their smallest vertex, which keeps the
// orientation; `keep` picks some of them.
std::set<Triangle> Triangles(const Surface& s, const std::vector<uint8_t>* keep = nullptr)
{
    std::set<Triangle> out;
    for (size_t t = 0; t < s.triangles.size() / 3; ++t) {
        if (keep != nullptr && (*keep)[t] == 0)
            continue;
        Triangle a{s.triangles[3 * t], s.triangles[3 * t + 1], s.triangles[3 * t + 2]};
        std::rotate(a.begin(), std::min_element(a.begin(), a.end()), a.end());
        out.insert(a);
    }
    return out;
}

// Directed edges whose byte is set.
std::set<std::pair<int, int>> Marked(const Surface& s, const std::vector<uint8_t>& marks)
{
    std::set<std::pair<int, int>> out;
    for (size_t h = 0; h < marks.size(); ++h)
        if (marks[h] != 0)
            out.insert({s.triangles[h], s.triangles[static_cast<size_t>(Next(static_cast<int>(h)))]});
    return out;
}

std::set<Triangle> Crossed(const Surface& s) { return Triangles(s, &s.crossed); }

// The ring read from its smallest vertex on.
std::vector<int> FromSmallest(std::vector<int> ring)
{
    std::rotate(ring.begin(), std::min_element(ring.begin(), ring.end()), ring.end());
    return ring;
}

// The same surface but for the slots of its triangles and the first vertex of
// its hull; trimming keeps the same triangles and the same outline. Trimming
// takes outer edges of equal length by half-edge index, so where such edges
// compete for one vertex the peel can differ between routes: dense curves,
// where neighbouring outer edges are often equal to the millimetre, are held
// to the same trim only where thin triangles are not peeled (min angle 0).
::testing::AssertionResult SameSurface(const Surface& sweep, const Surface& other, bool tiedOuterEdges = false)
{
    if (sweep.triangulated != other.triangulated)
        return ::testing::AssertionFailure() << "triangulated differs";
    if (Triangles(sweep) != Triangles(other))
        return ::testing::AssertionFailure() << "triangles differ";
    if (Marked(sweep, sweep.constrained) != Marked(other, other.constrained))
        return ::testing::AssertionFailure() << "constrained edges differ";
    if (Marked(sweep, sweep.onLine) != Marked(other, other.onLine))
        return ::testing::AssertionFailure() << "edges on lines differ";
    if (Crossed(sweep) != Crossed(other))
        return ::testing::AssertionFailure() << "crossed triangles differ";
    if (FromSmallest(sweep.hull) != FromSmallest(other.hull))
        return ::testing::AssertionFailure() << "hulls differ";
    if (sweep.constraintCount != other.constraintCount || sweep.failedConstraints != other.failedConstraints)
        return ::testing::AssertionFailure() << "constraint counts differ";
    if (sweep.medianEdge != other.medianEdge || sweep.maxEdge != other.maxEdge)
        return ::testing::AssertionFailure() << "edge figures differ";
    for (const double minAngle : {0.0, 10.0, 30.0}) {
        if (tiedOuterEdges && minAngle > 0)
            break;
        Trv::Terrain::TrimSettings settings;
        settings.enabled = true;
        settings.minAngle = minAngle;
        const Trv::Terrain::Outline a = Trv::Terrain::Trim(sweep, settings);
        const Trv::Terrain::Outline b = Trv::Terrain::Trim(other, settings);
        if (Triangles(sweep, &a.keep) != Triangles(other, &b.keep))
            return ::testing::AssertionFailure() << "trimming keeps other triangles at min angle " << minAngle;
        if (FromSmallest(a.ring) != FromSmallest(b.ring) || a.trimmed != b.trimmed)
            return ::testing::AssertionFailure() << "trimmed outlines differ at min angle " << minAngle;
    }
    return kxvtest::SurfaceIsSound(other);
}

// One arm of a parabola, a point every 2 cm: each point the sweep inserts
// flips edges in proportion to the points before it.
std::vector<MeshPoint> Curve(int n)
{
    std::vector<MeshPoint> out;
    for (int i = 0; i < n; ++i) {
        const double x = i * 0.02;
        out.push_back(Pt(std::round(x * 1000) / 1000, std::round(x * x / 100 * 1000) / 1000, i % 7));
    }
    return out;
}

std::vector<MeshPoint> Line(double x0, double y0, double x1, double y1, int n)
{
    std::vector<MeshPoint> line;
    for (int k = 0; k <= n; ++k)
        line.push_back(Pt(x0 + (x1 - x0) * k / n, y0 + (y1 - y0) * k / n, k));
    return line;
}

double Mm(double v) { return std::round(v * 1000) / 1000; }

// Closed level lines 5 m apart round a hilltop, a point every metre or so,
// each wavy in its own way.
std::vector<MeshPoint> Levels(size_t n)
{
    std::vector<MeshPoint> out;
    for (int ring = 1; out.size() < n; ++ring) {
        const double r = 5.0 * ring, phase = ring * 0.7;
        const int m = static_cast<int>(2 * kPi * r);
        for (int k = 0; k < m; ++k) {
            const double a = 2 * kPi * k / m;
            const double rr = r * (1 + 0.08 * std::sin(3 * a + phase) + 0.03 * std::sin(7 * a - phase));
            out.push_back(Pt(Mm(rr * std::cos(a)), Mm(rr * std::sin(a)), ring));
        }
    }
    return out;
}

// Closed contour rings 2 m apart, a vertex every 0.5 m, waving by less than
// their spacing.
std::vector<MeshPoint> WavyRings(size_t n)
{
    std::vector<MeshPoint> out;
    for (int ring = 1; out.size() < n; ++ring) {
        const double r = 2.0 * ring;
        const int m = static_cast<int>(2 * kPi * r / 0.5);
        for (int k = 0; k < m; ++k) {
            const double a = 2 * kPi * k / m;
            const double rr = r + 0.6 * std::sin(5 * a + ring * 0.7) + 0.25 * std::sin(11 * a - ring * 0.7);
            out.push_back(Pt(Mm(rr * std::cos(a)), Mm(rr * std::sin(a)), ring));
        }
    }
    return out;
}

}  // namespace

TEST(TriangulationRoute, DivideAndConquerGivesTheSweepsSurface)
{
    struct Case {
        std::string name;
        MeshPlan plan;
        bool tiedOuterEdges = false;
    };
    std::vector<Case> cases;
    cases.push_back({"one convex curve", {}, true});
    cases.back().plan.singles = Curve(2500);
    {
        Case c{"both edges of a road along a curve", {}, true};
        for (int i = 0; i < 1200; ++i) {
            const double x = i * 0.02, y = x * x / 100, slope = 2 * x / 100, len = std::sqrt(1 + slope * slope);
            c.plan.singles.push_back(Pt(Mm(x), Mm(y)));
            c.plan.singles.push_back(Pt(Mm(x - slope / len * 7), Mm(y + 7 / len)));
        }
        cases.push_back(c);
    }
    {
        Case c{"nested closed level lines", {}};
        for (int ring = 1; ring <= 9; ++ring) {
            const double r = 5.0 * ring;
            const int m = static_cast<int>(2 * kPi * r);
            for (int k = 0; k < m; ++k) {
                const double a = 2 * kPi * k / m, rr = r * (1 + 0.08 * std::sin(3 * a + ring * 0.7));
                c.plan.singles.push_back(Pt(Mm(rr * std::cos(a)), Mm(rr * std::sin(a)), ring));
            }
        }
        cases.push_back(c);
    }
    {
        Case c{"grid, four points on every cell's circle", {}};
        for (int i = 0; i < 30; ++i)
            for (int j = 0; j < 30; ++j)
                c.plan.singles.push_back(Pt(i * 2.0, j * 2.0));
        cases.push_back(c);
    }
    {
        Case c{"whole millimetres on concentric circles with their centre", {}};
        c.plan.singles.push_back(Pt(0, 0));
        for (const MeshPoint& p : kxvtest::WholeMillimetreCircles({1105, 5525}))
            c.plan.singles.push_back(p);
        cases.push_back(c);
    }
    for (unsigned seed : {1u, 2u, 3u}) {
        // A few millimetres each way: most quadruples tie on a circle.
        Case c{"random points on a small lattice, seed " + std::to_string(seed), {}};
        std::mt19937 rng(seed);
        for (int k = 0; k < 300; ++k)
            c.plan.singles.push_back(Pt((rng() % 25) / 1000.0, (rng() % 25) / 1000.0));
        cases.push_back(c);
    }
    {
        Case c{"grid with ridge lines along, across and through its points, and a drawn line", {}};
        for (int i = 0; i < 30; ++i)
            for (int j = 0; j < 30; ++j)
                c.plan.singles.push_back(Pt(i, j));
        c.plan.ridgeLines = {Line(0.5, 3.25, 28.5, 3.75, 19), Line(5, 5, 25, 25, 5), Line(10.5, 0.2, 10.5, 28.8, 3),
                             Line(2, 20, 27, 21, 7)};
        c.plan.drawnLines = {Line(0, 10, 29, 10, 29)};
        cases.push_back(c);
    }
    {
        // Chords across the bend, and one line crossing them that must fail.
        Case c{"curve with ridge lines across its bend, one crossing another", {}};
        c.plan.singles = Curve(2000);
        for (int k = 100; k < 1900; k += 150)
            c.plan.ridgeLines.push_back(
                {c.plan.singles[static_cast<size_t>(k)], c.plan.singles[static_cast<size_t>(k + 120)]});
        c.plan.ridgeLines.push_back({Pt(20.0131, 8.5), Pt(24.0171, 1.5)});
        cases.push_back(c);
    }

    for (const Case& c : cases) {
        const Surface sweep = Triangulate(c.plan, Route::kSweep);
        ASSERT_TRUE(sweep.triangulated) << c.name;
        EXPECT_TRUE(SameSurface(sweep, Triangulate(c.plan, Route::kDivide), c.tiedOuterEdges)) << c.name;
    }
}

// Two spiral arms of a road outside the points given, each half a turn from
// 1.25 to 1.5 times their reach from the origin: the last in the sweep's order.
void AddArms(std::vector<MeshPoint>& points, double reach, int count)
{
    for (int arm = 0; arm < 2; ++arm)
        for (int k = 0; k < count / 2; ++k) {
            const double t = static_cast<double>(k) / (count / 2), a = arm * kPi + 0.9 * kPi * t;
            const double r = reach * (1.25 + 0.25 * t);
            points.push_back(Pt(Mm(r * std::cos(a)), Mm(r * std::sin(a))));
        }
}

TEST(TriangulationRoute, TheRouteTakenIsTheCheaperByTheWorkCounted)
{
    // Each survey goes the way whose cost, counted as the sweep alone counts
    // it, is the lower. Large surveys are judged whole before the sweep and
    // go straight to divide and conquer where the sweep would cost more;
    // smaller ones leave the sweep by `leavesBy` (a share of the points).
    enum Expect { kFinishes, kLeaves };
    struct Case {
        std::string name;
        MeshPlan plan;
        Expect expect;
        double leavesBy = 0;
        double leavesAfter = 0;
    };
    std::vector<Case> cases;
    {
        // The corpus file whose sweep works most for its size, with its lines
        // as ridges.
        Trv::DxfParser parser;
        ASSERT_TRUE(parser.Parse(std::string(KXV_CORPUS_DIR) + "/dxf/autocad_r14_example_crlf_cp1252.dxf"));
        Trv::MeshBuildParams params;
        params.ridgeLayers = parser.layers;
        cases.push_back({"corpus file", Trv::MeshBuilder::Plan(parser.entities, params), kFinishes});
    }
    {
        // Nested level lines: a little more work per point at each doubling,
        // which at this size costs less than the other route.
        Case c{"nested closed level lines", {}, kFinishes};
        c.plan.singles = Levels(10000);
        cases.push_back(c);
    }
    {
        // The sweep's most work among surveys spread over an area.
        Case c{"regular grid", {}, kFinishes};
        for (int i = 0; i < 316; ++i)
            for (int j = 0; j < 316; ++j)
                c.plan.singles.push_back(Pt(i * 2.0, j * 2.0));
        cases.push_back(c);
    }
    {
        // Its work per point grows at every doubling, and most at the end,
        // with the corners.
        Case c{"levelling grid of 1 m x 3 m cells", {}, kFinishes};
        for (int i = 0; i < 300; ++i)
            for (int j = 0; j < 300; ++j)
                c.plan.singles.push_back(Pt(i * 1.0, j * 3.0));
        cases.push_back(c);
    }
    {
        Case c{"contour lines 1 m apart, a vertex every 25 cm", {}, kFinishes};
        for (int j = 0; j < 300; ++j)
            for (int k = 0; k < 300; ++k) {
                const double x = k * 0.25;
                c.plan.singles.push_back(Pt(Mm(x), Mm(j + 0.35 * std::sin(x / 6 + 0.2 * j)), j));
            }
        cases.push_back(c);
    }
    {
        // Each point's work in proportion to the points before it: the sweep
        // of a few thousand of them already costs more than the other route.
        Case c{"one convex curve", {}, kLeaves, 0.25};
        c.plan.singles = Curve(6000);
        cases.push_back(c);
    }
    {
        // The work per point grows by a third at every doubling: seen at the
        // first stage that measures growth (4,096 points).
        Case c{"contour rings 2 m apart, a vertex every 0.5 m, waving", {}, kLeaves, 0.075};
        c.plan.singles = WavyRings(60000);
        cases.push_back(c);
    }
    {
        // A grid the sweep finishes cheaply, then a curve round it that the
        // sweep reaches last: it leaves soon after the curve begins.
        Case c{"grid with a curve outside it, last in the sweep's order", {}, kLeaves};
        for (int i = 0; i < 200; ++i)
            for (int j = 0; j < 200; ++j)
                c.plan.singles.push_back(Pt(i * 2.0 - 199, j * 2.0 - 199));
        const size_t inside = c.plan.singles.size();
        // A spiral, farther out at every point.
        for (int k = 0; k < 20000; ++k) {
            const double a = 1.8 * kPi * k / 20000, r = 400 + 40.0 * k / 20000;
            c.plan.singles.push_back(Pt(Mm(r * std::cos(a)), Mm(r * std::sin(a))));
        }
        c.leavesAfter = static_cast<double>(inside) / static_cast<double>(c.plan.singles.size());
        c.leavesBy = (static_cast<double>(inside) + 8000) / static_cast<double>(c.plan.singles.size());
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        Trv::Terrain::RouteTaken taken, alone;
        const Surface chosen = Triangulate(c.plan, Route::kChosen, &taken);
        ASSERT_TRUE(chosen.triangulated) << c.name;
        const Surface sweep = Triangulate(c.plan, Route::kSweep, &alone);
        if (c.expect == kFinishes) {
            // Small surveys always finish.
            if (chosen.vertices.size() > 4096) {
                EXPECT_LE(alone.sweepCost, alone.divideCost) << c.name;
            }
            EXPECT_FALSE(taken.divided) << c.name;
            EXPECT_EQ(chosen.triangles, sweep.triangles) << c.name;
            EXPECT_EQ(chosen.halfedges, sweep.halfedges) << c.name;
            EXPECT_EQ(chosen.hull, sweep.hull) << c.name;
            continue;
        }
        EXPECT_GT(alone.sweepCost, alone.divideCost) << c.name;
        EXPECT_TRUE(taken.divided) << c.name;
        const double share =
            static_cast<double>(taken.sweptBeforeLeaving) / static_cast<double>(chosen.vertices.size());
        EXPECT_GT(share, c.leavesAfter) << c.name;
        EXPECT_LE(share, c.leavesBy) << c.name;
        EXPECT_EQ(chosen.halfedges, Triangulate(c.plan, Route::kDivide).halfedges) << c.name;
        EXPECT_TRUE(SameSurface(sweep, chosen, true)) << c.name;
    }
}

TEST(TriangulationRoute, LargeSurveysAreJudgedWholeBeforeTheSweep)
{
    // Half a million points and more (and, where the forecast is far dearer,
    // a tenth of that): the samples foresee the sweep's cost over the whole
    // order. Where it is foreseen dearer than divide and
    // conquer, no vertex is swept; where cheaper, the sweep finishes, its
    // early hard work notwithstanding, at a cost below the other route's.
    // (The benchmark times the sweep alone on the others.)
    struct Case {
        std::string name;
        MeshPlan plan;
        bool swept;
    };
    std::vector<Case> cases;
    {
        // A tenth the size, where only a forecast far dearer than the other
        // route is acted on: rings of a point every 2 m, which the sweep alone
        // finishes cheaply, with 10 % of the points on the arms.
        Case c{"contour rings with two arms of a road outside them, 100,000 points", {}, false};
        for (int ring = 1; c.plan.singles.size() < 90000; ++ring) {
            const double r = 5.0 * ring;
            const int m = static_cast<int>(kPi * r);
            for (int k = 0; k < m; ++k) {
                const double a = 2 * kPi * k / m, rr = r * (1 + 0.08 * std::sin(3 * a + ring * 0.7));
                c.plan.singles.push_back(Pt(Mm(rr * std::cos(a)), Mm(rr * std::sin(a))));
            }
        }
        AddArms(c.plan.singles, 5.0 * 107 * 1.08 + 5, 10000);
        cases.push_back(c);
    }
    {
        // Up to the arms the rings cost the sweep less than the other route.
        Case c{"contour rings with two arms of a road outside them, 15 % of the points", {}, false};
        c.plan.singles = Levels(459000);
        AddArms(c.plan.singles, 5.0 * 171 * 1.11, 81000);
        cases.push_back(c);
    }
    {
        Case c{"a 2 m grid with two arms of a road outside it, 30 % of the points", {}, false};
        for (int i = 0; i < 615; ++i)
            for (int j = 0; j < 615; ++j)
                c.plan.singles.push_back(Pt(i * 2.0 - 615, j * 2.0 - 615));
        AddArms(c.plan.singles, 615 * std::sqrt(2.0), 162000);
        cases.push_back(c);
    }
    {
        // Rings in the middle, where the sweep begins: their work per point
        // grows as on rings alone, but the rest is spread and cheap.
        Case c{"a dense cluster of contour rings in the middle of a spread survey, 5 % of the points", {}, true};
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> u(0, 1470);
        for (const MeshPoint& p : WavyRings(27000))
            c.plan.singles.push_back(Pt(Mm(735 + p.x), Mm(735 + p.y)));
        const double reach = 2.0 * std::sqrt(27000.0 / (4 * kPi)) + 4;
        while (c.plan.singles.size() < 540000) {
            const double x = u(rng), y = u(rng);
            if (std::hypot(x - 735, y - 735) > reach)
                c.plan.singles.push_back(Pt(Mm(x), Mm(y)));
        }
        cases.push_back(c);
    }

    for (const Case& c : cases) {
        Trv::Terrain::RouteTaken taken;
        const Surface chosen = Triangulate(c.plan, Route::kChosen, &taken);
        ASSERT_TRUE(chosen.triangulated) << c.name;
        EXPECT_GT(taken.sampled, 0) << c.name;
        EXPECT_LT(taken.sampled, chosen.vertices.size() / 8) << c.name;
        if (c.swept) {
            // It went to the end: its cost is the sweep alone's.
            EXPECT_LE(taken.foreseenSweep, taken.divideCost) << c.name;
            EXPECT_FALSE(taken.divided) << c.name;
            EXPECT_LE(taken.sweepCost, taken.divideCost) << c.name;
            continue;
        }
        EXPECT_GT(taken.foreseenSweep, taken.divideCost) << c.name;
        EXPECT_TRUE(taken.divided) << c.name;
        EXPECT_EQ(taken.sweptBeforeLeaving, 0) << c.name;
        EXPECT_EQ(taken.sweepCost, 0) << c.name;
    }
}

TEST(TriangulationRoute, SurveysBeyondTheSweepGetTheSweepsTriangles)
{
    // Beyond: a curve whose sweep flips millions of edges.
    MeshPlan curve;
    curve.singles = Curve(6000);
    const Surface sweep = Triangulate(curve, Route::kSweep);
    const Surface chosen = Triangulate(curve);
    const Surface divided = Triangulate(curve, Route::kDivide);
    EXPECT_EQ(chosen.triangles, divided.triangles);
    EXPECT_EQ(chosen.halfedges, divided.halfedges);
    EXPECT_NE(chosen.halfedges, sweep.halfedges);
    EXPECT_TRUE(SameSurface(sweep, chosen, true));

    // Beyond as well: contour rings, whose work per point grows by a third at
    // every doubling.
    MeshPlan levels;
    levels.singles = WavyRings(60000);
    const Surface levelsSweep = Triangulate(levels, Route::kSweep);
    const Surface levelsChosen = Triangulate(levels);
    ASSERT_TRUE(levelsSweep.triangulated);
    EXPECT_EQ(levelsChosen.halfedges, Triangulate(levels, Route::kDivide).halfedges);
    EXPECT_TRUE(SameSurface(levelsSweep, levelsChosen, false));
}
