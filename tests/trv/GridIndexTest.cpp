#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "trv/GridIndex.h"

using Trv::Terrain::GridIndex;

namespace {

// A table of this size keeps only a few bits of each position's hash beside
// the vertex, so positions that share both a slot's neighbourhood and those
// bits meet many times over; each must still find its own vertex, and a
// repeated position the vertex that first held it.
TEST(GridIndex, EveryPositionFindsTheVertexThatFirstHeldIt)
{
    constexpr size_t kExpected = size_t{1} << 18;
    std::vector<int32_t> x, y;
    std::vector<int> memory(GridIndex::Bytes(kExpected) / sizeof(int));
    GridIndex index;
    index.Reset(kExpected, memory.data(), x, y);

    std::mt19937 rng(11);
    std::uniform_int_distribution<int32_t> coord(-(1 << 12), 1 << 12);
    std::map<std::pair<int32_t, int32_t>, int> first;
    for (size_t draw = 0; draw < kExpected; ++draw) {
        const auto vertex = static_cast<int>(x.size());
        x.push_back(coord(rng));
        y.push_back(coord(rng));
        const int held = first.emplace(std::make_pair(x.back(), y.back()), vertex).first->second;
        ASSERT_EQ(index.Insert(vertex), held) << "draw " << draw;
        if (held != vertex) {
            x.pop_back();  // as the survey does with a repeated position
            y.pop_back();
        }
    }
    ASSERT_LT(first.size(), kExpected) << "no position came twice";
    for (const auto& [position, vertex] : first)
        ASSERT_EQ(index.Find(position.first, position.second), vertex);
    EXPECT_EQ(index.Find(1 << 13, 0), -1);
    EXPECT_EQ(index.Find(0, -(1 << 13)), -1);

    index.Release();
    EXPECT_EQ(index.Find(x[0], y[0]), -1);
}

// Survey points on one grid line share an Easting, or a Northing, with every
// other point there; the slots' hash bits often meet among so many, and a
// shared coordinate alone must never make two points one vertex.
TEST(GridIndex, PointsSharingOneCoordinateStayApart)
{
    constexpr size_t kExpected = size_t{1} << 18;
    constexpr int32_t kCount = 1 << 17;
    for (const bool shareEasting : {true, false}) {
        SCOPED_TRACE(shareEasting ? "one Easting" : "one Northing");
        std::vector<int32_t> x, y;
        std::vector<int> memory(GridIndex::Bytes(kExpected) / sizeof(int));
        GridIndex index;
        index.Reset(kExpected, memory.data(), x, y);
        for (int32_t i = 0; i < kCount; ++i) {
            x.push_back(shareEasting ? 250 : i - kCount / 2);
            y.push_back(shareEasting ? i - kCount / 2 : 250);
            ASSERT_EQ(index.Insert(i), i) << "point " << i;
        }
        for (int32_t i = 0; i < kCount; ++i)
            ASSERT_EQ(index.Find(x[static_cast<size_t>(i)], y[static_cast<size_t>(i)]), i) << "point " << i;
        EXPECT_EQ(index.Find(shareEasting ? 250 : kCount, shareEasting ? kCount : 250), -1);
    }
}

}  // namespace
