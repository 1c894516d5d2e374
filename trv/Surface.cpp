// Delaunay triangulation by a sweep of the hull outwards from a seed triangle,
// in the order of distance from the seed's circumcentre, with Lawson flips
// after every insertion. Every decision is taken on the integer millimetre
// grid with exact predicates (see Tin.h). Where the sweep's work outgrows
// n log n, the same triangles come from divide and conquer instead (see
// TriangulationRoute.h).
#include "trv/Surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#include "trv/CocircularCells.h"
#include "trv/DivideConquer.h"
#include "trv/GridIndex.h"
#include "trv/KeyTable.h"
#include "trv/PositionTable.h"
#include "trv/RidgeConstraints.h"
#include "trv/Scratch.h"
#include "trv/Tin.h"
#include "trv/TriangulationRoute.h"

namespace Trv::Terrain {

using Tin::Grid;
using Tin::kNone;
using Tin::Next;
using Tin::Plane;
using Tin::Prev;

double Surface::AutoEdge() const
{
    double base = std::fmax(6 * medianEdge, 25.0);
    base = std::max(base, 2 * medianEdge);
    return std::min(maxEdge, base);
}

bool Surface::CanTrim() const { return triangulated && triangles.size() >= 6 && maxEdge > 2 * medianEdge; }

namespace {

// The sweep's work: its in-circle tests (each edge it checks whether it flips
// or not) and the steps of its walks along the hull to the edges a vertex
// sees. Surveys spread over an area do about the same work for every vertex,
// a little more at each doubling of the vertices inserted; along a curve the
// work of each vertex grows with the vertices before it. At stages an eighth
// of a doubling apart, the sweep projects the rest of its work from the last
// doubling's work per vertex, growing at each later doubling by as much as it
// grew over the last one, and gives up when that projection costs more than
// divide and conquer of the whole survey would. The first few thousand
// vertices say little about how the work grows (it climbs on every survey
// while the hull is small), so until kGrowthFrom vertices the projection
// keeps the last doubling's work per vertex: enough to see a curve early. Both costs are in in-circle
// tests: divide and conquer costs about kDivideWork per vertex and per
// doubling of the vertex count, and a vertex the sweep inserts costs about
// kSweepVertex besides its tests and steps (measured on surveys of 100,000 and
// 1,000,000 points). Small surveys always finish the sweep (the worst file
// met has 3,749 points).
constexpr double kDivideWork = 5.0;
constexpr double kSweepVertex = 30.0;
constexpr int kFirstStage = 128;
constexpr int kGrowthFrom = 4096;
constexpr int kStagesPerDoubling = 8;
constexpr int kAlwaysSwept = 4096;

// From kForeseenFrom vertices on, the route is judged before the sweep is
// paid, from two sweeps over samples of the whole insertion order. Thinned
// samples (every kSampleStep-th vertex, and every second of those) keep the
// shape of curves, whose work per vertex doubles with each doubling of their
// points: the two samples' work per vertex, taken kSegments stretches of the
// order at a time, tells how much more the whole sweep does there. Thinning
// hides lines and rings that lie closer together than the thinned points,
// so the first sample also keeps every vertex of kWindows short windows
// spread over the order (each 1/kWindowShare of it), whose second halves
// show the work at full density. The rest of the order is foreseen from
// the larger of the two measures; the sweep then checks its work against
// the forecast as it goes.
constexpr int kForeseenFrom = 1 << 19;
// From kDecisiveFrom vertices the samples are taken too, but they are small
// enough to foresee a spread survey's work up to twice as high as it is
// (their hulls are small, and work per point climbs while a hull is small):
// only a forecast kDecisive times divide and conquer's cost sends the survey
// there at once, and the sweep, if begun, judges itself from its own growth.
constexpr int kDecisiveFrom = 1 << 16;
constexpr double kDecisive = 2.5;
constexpr double kTrusted = 0.8;
// Route::kSweepWithin gives up past this many times divide and conquer's cost.
constexpr double kSweepWithin = 4;
constexpr int kSampleStep = 32;
constexpr int kSegments = 32;
constexpr int kWindows = 8;
constexpr int kWindowShare = 256;

struct Seed {
    int i0 = kNone, i1 = kNone, i2 = kNone;
    double cx = 0, cy = 0;  // circumcentre of the seed triangle
};

double Xd(const Grid& g, int i) { return static_cast<double>(g.X(i)); }
double Yd(const Grid& g, int i) { return static_cast<double>(g.Y(i)); }

// The seed triangle: the vertex nearest the middle of the bounding box, its
// nearest neighbour, and the vertex that makes the smallest circumcircle with
// them, counter-clockwise. False when all vertices lie on one line.
bool FindSeed(const Grid& g, int n, Seed& seed)
{
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    for (int i = 0; i < n; ++i) {
        minX = std::min(minX, Xd(g, i));
        minY = std::min(minY, Yd(g, i));
        maxX = std::max(maxX, Xd(g, i));
        maxY = std::max(maxY, Yd(g, i));
    }
    const double mx = (minX + maxX) / 2, my = (minY + maxY) / 2;
    auto dist = [&g](int i, double x, double y) {
        const double dx = Xd(g, i) - x, dy = Yd(g, i) - y;
        return dx * dx + dy * dy;
    };

    int i0 = 0;
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < n; ++i) {
        const double d = dist(i, mx, my);
        if (d < best) {
            best = d;
            i0 = i;
        }
    }
    int i1 = kNone;
    best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < n; ++i) {
        if (i == i0)
            continue;
        const double d = dist(i, Xd(g, i0), Yd(g, i0));
        if (d > 0 && d < best) {
            best = d;
            i1 = i;
        }
    }
    if (i1 < 0)
        return false;

    auto circumOffset = [&g](int a, int b, int c, double& ox, double& oy) {
        const double bx = Xd(g, b) - Xd(g, a), by = Yd(g, b) - Yd(g, a);
        const double cx = Xd(g, c) - Xd(g, a), cy = Yd(g, c) - Yd(g, a);
        const double bl = bx * bx + by * by, cl = cx * cx + cy * cy;
        const double k = 0.5 / (bx * cy - by * cx);
        ox = (cy * bl - by * cl) * k;
        oy = (bx * cl - cx * bl) * k;
    };
    int i2 = kNone;
    best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < n; ++i) {
        if (i == i0 || i == i1 || g.Orient(i0, i1, i) == 0)
            continue;
        double ox = 0, oy = 0;
        circumOffset(i0, i1, i, ox, oy);
        const double r = ox * ox + oy * oy;
        if (r < best) {
            best = r;
            i2 = i;
        }
    }
    if (i2 < 0)
        return false;
    if (g.Orient(i0, i1, i2) < 0)
        std::swap(i1, i2);
    double ox = 0, oy = 0;
    circumOffset(i0, i1, i2, ox, oy);
    seed = {i0, i1, i2, Xd(g, i0) + ox, Yd(g, i0) + oy};
    return true;
}

