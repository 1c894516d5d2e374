// The cells are found as the triangles joined by edges whose four vertices lie
// on one circle (in-circle exactly 0): two Delaunay triangles that share an
// edge and a circle belong to one cell, and a cell's triangles are joined so.
// Each cell is then triangulated afresh in reverse: the vertex inserted last
// is an ear between its neighbours on the polygon, cut off, and so on down to
// the first three.
#include "trv/CocircularCells.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace Trv::Terrain::Tin {

namespace {

struct Corner {
    int vertex;
    int halfedge;  // the cell's edge leaving the vertex
    int outer;     // its opposite outside the cell, kNone on the hull
};

}  // namespace

void SettleCocircularCells(const std::vector<int>& ties, int s0, int s1, int s2, std::vector<int>& triangles,
                           std::vector<int>& halfedges)
{
    const int count = static_cast<int>(halfedges.size());
    if (ties.empty())
        return;

    std::vector<int> parent(static_cast<size_t>(count / 3));
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&parent](int t) {
        while (parent[static_cast<size_t>(t)] != t) {
            parent[static_cast<size_t>(t)] = parent[static_cast<size_t>(parent[static_cast<size_t>(t)])];
            t = parent[static_cast<size_t>(t)];
        }
        return t;
    };
    std::vector<std::pair<int, int>> members;  // (cell, triangle)
    for (const int h : ties) {
        const int a = find(h / 3), b = find(halfedges[static_cast<size_t>(h)] / 3);
        parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
        members.push_back({0, h / 3});
        members.push_back({0, halfedges[static_cast<size_t>(h)] / 3});
    }
    for (auto& m : members)
        m.first = find(m.second);
    std::sort(members.begin(), members.end());
    members.erase(std::unique(members.begin(), members.end()), members.end());

    auto rank = [s0, s1, s2](int v) { return v == s0 ? 0 : v == s1 ? 1 : v == s2 ? 2 : int64_t{v} + 3; };
    auto link = [&halfedges](int a, int b) { Link(halfedges, a, b); };
    std::vector<Corner> corners, ring;
    std::vector<int> prev, next, order;
    for (size_t first = 0; first < members.size();) {
        const int cell = members[first].first;
        size_t last = first;
        while (last < members.size() && members[last].first == cell)
            ++last;

        // The polygon's edges: those of the cell's triangles whose other side
        // is outside the cell; one leaves each corner.
        corners.clear();
        for (size_t k = first; k < last; ++k)
            for (int h = 3 * members[k].second; h < 3 * members[k].second + 3; ++h) {
                const int o = halfedges[static_cast<size_t>(h)];
                if (o == kNone || find(o / 3) != cell)
                    corners.push_back({triangles[static_cast<size_t>(h)], h, o});
            }
        std::sort(corners.begin(), corners.end(), [](const Corner& a, const Corner& b) { return a.vertex < b.vertex; });
        ring.clear();
        size_t at = 0;
        do {
            ring.push_back(corners[at]);
            const int to = triangles[static_cast<size_t>(Next(corners[at].halfedge))];
            at = static_cast<size_t>(std::lower_bound(corners.begin(), corners.end(), to,
                                                      [](const Corner& c, int v) { return c.vertex < v; }) -
                                     corners.begin());
        } while (at != 0 && ring.size() < corners.size());

        const int size = static_cast<int>(ring.size());
        prev.resize(static_cast<size_t>(size));
        next.resize(static_cast<size_t>(size));
        order.resize(static_cast<size_t>(size));
        for (int i = 0; i < size; ++i) {
            prev[static_cast<size_t>(i)] = i == 0 ? size - 1 : i - 1;
            next[static_cast<size_t>(i)] = i + 1 == size ? 0 : i + 1;
            order[static_cast<size_t>(i)] = i;
        }
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            return rank(ring[static_cast<size_t>(a)].vertex) > rank(ring[static_cast<size_t>(b)].vertex);
        });

        // The cell's slots in increasing order, one per new triangle.
        size_t slot = first;
        auto put = [&](int a, int b, int c) {
            const int t = 3 * members[slot++].second;
            triangles[static_cast<size_t>(t)] = ring[static_cast<size_t>(a)].vertex;
            triangles[static_cast<size_t>(t + 1)] = ring[static_cast<size_t>(b)].vertex;
            triangles[static_cast<size_t>(t + 2)] = ring[static_cast<size_t>(c)].vertex;
            link(t, ring[static_cast<size_t>(a)].outer);
            link(t + 1, ring[static_cast<size_t>(b)].outer);
            return t;
        };
        int left = size;
        for (size_t k = 0; left > 3; ++k, --left) {
            const int i = order[k];
            const int p = prev[static_cast<size_t>(i)], x = next[static_cast<size_t>(i)];
            const int t = put(p, i, x);
            // The polygon now runs from p straight to x, along the new
            // triangle's third edge.
            ring[static_cast<size_t>(p)].outer = t + 2;
            next[static_cast<size_t>(p)] = x;
            prev[static_cast<size_t>(x)] = p;
        }
        const int a = order[static_cast<size_t>(size - 1)];
        const int b = next[static_cast<size_t>(a)], c = next[static_cast<size_t>(b)];
        const int t = put(a, b, c);
        link(t + 2, ring[static_cast<size_t>(c)].outer);
        first = last;
    }
}

}  // namespace Trv::Terrain::Tin
