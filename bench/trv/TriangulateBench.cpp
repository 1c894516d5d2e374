// Our triangulation against CGAL's on the same surveys, in one run: uniform
// points, points clustered along roads and a regular grid, with and without
// 10,000 ridge segments, up to a million points; uniform and road surveys of
// 4 M points, with and without the ridge segments; surveys along curves (one
// convex curve, two parallel curves, nested closed level lines) from 10 k to
// 4 M points; and the surveys whose sweep work creeps up with their size
// (dense open contour lines, wavy contour rings, a levelling grid of 1 m x 3 m
// cells, rings with a curve outside them) up to 4 M. CGAL gets the whole
// millimetres from the first vertex that our triangulation decides on.
// Counters: cgal_ms, the reference's time per run, and ratio, our time over
// CGAL's (below 1: we are faster); spread and cgal_spread, each side's range
// of run times over its median; faults and cgal_faults, each side's first
// touches of fresh pages per run; divided and swept, the route taken; digest,
// a hash of our surface's slots, to compare two builds row by row. Times are
// the thread's CPU time. The trim
// benchmarks report the trim's time over one triangulation of the same
// survey, and the re-plan benchmarks the time of the dialog's whole update. The build
// benchmark runs the whole Make Mesh (plan, triangulate, trim, outline check,
// the mesh written into the stand-in project) on survey points read as DXF
// point entities, against the triangulation and trim of the same plan, with
// each side's fresh pages per run; load is the one-minute load average. Each
// side's time runs until its result is freed.
#include <benchmark/benchmark.h>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <random>
#include <tuple>

#include "api/Undo.h"
#include "trv/DxfParser.h"
#include "trv/MeshBuild.h"
#include "trv/Surface.h"
#include "trv/TriangulationRoute.h"
#include "trv/Trim.h"

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Dt = CGAL::Delaunay_triangulation_2<K>;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<K, CGAL::Default, CGAL::Exact_predicates_tag>;

enum Kind {
    kUniform,
    kRoads,
    kGrid,
    kCurve,
    kTwoCurves,
    kContours,
    kDenseLines,
    kWavyRings,
    kLevelGrid,
    kRingsAndCurve,
    // Contour rings with two long arms of a road outside them, the last in
    // the sweep's order, the arms holding 10, 15 or 20 % of the points; a
    // 2 m grid with such arms, 30 %.
    kRingsArms10,
    kRingsArms15,
    kRingsArms20,
    kGridArms30,
    // A dense cluster of contour rings, 2, 5 or 10 % of the points, in the
    // middle of a sparse survey spread over an area.
    kCluster2,
    kCluster5,
    kCluster10
};

// The share of the points on the arms, or in the cluster, in per cent.
int Share(Kind kind)
{
    switch (kind) {
    case kRingsArms10:
        return 10;
    case kRingsArms15:
        return 15;
    case kRingsArms20:
        return 20;
    case kGridArms30:
        return 30;
    case kCluster2:
        return 2;
    case kCluster5:
        return 5;
    case kCluster10:
        return 10;
    default:
        return 0;
    }
}

struct Survey {
    Trv::MeshPlan plan;
    // Whole millimetres from the first vertex, as our triangulation decides on
    // them: the plan's metres are seldom exact doubles.
    std::vector<K::Point_2> singles;
    std::vector<K::Point_2> ridgePoints;
    std::vector<std::pair<size_t, size_t>> ridgeSegments;  // indices into ridgePoints
};

constexpr double kPi = 3.14159265358979323846;

double Mm(double v) { return std::round(v * 1000.0) / 1000.0; }

Trv::MeshPoint Pt(double x, double y, double z)
{
    Trv::MeshPoint p;
    p.x = Mm(x);
    p.y = Mm(y);
    p.z = z;
    return p;
}

