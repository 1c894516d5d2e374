#include "lmn/ElementOutline.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Lmn::ElementOutline {

namespace {

constexpr double kEdgeTolerance = 0.01;   // metres
constexpr double kMaxChordAngle = 0.035;  // radians per chord of an arc
constexpr double kTiny = 1e-9;
constexpr double kHalfTurn = 3.14159265358979323846;

bool Filled(API_ElemTypeID id)
{
    return id == API_SlabID || id == API_RoofID || id == API_MeshID || id == API_ZoneID || id == API_HatchID;
}

// Crossing parity and nearest distance of one point to a chain of segments.
struct Probe {
    double x, y;
    bool inside = false;
    double nearest2 = std::numeric_limits<double>::infinity();

    // Where a height lies against the point's: 0 below its tolerance band,
    // 1 within it, 2 above it.
    int Band(double vy) const { return (vy >= y - kEdgeTolerance) + (vy > y + kEdgeTolerance); }

    void Segment(double ax, double ay, double bx, double by)
    {
        // Most edges lie wholly above or below the point's height and its
        // tolerance: they neither cross its ray nor come near it.
        const double low = y - kEdgeTolerance, high = y + kEdgeTolerance;
        if ((ay < low && by < low) || (ay > high && by > high))
            return;
        if ((y < ay) != (y < by) && x < ax + (y - ay) * (bx - ax) / (by - ay))
            inside = !inside;
        if (x < std::min(ax, bx) - kEdgeTolerance || x > std::max(ax, bx) + kEdgeTolerance)
            return;
        const double dx = bx - ax, dy = by - ay;
        const double len2 = dx * dx + dy * dy;
        double t = 0.0;
        if (len2 > kTiny)
            t = std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0);
        const double ex = x - (ax + t * dx), ey = y - (ay + t * dy);
        nearest2 = std::min(nearest2, ex * ex + ey * ey);
    }

    // True when no chord of the arc can reach the point's rightward ray or
    // come within the tolerance: the chords lie in the disk of radius r
    // around (cx, cy).
    bool Misses(double cx, double cy, double r) const
    {
        r += kEdgeTolerance;
        return std::fabs(y - cy) > r || x > cx + r;
    }

    // A quick form of Arc's first test, without the root: an arc of half a
    // turn or less far above or below the point. Half the chord's |dx| + |dy|
    // is never less than half its length; the small margin keeps this from
    // passing over an arc that Arc would draw.
    bool FarFrom(const API_Coord& p, const API_Coord& q, double a) const
    {
        const double reach = (0.5 * (std::fabs(q.x - p.x) + std::fabs(q.y - p.y)) + kEdgeTolerance) * (1 + 1e-9);
        return std::fabs(a) <= kHalfTurn && std::fabs(y - (p.y + q.y) / 2) > reach;
    }

    // The arc from P to Q through angle a (counter-clockwise positive) as chords.
    void Arc(const API_Coord& p, const API_Coord& q, double a)
    {
        const double dx = q.x - p.x, dy = q.y - p.y;
        const double mx = (p.x + q.x) / 2, my = (p.y + q.y) / 2;
        // An arc of half a turn or less stays within half its chord of the
        // chord's middle; a larger one within its circle.
        if (std::fabs(a) <= kHalfTurn && Misses(mx, my, std::sqrt(dx * dx + dy * dy) / 2))
            return;
        const double k = 0.5 / std::tan(a / 2);
        const double cx = mx - dy * k, cy = my + dx * k;
        if (std::fabs(a) > kHalfTurn && Misses(cx, cy, std::hypot(p.x - cx, p.y - cy)))
            return;
        const int n = std::max(2, static_cast<int>(std::ceil(std::fabs(a) / kMaxChordAngle)));
        double ax = p.x, ay = p.y;
        for (int i = 1; i < n; ++i) {
            const double t = a * i / n;
            const double c = std::cos(t), s = std::sin(t);
            const double bx = cx + (p.x - cx) * c - (p.y - cy) * s;
            const double by = cy + (p.x - cx) * s + (p.y - cy) * c;
            Segment(ax, ay, bx, by);
            ax = bx;
            ay = by;
        }
        Segment(ax, ay, q.x, q.y);
    }

    bool Near() const { return std::sqrt(nearest2) <= kEdgeTolerance; }
};

template <class T> Int64 CountOf(T** handle)
{
    return BMGetHandleSize(reinterpret_cast<GSHandle>(handle)) / static_cast<Int64>(sizeof(T));
}

// A chord long enough and an angle large enough to be drawn as an arc.
bool Bends(double angle, const API_Coord& p, const API_Coord& q)
{
    return angle != 0.0 && std::fabs(angle) >= kTiny && (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) >= kTiny;
}

// Straight edges are looked at in runs of this many: a run whose vertices all
// lie below, or all above, the point's tolerance band is passed over whole.
constexpr Int32 kRun = 64;

// Two lanes of doubles: the run check looks at two heights per step (SSE2
// and NEON alike).
typedef double Lanes __attribute__((vector_size(16)));

// Whether vertices j0 to j0 + kRun all lie below `low`, or all above `high`.
// NaN heights are left out of the highest and lowest: the edges at such a
// vertex neither cross the point's ray nor come near it.
bool RunMisses(const API_Coord* coords, Int32 j0, double low, double high)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const API_Coord* c = coords + j0;
    Lanes top = {-kInf, -kInf}, bottom = {kInf, kInf};
