// Divide and conquer on a quad-edge structure. An edge is four records, 4q to
// 4q + 3: the edge, its dual, the edge reversed and the dual reversed. Each
// record holds its successor counter-clockwise around its origin (Onext) and,
// for the two primal records, its origin.
#include "trv/DivideConquer.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace Trv::Terrain::Tin {

namespace {

// The key that orders vertices along a cut's axis: x then y, or, with the
// plane turned a quarter clockwise, y then -x. A turn keeps every
// orientation and in-circle sign, so the merge works alike in both frames.
int64_t AxisKey(int64_t x, int64_t y, bool turned)
{
    x += int64_t{1} << 29;
    y += int64_t{1} << 29;
    return turned ? (y << 31) | ((int64_t{1} << 30) - x) : (x << 31) | y;
}

class QuadEdges {
public:
    // The n vertices in the order Partition left them.
    QuadEdges(const Plane& ordered, int n) : p_(ordered)
    {
        // A planar graph on n vertices has at most 3n - 6 edges; deleted
        // edges are reused.
        const size_t records = 4 * (3 * static_cast<size_t>(n) + 6);
        rec_.reserve(2 * records);
    }

    static int Rot(int e) { return (e & ~3) | ((e + 1) & 3); }
    static int Sym(int e) { return e ^ 2; }
    static int InvRot(int e) { return (e & ~3) | ((e + 3) & 3); }
    int Onext(int e) const { return rec_[2 * static_cast<size_t>(e)]; }
    int Oprev(int e) const { return Rot(Onext(Rot(e))); }
    int Lnext(int e) const { return Rot(Onext(InvRot(e))); }
    int Rprev(int e) const { return Onext(Sym(e)); }
    int Org(int e) const { return rec_[2 * static_cast<size_t>(e) + 1]; }
    int Dest(int e) const { return Org(Sym(e)); }
    // A record of an edge that has been deleted and not reused.
    bool Dead(int e) const { return Org((e & ~3) + 1) == kNone; }
    int Records() const { return static_cast<int>(rec_.size() / 2); }

    int Make(int a, int b)
    {
        int e = 0;
        if (free_ != kNone) {
            e = free_;
            free_ = Onext(e);
        } else {
            e = Records();
            rec_.resize(rec_.size() + 8);
        }
        const auto q = static_cast<size_t>(e);
        int* const r = &rec_[2 * q];
        r[0] = e;
        r[1] = a;
        r[2] = e + 3;
        r[3] = 0;
        r[4] = e + 2;
        r[5] = b;
        r[6] = e + 1;
        r[7] = 0;
        return e;
    }

    void Splice(int a, int b)
    {
        const int alpha = Rot(Onext(a)), beta = Rot(Onext(b));
        std::swap(rec_[2 * static_cast<size_t>(a)], rec_[2 * static_cast<size_t>(b)]);
        std::swap(rec_[2 * static_cast<size_t>(alpha)], rec_[2 * static_cast<size_t>(beta)]);
    }

    // A new edge from the end of a to the start of b.
    int Connect(int a, int b)
    {
        const int e = Make(Dest(a), Org(b));
        Splice(e, Lnext(a));
        Splice(Sym(e), b);
        return e;
    }

    void Delete(int e)
    {
        Splice(e, Oprev(e));
        Splice(Sym(e), Oprev(Sym(e)));
        const int q = e & ~3;
        rec_[2 * static_cast<size_t>(q + 1) + 1] = kNone;
        rec_[2 * static_cast<size_t>(q)] = free_;
        free_ = q;
    }

    // The triangulation of vertices lo .. hi - 1, split in halves across x,
    // or across y when turned, as Partition left them: a hull edge with the
    // outer face on its left.
    int Build(int lo, int hi, bool turned);
    int64_t Key(int v, bool turned) const;

private:
    // Of the hull through clockwise hull edge cw: the edge leaving the vertex
    // of the lowest key counter-clockwise, and the one leaving the vertex of
    // the highest clockwise.
    std::pair<int, int> Extremes(int cw, bool turned) const;
    int64_t Orient(int a, int b, int c) const { return p_.Orient(a, b, c); }
    bool RightOf(int x, int e) const { return Orient(x, Dest(e), Org(e)) > 0; }
    bool LeftOf(int x, int e) const { return Orient(x, Org(e), Dest(e)) > 0; }
    bool InCircle(int a, int b, int c, int d) const { return p_.InCircle(a, b, c, d) == 1; }

