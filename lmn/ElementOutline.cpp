#include "lmn/ElementOutline.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Lmn::ElementOutline {

namespace {

constexpr double kEdgeTolerance = 0.01;  // metres
constexpr double kMaxChordAngle = 0.035; // radians per chord of an arc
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

template <class T>
Int64 CountOf(T** handle)
{
    return BMGetHandleSize(reinterpret_cast<GSHandle>(handle)) / static_cast<Int64>(sizeof(T));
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
    // Arcs by their first vertex; only the few arcs are held, not an angle per vertex.
    std::vector<API_PolyArc> arcs;
    if (memo.parcs != nullptr) {
        const Int64 nArcs = CountOf(memo.parcs);
        arcs.assign(*memo.parcs, *memo.parcs + nArcs);
        for (const API_PolyArc& arc : arcs)
            if (arc.begIndex < 1 || arc.begIndex > nCoords - 2 || arc.endIndex != arc.begIndex + 1)
                return NotTested;
        // Of two arcs that begin at one vertex the later one counts.
        const auto byStart = [](const API_PolyArc& a, const API_PolyArc& b) { return a.begIndex < b.begIndex; };
        if (!std::is_sorted(arcs.begin(), arcs.end(), byStart))
            std::stable_sort(arcs.begin(), arcs.end(), byStart);
    }
    Probe probe {x, y};
    constexpr Int32 kNoArc = std::numeric_limits<Int32>::max();
    auto nextArc = arcs.begin();
    Int32 nextArcStart = arcs.empty() ? kNoArc : arcs.front().begIndex;
    for (Int64 k = 1; k < nPends; ++k) {
        Int32 j = pends[k - 1] + 1;
        int from = probe.Band(coords[j].y);
        for (; j < pends[k]; ++j) {
            const int to = probe.Band(coords[j + 1].y);
            const API_Coord& p = coords[j];
            const API_Coord& q = coords[j + 1];
            double angle = 0.0;
            if (j >= nextArcStart) {
                while (nextArc != arcs.end() && nextArc->begIndex <= j) {
                    if (nextArc->begIndex == j)
                        angle = nextArc->arcAngle;
                    ++nextArc;
                }
                nextArcStart = nextArc != arcs.end() ? nextArc->begIndex : kNoArc;
            }
            if (angle != 0.0 && std::fabs(angle) >= kTiny &&
                (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) >= kTiny)
                probe.Arc(p, q, angle);
            else if (from != to || from == 1)  // a straight edge in one band beyond the point's changes nothing
                probe.Segment(p.x, p.y, q.x, q.y);
            from = to;
        }
        // Near an edge decides at once; the crossings cannot change that.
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
    API_ElementMemo memo {};
    Answer answer = NotTested;
    if (ACAPI_Element_GetMemo(head.guid, &memo, APIMemoMask_Polygon) == NoError)
        answer = Walk(memo, x, y);
    ACAPI_DisposeElemMemoHdls(&memo);
    return answer;
}

}  // namespace Lmn::ElementOutline