// A survey of about n points over a square whose side keeps the density of a
// real site (one point per 4 m²).
Survey MakeSurvey(Kind kind, int n, bool ridges)
{
    Survey s;
    std::mt19937 rng(static_cast<unsigned>(n) * 3 + static_cast<unsigned>(kind));
    const double side = std::sqrt(static_cast<double>(n)) * 2.0;
    std::uniform_real_distribution<double> u(0, side);
    auto add = [&](double x, double y) { s.plan.singles.push_back(Pt(x, y, std::sin(x / 40) * 5 + y / 100)); };
    if (kind == kUniform) {
        for (int i = 0; i < n; ++i)
            add(u(rng), u(rng));
    } else if (kind == kRoads) {
        // Points every metre or so along random roads, both kerbs and the axis.
        std::normal_distribution<double> jitter(0, 0.05);
        while (static_cast<int>(s.plan.singles.size()) < n) {
            double x = u(rng), y = u(rng), a = std::uniform_real_distribution<double>(0, 6.283)(rng);
            for (int k = 0; k < 400 && static_cast<int>(s.plan.singles.size()) < n; ++k) {
                a += std::normal_distribution<double>(0, 0.03)(rng);
                x += std::cos(a) * 1.5;
                y += std::sin(a) * 1.5;
                for (double off : {-3.5, 0.0, 3.5})
                    add(x - std::sin(a) * off + jitter(rng), y + std::cos(a) * off + jitter(rng));
            }
        }
        s.plan.singles.resize(static_cast<size_t>(n));
    } else if (kind == kCurve || kind == kTwoCurves) {
        // One arm of a parabola, a point every 2 cm along x, as a dense survey
        // along one road edge can be; for two curves, the road's other edge
        // 7 m away as well. Beyond 100,000 points per edge the curve bends
        // more gently, to stay within the grid.
        const int perCurve = kind == kCurve ? n : n / 2;
        const double c = 100 * std::max(1.0, std::pow(perCurve / 100000.0, 2));
        for (int i = 0; i < perCurve; ++i) {
            const double x = i * 0.02, y = x * x / c;
            add(x, y);
            if (kind == kTwoCurves) {
                const double slope = 2 * x / c, len = std::sqrt(1 + slope * slope);
                add(x - slope / len * 7, y + 1 / len * 7);
            }
        }
    } else if (kind == kContours) {
        // Closed level lines 5 m apart around a hilltop, a point every metre
        // or so, each line wavy in its own way, as a file of contour lines
        // gives them.
        for (int ring = 1; static_cast<int>(s.plan.singles.size()) < n; ++ring) {
            const double r = 5.0 * ring, phase = ring * 0.7;
            const int m = static_cast<int>(2 * kPi * r);
            for (int k = 0; k < m && static_cast<int>(s.plan.singles.size()) < n; ++k) {
                const double a = 2 * kPi * k / m;
                const double rr = r * (1 + 0.08 * std::sin(3 * a + phase) + 0.03 * std::sin(7 * a - phase));
                add(rr * std::cos(a), rr * std::sin(a));
            }
        }
    } else if (kind == kDenseLines) {
        // Open contour lines 1 m apart, as many as each has vertices, a vertex
        // every 25 cm, each waving a little in its own phase.
        const int lines = static_cast<int>(std::sqrt(static_cast<double>(n)));
        for (int j = 0; j < lines; ++j)
            for (int k = 0; k < lines; ++k) {
                const double x = k * 0.25;
                add(x, j + 0.35 * std::sin(x / 6 + 0.2 * j) + 0.1 * std::sin(x / 1.7 - j));
            }
    } else if (kind == kWavyRings || kind == kRingsAndCurve) {
        // Closed contour rings 2 m apart, a vertex every 0.5 m, waving by less
        // than their spacing. With a curve: a road's edge round most of the
        // hill outside the rings, a fiftieth of the points (one every 10 to
        // 20 cm), the last in the sweep's order.
        const int inRings = kind == kWavyRings ? n : n - n / 50;
        double outer = 0;
        for (int ring = 1; static_cast<int>(s.plan.singles.size()) < inRings; ++ring) {
            const double r = 2.0 * ring, phase = ring * 0.7;
            const int m = static_cast<int>(2 * kPi * r / 0.5);
            for (int k = 0; k < m && static_cast<int>(s.plan.singles.size()) < inRings; ++k) {
                const double a = 2 * kPi * k / m;
                const double rr = r + 0.6 * std::sin(5 * a + phase) + 0.25 * std::sin(11 * a - phase);
                add(rr * std::cos(a), rr * std::sin(a));
            }
            outer = r + 1;
        }
        if (kind == kRingsAndCurve) {
            // 300 degrees of a circle well outside, its gap towards +x.
            const double r = 1.4 * outer + 20;
            const int m = n - inRings;
            for (int k = 0; k < m; ++k) {
                const double a = kPi / 6 + (5 * kPi / 3) * k / std::max(1, m - 1);
                add(r * std::cos(a), r * std::sin(a));
            }
        }
    } else if (kind >= kRingsArms10 && kind <= kGridArms30) {
        // Contour rings as above but a point every 2 m, which the sweep alone
        // finishes cheaply (or a 2 m grid), then two spiral arms, each half a
        // turn from 1.25 to 1.5 times the rings' reach, a point every few
        // centimetres.
        const int arms = static_cast<int>(static_cast<int64_t>(n) * Share(kind) / 100);
        const int inside = n - arms;
        double reach = 0;
        if (kind == kGridArms30) {
            const int m = static_cast<int>(std::sqrt(static_cast<double>(inside)));
            for (int i = 0; i < m; ++i)
                for (int j = 0; j < m; ++j)
                    add((i - m / 2) * 2.0, (j - m / 2) * 2.0);
            reach = m * std::sqrt(2.0);
        } else {
            for (int ring = 1; static_cast<int>(s.plan.singles.size()) < inside; ++ring) {
                const double r = 5.0 * ring, phase = ring * 0.7;
                const int m = static_cast<int>(2 * kPi * r / 2);
                for (int k = 0; k < m && static_cast<int>(s.plan.singles.size()) < inside; ++k) {
                    const double a = 2 * kPi * k / m;
                    const double rr = r * (1 + 0.08 * std::sin(3 * a + phase) + 0.03 * std::sin(7 * a - phase));
                    add(rr * std::cos(a), rr * std::sin(a));
                }
                reach = r * 1.11 + 5;
            }
        }
        const int perArm = (n - static_cast<int>(s.plan.singles.size())) / 2;
        for (int arm = 0; arm < 2; ++arm)
            for (int k = 0; k < perArm; ++k) {
                const double t = static_cast<double>(k) / perArm;
                const double a = arm * kPi + 0.9 * kPi * t, r = reach * (1.25 + 0.25 * t);
                add(r * std::cos(a), r * std::sin(a));
            }
    } else if (kind >= kCluster2 && kind <= kCluster10) {
        // Wavy contour rings 2 m apart, a vertex every 0.5 m, in the middle;
        // round them, points spread over the square at one per 4 m^2.
        const int inCluster = static_cast<int>(static_cast<int64_t>(n) * Share(kind) / 100);
        double reach = 0;
        for (int ring = 1; static_cast<int>(s.plan.singles.size()) < inCluster; ++ring) {
            const double r = 2.0 * ring, phase = ring * 0.7;
            const int m = static_cast<int>(2 * kPi * r / 0.5);
            for (int k = 0; k < m && static_cast<int>(s.plan.singles.size()) < inCluster; ++k) {
                const double a = 2 * kPi * k / m;
                const double rr = r + 0.6 * std::sin(5 * a + phase) + 0.25 * std::sin(11 * a - phase);
                add(side / 2 + rr * std::cos(a), side / 2 + rr * std::sin(a));
            }
            reach = r + 2;
        }
        while (static_cast<int>(s.plan.singles.size()) < n) {
            const double x = u(rng), y = u(rng);
            if (std::hypot(x - side / 2, y - side / 2) > reach)
                add(x, y);
        }
    } else if (kind == kLevelGrid) {
        // A levelling grid of 1 m x 3 m cells, as many points along each side.
        const int m = static_cast<int>(std::sqrt(static_cast<double>(n)));
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < m; ++j)
                add(i * 1.0, j * 3.0);
    } else {
        const int m = static_cast<int>(std::sqrt(static_cast<double>(n)));
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < m; ++j)
                add(i * 2.0, j * 2.0);
    }
    if (ridges) {
        // 100 wavy lines of 101 vertices: 10,000 segments that never cross.
        for (int line = 0; line < 100; ++line) {
            std::vector<Trv::MeshPoint> pts;
            const double y0 = (line + 0.5) * side / 100;
            for (int k = 0; k <= 100; ++k) {
                const double x = (k + 0.013) * side / 100.5;
                pts.push_back(Pt(x, y0 + std::sin(k * 0.7) * side / 800 + 0.0137, 1));
            }
            s.plan.ridgeLines.push_back(std::move(pts));
        }
    }
    // Vertex 0 is the first ridge vertex, else the first single point.
    const Trv::MeshPoint& first = s.plan.ridgeLines.empty() ? s.plan.singles[0] : s.plan.ridgeLines[0][0];
    auto grid = [&first](const Trv::MeshPoint& p) {
        return K::Point_2(std::round((p.x - first.x) * 1000), std::round((p.y - first.y) * 1000));
    };
    for (const auto& line : s.plan.ridgeLines) {
        const size_t base = s.ridgePoints.size();
        for (size_t k = 0; k < line.size(); ++k) {
            s.ridgePoints.push_back(grid(line[k]));
            if (k > 0)
                s.ridgeSegments.push_back({base + k - 1, base + k});
        }
    }
    for (const auto& p : s.plan.singles)
        s.singles.push_back(grid(p));
    return s;
}