    const Plane& p_;
    // Per record its Onext and its origin side by side: an edge's four fill
    // one cache line.
    std::vector<int> rec_;
    int free_ = kNone;
};

int64_t QuadEdges::Key(int v, bool turned) const { return AxisKey(p_.Xi(v), p_.Yi(v), turned); }

struct Item {
    int32_t x, y;
    int label;
};

// AxisKey's order on the points as they are: x then y, or y then -x.
template <bool kTurned> bool Before(const Item& a, const Item& b)
{
    if constexpr (kTurned)
        return a.y < b.y || (a.y == b.y && a.x > b.x);
    else
        return a.x < b.x || (a.x == b.x && a.y < b.y);
}

// Splits each range in halves across the axis of its level, x at the top,
// as Build takes them.
template <bool kTurned> void Partition(Item* items, int lo, int hi)
{
    if (hi - lo <= 3)
        return;
    const int mid = lo + (hi - lo) / 2;
    std::nth_element(items + lo, items + mid, items + hi, Before<kTurned>);
    Partition<!kTurned>(items, lo, mid);
    Partition<!kTurned>(items, mid, hi);
}

std::pair<int, int> QuadEdges::Extremes(int cw, bool turned) const
{
    // Clockwise round the hull; the reverse of the edge that comes into the
    // lowest vertex leaves it counter-clockwise.
    int before = kNone, highest = cw, last = cw;
    int64_t low = Key(Org(cw), turned), high = low;
    for (int f = Lnext(cw); f != cw; last = f, f = Lnext(f)) {
        const int64_t k = Key(Org(f), turned);
        if (k < low) {
            low = k;
            before = last;
        }
        if (k > high) {
            high = k;
            highest = f;
        }
    }
    return {Sym(before == kNone ? last : before), highest};
}

int QuadEdges::Build(int lo, int hi, bool turned)
{
    const int n = hi - lo;
    if (n == 2) {
        const int a = Make(lo, lo + 1);
        return Sym(a);
    }
    if (n == 3) {
        // In key order along this frame's axis.
        int s[3] = {lo, lo + 1, lo + 2};
        std::sort(s, s + 3, [&](int a, int b) { return Key(a, turned) < Key(b, turned); });
        const int a = Make(s[0], s[1]), b = Make(s[1], s[2]);
        Splice(Sym(a), b);
        const int64_t o = Orient(s[0], s[1], s[2]);
        if (o > 0) {
            Connect(b, a);
            return Sym(b);
        }
        if (o < 0)
            return Connect(b, a);
        return Sym(b);
    }
    const int mid = lo + n / 2;
    // The halves were split across this frame's axis; each was built in the
    // other frame, so its hull's ends along this axis are looked up.
    int ldi = Extremes(Build(lo, mid, !turned), turned).second;
    auto [rdi, rdo] = Extremes(Build(mid, hi, !turned), turned);

    // The lower common tangent of the two hulls.
    for (;;) {
        if (LeftOf(Org(rdi), ldi))
            ldi = Lnext(ldi);
        else if (RightOf(Org(ldi), rdi))
            rdi = Rprev(rdi);
        else
            break;
    }
    int basel = Connect(Sym(rdi), ldi);
    if (Org(rdi) == Org(rdo))
        rdo = basel;

    // Up from the tangent, each step joining the candidate of the two sides
    // whose circle with the base is empty; edges a candidate's circle shows
    // to be not Delaunay are deleted first.
    auto valid = [&](int e) { return RightOf(Dest(e), basel); };
    for (;;) {
        int lcand = Onext(Sym(basel));
        if (valid(lcand)) {
            while (InCircle(Dest(basel), Org(basel), Dest(lcand), Dest(Onext(lcand)))) {
                const int t = Onext(lcand);
                Delete(lcand);
                lcand = t;
            }
        }
        int rcand = Oprev(basel);
        if (valid(rcand)) {
            while (InCircle(Dest(basel), Org(basel), Dest(rcand), Dest(Oprev(rcand)))) {
                const int t = Oprev(rcand);
                Delete(rcand);
                rcand = t;
            }
        }
        const bool left = valid(lcand), right = valid(rcand);
        if (!left && !right)
            break;
        if (!left || (right && InCircle(Dest(lcand), Org(lcand), Org(rcand), Dest(rcand))))
            basel = Connect(rcand, Sym(basel));
        else
            basel = Connect(Sym(basel), Sym(lcand));
    }
    return rdo;
}

}  // namespace

