// The outline test against GEOS on generated polygons with holes and arcs (as
// the same chords), at points on, near and off their edges: the answers agree
// wherever the 0.01 m edge tolerance does not decide; where it does, the
// tolerance rule holds.
#include <gtest/gtest.h>

#include <geos_c.h>

#include <cmath>
#include <random>
#include <vector>

#include "LmnScene.h"
#include "app/Host.h"
#include "lmn/ElementOutline.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Flatten reads arcs[i] for each vertex i, so both vectors must have the same length. Edge i runs
// to vertex i + 1, and the last one wraps back to vertex 0.
struct Ring {
    std::vector<API_Coord> vertices;  // each once
    std::vector<double> arcs;         // angle of the edge from vertex i, 0 for straight
};

// The arc from p to q through `angle` as the outline test draws it.
void AppendChords(std::vector<API_Coord>& out, const API_Coord& p, const API_Coord& q, double angle)
{
    // Emits p and the points between but not q, because q is the start of the next edge and would
    // otherwise appear twice.
    out.push_back(p);
    if (angle == 0.0)
        return;
    const double dx = q.x - p.x, dy = q.y - p.y;
    // The centre lies k chord lengths to the left of the chord's middle. For a quarter turn
    // tan(angle / 2) is 1 and k is 0.5; for a small negative angle k is negative and the centre
    // moves to the right.
    const double k = 0.5 / std::tan(angle / 2);
    const double cx = (p.x + q.x) / 2 - dy * k, cy = (p.y + q.y) / 2 + dx * k;
    // An angle of 0.6 gives 0.6 / 0.035 = 17.1, so 18 chords. GEOS must get the same chords as the
    // outline test, or their sag would show up as disagreement.
    const int n = std::max(2, static_cast<int>(std::ceil(std::fabs(angle) / 0.035)));
    for (int i = 1; i < n; ++i) {
        const double t = angle * i / n;
        out.push_back({cx + (p.x - cx) * std::cos(t) - (p.y - cy) * std::sin(t),
                       cy + (p.x - cx) * std::sin(t) + (p.y - cy) * std::cos(t)});
    }
}

std::vector<API_Coord> Flatten(const Ring& ring)
{
    std::vector<API_Coord> out;
    const std::size_t n = ring.vertices.size();
    for (std::size_t i = 0; i < n; ++i)
        AppendChords(out, ring.vertices[i], ring.vertices[(i + 1) % n], ring.arcs[i]);
    return out;
}

// A star-shaped ring around (cx, cy); some edges bend by small arcs.
Ring StarRing(std::mt19937& rng, double cx, double cy, double rMin, double rMax, int n, bool clockwise)
{
    std::uniform_real_distribution<double> radius(rMin, rMax), jitter(-0.3, 0.3), chance(0, 1), bend(-0.6, 0.6);
    Ring ring;
    for (int i = 0; i < n; ++i) {
        // Jitter of at most 0.3 either way leaves neighbouring vertices at least 0.4 of a step
        // apart, so they stay in angular order and straight edges cannot cross. Bent edges still
        // can, which is why the test asks for validity.
        const double a = (i + 0.5 + jitter(rng)) * 2 * kPi / n * (clockwise ? -1 : 1);
        const double r = radius(rng);
        ring.vertices.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
        ring.arcs.push_back(chance(rng) < 0.4 ? bend(rng) : 0.0);
    }
    return ring;
}

GEOSGeometry* GeosRing(GEOSContextHandle_t h, const std::vector<API_Coord>& points)
{
    // One more than the points, as GEOS wants a ring closed: the index wraps and writes point 0
    // again at the end.
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(points.size() + 1), 2);
    for (std::size_t i = 0; i <= points.size(); ++i) {
        const API_Coord& p = points[i % points.size()];
        GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), p.x, p.y);
    }
    return GEOSGeom_createLinearRing_r(h, seq);
}

struct Verdict {
    int answer;      // what the outline test must say
    bool tolerance;  // decided by the 0.01 m rule, not by containment
    bool ambiguous;  // within rounding of the tolerance's border
};

