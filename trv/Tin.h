#pragma once
// Shared pieces of the triangulation and its ridge constraints: exact integer
// predicates on the millimetre grid, half-edge arithmetic, edge keys and the
// edge flip. Internal to the terrain code. Tin, the surveyor's triangulated
// irregular network: "Mesh" is the host's element the triangulation becomes.
//
// Every grid coordinate lies within 2^28 of vertex 0, so differences stay
// within 2^29: cross and dot products fit in 64 bits, and the in-circle
// determinant (squared lengths up to 2^59 times 2x2 minors up to 2^59) fits
// in a signed 128-bit integer.
#include <cmath>
#include <cstdint>
#include <vector>

namespace Trv::Terrain::Tin {

constexpr int64_t kGridLimit = int64_t{1} << 28;

// No half-edge (the far side of a hull edge), vertex or slot.
constexpr int kNone = -1;

//        c
//       / \        half-edge h runs from triangles[h] to triangles[Next(h)];
//  Prev(h) Next(h) triangle h / 3 holds h, Next(h), Prev(h) counter-clockwise.
//     /     \      .
//    a --h-> b
inline int Next(int h) { return h % 3 == 2 ? h - 2 : h + 1; }
inline int Prev(int h) { return h % 3 == 0 ? h + 2 : h - 1; }

inline uint64_t EdgeKey(int a, int b)
{
    const uint32_t lo = static_cast<uint32_t>(a < b ? a : b);
    const uint32_t hi = static_cast<uint32_t>(a < b ? b : a);
    return (uint64_t{lo} << 32) | hi;
}

// Rounds a coordinate difference in metres to whole millimetres, halves away
// from zero; false when the result leaves [-2^28, 2^28] or is not a number.
bool ToGrid(double metres, int64_t& mm);

// cross(b - a, p - a): positive when p lies left of a -> b, 0 on its line.
// Every orientation test of the triangulation is this one, exact on the
// millimetre grid; in metres it only sorts points out for the quick hull.
template <typename T> inline T Orient(T ax, T ay, T bx, T by, T px, T py)
{
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// The in-circle determinant of d against the counter-clockwise triangle a, b,
// c, exactly: 1 inside, 0 on the circle, -1 outside.
inline int InCircleExact(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t cx, int64_t cy, int64_t xd, int64_t yd)
{
    ax -= xd;
    ay -= yd;
    bx -= xd;
    by -= yd;
    cx -= xd;
    cy -= yd;
    // Lifts and minors are below 2^60; only their products need 128 bits.
    const int64_t ap = ax * ax + ay * ay;
    const int64_t bp = bx * bx + by * by;
    const int64_t cp = cx * cx + cy * cy;
    const __int128 det = static_cast<__int128>(ap) * (bx * cy - by * cx) +
                         static_cast<__int128>(bp) * (cx * ay - cy * ax) +
                         static_cast<__int128>(cp) * (ax * by - ay * bx);
    return det > 0 ? 1 : (det < 0 ? -1 : 0);
}

// Read-only view of the grid.
struct Grid {
    const int32_t* x;
    const int32_t* y;

    int64_t X(int i) const { return x[i]; }
    int64_t Y(int i) const { return y[i]; }

    int64_t Orient(int a, int b, int p) const { return Tin::Orient(X(a), Y(a), X(b), Y(b), X(p), Y(p)); }
};

// The vertices of the surface being built, x and y side by side as 32-bit
// integers, so that one cache line serves both (every grid coordinate lies
// within 2^28 of vertex 0).
struct Plane {
    const int32_t* xy;

    int64_t Xi(int i) const { return xy[2 * static_cast<size_t>(i)]; }
    int64_t Yi(int i) const { return xy[2 * static_cast<size_t>(i) + 1]; }
    double X(int i) const { return static_cast<double>(Xi(i)); }
    double Y(int i) const { return static_cast<double>(Yi(i)); }

    int64_t Orient(int a, int b, int p) const { return Tin::Orient(Xi(a), Yi(a), Xi(b), Yi(b), Xi(p), Yi(p)); }
    // p strictly right of a -> b.
    bool Right(int p, int a, int b) const { return Orient(a, b, p) < 0; }

    // 1 when d lies strictly inside the circle through the counter-clockwise
    // triangle a, b, c; 0 on the circle; -1 outside. Exact: on the grid the
    // whole determinant costs about what a floating-point filter of it does.
    int InCircle(int a, int b, int c, int d) const
    {
        return InCircleExact(Xi(a), Yi(a), Xi(b), Yi(b), Xi(c), Yi(c), Xi(d), Yi(d));
    }
};

inline void Link(std::vector<int>& halfedges, int a, int b)
{
    if (a != kNone)
        halfedges[a] = b;
    if (b != kNone)
        halfedges[b] = a;
}

// Flips the interior edge at half-edge e (opposite f). With a -> b the edge,
// c the far vertex of e's triangle and d that of f's:
//   before: e's triangle (a, b, c), f's triangle (b, a, d)
//   after:  e's triangle (d, c, a), f's triangle (c, d, b); e and f are d-c.
inline void Flip(std::vector<int>& triangles, std::vector<int>& halfedges, int e)
{
    const int f = halfedges[e];
    const int en = Next(e), ep = Prev(e), fn = Next(f), fp = Prev(f);
    const int a = triangles[e], b = triangles[en], c = triangles[ep], d = triangles[fp];
    const int oEn = halfedges[en], oEp = halfedges[ep], oFn = halfedges[fn], oFp = halfedges[fp];
    triangles[e] = d;
    triangles[en] = c;
    triangles[ep] = a;
    triangles[f] = c;
    triangles[fn] = d;
    triangles[fp] = b;
    Link(halfedges, e, f);
    Link(halfedges, en, oEp);
    Link(halfedges, ep, oFn);
    Link(halfedges, fn, oFp);
    Link(halfedges, fp, oEn);
}

}  // namespace Trv::Terrain::Tin