// Words that share their top bits and are in index order: a stable radix sort
// of the 32 - kTopBits bits below them, in two digits, leaves them in order.
// Every word differs, so a few are put in order by comparison instead.
constexpr int kTopBits = 12;

void SortBucket(uint64_t* first, size_t count, uint64_t* scratch)
{
    if (count < 64) {
        std::sort(first, first + count);
        return;
    }
    constexpr int kDigitBits = (32 - kTopBits) / 2;
    constexpr size_t kDigits = size_t{1} << kDigitBits;
    uint32_t counts[2][kDigits] = {};
    for (size_t i = 0; i < count; ++i) {
        const auto upper = static_cast<uint32_t>(first[i] >> 32);
        ++counts[0][upper & (kDigits - 1)];
        ++counts[1][(upper >> kDigitBits) & (kDigits - 1)];
    }
    uint64_t* from = first;
    uint64_t* to = scratch;
    for (int pass = 0; pass < 2; ++pass) {
        uint32_t* const at = counts[pass];
        const int digit = 32 + pass * kDigitBits;
        if (at[(from[0] >> digit) & (kDigits - 1)] == count)
            continue;  // one digit value throughout: this pass changes nothing
        uint32_t sum = 0;
        for (size_t k = 0; k < kDigits; ++k) {
            const uint32_t c = at[k];
            at[k] = sum;
            sum += c;
        }
        for (size_t i = 0; i < count; ++i)
            to[at[(from[i] >> digit) & (kDigits - 1)]++] = from[i];
        std::swap(from, to);
    }
    if (from != first)
        std::memcpy(first, from, count * sizeof *first);
}

// Vertices by distance from the seed's circumcentre, then by index. The
// distances are non-negative doubles, whose bit patterns sort like the
// numbers. Each vertex goes into the sort as one 64-bit word: the upper 32
// bits of its distance's offset from the smallest, then its index. The words
// are spread once into buckets by their top bits and each bucket is sorted in
// cache, so the only large buffer is the words themselves; the distances are
// worked out again on each pass rather than stored. The rare runs that tie on
// the upper 32 bits are then ordered by the bits below and the index. `words`
// holds n entries.
std::vector<int> InsertionOrder(const Grid& g, int n, double cx, double cy, uint64_t* words)
{
    const auto size = static_cast<size_t>(n);
    auto bits = [&](size_t i) {
        const double dx = Xd(g, static_cast<int>(i)) - cx, dy = Yd(g, static_cast<int>(i)) - cy;
        const double d = dx * dx + dy * dy;
        uint64_t b = 0;
        std::memcpy(&b, &d, sizeof b);
        return b;
    };
    uint64_t lo = ~uint64_t{0}, hi = 0;
    for (size_t i = 0; i < size; ++i) {
        const uint64_t b = bits(i);
        lo = std::min(lo, b);
        hi = std::max(hi, b);
    }
    // The offsets' highest bit decides which 32 bits go to the sort.
    int shift = 0;
    while (((hi - lo) >> shift) > 0xffffffffULL)
        ++shift;
    auto upper = [&](size_t i) { return static_cast<uint32_t>((bits(i) - lo) >> shift); };

    constexpr size_t kBuckets = size_t{1} << kTopBits;
    std::vector<uint32_t> next(kBuckets + 1);
    for (size_t i = 0; i < size; ++i)
        ++next[(upper(i) >> (32 - kTopBits)) + 1];
    size_t largest = 0;
    for (size_t k = 1; k <= kBuckets; ++k) {
        largest = std::max<size_t>(largest, next[k]);
        next[k] += next[k - 1];
    }
    const std::vector<uint32_t> bucketStart(next);
    // Every word is written before it is read.
    for (size_t i = 0; i < size; ++i) {
        const uint32_t u = upper(i);
        words[next[u >> (32 - kTopBits)]++] = (uint64_t{u} << 32) | i;
    }
    {
        std::unique_ptr<uint64_t[]> scratch(new uint64_t[largest]);
        for (size_t k = 0; k < kBuckets; ++k)
            SortBucket(&words[bucketStart[k]], bucketStart[k + 1] - bucketStart[k], scratch.get());
    }

    uint64_t* const w = words;
    size_t first = 0;
    for (size_t k = 1; k <= size && shift > 0; ++k) {
        if (k < size && (w[k] >> 32) == (w[first] >> 32))
            continue;
        if (k - first > 1) {
            // In index order so far; the bits below decide.
            const uint64_t below = (uint64_t{1} << shift) - 1;
            for (size_t j = first; j < k; ++j) {
                const auto index = static_cast<uint32_t>(w[j]);
                w[j] = (((bits(index) - lo) & below) << 32) | index;
            }
            std::sort(w + first, w + k);
        }
        first = k;
    }
    std::vector<int> order(size);
    for (size_t k = 0; k < size; ++k)
        order[k] = static_cast<int>(static_cast<uint32_t>(w[k]));
    return order;
}

// The sweep works on vertices relabelled in insertion order: the hull it
// grows then consists of recently inserted vertices and recently made
// triangles, which keeps its memory traffic in cache.
// The sweep's work per vertex foreseen along the insertion order, kSegments
// stretches of equal length, before the sweep is paid (see kForeseenFrom).
struct Foresight {
    std::vector<double> rate;  // in-circle tests and walk steps per vertex
    int checkedFrom = 0;       // the sweep's work is held to the forecast from this vertex on
};

class Sweep {
public:
    // budgeted: the sweep gives up when its work outgrows n log n, judged
    // from the forecast where there is one, else from its own growth.
    Sweep(const Plane& plane, int n, bool budgeted, const Foresight* foresight = nullptr)
        : plane_(plane),
          n_(n),
          budgeted_(budgeted),
          foresight_(foresight)
    {
    }

    // It gives up once its work passes `cap`; a sample's sweep writes the
    // work done after each vertex into `trace`.
    void Limit(int64_t cap, std::vector<int64_t>* trace = nullptr)
    {
        cap_ = cap;
        trace_ = trace;
    }

    // Inserts vertices 0 .. n-1 in that order around the seed triangle. False
    // when it gave up part way.
    bool Run(const Seed& seed);
    int64_t Work() const { return work_; }

