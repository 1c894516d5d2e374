// The triangulation against CGAL's on surveys in general position: the same
// triangles as Delaunay_triangulation_2, and with ridge lines the same as
// Constrained_Delaunay_triangulation_2 (exact-predicates kernel).
#include <gtest/gtest.h>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>

#include "TerrainChecks.h"
#include "trv/Surface.h"

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vb = CGAL::Triangulation_vertex_base_with_info_2<int, K>;
using DtTds = CGAL::Triangulation_data_structure_2<Vb>;
using Dt = CGAL::Delaunay_triangulation_2<K, DtTds>;
using CVb = CGAL::Triangulation_vertex_base_with_info_2<int, K>;
using CFb = CGAL::Constrained_triangulation_face_base_2<K>;
using CdtTds = CGAL::Triangulation_data_structure_2<CVb, CFb>;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<K, CdtTds, CGAL::Exact_predicates_tag>;

using Triangle = std::array<int, 3>;

// A triangle as its vertices rotated to start at the smallest index, which
// keeps the orientation.
Triangle Canonical(int a, int b, int c)
{
    Triangle t{a, b, c};
    // (7, 2, 5) becomes (2, 5, 7), while the opposite winding (7, 5, 2) becomes (2, 7, 5), so a
    // flipped triangle does not pass for the same one.
    std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    return t;
}

// The surface lists its vertex indices flat, three to a triangle. As a set, the result no longer
// depends on the order in which triangles were made.
std::set<Triangle> OurTriangles(const Trv::Terrain::Surface& s)
{
    std::set<Triangle> out;
    for (size_t t = 0; t + 2 < s.triangles.size(); t += 3)
        out.insert(Canonical(s.triangles[t], s.triangles[t + 1], s.triangles[t + 2]));
    return out;
}

// Only finite faces are read, which leaves out those joined to CGAL's infinite vertex. info()
// holds the index of the surface vertex, so both sets speak of the same numbers. CGAL's faces run
// counter-clockwise, so a match also requires that winding of the surface.
template <class T> std::set<Triangle> CgalTriangles(const T& tr)
{
    std::set<Triangle> out;
    for (auto f = tr.finite_faces_begin(); f != tr.finite_faces_end(); ++f)
        out.insert(Canonical(f->vertex(0)->info(), f->vertex(1)->info(), f->vertex(2)->info()));
    return out;
}

// The grid points CGAL sees: the same whole millimetres the triangulation
// decides on, so both answer for identical coordinates.
std::vector<std::pair<K::Point_2, int>> GridPoints(const Trv::Terrain::Surface& s)
{
    std::vector<std::pair<K::Point_2, int>> out;
    // The index travels with its point, because CGAL keeps vertices in an order of its own.
    for (size_t i = 0; i < s.xMm.size(); ++i)
        out.push_back({K::Point_2(static_cast<double>(s.xMm[i]), static_cast<double>(s.yMm[i])), static_cast<int>(i)});
    return out;
}

// Positive when b turns left from a, negative when it turns right, zero when both lie along one
// line. In whole numbers the sign is exact as long as the products fit 64 bits.
int64_t Cross(int64_t ax, int64_t ay, int64_t bx, int64_t by) { return ax * by - ay * bx; }

}  // namespace

// With no four neighbouring points on one circle the Delaunay triangulation is unique, so the two
// sets can be compared for equality. The fixed seeds repeat the same surveys on every run.
TEST(CgalAgreement, DelaunayTrianglesMatch)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 rng(seed);
        Trv::MeshPlan plan;
        plan.singles = kxvtest::RandomPoints(3000, 500.0, rng);
        const Trv::Terrain::Surface s = Trv::Terrain::Triangulate(plan);
        ASSERT_TRUE(s.triangulated);
        ASSERT_TRUE(kxvtest::SurfaceIsSound(s));

        const auto points = GridPoints(s);
        // Built from pairs of point and index, the second of which becomes the vertex's info().
        Dt dt(points.begin(), points.end());
        EXPECT_EQ(OurTriangles(s), CgalTriangles(dt)) << "seed " << seed;
    }
}

