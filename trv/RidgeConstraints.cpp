// Ridge segments forced into the triangulation: each segment is walked from
// its first end through the triangles it crosses, the crossed edges are
// flipped until the segment is an edge, and the new edges are made Delaunay
// again. A segment through a vertex is split there. Every loop is bounded.
#include "trv/RidgeConstraints.h"

#include <algorithm>
#include <deque>

#include "trv/Tin.h"

namespace Trv::Terrain::Ridges {

using Tin::EdgeKey;
using Tin::kNone;
using Tin::Next;
using Tin::Prev;

namespace {

constexpr int kMaxPops = 99999;
constexpr int kRestorePasses = 64;
constexpr double kMaxMarkPairs = 50000000.0;

struct Vec {
    int64_t x, y;
};

// An edge by its two ends, with the half-edge where it was last seen: a flip
// may have moved it since, which one look at the hint tells.
struct EdgeRef {
    int a, b, hint;
};

int64_t Cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
int64_t Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }

// The first half-edge leaving v, in fan order from vertexEdge[v], that `match`
// accepts; kNone when none does.
template <class Match> int FindOut(const std::vector<int>& he, const std::vector<int>& vertexEdge, int v, Match match)
{
    const int start = vertexEdge[static_cast<size_t>(v)];
    if (start < 0)
        return kNone;
    const size_t limit = he.size();
    size_t seen = 0;
    int c = start;
    do {
        if (match(c))
            return c;
        ++seen;
        c = he[static_cast<size_t>(Prev(c))];
    } while (c != start && c != kNone && seen <= limit);
    if (c != kNone)
        return kNone;
    int h = he[static_cast<size_t>(start)];
    while (h != kNone && seen <= limit) {
        const int o = Next(h);
        if (match(o))
            return o;
        ++seen;
        h = he[static_cast<size_t>(o)];
    }
    return kNone;
}

// A line end joins the list the first time it is marked.
void MarkEnd(State& state, int v)
{
    if (!state.ends[static_cast<size_t>(v)])
        state.endList.push_back(v);
    state.ends[static_cast<size_t>(v)] = true;
}

// The flip machinery over the surface being built. vertexEdge keeps one
// half-edge leaving each vertex; every flip brings it up to date for the four
// vertices involved, so the fans walked from it are always current.
class Editor {
public:
    Editor(Surface& s, const Tin::Plane& plane, State& state)
        : plane_(plane),
          t_(s.triangles),
          he_(s.halfedges),
          state_(state),
          enforced_(state.enforced),
          flipped_(state.flipped),
          vertexEdge_(state.vertexEdge)
    {
        flipped_.assign((t_.size() / 3 + 63) / 64, 0);
        vertexEdge_.assign(state.ends.size(), kNone);  // one per vertex
        for (int h = 0; h < static_cast<int>(t_.size()); ++h)
            vertexEdge_[static_cast<size_t>(t_[h])] = h;
    }

    bool EnforceOne(int s1, int s2);

private:
    Vec P(int v) const { return {plane_.Xi(v), plane_.Yi(v)}; }
    Vec Sub(int a, int b) const { return {P(a).x - P(b).x, P(a).y - P(b).y}; }

    template <class Match> int FindOut(int v, Match match) const { return Ridges::FindOut(he_, vertexEdge_, v, match); }
    void OutEdges(int v, std::vector<int>& out) const;
    int FindHalfEdge(int a, int b) const;  // a -> b, else b -> a, else kNone
    int FindHalfEdge(const EdgeRef& edge) const;
    void Flip(int e);
    void Restore(std::vector<EdgeRef>& newEdges);
    // w lies on the open segment u -> u + d.
    bool Between(int w, int u, Vec d, int64_t len2) const
    {
        const Vec a = Sub(w, u);
        return Cross(d, a) == 0 && Dot(a, d) >= 1 && Dot(a, a) < len2;
    }

    const Tin::Plane& plane_;
    std::vector<int>& t_;
    std::vector<int>& he_;
    void Enforced(int u, int v)
    {
        enforced_.Insert(EdgeKey(u, v), 0);
        MarkEnd(state_, u);
        MarkEnd(state_, v);
    }