const Survey& CachedSurvey(Kind kind, int n, bool ridges)
{
    static std::map<std::tuple<int, int, bool>, Survey> cache;
    auto key = std::make_tuple(static_cast<int>(kind), n, ridges);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(key, MakeSurvey(kind, n, ridges)).first;
    return it->second;
}

// Thread CPU time: the machine is shared, and wall time then measures the
// neighbours as much as the code.
double Now()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double Seconds(double since) { return Now() - since; }

double CgalSeconds(const Survey& s)
{
    const double start = Now();
    if (s.ridgeSegments.empty()) {
        Dt dt(s.singles.begin(), s.singles.end());
        benchmark::DoNotOptimize(dt.number_of_faces());
    } else {
        Cdt cdt;
        cdt.insert(s.singles.begin(), s.singles.end());
        cdt.insert_constraints(s.ridgePoints.begin(), s.ridgePoints.end(), s.ridgeSegments.begin(),
                               s.ridgeSegments.end());
        benchmark::DoNotOptimize(cdt.number_of_faces());
    }
    return Seconds(start);
}

// Minor page faults of this thread so far: first touches of fresh memory.
long Faults()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_minflt;
}

double OursSeconds(const Survey& s, Trv::Terrain::Route route, bool& clean)
{
    const double start = Now();
    {
        const Trv::Terrain::Surface surface = Trv::Terrain::Triangulate(s.plan, route);
        benchmark::DoNotOptimize(surface.triangles.data());
        clean = surface.triangulated && surface.failedConstraints == 0;
    }
    return Seconds(start);
}