class Reference {
public:
    explicit Reference(const std::vector<std::vector<API_Coord>>& rings) : h_(GEOS_init_r())
    {
        std::vector<GEOSGeometry*> holes;
        for (std::size_t i = 1; i < rings.size(); ++i)
            holes.push_back(GeosRing(h_, rings[i]));
        // The polygon takes over the shell and the hole rings, so the destructor does not free
        // them separately. Ring 0 is the shell, the others are holes.
        polygon_ =
            GEOSGeom_createPolygon_r(h_, GeosRing(h_, rings[0]), holes.data(), static_cast<unsigned>(holes.size()));
        // The boundary includes the hole rings, so the distance in Judge counts the edges of holes
        // as well as the outer ones.
        boundary_ = GEOSBoundary_r(h_, polygon_);
        prepared_ = GEOSPrepare_r(h_, polygon_);
    }
    ~Reference()
    {
        // The prepared geometry refers to the polygon and must go before it; the context goes last
        // because the other calls need it.
        GEOSPreparedGeom_destroy_r(h_, prepared_);
        GEOSGeom_destroy_r(h_, boundary_);
        GEOSGeom_destroy_r(h_, polygon_);
        GEOS_finish_r(h_);
    }
    bool Valid() const { return GEOSisValid_r(h_, polygon_) == 1; }

    Verdict Judge(double x, double y) const
    {
        GEOSGeometry* point = GEOSGeom_createPointFromXY_r(h_, x, y);
        double toEdge = 0.0;
        GEOSDistance_r(h_, boundary_, point, &toEdge);
        const bool covered = GEOSPreparedCovers_r(h_, prepared_, point) == 1;
        GEOSGeom_destroy_r(h_, point);
        Verdict v;
        // Covers accepts points exactly on an edge. A point 0.005 outside gives 1 with tolerance
        // set, a point 0.02 outside gives 2.
        v.answer = covered || toEdge <= 0.01 ? 1 : 2;
        v.tolerance = !covered && toEdge <= 0.01;
        // Two ways of computing the same distance may round to different sides of 0.01, so points
        // this near the border prove nothing.
        v.ambiguous = std::fabs(toEdge - 0.01) < 1e-9;
        return v;
    }

private:
    GEOSContextHandle_t h_;
    GEOSGeometry* polygon_ = nullptr;
    GEOSGeometry* boundary_ = nullptr;
    const GEOSPreparedGeometry* prepared_ = nullptr;
};