// Triangulates the points alone, picks ridge segments that stay clear of each other and of other
// points, then triangulates again with them. CGAL gets the resulting grid points and the same
// segments as constraints, and the triangles must agree.
TEST(CgalAgreement, ConstrainedTrianglesMatch)
{
    for (unsigned seed : {11u, 12u}) {
        std::mt19937 rng(seed);
        Trv::MeshPlan plan;
        std::vector<Trv::MeshPoint> pts = kxvtest::RandomPoints(2500, 500.0, rng);
        const Trv::Terrain::Surface bare = Trv::Terrain::Triangulate([&] {
            Trv::MeshPlan p;
            p.singles = pts;
            return p;
        }());
        ASSERT_TRUE(bare.triangulated);

        // Ridge segments between random pairs of points: kept only when they
        // cross no segment kept before and pass through no other point.
        auto grid = [&bare](const Trv::MeshPoint& p, int64_t& x, int64_t& y) {
            // Millimetres from the first vertex of the bare surface, rounded: 1.2346 m beyond it
            // becomes 1235. Shifting all points by one origin leaves the signs of the cross
            // products as they are.
            x = static_cast<int64_t>(std::llround((p.x - bare.vertices[0].x) * 1000));
            y = static_cast<int64_t>(std::llround((p.y - bare.vertices[0].y) * 1000));
        };
        // Both lists grow together: the grid ends of a segment for the tests below, and its point
        // indices for building the plan.
        std::vector<std::array<int64_t, 4>> kept;
        std::vector<std::pair<int, int>> keptIdx;
        std::uniform_int_distribution<int> pick(0, static_cast<int>(pts.size()) - 1);
        // Stops at 60 segments or after 400 draws, since ever more draws are refused as the area
        // fills up.
        for (int tries = 0; tries < 400 && kept.size() < 60; ++tries) {
            const int i = pick(rng), j = pick(rng);
            if (i == j)
                continue;
            int64_t ax, ay, bx, by;
            grid(pts[static_cast<size_t>(i)], ax, ay);
            grid(pts[static_cast<size_t>(j)], bx, by);
            bool ok = true;
            for (const auto& k : kept) {
                // o1 and o2 tell on which side of the new segment the kept one's ends lie, o3 and
                // o4 the reverse. For new (0, 0)-(10, 0) and kept (5, -5)-(5, 5) they are -50, 50,
                // 50 and -50: the signs differ in both pairs, so the segments cross.
                const int64_t o1 = Cross(bx - ax, by - ay, k[0] - ax, k[1] - ay);
                const int64_t o2 = Cross(bx - ax, by - ay, k[2] - ax, k[3] - ay);
                const int64_t o3 = Cross(k[2] - k[0], k[3] - k[1], ax - k[0], ay - k[1]);
                const int64_t o4 = Cross(k[2] - k[0], k[3] - k[1], bx - k[0], by - k[1]);
                // A zero refuses segments that share an end or merely have an end on the other's
                // line. No point therefore belongs to two ridges.
                if (o1 == 0 || o2 == 0 || o3 == 0 || o4 == 0 || ((o1 < 0) != (o2 < 0) && (o3 < 0) != (o4 < 0)))
                    ok = false;
            }
            for (size_t v = 0; v < pts.size() && ok; ++v) {
                if (static_cast<int>(v) == i || static_cast<int>(v) == j)
                    continue;
                int64_t vx, vy;
                grid(pts[v], vx, vy);
                // Zero anywhere along the endless line through the segment refuses it, which is
                // stricter than needed but simple. It also refuses a segment when another point
                // falls on the same grid position as one of its ends.
                if (Cross(bx - ax, by - ay, vx - ax, vy - ay) == 0)
                    ok = false;
            }
            if (ok) {
                kept.push_back({ax, ay, bx, by});
                keptIdx.push_back({i, j});
            }
        }
        // Too few ridges would make the comparison say little.
        ASSERT_GT(kept.size(), 20u);

        // The ridge lines are two-point lines; their points lead the vertex
        // order, so map vertices back by position.
        for (const auto& [i, j] : keptIdx)
            plan.ridgeLines.push_back({pts[static_cast<size_t>(i)], pts[static_cast<size_t>(j)]});
        // The ridge ends stay among the single points too, so the plan names those positions
        // twice.
        plan.singles = pts;
        const Trv::Terrain::Surface s = Trv::Terrain::Triangulate(plan);
        ASSERT_TRUE(s.triangulated);
        EXPECT_EQ(s.failedConstraints, 0);
        // Each two-point line should count as one constraint, as no ridge meets another or passes
        // through a further point.
        EXPECT_EQ(s.constraintCount, static_cast<int>(kept.size()));
        ASSERT_TRUE(kxvtest::SurfaceIsSound(s));
        for (const auto& line : plan.ridgeLines)
            EXPECT_TRUE(kxvtest::SegmentIsConstrained(s, line[0], line[1]));

        const auto points = GridPoints(s);
        Cdt cdt;
        // Indexed by surface vertex, so that the ridge ends found below lead straight to their
        // CGAL vertices.
        std::vector<Cdt::Vertex_handle> handles(points.size());
        for (const auto& [p, idx] : points) {
            handles[static_cast<size_t>(idx)] = cdt.insert(p);
            handles[static_cast<size_t>(idx)]->info() = idx;
        }
        for (const auto& line : plan.ridgeLines) {
            // The coordinates are compared exactly, which relies on the surface keeping the ridge
            // ends unchanged. -1 stands for not found, and the assertions stop the test before it
            // could serve as an index.
            int a = -1, b = -1;
            for (size_t v = 0; v < s.vertices.size(); ++v) {
                if (s.vertices[v].x == line[0].x && s.vertices[v].y == line[0].y)
                    a = static_cast<int>(v);
                if (s.vertices[v].x == line[1].x && s.vertices[v].y == line[1].y)
                    b = static_cast<int>(v);
            }
            ASSERT_GE(a, 0);
            ASSERT_GE(b, 0);
            // Added after all points are in, between existing vertices, so a constraint brings no
            // new end point that would lack an index.
            cdt.insert_constraint(handles[static_cast<size_t>(a)], handles[static_cast<size_t>(b)]);
        }
        EXPECT_EQ(OurTriangles(s), CgalTriangles(cdt)) << "seed " << seed;
        EXPECT_NE(OurTriangles(s), OurTriangles(bare)) << "the ridges changed nothing";
    }
}
