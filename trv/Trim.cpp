// Bay trimming: a max-heap of outer edges, longest first; a triangle behind a
// long (or long and thin) outer edge is peeled and its two inner edges become
// outer edges. The kept triangles' boundary is then walked into one ring.
#include "trv/Trim.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <queue>
#include <utility>

#include "trv/Tin.h"

namespace Trv::Terrain {

using Tin::kNone;
using Tin::Next;
using Tin::Prev;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Shoelace sum over the closed ring, in square metres: positive for a counter-clockwise ring,
// negative for a clockwise one. The modulo joins the last vertex to the first.
double RingArea(const Surface& s, const std::vector<int>& ring)
{
    if (ring.empty())
        return 0;
    double sum = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const size_t a = static_cast<size_t>(ring[i]);
        const size_t b = static_cast<size_t>(ring[(i + 1) % ring.size()]);
        sum += static_cast<double>(s.xMm[a]) * static_cast<double>(s.yMm[b]) -
               static_cast<double>(s.yMm[a]) * static_cast<double>(s.xMm[b]);
    }
    return sum * 0.5 / 1000000.0;
}

double Length(const Surface& s, int h)
{
    const size_t a = static_cast<size_t>(s.triangles[static_cast<size_t>(h)]);
    const size_t b = static_cast<size_t>(s.triangles[static_cast<size_t>(Next(h))]);
    const double dx = static_cast<double>(int64_t{s.xMm[b]} - s.xMm[a]);
    const double dy = static_cast<double>(int64_t{s.yMm[b]} - s.yMm[a]);
    return std::sqrt(dx * dx + dy * dy) / 1000.0;
}

// Measures the angle at each corner from the cross and dot products of its two sides, which needs
// no side lengths. A negative dot product gives an obtuse angle, and a flat triangle yields 0.
double SmallestAngle(const Surface& s, int t)
{
    double smallest = 180;
    for (int k = 0; k < 3; ++k) {
        const size_t p = static_cast<size_t>(s.triangles[static_cast<size_t>(3 * t + k)]);
        const size_t a = static_cast<size_t>(s.triangles[static_cast<size_t>(3 * t + (k + 1) % 3)]);
        const size_t b = static_cast<size_t>(s.triangles[static_cast<size_t>(3 * t + (k + 2) % 3)]);
        const double ux = static_cast<double>(int64_t{s.xMm[a]} - s.xMm[p]),
                     uy = static_cast<double>(int64_t{s.yMm[a]} - s.yMm[p]);
        const double vx = static_cast<double>(int64_t{s.xMm[b]} - s.xMm[p]),
                     vy = static_cast<double>(int64_t{s.yMm[b]} - s.yMm[p]);
        const double angle = std::atan2(std::fabs(ux * vy - uy * vx), ux * vx + uy * vy) * 180.0 / kPi;
        smallest = std::min(smallest, angle);
    }
    return smallest;
}

bool Collinear(const Surface& s, int a, int b, int c)
{
    const Tin::Grid grid{s.xMm.data(), s.yMm.data()};
    return grid.Orient(a, b, c) == 0;
}

// Drops every ring vertex collinear with its two neighbours, always the first
// such vertex first. Earlier vertices keep their neighbours after a removal,
// so the scan goes on from just before the removed one instead of from 0;
// only removing the last vertex changes the first one's neighbour.
void DropCollinear(const Surface& s, std::vector<int>& ring)
{
    size_t i = 0;
    // Stops at three vertices so that the ring stays a polygon even if those three are collinear.
    while (ring.size() >= 4 && i < ring.size()) {
        const size_t n = ring.size();
        const int prev = ring[(i + n - 1) % n], next = ring[(i + 1) % n];
        if (!Collinear(s, prev, ring[i], next)) {
            ++i;
            continue;
        }
        const bool wasLast = i == n - 1;
        ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
        i = wasLast ? 0 : (i == 0 ? 0 : i - 1);
    }
}

}  // namespace