    std::vector<int> triangles;
    std::vector<int> halfedges;
    std::vector<int> hull;
    int skipped = 0;
    int gaveUpAt = 0;  // vertices inserted when it gave up

private:
    bool Right(int p, int a, int b) const { return plane_.Right(p, a, b); }
    int HashKey(int i) const;
    int AddTriangle(int i0, int i1, int i2, int a, int b, int c);
    int Legalize(int a);

    bool WorthGoingOn(int inserted);
    double ForeseenRest(int inserted);

    const Plane& plane_;
    int n_;
    bool budgeted_;
    const Foresight* foresight_;
    std::vector<int64_t>* trace_ = nullptr;
    int64_t cap_ = std::numeric_limits<int64_t>::max();
    int64_t work_ = 0;
    // Where the work was first held to the forecast, and the work then.
    int heldFrom_ = -1;
    int64_t heldWork_ = 0;
    // The work done when the vertices inserted reached each stage.
    std::vector<int64_t> stageWork_;
    int nextStage_ = kFirstStage;
    // Per vertex on the hull: its neighbours along the hull and the triangle
    // of its outgoing hull edge, side by side as the hull walk reads them. A
    // vertex's entry is written when it joins the hull, before any read.
    struct HullLink {
        int prev, next, tri;
    };
    std::unique_ptr<HullLink[]> links_;
    std::vector<int> hullHash_;
    int hullStart_ = 0;
    int hullSize_ = 0;
    int inserting_ = -1;
    int hashSize_ = 1;
    double cx_ = 0, cy_ = 0;
    std::vector<int> stack_;
};

int Sweep::HashKey(int i) const
{
    const double dx = plane_.X(i) - cx_, dy = plane_.Y(i) - cy_;
    const double s = std::fabs(dx) + std::fabs(dy);
    if (s == 0)
        return 0;
    const double p = dx / s;
    // a lies in [0, 1] exactly (|dx| <= s), so only a = 1 wraps to 0.
    const double a = (dy > 0 ? 3 - p : 1 + p) * 0.25;
    const auto b = static_cast<int>(std::floor(a * hashSize_));
    return b == hashSize_ ? 0 : b;
}

// Triangles are appended within the capacity reserved for 2n - 5 of them,
// so the arrays are never filled ahead of use.
int Sweep::AddTriangle(int i0, int i1, int i2, int a, int b, int c)
{
    const int t = static_cast<int>(triangles.size());
    triangles.push_back(i0);
    triangles.push_back(i1);
    triangles.push_back(i2);
    halfedges.push_back(a);
    halfedges.push_back(b);
    halfedges.push_back(c);
    for (int k = 0; k < 3; ++k) {
        const int o = halfedges[static_cast<size_t>(t + k)];
        if (o != kNone)
            halfedges[static_cast<size_t>(o)] = t + k;
    }
    return t;
}

// Stage s: kFirstStage vertices inserted, and then an eighth of a doubling
// more at each.
int64_t StageAt(size_t s)
{
    const auto doublings = static_cast<int>(s / kStagesPerDoubling);
    const auto eighths = static_cast<int64_t>(s % kStagesPerDoubling);
    return (int64_t{kFirstStage} << doublings) * (kStagesPerDoubling + eighths) / kStagesPerDoubling;
}

// Records the stage just reached; false when the sweep's projected rest costs
// more than divide and conquer would. The last doubling's work per vertex, or
// the last stage's where that is more (work that starts late, with the
// outermost vertices), grows at each later doubling by the factor it grew by
// over the last one, between 1 and 2 (2: each vertex's work in proportion to
// the vertices before it).
double DivideCost(int n) { return n * kDivideWork * std::log2(static_cast<double>(n)); }

// The foreseen work of vertices from..to - 1 of the order.
double ForeseenWork(const Foresight& f, int n, int64_t from, int64_t to)
{
    double sum = 0;
    for (int seg = 0; seg < kSegments; ++seg) {
        const int64_t lo = int64_t{n} * seg / kSegments, hi = int64_t{n} * (seg + 1) / kSegments;
        const int64_t a = std::max(lo, from), b = std::min(hi, to);
        if (a < b)
            sum += f.rate[static_cast<size_t>(seg)] * static_cast<double>(b - a);
    }
    return sum;
}

// The rest as foreseen, and where the sweep has done more than foreseen
// since its work was first held to the forecast, as much more again in
// proportion for the rest.
double Sweep::ForeseenRest(int inserted)
{
    const Foresight& f = *foresight_;
    if (heldFrom_ < 0 && inserted >= f.checkedFrom) {
        heldFrom_ = inserted;
        heldWork_ = work_;
    }
    double rest = ForeseenWork(f, n_, inserted, n_);
    if (heldFrom_ >= 0 && inserted > heldFrom_) {
        const double excess = static_cast<double>(work_ - heldWork_) - ForeseenWork(f, n_, heldFrom_, inserted);
        if (excess > 0)
            rest += excess * static_cast<double>(n_ - inserted) / static_cast<double>(inserted - heldFrom_);
    }
    return rest;
}

bool Sweep::WorthGoingOn(int inserted)
{
    stageWork_.push_back(work_);
    const size_t s = stageWork_.size() - 1;
    nextStage_ = static_cast<int>(std::min<int64_t>(StageAt(s + 1), n_));
    if (foresight_ != nullptr)
        return ForeseenRest(inserted) + kSweepVertex * (n_ - inserted) <= DivideCost(n_);
    if (s < 2 * kStagesPerDoubling)
        return true;
    auto rate = [&](size_t from, size_t to) {
        return static_cast<double>(stageWork_[to] - stageWork_[from]) /
               static_cast<double>(StageAt(to) - StageAt(from));
    };
    const double last = rate(s - kStagesPerDoubling, s);
    const double before = rate(s - 2 * kStagesPerDoubling, s - kStagesPerDoubling);
    const double growth = inserted < kGrowthFrom ? 1.0 : before > 0 ? std::clamp(last / before, 1.0, 2.0) : 2.0;
    double perVertex = std::max(last, rate(s - 1, s));
    const double n = n_;
    double rest = 0;
    for (double at = inserted; at < n; at *= 2) {
        perVertex *= growth;
        rest += perVertex * (std::min(2 * at, n) - at);
    }
    return rest + kSweepVertex * (n - inserted) <= DivideCost(n_);
}

// Half-edges within their triangle without a division per step: r is h % 3.
int NextIn(int h, int r) { return r == 2 ? h - 2 : h + 1; }
int PrevIn(int h, int r) { return r == 0 ? h + 2 : h - 1; }