    State& state_;
    KeyTable& enforced_;
    std::vector<uint64_t>& flipped_;
    std::vector<int>& vertexEdge_;
    std::vector<int> out_;
    std::vector<std::pair<int, int>> stack_;
    std::vector<EdgeRef> walk_, newEdges_;
    std::deque<EdgeRef> queue_;
};

void Editor::OutEdges(int v, std::vector<int>& out) const
{
    out.clear();
    FindOut(v, [&out](int e) {
        out.push_back(e);
        return false;
    });
}

// Stops at the match rather than listing the whole fan: the same half-edge,
// as only one runs from a to b.
int Editor::FindHalfEdge(int a, int b) const
{
    const int e = FindOut(a, [&](int h) { return t_[static_cast<size_t>(Next(h))] == b; });
    return e != kNone ? e : FindOut(b, [&](int h) { return t_[static_cast<size_t>(Next(h))] == a; });
}

// The same half-edge as the fan walks find, mostly without them: on a large
// survey each fan step is a cache miss, and the edges of a segment's flips are
// looked up again and again.
int Editor::FindHalfEdge(const EdgeRef& edge) const
{
    const int h = edge.hint;
    const int x = t_[static_cast<size_t>(h)], y = t_[static_cast<size_t>(Next(h))];
    if (x == edge.a && y == edge.b)
        return h;
    if (x == edge.b && y == edge.a) {
        const int o = he_[static_cast<size_t>(h)];
        return o != kNone ? o : h;
    }
    return FindHalfEdge(edge.a, edge.b);
}

void Editor::Flip(int e)
{
    const int f = he_[static_cast<size_t>(e)];
    flipped_[static_cast<size_t>(e / 3 / 64)] |= uint64_t{1} << (e / 3 % 64);
    flipped_[static_cast<size_t>(f / 3 / 64)] |= uint64_t{1} << (f / 3 % 64);
    Ridges::Flip(t_, he_, vertexEdge_, e);
}

void Editor::Restore(std::vector<EdgeRef>& newEdges)
{
    for (int pass = 0; pass < kRestorePasses; ++pass) {
        bool flipped = false;
        for (auto& edge : newEdges) {
            if (enforced_.Contains(EdgeKey(edge.a, edge.b)))
                continue;
            const int c = FindHalfEdge(edge);
            if (c < 0)
                continue;
            const int f = he_[static_cast<size_t>(c)];
            if (f < 0)
                continue;
            const int p = t_[Prev(c)], q = t_[Prev(f)];
            if (plane_.InCircle(t_[c], t_[Next(c)], p, q) == 1) {
                Flip(c);
                edge = {p, q, c};
                flipped = true;
            }
        }
        if (!flipped)
            break;
    }
}

bool Editor::EnforceOne(int s1, int s2)
{
    bool ok = true;
    int pops = 0;
    stack_.assign(1, {s1, s2});
    while (!stack_.empty() && pops < kMaxPops) {
        const auto [u, v] = stack_.back();
        stack_.pop_back();
        ++pops;
        if (u == v)
            continue;

        // Already an edge: that pair is done.
        OutEdges(u, out_);
        bool exists = false;
        for (int e : out_)
            exists = exists || t_[Next(e)] == v;
        if (!exists)
            exists = FindOut(v, [this, from = u](int e) { return t_[static_cast<size_t>(Next(e))] == from; }) != kNone;
        if (exists) {
            Enforced(u, v);
            continue;
        }

        const Vec d = Sub(v, u);
        const int64_t len2 = Dot(d, d);
        if (out_.empty()) {
            ok = false;
            continue;
        }
        int first = kNone, split = kNone;
        for (int e : out_) {
            const int a = t_[Next(e)], b = t_[Prev(e)];
            if (Between(a, u, d, len2)) {
                split = a;
                break;
            }
            if (Between(b, u, d, len2)) {
                split = b;
                break;
            }
            if (Cross(d, Sub(a, u)) < 0 && Cross(d, Sub(b, u)) > 0) {
                first = e;
                break;
            }
        }
        if (split >= 0) {
            stack_.push_back({split, v});
            stack_.push_back({u, split});
            continue;
        }
        if (first < 0) {
            ok = false;
            continue;
        }

        // Walk the edges the segment crosses, right end A, left end B.
        walk_.clear();
        int h = Next(first);
        int a = t_[h], b = t_[Next(h)];
        bool failed = false;
        split = kNone;
        for (;;) {
            if (enforced_.Contains(EdgeKey(a, b))) {
                failed = true;  // crosses a ridge segment enforced earlier
                break;
            }
            walk_.push_back({a, b, h});
            const int f = he_[static_cast<size_t>(h)];
            if (f == kNone || walk_.size() > he_.size()) {
                failed = true;
                break;
            }
            // The next step reads f's triangle in both arrays: fetch them
            // together rather than one miss after the other.
            __builtin_prefetch(&he_[static_cast<size_t>(f)]);
            const int w = t_[Prev(f)];
            if (w == v)
                break;
            if (Between(w, u, d, len2)) {
                split = w;
                break;
            }
            if (Cross(d, Sub(w, u)) > 0) {
                b = w;
                h = Next(f);
            } else {
                a = w;
                h = Prev(f);
            }
        }
        if (failed) {
            ok = false;
            continue;
        }
        if (split >= 0) {
            stack_.push_back({split, v});
            stack_.push_back({u, split});
            continue;
        }

        // Flip the crossed edges away.
        queue_.assign(walk_.begin(), walk_.end());
        newEdges_.clear();
        const double k = static_cast<double>(walk_.size());
        const double limit = 16 * k * k + 64;
        double flipPops = 0;
        while (!queue_.empty()) {
            if (flipPops >= limit) {
                failed = true;
                break;
            }
            ++flipPops;
            const EdgeRef edge = queue_.front();
            queue_.pop_front();
            const int c = FindHalfEdge(edge);
            if (c < 0 || he_[static_cast<size_t>(c)] == kNone) {
                failed = true;
                break;
            }
            const int o = t_[c], tt = t_[Next(c)];
            const int p = t_[Prev(c)], q = t_[Prev(he_[static_cast<size_t>(c)])];
            if (!(Cross(Sub(o, p), Sub(q, p)) >= 1 && Cross(Sub(tt, q), Sub(p, q)) >= 1)) {
                queue_.push_back({edge.a, edge.b, c});
                continue;
            }
            Flip(c);
            if (p == u || p == v || q == u || q == v) {
                newEdges_.push_back({p, q, c});
                continue;
            }
            const int64_t cp = Cross(d, Sub(p, u)), cq = Cross(d, Sub(q, u));
            if (cp != 0 && cq != 0 && (cp < 0) != (cq < 0))
                queue_.push_back({p, q, c});
            else
                newEdges_.push_back({p, q, c});
        }
        if (failed) {
            ok = false;
            continue;
        }
        Enforced(u, v);
        Restore(newEdges_);
    }
    return ok && stack_.empty();
}

}  // namespace