uint64_t Fnv(uint64_t h, uint32_t x)
{
    for (int k = 0; k < 4; ++k)
        h = (h ^ ((x >> (8 * k)) & 0xff)) * 0x100000001b3ULL;
    return h;
}

// The chosen surface's triangles, half-edges and hull, hashed (FNV-1a) to 48
// bits, which a counter shows exactly: two builds compared row by row.
double Digest(const Trv::Terrain::Surface& surface)
{
    uint64_t h = 0xcbf29ce484222325ULL;
    auto add = [&h](const std::vector<int>& v) {
        for (const int x : v)
            h = Fnv(h, static_cast<uint32_t>(x));
        h = (h ^ v.size()) * 0x100000001b3ULL;
    };
    add(surface.triangles);
    add(surface.halfedges);
    add(surface.hull);
    return static_cast<double>(h >> 16);
}

// The set of triangles alone, whatever their slots (each read from its
// smallest vertex, in sorted order), with the constrained and on-line edges:
// the same on both routes.
double SetDigest(const Trv::Terrain::Surface& surface)
{
    std::vector<std::array<int, 5>> rows;
    const size_t count = surface.triangles.size() / 3;
    rows.reserve(count);
    for (size_t t = 0; t < count; ++t) {
        size_t first = 3 * t;
        for (size_t k = 3 * t + 1; k < 3 * t + 3; ++k)
            if (surface.triangles[k] < surface.triangles[first])
                first = k;
        std::array<int, 5> row{};
        for (size_t k = 0; k < 3; ++k) {
            const size_t h = 3 * t + (first - 3 * t + k) % 3;
            row[k] = surface.triangles[h];
            row[3] |= (surface.constrained.empty() ? 0 : surface.constrained[h]) << k;
            row[4] |= (surface.onLine.empty() ? 0 : surface.onLine[h]) << k;
        }
        rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    uint64_t h = 0xcbf29ce484222325ULL;
    for (const auto& row : rows)
        for (const int x : row)
            h = Fnv(h, static_cast<uint32_t>(x));
    return static_cast<double>(h >> 16);
}

// Which route the survey took: divided 1 for divide and conquer, swept the
// share of the points the sweep inserted before it left (1: it finished).
void RouteCounters(benchmark::State& state, const Survey& s)
{
    Trv::Terrain::RouteTaken taken;
    const Trv::Terrain::Surface surface = Trv::Terrain::Triangulate(s.plan, Trv::Terrain::Route::kChosen, &taken);
    const auto n = static_cast<double>(surface.vertices.size());
    state.counters["divided"] = taken.divided ? 1 : 0;
    state.counters["swept"] = taken.divided ? static_cast<double>(taken.sweptBeforeLeaving) / n : 1;
    state.counters["foreseen"] = taken.divideCost > 0 ? taken.foreseenSweep / taken.divideCost : 0;
    state.counters["digest"] = Digest(surface);
    state.counters["set_digest"] = SetDigest(surface);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 == 1 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Four sides on the same survey: the chosen route, the sweep alone, divide
// and conquer alone and CGAL. Each runs once untimed first, then all in turn,
// the first of each round moving on by one, so that none is always the one
// to touch fresh memory or to reuse the pages another freed; each ratio is
// that of two medians. A sweep alone that passes a few times divide and
// conquer's cost is not timed (sweep_ratio 0), and the faster route alone is
// then divide and conquer.
void BM_Triangulate(benchmark::State& state)
{
    using Trv::Terrain::Route;
    const Survey& s =
        CachedSurvey(static_cast<Kind>(state.range(0)), static_cast<int>(state.range(1)), state.range(2) != 0);
    bool clean = true;
    Trv::Terrain::RouteTaken alone;
    {
        const Trv::Terrain::Surface surface = Trv::Terrain::Triangulate(s.plan, Route::kSweepWithin, &alone);
        benchmark::DoNotOptimize(surface.triangles.data());
    }
    const bool sweepTimed = !alone.divided;
    OursSeconds(s, Route::kChosen, clean);
    OursSeconds(s, Route::kDivide, clean);
    CgalSeconds(s);
    enum Side { kOurs, kSweepAlone, kDivideAlone, kCgal, kSides };
    std::vector<double> times[kSides];
    long oursFaults = 0, cgalFaults = 0;
    int round = 0;
    for (auto _ : state) {
        for (int k = 0; k < kSides; ++k) {
            const auto side = static_cast<Side>((round + k) % kSides);
            const long f0 = Faults();
            if (side == kOurs) {
                times[kOurs].push_back(OursSeconds(s, Route::kChosen, clean));
                oursFaults += Faults() - f0;
                state.SetIterationTime(times[kOurs].back());
            } else if (side == kSweepAlone && sweepTimed) {
                bool ignored = true;
                times[kSweepAlone].push_back(OursSeconds(s, Route::kSweep, ignored));
            } else if (side == kDivideAlone) {
                bool ignored = true;
                times[kDivideAlone].push_back(OursSeconds(s, Route::kDivide, ignored));
            } else if (side == kCgal) {
                times[kCgal].push_back(CgalSeconds(s));
                cgalFaults += Faults() - f0;
            }
        }
        ++round;
        if (!clean)
            state.SkipWithError("survey not triangulated cleanly");
    }
    const double runs = static_cast<double>(times[kOurs].size());
    const double cgal = Median(times[kCgal]);
    const double divide = Median(times[kDivideAlone]);
    const double sweep = sweepTimed ? Median(times[kSweepAlone]) : 0;
    state.counters["cgal_ms"] = cgal * 1000;
    state.counters["ratio"] = Median(times[kOurs]) / cgal;
    state.counters["sweep_ratio"] = sweep / cgal;
    state.counters["divide_ratio"] = divide / cgal;
    state.counters["to_faster"] = Median(times[kOurs]) / (sweepTimed ? std::min(sweep, divide) : divide);
    // Spread: the range of each side's runs over its median.
    auto spread = [](const std::vector<double>& v) {
        const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
        return (*hi - *lo) / Median(v);
    };
    state.counters["spread"] = spread(times[kOurs]);
    state.counters["cgal_spread"] = spread(times[kCgal]);
    state.counters["faults"] = static_cast<double>(oursFaults) / runs;
    state.counters["cgal_faults"] = static_cast<double>(cgalFaults) / runs;
    double load[1] = {0};
    if (getloadavg(load, 1) == 1)
        state.counters["load"] = load[0];
    RouteCounters(state, s);
}

// The route's result alone, untimed, one run each: two builds' triangle sets
// compared row by row without waiting for the timings.
void BM_Digest(benchmark::State& state)
{
    const Survey& s =
        CachedSurvey(static_cast<Kind>(state.range(0)), static_cast<int>(state.range(1)), state.range(2) != 0);
    for (auto _ : state)
        RouteCounters(state, s);
}

// Trim of the stored surface against one triangulation of the same survey.
void BM_Trim(benchmark::State& state)
{
    const Survey& s = CachedSurvey(static_cast<Kind>(state.range(0)), static_cast<int>(state.range(1)), false);
    double start = Now();
    const Trv::Terrain::Surface surface = Trv::Terrain::Triangulate(s.plan);
    const double triangulate = Seconds(start);
    Trv::Terrain::TrimSettings settings;
    settings.enabled = true;
    settings.minAngle = 10;
    double trim = 0;
    for (auto _ : state) {
        start = Now();
        Trv::Terrain::Outline o = Trv::Terrain::Trim(surface, settings);
        benchmark::DoNotOptimize(o.ring.data());
        const double t = Seconds(start);
        state.SetIterationTime(t);
        trim += t;
    }
    state.counters["triangles"] = static_cast<double>(surface.triangles.size() / 3);
    state.counters["ratio"] = trim / static_cast<double>(state.iterations()) / triangulate;
}

// The outline check on the trimmed outline against one triangulation.
void BM_SimpleRing(benchmark::State& state)
{
    const Survey& s = CachedSurvey(static_cast<Kind>(state.range(0)), static_cast<int>(state.range(1)), false);
    double start = Now();
    const Trv::Terrain::Surface surface = Trv::Terrain::Triangulate(s.plan);
    const double triangulate = Seconds(start);
    Trv::Terrain::TrimSettings settings;
    settings.enabled = true;
    settings.minAngle = 10;
    const Trv::Terrain::Outline o = Trv::Terrain::Trim(surface, settings);
    double check = 0;
    for (auto _ : state) {
        start = Now();
        const bool simple = Trv::Terrain::IsSimpleRing(surface, o.ring);
        benchmark::DoNotOptimize(simple);
        const double t = Seconds(start);
        state.SetIterationTime(t);
        check += t;
        if (!simple)
            state.SkipWithError("trimmed outline not simple");
    }
    state.counters["ring"] = static_cast<double>(o.ring.size());
    state.counters["ratio"] = check / static_cast<double>(state.iterations()) / triangulate;
}

// The dialog's update on every change: triangulate and trim.
void BM_Replan(benchmark::State& state)
{
    const Survey& s =
        CachedSurvey(static_cast<Kind>(state.range(0)), static_cast<int>(state.range(1)), state.range(2) != 0);
    Trv::Terrain::TrimSettings settings;
    settings.enabled = true;
    settings.minAngle = 10;
    for (auto _ : state) {
        const double start = Now();
        Trv::Terrain::Surface surface = Trv::Terrain::Triangulate(s.plan);
        Trv::Terrain::Outline o = Trv::Terrain::Trim(surface, settings);
        benchmark::DoNotOptimize(o.ring.data());
        state.SetIterationTime(Seconds(start));
    }
}

// Make Mesh with the trimmed outline against the triangulation and trim of
// its plan, each run once untimed and then in turn first and second; the
// ratio is that of the two medians.
void BM_Build(benchmark::State& state)
{
    const Survey& s = CachedSurvey(static_cast<Kind>(state.range(0)), static_cast<int>(state.range(1)), false);
    const Trv::DxfName layer(std::string("SURVEY"));
    std::vector<Trv::DxfEntity> entities(s.plan.singles.size());
    for (size_t i = 0; i < entities.size(); ++i) {
        const Trv::MeshPoint& p = s.plan.singles[i];
        entities[i].layer = layer;
        entities[i].layerIndex = 0;
        entities[i].points.push_back(Trv::DxfPoint{p.x, p.y, p.z, layer});
    }
    Trv::MeshBuildParams params;
    params.trim = true;
    params.minAngle = 10;
    const Trv::MeshPlan plan = Trv::MeshBuilder::Plan(entities, params);
    Trv::Terrain::TrimSettings settings;
    settings.enabled = true;
    settings.maxEdge = params.maxEdge;
    settings.minAngle = params.minAngle;
    long referenceFaults = 0, buildFaults = 0;
    auto reference = [&] {
        const long f0 = Faults();
        const double start = Now();
        {
            const Trv::Terrain::Surface surface = Trv::Terrain::Triangulate(plan);
            const Trv::Terrain::Outline o = Trv::Terrain::Trim(surface, settings);
            benchmark::DoNotOptimize(o.ring.data());
        }
        const double t = Seconds(start);
        referenceFaults += Faults() - f0;
        return t;
    };
    // Each Make Mesh is undone again, untimed (the Mesh, then the Survey
    // Point), so that every run starts from the same project.
    auto build = [&] {
        const long f0 = Faults();
        const double start = Now();
        const Trv::MeshBuildResult r = Trv::MeshBuilder::Build(entities, params);
        const double t = Seconds(start);
        buildFaults += Faults() - f0;
        if (r.error != 0 || !r.trimmed)
            state.SkipWithError(r.message.c_str());
        while (HostApp::Undo()) { }
        return t;
    };
    reference();
    build();
    referenceFaults = buildFaults = 0;
    std::vector<double> builds, references;
    for (auto _ : state) {
        const bool referenceFirst = builds.size() % 2 == 1;
        if (referenceFirst)
            references.push_back(reference());
        builds.push_back(build());
        state.SetIterationTime(builds.back());
        if (!referenceFirst)
            references.push_back(reference());
    }
    double load[1] = {0};
    if (getloadavg(load, 1) == 1)
        state.counters["load"] = load[0];
    state.counters["reference_ms"] = Median(references) * 1000;
    state.counters["ratio"] = Median(builds) / Median(references);
    state.counters["faults"] = static_cast<double>(buildFaults) / static_cast<double>(builds.size());
    state.counters["reference_faults"] = static_cast<double>(referenceFaults) / static_cast<double>(references.size());
}

// Every corpus survey file, planned with no ridges and with every layer as
// ridges: the triangle sets folded into one digest, untimed.
void BM_CorpusDigest(benchmark::State& state)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(KXV_SOURCE_DIR "/../shared/corpus/dxf"))
        files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    for (auto _ : state) {
        uint64_t h = 0xcbf29ce484222325ULL;
        double vertices = 0;
        for (const std::string& file : files) {
            Trv::DxfParser parser;
            if (!parser.Parse(file))
                continue;
            for (const bool ridges : {false, true}) {
                Trv::MeshBuildParams params;
                if (ridges)
                    params.ridgeLayers = parser.layers;
                const Trv::Terrain::Surface surface =
                    Trv::Terrain::Triangulate(Trv::MeshBuilder::Plan(parser.entities, params));
                h = Fnv(h, static_cast<uint32_t>(SetDigest(surface)));
                h = Fnv(h, static_cast<uint32_t>(surface.triangles.size()));
                vertices = std::max(vertices, static_cast<double>(surface.vertices.size()));
            }
        }
        state.counters["files"] = static_cast<double>(files.size());
        state.counters["most_vertices"] = vertices;
        state.counters["set_digest"] = static_cast<double>(h >> 16);
    }
}