int Sweep::Legalize(int a)
{
    // Raw views: nothing below adds triangles, so the arrays stay in place.
    int* const tri = triangles.data();
    int* const he = halfedges.data();
    size_t top = 0;
    int ar = 0;
    for (;;) {
        const int b = he[a];
        const int ra = a % 3;
        ar = PrevIn(a, ra);
        if (b == kNone) {
            if (top == 0)
                break;
            a = stack_[--top];
            continue;
        }
        const int rb = b % 3;
        const int al = NextIn(a, ra);
        const int bl = PrevIn(b, rb);
        ++work_;
        if (plane_.InCircle(tri[a], tri[al], tri[ar], tri[bl]) == 1) {
            const int oldAr = tri[ar];
            tri[a] = tri[bl];
            tri[b] = oldAr;
            const int hbl = he[bl];
            if (hbl == kNone) {
                // bl was a hull edge: the hull vertex that points at it now
                // points at a. That vertex is where bl starts, unless bl
                // starts at the vertex being inserted, which is not linked
                // into the hull yet.
                const int v = tri[bl];
                if (v != inserting_ && links_[v].tri == bl)
                    links_[v].tri = a;
            }
            he[a] = hbl;
            if (hbl != kNone)
                he[hbl] = a;
            const int har = he[ar];
            he[b] = har;
            if (har != kNone)
                he[har] = b;
            he[ar] = bl;
            he[bl] = ar;
            const int br = NextIn(b, rb);
            if (top == stack_.size())
                stack_.push_back(br);
            else
                stack_[top] = br;
            ++top;
        } else {
            if (top == 0)
                break;
            a = stack_[--top];
        }
    }
    return ar;
}

bool Sweep::Run(const Seed& seed)
{
    const int n = n_;
    const int i0 = seed.i0, i1 = seed.i1, i2 = seed.i2;
    cx_ = seed.cx;
    cy_ = seed.cy;

    const size_t maxTriangles = static_cast<size_t>(std::max(2 * n - 5, 1));
    triangles.reserve(maxTriangles * 3);
    halfedges.reserve(maxTriangles * 3);
    hashSize_ = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n)))));
    hullHash_.assign(static_cast<size_t>(hashSize_), kNone);
    links_.reset(new HullLink[static_cast<size_t>(n)]);

    hullStart_ = i0;
    hullSize_ = 3;
    links_[i0].next = links_[i2].prev = i1;
    links_[i1].next = links_[i0].prev = i2;
    links_[i2].next = links_[i1].prev = i0;
    links_[i0].tri = 0;
    links_[i1].tri = 1;
    links_[i2].tri = 2;
    hullHash_[HashKey(i0)] = i0;
    hullHash_[HashKey(i1)] = i1;
    hullHash_[HashKey(i2)] = i2;
    AddTriangle(i0, i1, i2, kNone, kNone, kNone);

    for (int i = 0; i < n; ++i) {
        if (i == i0 || i == i1 || i == i2)
            continue;
        inserting_ = i;

        const int key = HashKey(i);
        int start = kNone;
        for (int j = 0, slot = key; j < hashSize_; ++j, slot = slot + 1 == hashSize_ ? 0 : slot + 1) {
            const int s = hullHash_[slot];
            if (s != kNone && s != links_[s].next) {
                start = s;
                break;
            }
        }
        if (start < 0)
            start = hullStart_;
        start = links_[start].prev;
        int e = start;
        int q = 0;
        bool visible = true;
        while (q = links_[e].next, !Right(i, e, q)) {
            e = q;
            ++work_;
            if (e == start) {
                visible = false;
                break;
            }
        }
        if (!visible) {
            ++skipped;
            continue;
        }

        int t = AddTriangle(e, i, links_[e].next, kNone, kNone, links_[e].tri);
        links_[i].tri = Legalize(t + 2);
        links_[e].tri = t;
        ++hullSize_;

        int nx = links_[e].next;
        while (q = links_[nx].next, Right(i, nx, q)) {
            t = AddTriangle(nx, i, q, links_[i].tri, kNone, links_[nx].tri);
            links_[i].tri = Legalize(t + 2);
            links_[nx].next = nx;
            --hullSize_;
            nx = q;
        }
        if (e == start) {
            while (q = links_[e].prev, Right(i, q, e)) {
                t = AddTriangle(q, i, e, kNone, links_[e].tri, links_[q].tri);
                Legalize(t + 2);
                links_[q].tri = t;
                links_[e].next = e;
                --hullSize_;
                e = q;
            }
        }

        hullStart_ = links_[i].prev = e;
        links_[e].next = links_[nx].prev = i;
        links_[i].next = nx;
        hullHash_[HashKey(i)] = i;
        hullHash_[HashKey(e)] = e;
        if (trace_ != nullptr)
            (*trace_)[static_cast<size_t>(i)] = work_;
        if (work_ > cap_) {
            gaveUpAt = i + 1;
            return false;
        }
        if (budgeted_ && i + 1 >= nextStage_ && !WorthGoingOn(i + 1)) {
            gaveUpAt = i + 1;
            return false;
        }
    }

    hull.resize(static_cast<size_t>(hullSize_));
    int e = hullStart_;
    for (int k = 0; k < hullSize_; ++k) {
        hull[static_cast<size_t>(k)] = e;
        e = links_[e].next;
    }
    return true;
}

// Lawson flips until every edge but the enforced ones is locally Delaunay, in
// passes over the half-edges in index order, an edge taken at its lower
// half-edge. The sweep leaves no edge to flip, so an edge can need a flip only
// while one of its triangles changed (by Enforce or a flip here) after it was
// last found legal: only those edges are visited, in the order a whole pass
// reaches them, which makes the same flips in the same order.
void LegalizeAll(Surface& s, const Plane& plane, Ridges::State& ridges)
{
    const KeyTable& enforced = ridges.enforced;
    const std::vector<uint64_t>& changed = ridges.flipped;
    if (std::all_of(changed.begin(), changed.end(), [](uint64_t w) { return w == 0; }))
        return;
    // One bit per half-edge, for this pass and the next.
    const size_t words = (s.halfedges.size() + 63) / 64;
    std::vector<uint64_t> thisPass(words), nextPass(words);
    // The edges of triangle t, after the pass has reached `reached`.
    auto visit = [&](int t, int reached) {
        for (int h = 3 * t; h < 3 * t + 3; ++h) {
            const int o = s.halfedges[static_cast<size_t>(h)];
            if (o == kNone)
                continue;
            const auto at = static_cast<size_t>(std::min(h, o));
            (static_cast<int>(at) > reached ? thisPass : nextPass)[at / 64] |= uint64_t{1} << (at % 64);
        }
    };
    // In index order: the half-edges are then read front to back.
    for (size_t i = 0; i < changed.size(); ++i)
        for (uint64_t bits = changed[i]; bits != 0; bits &= bits - 1)
            visit(static_cast<int>(i * 64) + __builtin_ctzll(bits), -1);
    for (int pass = 0; pass < 100; ++pass) {
        bool flipped = false;
        for (size_t i = 0; i < words; ++i) {
            // Re-read: a flip marks later edges, some in this word.
            while (thisPass[i] != 0) {
                const int bit = __builtin_ctzll(thisPass[i]);
                thisPass[i] &= thisPass[i] - 1;
                const int e = static_cast<int>(i * 64) + bit;
                const int f = s.halfedges[static_cast<size_t>(e)];
                if (f <= e)
                    continue;
                // The in-circle test first: it seldom holds, and the lookup
                // in the enforced edges would cost as much.
                if (plane.InCircle(s.triangles[e], s.triangles[Next(e)], s.triangles[Prev(e)], s.triangles[Prev(f)]) ==
                        1 &&
                    (enforced.Empty() || !enforced.Contains(Tin::EdgeKey(s.triangles[e], s.triangles[Next(e)])))) {
                    Ridges::Flip(s.triangles, s.halfedges, ridges.vertexEdge, e);
                    visit(e / 3, e);
                    visit(f / 3, e);
                    flipped = true;
                }
            }
        }
        if (!flipped)
            break;
        thisPass.swap(nextPass);
    }
}