// Fills the outline with the untrimmed hull first, so each early return hands back a complete
// result. Peeling then clears keep flags, and the ring is rebuilt from the triangles left; if they
// do not form one single loop, the whole trim is dropped.
Outline Trim(const Surface& s, const TrimSettings& settings)
{
    Outline out;
    const int triangleCount = static_cast<int>(s.triangles.size() / 3);
    out.keep.assign(static_cast<size_t>(triangleCount), 1);
    out.ring = s.hull;
    if (s.hull.size() >= 3)
        out.area = out.hullArea = RingArea(s, s.hull);

    const double m = s.medianEdge;
    // With no hull edge above twice the median, the limits below could not select a first triangle
    // to peel.
    if (!settings.enabled || !s.triangulated || triangleCount < 2 || !(s.maxEdge > 2 * m))
        return out;

    // A setting of zero or less picks the limit from the survey: a median of 3 m gives max(18, 25)
    // = 25 m, and a longest hull edge of 20 m then lowers e to 20.
    double base = settings.maxEdge > 0 ? settings.maxEdge : std::fmax(6 * m, 25.0);
    if (base < 2 * m)
        base = 2 * m;
    const double e = std::min(s.maxEdge, base);
    const double g = std::clamp(settings.minAngle, 0.0, 30.0);
    // Edges between 2 * m and e can still go for being thin, so the loop must run down to 2 * m
    // when an angle is set. With m = 3, e = 20 and g = 10 it stops at 6 m; with g = 0 it stops at
    // 20 m.
    const double stop = (2 * m < e && g > 0) ? 2 * m : e;
    out.maxEdge = e;
    out.minAngle = g;

    // Marks the vertices on the current outline. Marks are only added, so a triangle refused
    // because of its apex stays refused through that edge and the edge need not be queued again.
    std::vector<uint8_t> boundary(s.vertices.size(), 0);
    for (int v : s.hull)
        boundary[static_cast<size_t>(v)] = 1;

    std::vector<std::pair<double, int>> heapStore;
    for (int h = 0; h < static_cast<int>(s.halfedges.size()); ++h)
        if (s.halfedges[static_cast<size_t>(h)] == kNone)
            heapStore.push_back({Length(s, h), h});
    // Longest first; equal lengths: the higher half-edge index first.
    std::priority_queue<std::pair<double, int>> heap(std::less<std::pair<double, int>>(), std::move(heapStore));

    bool peeledAny = false;
    while (!heap.empty()) {
        const auto [u, h] = heap.top();
        heap.pop();
        // The top is the longest edge left, and new edges enter only after a peel, so nothing
        // later could qualify.
        if (u <= stop)
            break;
        const int t = h / 3;
        const int apex = s.triangles[static_cast<size_t>(Prev(h))];
        // Peeling a triangle whose apex is already on the outline would pinch the surface at that
        // vertex or cut it apart. Edges on a ridge or drawn line stop the trimming, as do
        // triangles a ridge segment passes through.
        if (!out.keep[static_cast<size_t>(t)] || s.onLine[static_cast<size_t>(h)] ||
            s.crossed[static_cast<size_t>(t)] || boundary[static_cast<size_t>(apex)])
            continue;
        // Above e length alone decides; between 2 * m and e the triangle must also be thin. With
        // the limits 6 m, 20 m and 10°, a 12 m edge goes at a smallest angle of 8° but stays at
        // 15°.
        const bool peel = u > e || (g > 0 && u > 2 * m && SmallestAngle(s, t) < g);
        if (!peel)
            continue;
        out.keep[static_cast<size_t>(t)] = 0;
        boundary[static_cast<size_t>(apex)] = 1;
        peeledAny = true;
        // The queue takes the neighbour's half-edge, not the peeled triangle's own, so that h / 3
        // names the triangle now exposed.
        for (int inner : {Next(h), Prev(h)}) {
            const int o = s.halfedges[static_cast<size_t>(inner)];
            if (o >= 0)
                heap.push({Length(s, o), o});
        }
    }
    if (!peeledAny)
        return out;

    // Starts over from the surface, because out already has cleared keep flags that would not
    // match the hull ring.
    auto untrimmed = [&s]() { return Trim(s, TrimSettings{}); };

    // Successor of each vertex along the boundary. A kept triangle's half-edge is on it when the
    // far side is the hull or a peeled triangle, and it runs counter-clockwise around the kept
    // area.
    std::vector<int> next(s.vertices.size(), kNone);
    int boundaryEdges = 0, lastStart = kNone;
    for (int k = 0; k < static_cast<int>(s.halfedges.size()); ++k) {
        if (!out.keep[static_cast<size_t>(k / 3)])
            continue;
        const int o = s.halfedges[static_cast<size_t>(k)];
        if (o >= 0 && out.keep[static_cast<size_t>(o / 3)])
            continue;
        const int v = s.triangles[static_cast<size_t>(k)];
        if (next[static_cast<size_t>(v)] != kNone)
            return untrimmed();  // two outline loops touch at v
        next[static_cast<size_t>(v)] = s.triangles[static_cast<size_t>(Next(k))];
        ++boundaryEdges;
        lastStart = v;
    }
    std::vector<int> ring;
    int v = lastStart;
    bool closed = false;
    // The length bound ends the walk even if it never gets back to its start.
    while (v != kNone && static_cast<int>(ring.size()) <= boundaryEdges) {
        ring.push_back(v);
        v = next[static_cast<size_t>(v)];
        if (v == lastStart) {
            closed = true;
            break;
        }
    }
    // A closed walk shorter than the edge count means a second, separate loop: 12 boundary edges
    // but a ring of 9 leaves 3 elsewhere.
    if (!closed || static_cast<int>(ring.size()) != boundaryEdges)
        return untrimmed();

    // Has to follow the count check, since dropping vertices makes the ring shorter than
    // boundaryEdges.
    DropCollinear(s, ring);
    out.ring = std::move(ring);
    out.area = RingArea(s, out.ring);
    out.trimmed = true;
    return out;
}