// Points around every vertex and chord: on it, 0.005 and 0.02 either side,
// and a spread over the box.
std::vector<API_Coord> Probes(std::mt19937& rng, const std::vector<std::vector<API_Coord>>& rings)
{
    std::vector<API_Coord> out;
    std::uniform_real_distribution<double> u(0, 1);
    for (const auto& ring : rings)
        for (std::size_t i = 0; i < ring.size(); i += 3) {
            const API_Coord& a = ring[i];
            const API_Coord& b = ring[(i + 1) % ring.size()];
            const double t = u(rng), len = std::hypot(b.x - a.x, b.y - a.y);
            if (len < 1e-6)
                continue;
            // Unit normal of the chord, so the offsets below are true distances from its line.
            // Very short chords are skipped above because dividing by their length would magnify
            // rounding.
            const double nx = -(b.y - a.y) / len, ny = (b.x - a.x) / len;
            const API_Coord m{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
            for (double off : {0.0, 0.005, -0.005, 0.0099, -0.0099, 0.0101, -0.0101, 0.02, -0.02, 0.5, -0.5})
                out.push_back({m.x + off * nx, m.y + off * ny});
            out.push_back(a);
        }
    for (int i = 0; i < 400; ++i)
        out.push_back({-60 + 120 * u(rng), -60 + 120 * u(rng)});
    return out;
}

TEST(OutlineGeos, AgreesWithGeosExceptWhereTheToleranceDecides)
{
    std::mt19937 rng(20261217);
    int polygons = 0, points = 0, byTolerance = 0, skipped = 0;
    for (int trial = 0; trial < 60 && polygons < 40; ++trial) {
        const Ring outer = StarRing(rng, 0, 0, 25, 50, 8 + trial % 30, false);
        std::vector<Ring> rings{outer};
        std::vector<HostApp::ContourArc> arcs;
        // Holes well inside the outer ring's smallest radius, clockwise.
        const int holes = trial % 4;
        // With three holes the centres sit 12 from the origin and about 20.8 apart, so radii of at
        // most 5 keep the holes from meeting.
        for (int k = 0; k < holes; ++k) {
            const double a = k * 2 * kPi / std::max(holes, 1);
            rings.push_back(StarRing(rng, 12 * std::cos(a), 12 * std::sin(a), 2, 5, 5 + k, true));
        }
        std::vector<std::vector<API_Coord>> contours, flat;
        for (std::size_t c = 0; c < rings.size(); ++c) {
            // The host gets the true vertices plus a list of arcs, the reference gets the chords
            // already drawn.
            contours.push_back(rings[c].vertices);
            flat.push_back(Flatten(rings[c]));
            for (std::size_t i = 0; i < rings[c].arcs.size(); ++i)
                if (rings[c].arcs[i] != 0.0)
                    arcs.push_back({static_cast<int>(c), static_cast<int>(i), rings[c].arcs[i]});
        }
        const Reference reference(flat);
        if (!reference.Valid())
            continue;
        ++polygons;
        const API_Guid element = kxvtest::Filled(polygons % 2 ? API_ZoneID : API_SlabID, contours, arcs);
        const API_Elem_Head head = *HostApp::ElementHead(element);
        for (const API_Coord& p : Probes(rng, flat)) {
            const Verdict v = reference.Judge(p.x, p.y);
            if (v.ambiguous) {
                ++skipped;
                continue;
            }
            ++points;
            byTolerance += v.tolerance;
            ASSERT_EQ(Lmn::ElementOutline::Test(head, p.x, p.y), v.answer)
                << "polygon " << polygons << " point " << p.x << ", " << p.y;
        }
    }
    // These lower bounds keep the test from passing on too few valid polygons or probes.
    EXPECT_GE(polygons, 30);
    EXPECT_GT(points, 10000);
    EXPECT_GT(byTolerance, 500);  // the tolerance cases were really probed
    std::printf("%d polygons, %d points (%d decided by the tolerance), %d on a border skipped\n", polygons, points,
                byTolerance, skipped);
}

// Where the tolerance and not containment decides: outside yet within 0.01 m.
TEST(OutlineGeos, ToleranceCases)
{
    const std::vector<API_Coord> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<API_Coord> hole{{4, 4}, {4, 6}, {6, 6}, {6, 4}};
    const API_Guid zone = kxvtest::Filled(API_ZoneID, {square, hole});
    const API_Elem_Head head = *HostApp::ElementHead(zone);
    const Reference reference({square, hole});
    struct Row {
        double x, y;
        int geos;     // plain containment: 1 covered, 2 not
        int outline;  // the tolerance rule
    };
    // At (10.007, 10.007) the corner is 0.0099 away and still counts; at (10.0071, 10.0071) it is
    // 0.01004 away and does not. The point (5, 3.99) lies in the zone beside the hole, so
    // containment alone gives 1.
    const Row rows[] = {
        {10.005, 5, 2, 1},        {-0.0099, 5, 2, 1}, {5, 4.005, 2, 1}, {5, 5.995, 2, 1}, {10.007, 10.007, 2, 1},
        {10.0071, 10.0071, 2, 2}, {10.02, 5, 2, 2},   {5, 4.02, 2, 2},  {5, 3.99, 1, 1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Lmn::ElementOutline::Test(head, row.x, row.y), row.outline) << row.x << ", " << row.y;
        // Taking the tolerance cases back out of the verdict leaves plain containment.
        EXPECT_EQ(reference.Judge(row.x, row.y).answer == 1 && !reference.Judge(row.x, row.y).tolerance ? 1 : 2,
                  row.geos);
    }
}

}  // namespace