void Sizes(benchmark::internal::Benchmark* b, std::initializer_list<int> sizes)
{
    b->ArgNames({"kind", "n", "ridges"});
    for (int kind : {kUniform, kRoads, kGrid})
        for (int n : sizes)
            for (int ridges : {0, 1})
                b->Args({kind, n, ridges});
}

void Sizes(benchmark::internal::Benchmark* b) { Sizes(b, {10000, 100000, 1000000}); }
void SmallSizes(benchmark::internal::Benchmark* b) { Sizes(b, {10000, 100000}); }
void LargeSizes(benchmark::internal::Benchmark* b) { Sizes(b, {1000000}); }

// At a million points a run takes about a second: a fixed odd count of runs.
void Large(benchmark::internal::Benchmark* b)
{
    LargeSizes(b);
    for (int kind : {kUniform, kRoads})
        for (int ridges : {0, 1})
            b->Args({kind, 4000000, ridges});
}

// Surveys along curves: one curve, both edges of a road, and nested closed
// level lines.
void Curves(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"kind", "n", "ridges"});
    for (int n : {12000, 25000, 100000, 1000000})
        b->Args({kCurve, n, 0});
    for (int kind : {kTwoCurves, kContours})
        for (int n : {10000, 40000, kind == kContours ? 160000 : 100000, 1000000})
            b->Args({kind, n, 0});
}