void LineVertices::Find(const MeshPlan& plan, double x0, double y0, const GridIndex& grid, int n)
{
    bits_.assign((static_cast<size_t>(n) + 63) / 64, 0);
    auto find = [&](const std::vector<std::vector<MeshPoint>>& lines) {
        for (const auto& line : lines)
            for (const MeshPoint& p : line) {
                int64_t x = 0, y = 0;
                int v = kNone;
                if (Tin::ToGrid(p.x - x0, x) && Tin::ToGrid(p.y - y0, y))
                    v = grid.Find(x, y);
                if (v >= 0)
                    bits_[static_cast<size_t>(v) / 64] |= uint64_t{1} << (v % 64);
                vertex_.push_back(v);
            }
    };
    find(plan.ridgeLines);
    find(plan.drawnLines);
    labels_.Reserve(vertex_.size());
}

std::vector<int> LineVertices::Relabelled() const
{
    std::vector<int> out(vertex_);
    for (int& v : out)
        v = v < 0 ? kNone : labels_.Find(static_cast<uint64_t>(v));
    return out;
}

void Gather(const MeshPlan& plan, const std::vector<int>& vertices, int n, State& state)
{
    state.ends.assign(static_cast<size_t>(n), false);
    size_t next = 0;
    auto add = [&](const std::vector<MeshPoint>& line, bool ridge) {
        const int* const vertex = vertices.data() + next;
        next += line.size();
        for (size_t i = 1; i < line.size(); ++i) {
            const int a = vertex[i - 1];
            const int b = vertex[i];
            if (a < 0 || b < 0 || a == b)
                continue;
            const uint64_t key = EdgeKey(a, b);
            if (state.lineSegments.Contains(key))
                continue;
            state.lineSegments.Insert(key, 0);
            MarkEnd(state, a);
            MarkEnd(state, b);
            if (ridge)
                state.constraints.push_back({a, b});
        }
    };
    for (const auto& line : plan.ridgeLines)
        add(line, true);
    for (const auto& line : plan.drawnLines)
        add(line, false);
}

void Flip(std::vector<int>& triangles, std::vector<int>& halfedges, std::vector<int>& vertexEdge, int e)
{
    const int f = halfedges[static_cast<size_t>(e)];
    Tin::Flip(triangles, halfedges, e);
    if (vertexEdge.empty())
        return;
    // After the flip: e runs d -> c, Next(e) c -> a, Prev(e) a -> d, Prev(f) b -> c.
    vertexEdge[static_cast<size_t>(triangles[e])] = e;
    vertexEdge[static_cast<size_t>(triangles[Next(e)])] = Next(e);
    vertexEdge[static_cast<size_t>(triangles[Prev(e)])] = Prev(e);
    vertexEdge[static_cast<size_t>(triangles[Prev(f)])] = Prev(f);
}