namespace {

// Closed segments a-b and c-d share a point: a proper crossing, or an end of
// one on the other (touching, or a collinear overlap). Exact on the grid.
bool SegmentsMeet(const Tin::Grid& g, int a, int b, int c, int d)
{
    // Only signs are multiplied below: an orientation can reach 2^59, and the product of two would
    // overflow 64 bits.
    auto sign = [](int64_t v) { return (v > 0) - (v < 0); };
    // On the line through u and v and inside their bounding box, which together mean on the closed
    // segment.
    auto onEdge = [&g](int p, int u, int v) {
        return g.Orient(u, v, p) == 0 && g.X(p) >= std::min(g.X(u), g.X(v)) && g.X(p) <= std::max(g.X(u), g.X(v)) &&
               g.Y(p) >= std::min(g.Y(u), g.Y(v)) && g.Y(p) <= std::max(g.Y(u), g.Y(v));
    };
    const int o1 = sign(g.Orient(a, b, c)), o2 = sign(g.Orient(a, b, d));
    const int o3 = sign(g.Orient(c, d, a)), o4 = sign(g.Orient(c, d, b));
    if (o1 * o2 < 0 && o3 * o4 < 0)
        return true;
    return onEdge(c, a, b) || onEdge(d, a, b) || onEdge(a, c, d) || onEdge(b, c, d);
}

// Sorting by cell first makes each cell one contiguous run; sorting by edge within it gives every
// pair in ascending order.
struct CellEdge {
    int64_t cx, cy;
    int edge;
    bool operator<(const CellEdge& o) const { return cx != o.cx ? cx < o.cx : cy != o.cy ? cy < o.cy : edge < o.edge; }
};

}  // namespace