void DivideAndConquer(const Plane& plane, int n, std::vector<int>& triangles, std::vector<int>& halfedges,
                      std::vector<int>& hull, std::vector<int>& ties)
{
    // Split in halves across x and y in turn (Dwyer's cuts): the halves
    // stay about as wide as high, so the merges meet few edges.
    const auto count = static_cast<size_t>(n);
    std::vector<Item> items(count);
    for (size_t i = 0; i < count; ++i) {
        const auto v = static_cast<int>(i);
        items[i] = {static_cast<int32_t>(plane.Xi(v)), static_cast<int32_t>(plane.Yi(v)), v};
    }
    Partition<false>(items.data(), 0, n);
    std::vector<int32_t> xy(2 * count);
    std::vector<int> label(count);
    for (size_t i = 0; i < count; ++i) {
        label[i] = items[i].label;
        xy[2 * i] = items[i].x;
        xy[2 * i + 1] = items[i].y;
    }
    items = {};
    const Plane ordered{xy.data()};
    QuadEdges q(ordered, n);
    q.Build(0, n, false);

    // Every face to the left of a primal record: a counter-clockwise
    // triangle, or the outer face, whose records run clockwise around the
    // hull. Slot per primal record (two per edge): kNone on the outer face,
    // -2 not yet seen.
    const int records = q.Records();
    auto slotOf = [](int e) { return static_cast<size_t>((e >> 2) * 2 + ((e >> 1) & 1)); };
    std::vector<int> slot(static_cast<size_t>(records / 2), -2);
    triangles.clear();
    triangles.reserve(3 * (2 * count));
    int outer = kNone;
    for (int e = 0; e < records; e += 2) {
        if (q.Dead(e) || slot[slotOf(e)] != -2)
            continue;
        const int e1 = q.Lnext(e), e2 = q.Lnext(e1);
        const int a = q.Org(e), b = q.Org(e1), c = q.Org(e2);
        if (q.Lnext(e2) == e && ordered.Orient(a, b, c) > 0) {
            const int t = static_cast<int>(triangles.size());
            triangles.push_back(a);
            triangles.push_back(b);
            triangles.push_back(c);
            slot[slotOf(e)] = t;
            slot[slotOf(e1)] = t + 1;
            slot[slotOf(e2)] = t + 2;
            continue;
        }
        outer = e;
        int f = e;
        do {
            slot[slotOf(f)] = kNone;
            f = q.Lnext(f);
        } while (f != e);
    }
    halfedges.assign(triangles.size(), kNone);
    for (int e = 0; e < records; e += 2) {
        if (q.Dead(e))
            continue;
        const int h = slot[slotOf(e)];
        if (h >= 0)
            halfedges[static_cast<size_t>(h)] = slot[slotOf(QuadEdges::Sym(e))];
    }
    // Ties are found while the vertices are still in the merge's order, in
    // which a triangle's neighbours lie close by in memory.
    ties.clear();
    const int slots = static_cast<int>(halfedges.size());
    for (int h = 0; h < slots; ++h) {
        const int o = halfedges[static_cast<size_t>(h)];
        if (o > h &&
            ordered.InCircle(triangles[static_cast<size_t>(h)], triangles[static_cast<size_t>(Next(h))],
                             triangles[static_cast<size_t>(Prev(h))], triangles[static_cast<size_t>(Prev(o))]) == 0)
            ties.push_back(h);
    }
    for (int& v : triangles)
        v = label[static_cast<size_t>(v)];
    // The outer face runs clockwise: its origins reversed are the hull.
    hull.clear();
    int f = outer;
    do {
        hull.push_back(label[static_cast<size_t>(q.Org(f))]);
        f = q.Lnext(f);
    } while (f != outer);
    std::reverse(hull.begin(), hull.end());
}

}  // namespace Trv::Terrain::Tin