// Squared lengths in bands: each below 2^11 alone, above that 1024 bands a
// doubling. Bands follow the lengths' order.
int LengthBand(int64_t squared)
{
    if (squared < 2048)
        return static_cast<int>(squared);
    const int shift = 64 - __builtin_clzll(static_cast<uint64_t>(squared)) - 11;
    return (shift << 10) + static_cast<int>(squared >> shift);
}
constexpr int kLengthBands = (64 - 11 + 2) << 10;

// The least squared length in band b; the greatest for bands past the last.
int64_t BandLeast(int band)
{
    if (band < 2048)
        return band;
    const int shift = (band >> 10) - 1;
    if (shift >= 53)
        return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(band - (shift << 10)) << shift;
}

// The median of the edges' squared lengths (the element a full sort would put
// at the middle), without a list of every edge. A sample of the triangles
// tells roughly where the median lies; the one full pass counts the edges
// below that range and keeps the few lengths inside it, which then hold the
// median. Only when the median turns out to lie outside them do two more
// passes find it by band: one counts every band, one gathers the median's.
// Marks the vertices the triangles use. Each edge is counted once: at its hull
// half-edge or its higher-numbered one.
int64_t MedianSquaredLength(const Surface& w, const Plane& plane, std::vector<uint8_t>& used)
{
    const int count = static_cast<int>(w.halfedges.size());
    const int* const tri = w.triangles.data();
    const int* const he = w.halfedges.data();
    // A triangle at a time: its three corners read once for its three edges.
    auto edgesOf = [&](int t, auto visit) {
        const int64_t x0 = plane.Xi(tri[t]), y0 = plane.Yi(tri[t]);
        const int64_t x1 = plane.Xi(tri[t + 1]), y1 = plane.Yi(tri[t + 1]);
        const int64_t x2 = plane.Xi(tri[t + 2]), y2 = plane.Yi(tri[t + 2]);
        if (he[t] < t)
            visit((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
        if (he[t + 1] < t + 1)
            visit((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
        if (he[t + 2] < t + 2)
            visit((x0 - x2) * (x0 - x2) + (y0 - y2) * (y0 - y2));
    };
    std::vector<uint32_t> bands(kLengthBands);

    // The sample's median band give or take four standard deviations of a
    // sample quantile: the lengths the full pass keeps, at most a few times as
    // many as the sample suggests (a regular grid has most edges in one band).
    const int step = 3 * std::max(1, count / 3 / 32768);
    size_t sampledTriangles = 0;
    for (int t = 0; t < count; t += step, ++sampledTriangles)
        edgesOf(t, [&](int64_t squared) { ++bands[static_cast<size_t>(LengthBand(squared))]; });
    size_t sampled = 0;
    for (const uint32_t c : bands)
        sampled += c;
    int64_t keepLo = 0, keepHi = -1;
    size_t keepCap = 0;
    if (sampled > 0) {
        const auto spread = static_cast<size_t>(2 * std::sqrt(static_cast<double>(sampled))) + 8;
        const size_t rankLo = sampled / 2 > spread ? sampled / 2 - spread : 0;
        const size_t rankHi = std::min(sampled - 1, sampled / 2 + spread);
        size_t below = 0, inside = 0;
        int bandLo = 0;
        for (int b = 0; b < kLengthBands; ++b) {
            const size_t c = bands[static_cast<size_t>(b)];
            if (below <= rankLo && rankLo < below + c)
                bandLo = b;
            if (b >= bandLo && below + c > rankLo)
                inside += c;
            if (below <= rankHi && rankHi < below + c) {
                keepLo = BandLeast(bandLo);
                keepHi = BandLeast(b + 1) - 1;
                break;
            }
            below += c;
        }
        keepCap = 4 * (inside * static_cast<size_t>(count / 3) / sampledTriangles) + 4096;
    }

    // Every edge is weighed without a branch: one that is not counted at this
    // half-edge, or falls outside the kept range, adds nothing, and its length
    // is written past the kept ones, where the next overwrites it. The list's
    // pages are touched only as far as it fills.
    std::unique_ptr<int64_t[]> kept(new int64_t[keepCap + 1]);
    size_t keptCount = 0, edges = 0, below = 0;
    const auto keepSpan = static_cast<uint64_t>(keepHi - keepLo);
    uint8_t* const mark = used.data();
    for (int t = 0; t < count; t += 3) {
        const int a = tri[t], b = tri[t + 1], c = tri[t + 2];
        mark[a] = mark[b] = mark[c] = 1;
        const int64_t x0 = plane.Xi(a), y0 = plane.Yi(a);
        const int64_t x1 = plane.Xi(b), y1 = plane.Yi(b);
        const int64_t x2 = plane.Xi(c), y2 = plane.Yi(c);
        const int64_t squared[3] = {(x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0),
                                    (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1),
                                    (x0 - x2) * (x0 - x2) + (y0 - y2) * (y0 - y2)};
        for (int k = 0; k < 3; ++k) {
            const size_t counted = he[t + k] < t + k;
            const int64_t sq = squared[k];
            edges += counted;
            below += counted & (sq < keepLo);
            kept[std::min(keptCount, keepCap)] = sq;
            keptCount += counted & (static_cast<uint64_t>(sq - keepLo) <= keepSpan);
        }
    }
    const bool keptAll = keptCount <= keepCap;
    if (edges == 0)
        return -1;
    size_t rank = edges / 2;
    std::vector<int64_t> lengths;
    if (keptAll && rank >= below && rank - below < keptCount) {
        rank -= below;
        lengths.assign(kept.get(), kept.get() + keptCount);
    } else {
        // The band that holds the median, then the lengths inside it: often
        // one length alone (a regular grid), else few.
        kept.reset();
        std::fill(bands.begin(), bands.end(), 0);
        for (int t = 0; t < count; t += 3)
            edgesOf(t, [&](int64_t squared) { ++bands[static_cast<size_t>(LengthBand(squared))]; });
        size_t band = 0;
        while (rank >= bands[band])
            rank -= bands[band++];
        const size_t inBand = bands[band];
        lengths.reserve(std::min<size_t>(inBand, 4096));
        int64_t lo = std::numeric_limits<int64_t>::max(), hi = -1;
        for (int t = 0; t < count; t += 3)
            edgesOf(t, [&](int64_t squared) {
                if (LengthBand(squared) != static_cast<int>(band))
                    return;
                lo = std::min(lo, squared);
                hi = std::max(hi, squared);
                if (lengths.size() < lengths.capacity())
                    lengths.push_back(squared);
            });
        if (lo == hi)
            return lo;
        if (lengths.size() < inBand) {
            lengths.clear();
            lengths.reserve(inBand);
            for (int t = 0; t < count; t += 3)
                edgesOf(t, [&](int64_t squared) {
                    if (LengthBand(squared) == static_cast<int>(band))
                        lengths.push_back(squared);
                });
        }
    }
    const auto mid = lengths.begin() + static_cast<std::ptrdiff_t>(rank);
    std::nth_element(lengths.begin(), mid, lengths.end());
    return *mid;
}

double EdgeLength(const Plane& p, int a, int b)
{
    const double dx = static_cast<double>(p.Xi(b) - p.Xi(a)), dy = static_cast<double>(p.Yi(b) - p.Yi(a));
    return std::sqrt(dx * dx + dy * dy) / 1000.0;
}

// Distinct positions in input order: ridge-line vertices, then single points.
template <class Visit> void ForEachInputPoint(const MeshPlan& plan, Visit visit)
{
    for (const auto& line : plan.ridgeLines)
        for (const MeshPoint& p : line)
            if (!visit(p))
                return;
    for (const MeshPoint& p : plan.singles)
        if (!visit(p))
            return;
}

// Keeps the distinct positions and puts them on the grid in one pass: equal
// positions share a grid key, so the grid-key table finds the duplicates too.
// False when a position is off the grid or two distinct positions share a
// millimetre; the surface then cannot be triangulated.
bool KeepOnGrid(const MeshPlan& plan, size_t total, Surface& s, GridIndex& grid, int* table)
{
    s.vertices.reserve(total);
    s.xMm.reserve(total);
    s.yMm.reserve(total);
    grid.Reset(total, table, s.xMm, s.yMm);

    // Each point lands in a random slot of the table: points wait in a small
    // ring while their slots are prefetched.
    struct Pending {
        const MeshPoint* point;
        int64_t x, y;
    };
    constexpr size_t kAhead = 8;
    Pending ring[kAhead];
    size_t head = 0, waiting = 0;
    bool ok = true;
    auto settle = [&](const Pending& p) {
        const int index = static_cast<int>(s.vertices.size());
        s.xMm.push_back(static_cast<int32_t>(p.x));
        s.yMm.push_back(static_cast<int32_t>(p.y));
        const int found = grid.Insert(index);
        if (found == index) {
            s.vertices.push_back(*p.point);
            return true;
        }
        s.xMm.pop_back();
        s.yMm.pop_back();
        const MeshPoint& kept = s.vertices[static_cast<size_t>(found)];
        return kept.x == p.point->x && kept.y == p.point->y;
    };
    double x0 = 0, y0 = 0;
    bool first = true;
    ForEachInputPoint(plan, [&](const MeshPoint& p) {
        if (first) {
            x0 = p.x;
            y0 = p.y;
            first = false;
        }
        Pending next{&p, 0, 0};
        if (!Tin::ToGrid(p.x - x0, next.x) || !Tin::ToGrid(p.y - y0, next.y))
            return ok = false;
        grid.Prefetch(next.x, next.y);
        if (waiting == kAhead) {
            if (!settle(ring[head]))
                return ok = false;
            head = (head + 1) % kAhead;
            --waiting;
        }
        ring[(head + waiting) % kAhead] = next;
        ++waiting;
        return true;
    });
    for (; ok && waiting > 0; --waiting, head = (head + 1) % kAhead)
        ok = settle(ring[head]);
    return ok;
}

// The distinct positions alone, compared exactly, for a survey that cannot go
// on the grid.
void KeepDistinct(const MeshPlan& plan, size_t total, Surface& s)
{
    s.vertices.clear();
    s.xMm.clear();
    s.yMm.clear();
    // -0.0 and +0.0 are one position.
    PositionTable seen(total);
    ForEachInputPoint(plan, [&](const MeshPoint& p) {
        const size_t slot = seen.Slot(PositionTable::Hash(p.x, p.y), [&](uint32_t i) {
            const MeshPoint& kept = s.vertices[i];
            return kept.x == p.x && kept.y == p.y;
        });
        if (seen.At(slot) == PositionTable::kEmpty) {
            seen.Put(slot, static_cast<uint32_t>(s.vertices.size()));
            s.vertices.push_back(p);
        }
        return true;
    });
}

// A vertex strictly inside the seed triangle's circle is inserted before the
// seeds' neighbours and may fall inside the hull, where the sweep leaves it
// out; only the sweep can say which.
bool SeedCircleHoldsVertex(const Plane& plane, int n, const Seed& seed)
{
    for (int v = 0; v < n; ++v)
        if (plane.InCircle(seed.i0, seed.i1, seed.i2, v) == 1)
            return true;
    return false;
}

// Window j of the order begins in the middle of its eighth.
int64_t WindowStart(int n, int j) { return int64_t{n} * (2 * j + 1) / (2 * kWindows); }
int64_t WindowLength(int n) { return n / kWindowShare; }

// A sample of the order and its sweep's work after each sampled vertex.
struct Sample {
    std::vector<int> at;  // the sampled vertices' places in the order
    std::vector<int64_t> work;
    bool gaveUp = false;  // its work per vertex passed what divide and conquer costs
};

// A vertex's place in the order, scrambled: a sample taken every step-th
// place would pick whole rings of a regular grid's points, which lie in
// groups at one distance from the centre.
uint32_t Scattered(int k)
{
    auto h = static_cast<uint32_t>(k) * 0x9e3779b1U;
    h ^= h >> 15;
    h *= 0x85ebca6bU;
    return h ^ (h >> 13);
}

// One vertex in `step` of the order, picked by Scattered (those of twice the
// step are among them), the seeds and, with windows, every vertex of the
// windows, swept around the seed triangle.
Sample SampleSweep(const Plane& plane, int n, const Seed& seed, int step, bool windows)
{
    Sample sample;
    std::vector<int32_t> xy;
    Seed sampled = seed;
    const int64_t length = WindowLength(n);
    int window = windows ? 0 : kWindows;
    for (int k = 0; k < n; ++k) {
        while (window < kWindows && k >= WindowStart(n, window) + length)
            ++window;
        const bool isSeed = k == seed.i0 || k == seed.i1 || k == seed.i2;
        if (!isSeed && Scattered(k) % step != 0 && (window == kWindows || k < WindowStart(n, window)))
            continue;
        const int j = static_cast<int>(sample.at.size());
        sampled.i0 = k == seed.i0 ? j : sampled.i0;
        sampled.i1 = k == seed.i1 ? j : sampled.i1;
        sampled.i2 = k == seed.i2 ? j : sampled.i2;
        sample.at.push_back(k);
        xy.push_back(static_cast<int32_t>(plane.Xi(k)));
        xy.push_back(static_cast<int32_t>(plane.Yi(k)));
    }
    const Plane samplePlane{xy.data()};
    const int m = static_cast<int>(sample.at.size());
    sample.work.assign(static_cast<size_t>(m), 0);
    Sweep run(samplePlane, m, false);
    run.Limit(static_cast<int64_t>(DivideCost(n) / n * m), &sample.work);
    sample.gaveUp = !run.Run(sampled);
    // The seeds record nothing: they carry the work before them.
    for (size_t j = 1; j < sample.work.size(); ++j)
        sample.work[j] = std::max(sample.work[j], sample.work[j - 1]);
    return sample;
}

// The work per vertex each segment of the order foresees, and the cost of the
// whole sweep in in-circle tests; false when the sweep cannot pay.
bool Foresee(const Plane& plane, int n, const Seed& seed, Foresight& f, double& cost, int& sampled)
{
    const Sample a = SampleSweep(plane, n, seed, kSampleStep, true);
    sampled = static_cast<int>(a.at.size());
    if (a.gaveUp)
        return false;
    const Sample b = SampleSweep(plane, n, seed, 2 * kSampleStep, false);
    sampled += static_cast<int>(b.at.size());
    if (b.gaveUp)
        return false;

    // Work per thinned vertex and segment, and per window in its second half.
    std::vector<double> thinA(kSegments), countA(kSegments), thinB(kSegments), countB(kSegments);
    std::vector<double> windowWork(kWindows), windowCount(kWindows);
    const int64_t length = WindowLength(n);
    for (size_t j = 0; j < a.at.size(); ++j) {
        const int k = a.at[j];
        const double w = static_cast<double>(a.work[j] - (j == 0 ? 0 : a.work[j - 1]));
        const auto seg = static_cast<size_t>(int64_t{k} * kSegments / n);
        const auto window = static_cast<size_t>(int64_t{k} * kWindows / n);
        const int64_t start = WindowStart(n, static_cast<int>(window));
        if (k >= start && k < start + length) {
            if (k >= start + length / 2) {
                windowWork[window] += w;
                windowCount[window] += 1;
            }
            continue;
        }
        thinA[seg] += w;
        countA[seg] += 1;
    }
    for (size_t j = 0; j < b.at.size(); ++j) {
        const auto seg = static_cast<size_t>(int64_t{b.at[j]} * kSegments / n);
        thinB[seg] += static_cast<double>(b.work[j] - (j == 0 ? 0 : b.work[j - 1]));
        countB[seg] += 1;
    }
    auto windowRate = [&](int j) {
        const auto w = static_cast<size_t>(j);
        return windowCount[w] > 0 ? windowWork[w] / windowCount[w] : 0.0;
    };
    auto windowPlace = [&](int j) { return static_cast<double>(WindowStart(n, j) + length * 3 / 4); };

    // Where half as many thinned points do less work per point (a curve:
    // half), the whole order does as much more again at each doubling up to
    // it; the growth is read over a segment and its neighbours.
    const double doublings = std::log2(static_cast<double>(kSampleStep));
    f.rate.assign(kSegments, 0);
    cost = 0;
    for (int seg = 0; seg < kSegments; ++seg) {
        double wa = 0, ca = 0, wb = 0, cb = 0;
        for (int t = std::max(0, seg - 1); t <= std::min(kSegments - 1, seg + 1); ++t) {
            const auto i = static_cast<size_t>(t);
            wa += thinA[i];
            ca += countA[i];
            wb += thinB[i];
            cb += countB[i];
        }
        const double ra = ca > 0 ? wa / ca : 0, rb = cb > 0 ? wb / cb : 0;
        const double growth = rb > 0 ? std::clamp(ra / rb, 1.0, 2.0) : 1.0;
        const auto i = static_cast<size_t>(seg);
        const double thin = (countA[i] > 0 ? thinA[i] / countA[i] : ra) * std::pow(growth, doublings);
        // The windows' work, in a straight line between the nearest two.
        const double at = (seg + 0.5) * n / kSegments;
        double dense = windowRate(0);
        for (int j = 0; j < kWindows; ++j)
            if (at >= windowPlace(j))
                dense = j + 1 < kWindows ? windowRate(j) + (windowRate(j + 1) - windowRate(j)) * (at - windowPlace(j)) /
                                                               (windowPlace(j + 1) - windowPlace(j))
                                         : windowRate(j);
        f.rate[i] = std::max(thin, dense);
        cost += (f.rate[i] + kSweepVertex) *
                static_cast<double>(int64_t{n} * (seg + 1) / kSegments - int64_t{n} * seg / kSegments);
    }
    f.checkedFrom = static_cast<int>(WindowStart(n, 0) + length / 2);
    return true;
}

}  // namespace

Surface Triangulate(const MeshPlan& plan) { return Triangulate(plan, Route::kChosen); }

Surface Triangulate(const MeshPlan& plan, Route route, RouteTaken* taken)
{
    Surface s;
    size_t total = plan.singles.size();
    for (const auto& line : plan.ridgeLines)
        total += line.size();

    // One block serves in turn the grid-key table, the insertion order's
    // words and the sweep's positions. Later arrays get their own memory: a
    // block held to the end would keep a smaller survey's outputs from the
    // memory freed before them.
    Scratch scratch(std::max(GridIndex::Bytes(total), total * 2 * sizeof(int32_t)));
    GridIndex gridIndex;
    if (!KeepOnGrid(plan, total, s, gridIndex, scratch.Array<int>(0, GridIndex::Bytes(total) / sizeof(int)))) {
        KeepDistinct(plan, total, s);
        return s;
    }
    const int n = static_cast<int>(s.vertices.size());
    if (n < 3) {
        s.xMm.clear();
        s.yMm.clear();
        return s;
    }
    // Only the line stages look vertices up by position: their vertices are
    // found now, and the table's memory is free for the insertion order.
    const bool lines = !plan.ridgeLines.empty() || !plan.drawnLines.empty();
    Ridges::LineVertices lineVertices;
    if (lines)
        lineVertices.Find(plan, s.vertices[0].x, s.vertices[0].y, gridIndex, n);
    gridIndex.Release();

    Seed seed;
    const Grid grid{s.xMm.data(), s.yMm.data()};
    if (!FindSeed(grid, n, seed))
        return s;

    // The working surface: vertex k is the k-th inserted (order[k]); every
    // decision below is the same under this relabelling, and the triangles
    // and hull are mapped back at the end.
    const std::vector<int> order =
        InsertionOrder(grid, n, seed.cx, seed.cy, scratch.Array<uint64_t>(0, static_cast<size_t>(n)));
    int32_t* const xy = scratch.Array<int32_t>(0, 2 * static_cast<size_t>(n));
    Seed relabelled = seed;
    // The order jumps about the grid arrays: positions a few steps ahead are
    // fetched while these are copied.
    constexpr int kAhead = 16;
    for (int k = 0; k < n; ++k) {
        if (k + kAhead < n) {
            const auto ahead = static_cast<size_t>(order[static_cast<size_t>(k + kAhead)]);
            __builtin_prefetch(&s.xMm[ahead]);
            __builtin_prefetch(&s.yMm[ahead]);
        }
        const int v = order[static_cast<size_t>(k)];
        if (lines && lineVertices.Has(v))
            lineVertices.Relabel(v, k);
        relabelled.i0 = v == seed.i0 ? k : relabelled.i0;
        relabelled.i1 = v == seed.i1 ? k : relabelled.i1;
        relabelled.i2 = v == seed.i2 ? k : relabelled.i2;
        xy[2 * static_cast<size_t>(k)] = s.xMm[static_cast<size_t>(v)];
        xy[2 * static_cast<size_t>(k) + 1] = s.yMm[static_cast<size_t>(v)];
    }
    const Plane plane{xy};
    Ridges::State ridges;
    if (lines)
        Ridges::Gather(plan, lineVertices.Relabelled(), n, ridges);
    Surface w;
    int skipped = 0;
    if (taken != nullptr)
        taken->divideCost = DivideCost(n);
    // Large surveys are judged whole first: a sweep foreseen to cost more than
    // divide and conquer (mid-sized ones: far more) is not begun.
    const bool budgeted = route == Route::kChosen && n > kAlwaysSwept;
    Foresight foresight;
    bool foreseen = false, worthSweeping = true;
    if (budgeted && n >= kDecisiveFrom) {
        double cost = 0;
        int sampled = 0;
        const bool paid = Foresee(plane, n, relabelled, foresight, cost, sampled);
        worthSweeping = paid && cost <= (n >= kForeseenFrom ? 1 : kDecisive) * DivideCost(n);
        // Below kForeseenFrom, and where the forecast comes near the other
        // route's cost, the sweep judges itself from its own growth: there
        // the forecast's count of work says too little about its time (a
        // sweep's flips cost more than its tests, and on contours at millions
        // of points it pays twice what its count says).
        foreseen = paid && n >= kForeseenFrom && cost <= kTrusted * DivideCost(n);
        if (taken != nullptr) {
            taken->foreseenSweep = paid ? cost : std::numeric_limits<double>::infinity();
            taken->sampled = sampled;
        }
    }
    // The sweep's hull lists go as soon as it ends.
    auto sweep = [&](bool watched, bool limited) {
        Sweep run(plane, n, watched, foreseen ? &foresight : nullptr);
        if (limited)
            run.Limit(static_cast<int64_t>(kSweepWithin * DivideCost(n)));
        const bool finished = run.Run(relabelled);
        if (taken != nullptr)
            taken->sweepCost = static_cast<double>(run.Work()) + kSweepVertex * (finished ? n : run.gaveUpAt);
        if (!finished) {
            if (taken != nullptr)
                taken->sweptBeforeLeaving = run.gaveUpAt;
            return false;
        }
        w.triangles = std::move(run.triangles);
        w.halfedges = std::move(run.halfedges);
        w.hull = std::move(run.hull);
        skipped = run.skipped;
        return true;
    };
    bool swept = route != Route::kDivide && worthSweeping && sweep(budgeted, route == Route::kSweepWithin);
    if (!swept && route != Route::kDivide && SeedCircleHoldsVertex(plane, n, relabelled))
        swept = sweep(false, false);
    if (taken != nullptr)
        taken->divided = !swept;
    if (!swept) {
        std::vector<int> ties;
        Tin::DivideAndConquer(plane, n, w.triangles, w.halfedges, w.hull, ties);
        Tin::SettleCocircularCells(ties, relabelled.i0, relabelled.i1, relabelled.i2, w.triangles, w.halfedges);
    }

    // The line stages read the sweep's positions too.
    Ridges::Enforce(w, plane, ridges);
    LegalizeAll(w, plane, ridges);

    // Edge lengths compared exactly as squared grid lengths; only the median
    // is turned into metres.
    std::vector<uint8_t> used(static_cast<size_t>(n), 0);
    const int64_t median = MedianSquaredLength(w, plane, used);
    if (median >= 0)
        s.medianEdge = std::sqrt(static_cast<double>(median)) / 1000.0;
    for (size_t k = 0; k < w.hull.size(); ++k)
        s.maxEdge = std::max(s.maxEdge, EdgeLength(plane, w.hull[k], w.hull[(k + 1) % w.hull.size()]));

    Ridges::MarkEdges(w, ridges);
    Ridges::MarkFailed(w, plane, ridges);

    s.triangulated = skipped == 0 && std::find(used.begin(), used.end(), 0) == used.end();
    s.triangles = std::move(w.triangles);
    for (int& v : s.triangles)
        v = order[static_cast<size_t>(v)];
    s.hull = std::move(w.hull);
    for (int& v : s.hull)
        v = order[static_cast<size_t>(v)];
    s.halfedges = std::move(w.halfedges);
    s.constrained = std::move(w.constrained);
    s.onLine = std::move(w.onLine);
    s.crossed = std::move(w.crossed);
    s.constraintCount = w.constraintCount;
    s.failedConstraints = w.failedConstraints;
    return s;
}

}  // namespace Trv::Terrain
