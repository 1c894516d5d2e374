#pragma once
// Invariant checks and survey builders shared by the terrain tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

#include "trv/Surface.h"

namespace kxvtest {

// Every triangle counter-clockwise, half-edges symmetric, the hull the ring of
// boundary edges and convex, every unconstrained interior edge locally
// Delaunay, and 2n - 2 - h triangles.
::testing::AssertionResult SurfaceIsSound(const Trv::Terrain::Surface& s);

// The segment p-q of the input is a chain of constrained edges through the
// vertices that lie on it.
::testing::AssertionResult SegmentIsConstrained(const Trv::Terrain::Surface& s, const Trv::MeshPoint& p,
                                                const Trv::MeshPoint& q);

Trv::MeshPoint Pt(double x, double y, double z = 0);

// n random points on whole millimetres in a square of `side` metres.
std::vector<Trv::MeshPoint> RandomPoints(int n, double side, std::mt19937& rng);

// Every point of whole millimetres on the circles of these radii (in mm)
// around the origin: for r = 5^k * 13 * 17 mm there are many, all tied.
std::vector<Trv::MeshPoint> WholeMillimetreCircles(std::initializer_list<int64_t> radii);

}  // namespace kxvtest