// True for a counter-clockwise ring of distinct, valid vertices with no straight corners and no
// edges that meet apart from neighbours at their shared vertex. The cheap checks run first, and
// the pair search relies on them.
bool IsSimpleRing(const Surface& s, const std::vector<int>& ring)
{
    const size_t n = ring.size();
    if (n < 3)
        return false;
    const size_t vertexCount = s.xMm.size();
    std::vector<uint8_t> seen(vertexCount, 0);
    for (int v : ring) {
        if (v < 0 || static_cast<size_t>(v) >= vertexCount || seen[static_cast<size_t>(v)])
            return false;
        seen[static_cast<size_t>(v)] = 1;
    }
    const Tin::Grid grid{s.xMm.data(), s.yMm.data()};
    // A term can reach 2^57, so 64 such terms could already overflow a 64-bit sum.
    __int128 twiceArea = 0;
    for (size_t i = 0; i < n; ++i) {
        const int a = ring[i], b = ring[(i + 1) % n], c = ring[(i + 2) % n];
        // Zero covers a straight corner and also a spike that folds back on itself, which would
        // make neighbouring edges overlap.
        if (grid.Orient(a, b, c) == 0)
            return false;
        twiceArea += static_cast<__int128>(grid.X(a)) * grid.Y(b) - static_cast<__int128>(grid.X(b)) * grid.Y(a);
    }
    if (twiceArea <= 0)
        return false;

    // Consecutive edges now meet only at their shared vertex, so the ring is
    // simple when no two other edges meet. Two edges can meet only where their
    // boxes overlap: each edge goes into the grid cells its box covers and only
    // edges sharing a cell are tested. Cells start at the mean edge length and
    // grow until the entries stay within a few per edge.
    int64_t minX = grid.X(ring[0]), minY = grid.Y(ring[0]);
    double lengthSum = 0;
    for (size_t i = 0; i < n; ++i) {
        const int a = ring[i], b = ring[(i + 1) % n];
        minX = std::min(minX, grid.X(a));
        minY = std::min(minY, grid.Y(a));
        lengthSum +=
            static_cast<double>(std::max(std::llabs(grid.X(b) - grid.X(a)), std::llabs(grid.Y(b) - grid.Y(a))));
    }
    const uint64_t budget = 8 * static_cast<uint64_t>(n) + 64;
    // Subtracting the ring's minimum keeps the numerators non-negative, so the truncating division
    // rounds down and cell indices start at 0.
    auto span = [&](int64_t lo, int64_t hi, int64_t origin, int64_t cell) {
        return std::pair<int64_t, int64_t>{(lo - origin) / cell, (hi - origin) / cell};
    };
    auto entriesFor = [&](int64_t cell) {
        uint64_t total = 0;
        for (size_t i = 0; i < n && total <= budget; ++i) {
            const int a = ring[i], b = ring[(i + 1) % n];
            const auto [x0, x1] = span(std::min(grid.X(a), grid.X(b)), std::max(grid.X(a), grid.X(b)), minX, cell);
            const auto [y0, y1] = span(std::min(grid.Y(a), grid.Y(b)), std::max(grid.Y(a), grid.Y(b)), minY, cell);
            const uint64_t w = static_cast<uint64_t>(x1 - x0) + 1, h = static_cast<uint64_t>(y1 - y0) + 1;
            // A box wider or taller than the budget exceeds it alone, so it counts as just over
            // and ends the loop.
            total += (w > budget || h > budget) ? budget + 1 : w * h;
        }
        return total;
    };
    // The floor of 1 prevents a division by zero when the mean truncates to 0.
    int64_t cell = std::max<int64_t>(1, static_cast<int64_t>(lengthSum / static_cast<double>(n)));
    uint64_t total = entriesFor(cell);
    // Ends at the latest when one cell spans the whole ring: each edge then has one entry, and n
    // is below 8 * n + 64.
    while (total > budget) {
        cell *= 2;
        total = entriesFor(cell);
    }

    std::vector<CellEdge> entries;
    entries.reserve(total);
    for (size_t i = 0; i < n; ++i) {
        const int a = ring[i], b = ring[(i + 1) % n];
        const auto [x0, x1] = span(std::min(grid.X(a), grid.X(b)), std::max(grid.X(a), grid.X(b)), minX, cell);
        const auto [y0, y1] = span(std::min(grid.Y(a), grid.Y(b)), std::max(grid.Y(a), grid.Y(b)), minY, cell);
        for (int64_t cx = x0; cx <= x1; ++cx)
            for (int64_t cy = y0; cy <= y1; ++cy)
                entries.push_back({cx, cy, static_cast<int>(i)});
    }
    std::sort(entries.begin(), entries.end());
    const int last = static_cast<int>(n) - 1;
    for (size_t lo = 0; lo < entries.size();) {
        size_t hi = lo + 1;
        while (hi < entries.size() && entries[hi].cx == entries[lo].cx && entries[hi].cy == entries[lo].cy)
            ++hi;
        for (size_t p = lo; p < hi; ++p)
            for (size_t q = p + 1; q < hi; ++q) {
                const int i = entries[p].edge, j = entries[q].edge;  // i < j
                // Neighbours share a vertex and would always count as meeting. For n = 5 edge 0
                // skips both 1 and 4, the latter across the ring's closing point.
                if (j == i + 1 || (i == 0 && j == last))
                    continue;
                // Only j + 1 needs the modulo, as i < j keeps i + 1 within the ring. A pair
                // sharing several cells is tested again in each, with the same answer.
                if (SegmentsMeet(grid, ring[static_cast<size_t>(i)], ring[static_cast<size_t>(i + 1)],
                                 ring[static_cast<size_t>(j)],
                                 ring[static_cast<size_t>((j + 1) % static_cast<int>(n))]))
                    return false;
            }
        lo = hi;
    }
    return true;
}

}  // namespace Trv::Terrain