// The surveys whose sweep work creeps up with their size, the largest grid
// and curves, and the surveys whose hard part comes last or first in the
// sweep's order, up to 4 M points.
void Creeping(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"kind", "n", "ridges"});
    for (int n : {100000, 400000, 1000000, 4000000})
        b->Args({kDenseLines, n, 0});
    for (int kind : {kWavyRings, kLevelGrid, kRingsAndCurve})
        for (int n : {1000000, 4000000})
            b->Args({kind, n, 0});
    b->Args({kGrid, 4000000, 0});
    b->Args({kGrid, 4000000, 1});
    for (int kind : {kCurve, kTwoCurves, kContours})
        b->Args({kind, 4000000, 0});
}

void LateOrEarly(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"kind", "n", "ridges"});
    for (int kind = kRingsArms10; kind <= kCluster10; ++kind)
        for (int n : {100000, 1000000, 4000000})
            b->Args({kind, n, 0});
}

void Every(benchmark::internal::Benchmark* b)
{
    SmallSizes(b);
    Large(b);
    Curves(b);
    Creeping(b);
    LateOrEarly(b);
}

}  // namespace

BENCHMARK(BM_Triangulate)->Apply(SmallSizes)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Triangulate)->Apply(Large)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Triangulate)->Apply(Curves)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Triangulate)->Apply(Creeping)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Triangulate)->Apply(LateOrEarly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Digest)->Apply(Every)->Iterations(1);
BENCHMARK(BM_CorpusDigest)->Iterations(1);
BENCHMARK(BM_Trim)
    ->ArgNames({"kind", "n"})
    ->Args({kUniform, 1000000})
    ->Args({kRoads, 1000000})
    ->Args({kGrid, 1000000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimpleRing)
    ->ArgNames({"kind", "n"})
    ->Args({kRoads, 1000000})
    ->Args({kUniform, 1000000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Build)
    ->ArgNames({"kind", "n"})
    ->Args({kRoads, 1000000})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Replan)->Apply(Sizes)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);

BENCHMARK_MAIN();
