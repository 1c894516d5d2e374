/*
 * Checks triangulated surfaces for the terrain tests and builds the surveys they are made from.
 * One check walks the half-edge array once, testing orientation, pairing and the Delaunay rule
 * while it gathers the boundary edges, and then holds the hull and the triangle count against
 * them. The other orders the vertices lying on a segment and looks for a marked edge between each
 * two neighbours. Both decide geometry on the integer millimetre arrays, so signs are exact, and
 * stop at the first failure. The builders give coordinates in metres.
 */
#include "TerrainChecks.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

namespace kxvtest {

namespace {

// Half-edges lie three to a triangle, so a step wraps within its triple: Next(5) is 3 and Prev(3)
// is 5.
int Next(int h) { return h % 3 == 2 ? h - 2 : h + 1; }
int Prev(int h) { return h % 3 == 0 ? h + 2 : h - 1; }

// Twice the signed area of a, b, p: positive with p left of a-b, zero when collinear. For (0,0),
// (10,0), (0,5) it is 50.
int64_t Orient(const Trv::Terrain::Surface& s, int a, int b, int p)
{
    auto x = [&s](int i) { return int64_t{s.xMm[i]}; };
    auto y = [&s](int i) { return int64_t{s.yMm[i]}; };
    return (x(b) - x(a)) * (y(p) - y(a)) - (y(b) - y(a)) * (x(p) - x(a));
}

// Sign of the in-circle determinant, in long double-free exact form.
int InCircle(const Trv::Terrain::Surface& s, int a, int b, int c, int d)
{
    auto v = [&](int i, int64_t& x, int64_t& y) {
        x = int64_t{s.xMm[i]} - s.xMm[d];
        y = int64_t{s.yMm[i]} - s.yMm[d];
    };
    int64_t ax, ay, bx, by, cx, cy;
    v(a, ax, ay);
    v(b, bx, by);
    v(c, cx, cy);
    // Positive when d is strictly inside the circle through counter-clockwise a, b, c: (1,0),
    // (0,1), (-1,0) around (0,0) give 1 + 0 + 1 = 2.
    const __int128 det = static_cast<__int128>(ax * ax + ay * ay) * ((__int128)bx * cy - (__int128)by * cx) +
                         static_cast<__int128>(bx * bx + by * by) * ((__int128)cx * ay - (__int128)cy * ax) +
                         static_cast<__int128>(cx * cx + cy * cy) * ((__int128)ax * by - (__int128)ay * bx);
    return det > 0 ? 1 : (det < 0 ? -1 : 0);
}

}  // namespace

::testing::AssertionResult SurfaceIsSound(const Trv::Terrain::Surface& s)
{
    const int count = static_cast<int>(s.triangles.size());
    // Must come first: the loop reads whole triples and indexes both arrays with the same h.
    if (count % 3 != 0 || s.halfedges.size() != s.triangles.size())
        return ::testing::AssertionFailure() << "triangle and half-edge arrays differ";
    int boundary = 0;
    std::set<std::pair<int, int>> boundaryEdges;
    for (int h = 0; h < count; ++h) {
        if (h % 3 == 0 && Orient(s, s.triangles[h], s.triangles[h + 1], s.triangles[h + 2]) <= 0)
            return ::testing::AssertionFailure() << "triangle " << h / 3 << " is not counter-clockwise";
        const int o = s.halfedges[h];
        if (o == -1) {
            ++boundary;
            boundaryEdges.insert({s.triangles[h], s.triangles[Next(h)]});
            continue;
        }
        // The range test guards the lookups after it. Opposites join the same two vertices in
        // reverse direction.
        if (o < 0 || o >= count || s.halfedges[o] != h || s.triangles[o] != s.triangles[Next(h)] ||
            s.triangles[Next(o)] != s.triangles[h])
            return ::testing::AssertionFailure() << "half-edge " << h << " and its opposite disagree";
        // o > h tests each pair once. Four points tied on a circle give 0 and pass, since either
        // diagonal is then Delaunay.
        if (o > h && !(s.constrained.size() == s.halfedges.size() && s.constrained[h]) &&
            InCircle(s, s.triangles[h], s.triangles[Next(h)], s.triangles[Prev(h)], s.triangles[Prev(o)]) == 1)
            return ::testing::AssertionFailure() << "edge at half-edge " << h << " is not locally Delaunay";
    }
    const int hs = static_cast<int>(s.hull.size());
    if (hs != boundary)
        return ::testing::AssertionFailure() << "hull of " << hs << " vertices but " << boundary << " boundary edges";
    for (int k = 0; k < hs; ++k) {
        const int a = s.hull[k], b = s.hull[(k + 1) % hs], c = s.hull[(k + 2) % hs];
        // The hull runs counter-clockwise; its boundary half-edges run the same way.
        if (!boundaryEdges.count({a, b}))
            return ::testing::AssertionFailure() << "hull edge " << a << "-" << b << " is not a boundary edge";
        // Zero is allowed, so vertices in the middle of a straight hull side may be listed.
        if (Orient(s, a, b, c) < 0)
            return ::testing::AssertionFailure() << "hull turns right at " << b;
    }
    const int n = static_cast<int>(s.vertices.size());
    // Euler's formula: a square with a centre point has n = 5 and hs = 4, hence 4 triangles. A
    // vertex left out of the mesh also breaks the count.
    if (count / 3 != 2 * n - 2 - hs)
        return ::testing::AssertionFailure() << count / 3 << " triangles, expected " << 2 * n - 2 - hs;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SegmentIsConstrained(const Trv::Terrain::Surface& s, const Trv::MeshPoint& p,
                                                const Trv::MeshPoint& q)
{
    // Compares doubles exactly and ignores z, so the caller must pass x and y just as the surface
    // stores them.
    auto find = [&s](const Trv::MeshPoint& m) {
        for (size_t i = 0; i < s.vertices.size(); ++i)
            if (s.vertices[i].x == m.x && s.vertices[i].y == m.y)
                return static_cast<int>(i);
        return -1;
    };
    const int a = find(p), b = find(q);
    if (a < 0 || b < 0)
        return ::testing::AssertionFailure() << "segment end is not a vertex";
    // Vertices on the closed segment, ordered from a to b.
    const int64_t dx = int64_t{s.xMm[b]} - s.xMm[a], dy = int64_t{s.yMm[b]} - s.yMm[a];
    std::vector<std::pair<int64_t, int>> along;
    for (int v = 0; v < static_cast<int>(s.vertices.size()); ++v) {
        const int64_t vx = int64_t{s.xMm[v]} - s.xMm[a], vy = int64_t{s.yMm[v]} - s.yMm[a];
        // Position along the segment, scaled by its length: from 0 at a to the squared length at
        // b. With b 10 mm from a, a vertex 4 mm along gets 40 of 100.
        const int64_t t = vx * dx + vy * dy;
        if (dx * vy - dy * vx == 0 && t >= 0 && t <= dx * dx + dy * dy)
            along.push_back({t, v});
    }
    std::sort(along.begin(), along.end());
    for (size_t k = 1; k < along.size(); ++k) {
        const int u = along[k - 1].second, w = along[k].second;
        bool found = false;
        for (size_t h = 0; h < s.triangles.size() && !found; ++h) {
            if (s.triangles[h] == u && s.triangles[static_cast<size_t>(Next(static_cast<int>(h)))] == w) {
                found = true;
                const int o = s.halfedges[h];
                if (!s.constrained[h] || !s.onLine[h] || (o >= 0 && !s.constrained[static_cast<size_t>(o)]))
                    return ::testing::AssertionFailure() << "edge " << u << "-" << w << " is not marked constrained";
            }
        }
        // Reached with found still false only when no half-edge runs u to w, as on a boundary edge
        // whose single half-edge runs the other way.
        for (size_t h = 0; h < s.triangles.size() && !found; ++h)
            found = s.triangles[h] == w && s.triangles[static_cast<size_t>(Next(static_cast<int>(h)))] == u &&
                    s.constrained[h];
        if (!found)
            return ::testing::AssertionFailure() << "edge " << u << "-" << w << " is not in the triangulation";
    }
    return ::testing::AssertionSuccess();
}

Trv::MeshPoint Pt(double x, double y, double z)
{
    Trv::MeshPoint p;
    p.x = x;
    p.y = y;
    p.z = z;
    return p;
}

std::vector<Trv::MeshPoint> RandomPoints(int n, double side, std::mt19937& rng)
{
    // Both ends are included: a side of 2 draws from 0 to 2000 mm. Points may coincide.
    std::uniform_int_distribution<int64_t> mm(0, static_cast<int64_t>(side * 1000));
    std::vector<Trv::MeshPoint> out;
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        out.push_back(Pt(static_cast<double>(mm(rng)) / 1000.0, static_cast<double>(mm(rng)) / 1000.0,
                         static_cast<double>(i % 97)));
    return out;
}

std::vector<Trv::MeshPoint> WholeMillimetreCircles(std::initializer_list<int64_t> radii)
{
    std::vector<Trv::MeshPoint> out;
    for (const int64_t r : radii) {
        for (int64_t x = -r; x <= r; ++x) {
            // The rounded root is only a candidate, which the integer test below confirms. For r =
            // 5, x = 3 gives 4 and is kept; x = 2 gives 5 and is dropped, as 4 + 25 is not 25.
            const auto y = static_cast<int64_t>(std::llround(std::sqrt(static_cast<double>(r * r - x * x))));
            if (x * x + y * y != r * r)
                continue;
            out.push_back(Pt(static_cast<double>(x) / 1000.0, static_cast<double>(y) / 1000.0));
            // At x = -r and x = r the mirrored point would be a duplicate.
            if (y != 0)
                out.push_back(Pt(static_cast<double>(x) / 1000.0, static_cast<double>(-y) / 1000.0));
        }
    }
    return out;
}

}  // namespace kxvtest
