#pragma once
// Ridge segments enforced as edges of the triangulation by edge flips, and the
// marking of edges that lie on ridge or drawn lines. Internal to the terrain
// code: Triangulate runs these stages on the surface it is building.
#include <utility>
#include <vector>

#include "trv/GridIndex.h"
#include "trv/KeyTable.h"
#include "trv/Surface.h"
#include "trv/Tin.h"

namespace Trv::Terrain::Ridges {

// The vertex each line point of the plan became, point by point along the
// ridge lines and then the drawn lines, -1 outside the grid or without a
// vertex. Found through the grid keys while the vertices have their input
// labels, then relabelled in insertion order: only the few line vertices keep
// a map between the two, not every vertex.
class LineVertices {
public:
    // x0, y0: position of vertex 0; n: the number of vertices.
    void Find(const MeshPlan& plan, double x0, double y0, const GridIndex& grid, int n);
    // Whether vertex v (input label) is one of them.
    bool Has(int v) const { return (bits_[static_cast<size_t>(v) / 64] >> (v % 64)) & 1; }
    // Vertex v (input label) is the k-th inserted.
    void Relabel(int v, int k) { labels_.Insert(static_cast<uint64_t>(v), k); }
    // Every line point's vertex in insertion order, once all are relabelled.
    std::vector<int> Relabelled() const;

private:
    std::vector<int> vertex_;  // input labels
    std::vector<uint64_t> bits_;
    KeyTable labels_;
};

struct State {
    KeyTable lineSegments;                         // keys of every ridge and drawn segment
    std::vector<std::pair<int, int>> constraints;  // distinct ridge segments, first appearance order
    KeyTable enforced;                             // keys of the constraints enforced so far
    std::vector<std::pair<int, int>> failed;       // constraints left unenforced
    std::vector<uint64_t> flipped;                 // one bit per triangle changed by Enforce's flips
    std::vector<bool> ends;                        // per vertex: ends a line segment or an enforced one
    std::vector<int> endList;                      // those vertices, each once
    std::vector<int> vertexEdge;                   // per vertex a half-edge leaving it, from Enforce on
};

// vertices: LineVertices::Relabelled(); n: the number of vertices.
void Gather(const MeshPlan& plan, const std::vector<int>& vertices, int n, State& state);

// Enforces every constraint in list order; sets constraintCount and
// failedConstraints of the surface and marks the triangles its flips changed.
// Reads only the triangles and half-edges of the surface; the positions come
// from the plane, one per entry of state.ends.
void Enforce(Surface& surface, const Tin::Plane& plane, State& state);

// The edge flip of Tin::Flip, keeping vertexEdge current when there is one.
void Flip(std::vector<int>& triangles, std::vector<int>& halfedges, std::vector<int>& vertexEdge, int e);

// Per half-edge `constrained` and `onLine` from the segment sets, then
// `crossed` (sized here) and the extra `onLine` marks along failed segments.
void MarkEdges(Surface& surface, const State& state);
void MarkFailed(Surface& surface, const Tin::Plane& plane, const State& state);

}  // namespace Trv::Terrain::Ridges
