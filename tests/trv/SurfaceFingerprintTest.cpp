// The triangulation's whole output on fixed surveys, held against a
// fingerprint of what it gave before its internals were tuned for speed: where
// points lie on one circle any of several triangulations is Delaunay, and the
// one chosen must not change between versions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "TerrainChecks.h"
#include "trv/Surface.h"

using kxvtest::Pt;
using Trv::MeshPlan;
using Trv::MeshPoint;
using Trv::Terrain::Surface;

namespace {

class Fnv {
public:
    void Bytes(const void* data, size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
            hash_ = (hash_ ^ p[i]) * 0x100000001b3ULL;
    }
    template <class T> void List(const std::vector<T>& v)
    {
        const uint64_t size = v.size();
        Bytes(&size, sizeof size);
        Bytes(v.data(), v.size() * sizeof(T));
    }
    template <class T> void Value(T v) { Bytes(&v, sizeof v); }
    uint64_t Hash() const { return hash_; }

private:
    uint64_t hash_ = 0xcbf29ce484222325ULL;
};

uint64_t Fingerprint(const Surface& s)
{
    Fnv f;
    f.List(s.triangles);
    f.List(s.halfedges);
    f.List(s.hull);
    f.List(s.constrained);
    f.List(s.onLine);
    f.List(s.crossed);
    // Positions as 64-bit values, as the fingerprints below were taken.
    f.List(std::vector<int64_t>(s.xMm.begin(), s.xMm.end()));
    f.List(std::vector<int64_t>(s.yMm.begin(), s.yMm.end()));
    f.Value(s.triangulated);
    f.Value(s.constraintCount);
    f.Value(s.failedConstraints);
    f.Value(s.medianEdge);
    f.Value(s.maxEdge);
    return f.Hash();
}

// Whole millimetres in [0, mm), from the generator's raw output alone: the
// standard fixes that sequence, not the distributions built on it.
double Mm(std::mt19937& rng, uint32_t mm) { return static_cast<double>(rng() % mm) / 1000.0; }

std::vector<MeshPoint> Line(double x0, double y0, double x1, double y1, int n)
{
    std::vector<MeshPoint> line;
    for (int k = 0; k <= n; ++k)
        line.push_back(Pt(x0 + (x1 - x0) * k / n, y0 + (y1 - y0) * k / n, k));
    return line;
}

}  // namespace

TEST(Triangulate, OutputIsUnchangedOnFixedSurveys)
{
    struct Case {
        const char* name;
        MeshPlan plan;
        uint64_t expected;
    };
    std::vector<Case> cases;
    {
        Case c{"regular grid, every cell four points on one circle", {}, 8862247784671664992ULL};
        for (int i = 0; i < 90; ++i)
            for (int j = 0; j < 90; ++j)
                c.plan.singles.push_back(Pt(i * 2.0, j * 2.0));
        cases.push_back(c);
    }
    {
        Case c{"grid with ridges along, across and through its points", {}, 10123070781012361587ULL};
        for (int i = 0; i < 40; ++i)
            for (int j = 0; j < 40; ++j)
                c.plan.singles.push_back(Pt(i, j));
        c.plan.ridgeLines = {Line(0.5, 3.25, 38.5, 3.75, 19), Line(5, 5, 30, 30, 5), Line(10.5, 0.2, 10.5, 39.8, 3),
                             Line(2, 20, 37, 21, 7)};
        c.plan.drawnLines = {Line(0, 10, 39, 10, 39), Line(20.25, 0.5, 20.25, 30.5, 2)};
        cases.push_back(c);
    }
    {
        Case c{"collinear runs", {}, 11227578394405883049ULL};
        for (int row = 0; row < 12; ++row)
            for (int i = 0; i < 150; ++i)
                c.plan.singles.push_back(Pt(i * 0.5, row * 4.0 + (row % 3 == 1 ? i * 0.002 : 0)));
        for (int i = 0; i < 100; ++i)
            c.plan.singles.push_back(Pt(i * 0.75, i * 0.48));
        cases.push_back(c);
    }
    {
        Case c{"concentric circles of whole millimetres with their centre", {}, 11612203999890576003ULL};
        c.plan.singles.push_back(Pt(0, 0));
        for (const MeshPoint& p : kxvtest::WholeMillimetreCircles({1105, 5525, 27625}))
            c.plan.singles.push_back(p);
        cases.push_back(c);
    }
    {
        Case c{"uniform points with duplicates", {}, 8529520898295337515ULL};
        std::mt19937 rng(2024);
        for (int k = 0; k < 12000; ++k)
            c.plan.singles.push_back(Pt(Mm(rng, 300000), Mm(rng, 300000), k % 97));
        for (int k = 0; k < 500; ++k)
            c.plan.singles.push_back(c.plan.singles[static_cast<size_t>(k * 17)]);
        cases.push_back(c);
    }
    {
        Case c{"roads with ridge lines, one crossing another", {}, 8929170091519511182ULL};
        std::mt19937 rng(99);
        while (c.plan.singles.size() < 9000) {
            // Three rows along a winding road, with a few centimetres of scatter.
            double x = Mm(rng, 200000), y = Mm(rng, 200000), a = Mm(rng, 6283);
            for (int k = 0; k < 150; ++k) {
                a += Mm(rng, 61) - 0.03;
                x += std::cos(a) * 1.5;
                y += std::sin(a) * 1.5;
                for (double off : {-3.5, 0.0, 3.5})
                    c.plan.singles.push_back(
                        Pt(std::round((x - std::sin(a) * off) * 1000) / 1000 + Mm(rng, 101) - 0.05,
                           std::round((y + std::cos(a) * off) * 1000) / 1000 + Mm(rng, 101) - 0.05));
            }
        }
        for (int line = 0; line < 8; ++line)
            c.plan.ridgeLines.push_back(Line(3.0, 10.0 + line * 23.1, 197.0, 14.0 + line * 22.7, 31));
        c.plan.ridgeLines.push_back(Line(50.0, 1.0, 52.0, 199.0, 9));
        cases.push_back(c);
    }
    {
        Case c{"a rectangle's border only, with collinear hull edges", {}, 4986066321807173868ULL};
        for (int i = 0; i < 60; ++i) {
            c.plan.singles.push_back(Pt(i, 0));
            c.plan.singles.push_back(Pt(60, i));
            c.plan.singles.push_back(Pt(60 - i, 25));
            c.plan.singles.push_back(Pt(0, 25 - i * 25.0 / 60));
        }
        cases.push_back(c);
    }
    {
        // The seed triangle's circumcentre is (1, 4/3) mm; the last four points
        // lie at one distance from it as exact numbers, but their computed
        // distances differ in the last bits, which order them after the seed.
        Case c{"the farthest points tie but for rounding", {}, 12921463173123300212ULL};
        for (const auto& [x, y] : {std::pair{0, 0}, {2, 0}, {1, 3}, {16, 32}, {21, 29}, {-14, 32}, {-19, 29}})
            c.plan.singles.push_back(Pt(x / 1000.0, y / 1000.0));
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        const Surface s = Trv::Terrain::Triangulate(c.plan);
        EXPECT_TRUE(kxvtest::SurfaceIsSound(s)) << c.name;
        EXPECT_EQ(Fingerprint(s), c.expected) << c.name << ": " << s.triangles.size() / 3 << " triangles";
    }
}