void Enforce(Surface& surface, const Tin::Plane& plane, State& state)
{
    surface.constraintCount = static_cast<int>(state.constraints.size());
    if (state.constraints.empty())
        return;
    Editor editor(surface, plane, state);
    for (const auto& c : state.constraints) {
        if (!editor.EnforceOne(c.first, c.second)) {
            ++surface.failedConstraints;
            state.failed.push_back(c);
        }
    }
}

void MarkEdges(Surface& s, const State& state)
{
    const size_t count = s.halfedges.size();
    s.constrained.assign(count, 0);
    s.onLine.assign(count, 0);
    if (state.lineSegments.Empty())
        return;
    auto mark = [&](int h) {
        const int a = s.triangles[static_cast<size_t>(h)], b = s.triangles[static_cast<size_t>(Next(h))];
        if (!state.ends[static_cast<size_t>(a)] || !state.ends[static_cast<size_t>(b)])
            return false;
        const uint64_t key = EdgeKey(a, b);
        if (state.enforced.Contains(key))
            s.constrained[static_cast<size_t>(h)] = s.onLine[static_cast<size_t>(h)] = 1;
        else if (state.lineSegments.Contains(key))
            s.onLine[static_cast<size_t>(h)] = 1;
        return false;
    };
    if (!state.vertexEdge.empty()) {
        // Such an edge leaves a line end: the ends' fans hold them all, where
        // a scan of every half-edge reads the whole surface.
        for (const int v : state.endList)
            FindOut(s.halfedges, state.vertexEdge, v, mark);
        return;
    }
    // Most edges touch no line: two bit tests spare them the lookups.
    for (size_t h = 0; h < count; ++h)
        mark(static_cast<int>(h));
}

void MarkFailed(Surface& s, const Tin::Plane& plane, const State& state)
{
    const size_t triangleCount = s.triangles.size() / 3;
    s.crossed.assign(triangleCount, 0);
    if (state.failed.empty())
        return;
    if (static_cast<double>(state.failed.size()) * static_cast<double>(triangleCount) > kMaxMarkPairs) {
        std::fill(s.crossed.begin(), s.crossed.end(), 1);
        return;
    }
    auto P = [&plane](int v) { return Vec{plane.Xi(v), plane.Yi(v)}; };
    auto orient = [](Vec a, Vec b, Vec p) { return Cross({b.x - a.x, b.y - a.y}, {p.x - a.x, p.y - a.y}); };
    for (const auto& seg : state.failed) {
        const Vec S = P(seg.first), F = P(seg.second);
        const int64_t loX = std::min(S.x, F.x), hiX = std::max(S.x, F.x);
        const int64_t loY = std::min(S.y, F.y), hiY = std::max(S.y, F.y);
        auto inBox = [&](Vec p) { return p.x >= loX && p.x <= hiX && p.y >= loY && p.y <= hiY; };
        for (size_t t = 0; t < triangleCount; ++t) {
            const int h0 = static_cast<int>(3 * t);
            const Vec c[3] = {P(s.triangles[h0]), P(s.triangles[h0 + 1]), P(s.triangles[h0 + 2])};
            const int64_t tLoX = std::min({c[0].x, c[1].x, c[2].x}), tHiX = std::max({c[0].x, c[1].x, c[2].x});
            const int64_t tLoY = std::min({c[0].y, c[1].y, c[2].y}), tHiY = std::max({c[0].y, c[1].y, c[2].y});
            if (tHiX < loX || tLoX > hiX || tHiY < loY || tLoY > hiY)
                continue;
            bool edgesSeparate = true;
            for (int k = 0; k < 3 && edgesSeparate; ++k) {
                const Vec a = c[k], b = c[(k + 1) % 3];
                edgesSeparate = orient(a, b, S) > 0 || orient(a, b, F) > 0;
            }
            bool left = false, right = false;
            for (const Vec& p : c) {
                const int64_t o = orient(S, F, p);
                left = left || o > 0;
                right = right || o < 0;
            }
            if (edgesSeparate && left && right)
                s.crossed[t] = 1;
            for (int k = 0; k < 3; ++k) {
                const Vec a = c[k], b = c[(k + 1) % 3];
                if (orient(S, F, a) == 0 && orient(S, F, b) == 0 && inBox(a) && inBox(b)) {
                    const int h = h0 + k;
                    s.onLine[static_cast<size_t>(h)] = 1;
                    const int o = s.halfedges[static_cast<size_t>(h)];
                    if (o >= 0)
                        s.onLine[static_cast<size_t>(o)] = 1;
                }
            }
        }
    }
}

}  // namespace Trv::Terrain::Ridges