#pragma GCC unroll 16
    for (Int32 i = 0; i < kRun; i += 2) {
        const Lanes ys = {c[i].y, c[i + 1].y};
        top = ys > top ? ys : top;
        bottom = ys < bottom ? ys : bottom;
    }
    const double highest = std::max(top[0], top[1]), lowest = std::min(bottom[0], bottom[1]);
    return (highest < low && c[kRun].y < low) || (lowest > high && c[kRun].y > high);
}

enum class ArcList { Drawn, Invalid, Unordered };

// Checks every arc and draws them as long as they come in the order of their
// first vertex (the host's usual order), in one pass. Of two arcs that begin
// at one vertex the later one counts; one that begins at a contour's closing
// vertex bends no edge.
ArcList DrawArcs(Probe& probe, const API_Coord* coords, Int64 nCoords, const Int32* pends, const API_PolyArc* arcs,
                 Int64 nArcs)
{
    const Int32* contourEnd = pends + 1;
    Int32 previous = 1;
    bool inOrder = true;
    for (Int64 i = 0; i < nArcs; ++i) {
        const Int32 j = arcs[i].begIndex;
        if (j < 1 || j > nCoords - 2 || arcs[i].endIndex != j + 1)
            return ArcList::Invalid;
        inOrder = inOrder && previous <= j;
        previous = j;
        const API_Coord& p = coords[j];
        const API_Coord& q = coords[j + 1];
        const double angle = arcs[i].arcAngle;
        if (!inOrder || probe.FarFrom(p, q, angle) || (i + 1 < nArcs && arcs[i + 1].begIndex == j))
            continue;
        while (*contourEnd < j)
            ++contourEnd;
        if (*contourEnd != j && Bends(angle, p, q))
            probe.Arc(p, q, angle);
    }
    return inOrder ? ArcList::Drawn : ArcList::Unordered;
}

Answer Walk(const API_ElementMemo& memo, double x, double y)
{
    if (memo.coords == nullptr || memo.pends == nullptr)
        return NotTested;
    if (BMGetHandleSize(reinterpret_cast<GSHandle>(memo.coords)) <= 63 ||
        BMGetHandleSize(reinterpret_cast<GSHandle>(memo.pends)) <= 7)
        return NotTested;
    const API_Coord* coords = *memo.coords;
    const Int32* pends = *memo.pends;
    const Int64 nCoords = CountOf(memo.coords);
    const Int64 nPends = CountOf(memo.pends);
    if (pends[0] != 0 || nCoords != Int64{pends[nPends - 1]} + 1)
        return NotTested;
    for (Int64 k = 1; k < nPends; ++k)
        if (pends[k] - pends[k - 1] <= 2)
            return NotTested;
    Probe probe{x, y};
    // The arcs first, in the order of their first vertex: the host's list as
    // it is, or a sorted copy.
    const API_PolyArc* arcs = nullptr;
    Int64 nArcs = 0;
    std::vector<API_PolyArc> sorted;
    if (memo.parcs != nullptr) {
        arcs = *memo.parcs;
        nArcs = CountOf(memo.parcs);
        const ArcList drawn = DrawArcs(probe, coords, nCoords, pends, arcs, nArcs);
        if (drawn == ArcList::Invalid)
            return NotTested;
        if (drawn == ArcList::Unordered) {
            sorted.assign(arcs, arcs + nArcs);
            std::stable_sort(sorted.begin(), sorted.end(),
                             [](const API_PolyArc& a, const API_PolyArc& b) { return a.begIndex < b.begIndex; });
            arcs = sorted.data();
            probe = Probe{x, y};
            DrawArcs(probe, coords, nCoords, pends, arcs, nArcs);
        }
    }
    const API_PolyArc* const arcsEnd = arcs + nArcs;
    // Near an edge decides at once; the crossings cannot change that.
    if (probe.Near())
        return Inside;
    // Then the straight edges, edge j from vertex j to j + 1 of each contour.
    const double low = y - kEdgeTolerance, high = y + kEdgeTolerance;
    for (Int64 k = 1; k < nPends; ++k) {
        const Int32 last = pends[k];
        for (Int32 j0 = pends[k - 1] + 1; j0 < last; j0 += kRun) {
            const Int32 j1 = std::min(j0 + kRun, last);
            if (j1 - j0 == kRun && RunMisses(coords, j0, low, high))
                continue;
            const API_PolyArc* arc =
                std::lower_bound(arcs, arcsEnd, j0, [](const API_PolyArc& a, Int32 j) { return a.begIndex < j; });
            int from = probe.Band(coords[j0].y);
            for (Int32 j = j0; j < j1; ++j) {
                const API_Coord& p = coords[j];
                const API_Coord& q = coords[j + 1];
                const int to = probe.Band(q.y);
                double angle = 0.0;
                for (; arc != arcsEnd && arc->begIndex <= j; ++arc)
                    angle = arc->arcAngle;
                // A straight edge in one band beyond the point's changes nothing.
                if (!Bends(angle, p, q) && (from != to || from == 1))
                    probe.Segment(p.x, p.y, q.x, q.y);
                from = to;
            }
        }
        if (probe.Near())
            return Inside;
    }
    return probe.inside ? Inside : Outside;
}

}  // namespace

Answer Test(const API_Elem_Head& head, double x, double y)
{
    if (!Filled(head.type.typeID))
        return NotTested;
    API_ElementMemo memo{};
    Answer answer = NotTested;
    if (ACAPI_Element_GetMemo(head.guid, &memo, APIMemoMask_Polygon) == NoError)
        answer = Walk(memo, x, y);
    ACAPI_DisposeElemMemoHdls(&memo);
    return answer;
}

}  // namespace Lmn::ElementOutline
