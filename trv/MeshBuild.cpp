#include "trv/MeshBuild.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <span>
#include <utility>

#include "api/ACAPinc.h"
#include "trv/EngineReport.h"
#include "trv/MeshWriter.h"
#include "trv/NumberText.h"
#include "trv/OnOneLine.h"
#include "trv/PositionTable.h"
#include "trv/Surface.h"
#include "trv/SurveyFrame.h"
#include "trv/Tin.h"
#include "trv/Trim.h"

namespace Trv {

namespace {

std::string Count(int n, const char* singular, const char* plural)
{
    return std::to_string(n) + " " + (n == 1 ? singular : plural);
}

// A total order on coordinates that agrees with < on numbers and treats -0.0
// and +0.0 as one value, so that sorting and sets stay well-defined even for
// a coordinate that is not a number.
int64_t OrderKey(double v)
{
    v += 0.0;
    int64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits < 0 ? INT64_MIN - bits : bits;  // negatives: larger magnitude, smaller key
}

using Position = std::pair<int64_t, int64_t>;
Position PositionOf(const MeshPoint& p) { return {OrderKey(p.x), OrderKey(p.y)}; }

void SortDistinct(std::vector<Position>& positions)
{
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
}

// The slot of p's position in a table of indices into `points`.
size_t SlotOf(const Terrain::PositionTable& table, std::span<const MeshPoint> points, const MeshPoint& p)
{
    const Position position = PositionOf(p);
    return table.Slot(Terrain::PositionTable::Hash(p.x, p.y),
                      [&](uint32_t k) { return PositionOf(points[k]) == position; });
}

// The distinct positions of the ridge lines' vertices, in order.
std::vector<Position> RidgePositions(const MeshPlan& plan)
{
    std::vector<Position> ridge;
    for (const auto& line : plan.ridgeLines)
        for (const MeshPoint& p : line)
            ridge.push_back(PositionOf(p));
    SortDistinct(ridge);
    return ridge;
}

// Duplicates go: a single point where a ridge vertex lies, and every single
// point after the first at one position; the rest keep their order, moved up
// in place (a copy of a million points is fresh memory, which is slow to
// touch).
void DropDuplicateSingles(MeshPlan& plan)
{
    const std::vector<Position> ridge = RidgePositions(plan);

    std::vector<MeshPoint>& points = plan.singles;
    const size_t n = points.size();
    Terrain::PositionTable kept(n);
    // Slots are random: the one a few points ahead is brought into the cache.
    constexpr size_t kAhead = 8;
    size_t count = 0;
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n)
            kept.Prefetch(Terrain::PositionTable::Hash(points[i + kAhead].x, points[i + kAhead].y));
        const size_t slot = SlotOf(kept, points, points[i]);
        // A position on a ridge stays out of the table: its later points
        // meet the ridge again.
        if (kept.At(slot) != Terrain::PositionTable::kEmpty ||
            std::binary_search(ridge.begin(), ridge.end(), PositionOf(points[i])))
            continue;
        kept.Put(slot, static_cast<uint32_t>(count));
        points[count++] = points[i];
    }
    points.resize(count);
}

std::string LayerName()
{
    API_Element element{};
    element.header.type = API_ElemType(API_MeshID);
    if (ACAPI_Element_GetDefaults(&element, nullptr) != NoError)
        return "unknown";
    API_Attribute layer{};
    layer.header.typeID = API_LayerID;
    layer.header.index = element.header.layer;
    if (ACAPI_Attribute_Get(&layer) != NoError || layer.header.name[0] == '\0')
        return "unknown";
    return layer.header.name;
}

// Two lists read as one, by index: `first`, then `then`.
struct Joined {
    std::span<const MeshPoint> first, then;

    size_t size() const { return first.size() + then.size(); }
    const MeshPoint& operator()(int i) const
    {
        const auto k = static_cast<size_t>(i);
        return k < first.size() ? first[k] : then[k - first.size()];
    }
};

// The hull of the points `at` hands out by index, without gathering them.
std::vector<int> HullOf(const Joined& at)
{
    const int n = static_cast<int>(at.size());
    if (n < 3)
        return {};
    auto cross = [&at](int a, int b, int p) {
        const MeshPoint &A = at(a), &B = at(b), &P = at(p);
        return Terrain::Tin::Orient(A.x, A.y, B.x, B.y, P.x, P.y);
    };

    // Points well inside the octagon of the extreme points in eight
    // directions cannot be on the hull; leaving them out first spares sorting
    // nearly every point of a survey. The margin keeps every point a rounding
    // error could misplace.
    enum { kWest, kSouthWest, kSouth, kSouthEast, kEast, kNorthEast, kNorth, kNorthWest };
    // Each direction's least value so far, for the first point that has it.
    int extreme[8] = {};
    double least[8];
    auto values = [](const MeshPoint& p, double* v) {
        v[kWest] = p.x;
        v[kSouthWest] = p.x + p.y;
        v[kSouth] = p.y;
        v[kSouthEast] = p.y - p.x;
        v[kEast] = -p.x;
        v[kNorthEast] = -(p.x + p.y);
        v[kNorth] = -p.y;
        v[kNorthWest] = p.x - p.y;
    };
    values(at(0), least);
    for (int i = 1; i < n; ++i) {
        double v[8];
        values(at(i), v);
        for (int k = 0; k < 8; ++k)
            if (v[k] < least[k]) {
                least[k] = v[k];
                extreme[k] = i;
            }
    }
    const double spanX = at(extreme[kEast]).x - at(extreme[kWest]).x;
    const double spanY = at(extreme[kNorth]).y - at(extreme[kSouth]).y;
    const double margin = 1e-9 * (spanX * spanX + spanY * spanY);
    // The octagon's edges counter-clockwise, those of one point left out;
    // `cross` as above, with the edge's part worked out once.
    struct Edge {
        double ax, ay, dx, dy;
    };
    Edge edges[8];
    int edgeCount = 0;
    for (int k = 0; k < 8; ++k) {
        const MeshPoint &A = at(extreme[k]), &B = at(extreme[(k + 1) % 8]);
        if (A.x != B.x || A.y != B.y)
            edges[edgeCount++] = {A.x, A.y, B.x - A.x, B.y - A.y};
    }
    struct Keyed {
        Position position;
        int index;
        bool operator<(const Keyed& other) const
        {
            return position != other.position ? position < other.position : index < other.index;
        }
    };
    // A box inside the octagon spares most points the edge tests. Each test
    // falls, even as rounded, as a point moves away from its edge along x or
    // along y, so a point in the box does no worse than the box's corner that
    // lies farthest out; every corner clears twice the margin, which covers
    // any difference in how the two sides round.
    double boxX0 = 0, boxX1 = -1, boxY0 = 0, boxY1 = -1;
    if (edgeCount >= 3 && margin > 0) {
        const double midX = (at(extreme[kEast]).x + at(extreme[kWest]).x) / 2;
        const double midY = (at(extreme[kNorth]).y + at(extreme[kSouth]).y) / 2;
        for (const double share : {0.49, 0.45, 0.35, 0.2}) {
            const double x0 = midX - share * spanX, x1 = midX + share * spanX;
            const double y0 = midY - share * spanY, y1 = midY + share * spanY;
            bool clear = true;
            for (int k = 0; k < edgeCount && clear; ++k) {
                const Edge& e = edges[k];
                const double x = e.dy >= 0 ? x1 : x0, y = e.dx >= 0 ? y0 : y1;
                clear = e.dx * (y - e.ay) - e.dy * (x - e.ax) > 2 * margin;
            }
            if (clear) {
                boxX0 = x0;
                boxX1 = x1;
                boxY0 = y0;
                boxY1 = y1;
                break;
            }
        }
    }
    std::vector<Keyed> order;
    for (int i = 0; i < n; ++i) {
        const MeshPoint& P = at(i);
        if (P.x >= boxX0 && P.x <= boxX1 && P.y >= boxY0 && P.y <= boxY1)
            continue;
        // Fewer than three edges enclose nothing.
        bool inside = edgeCount >= 3;
        for (int k = 0; k < edgeCount && inside; ++k) {
            const Edge& e = edges[k];
            inside = e.dx * (P.y - e.ay) - e.dy * (P.x - e.ax) > margin;
        }
        if (!inside)
            order.push_back({PositionOf(P), i});
    }
    std::sort(order.begin(), order.end());

    std::vector<int> chain;
    chain.reserve(2 * order.size());
    for (const Keyed& k : order) {
        while (chain.size() >= 2 && !(cross(chain[chain.size() - 2], chain.back(), k.index) > 0))
            chain.pop_back();
        chain.push_back(k.index);
    }
    const size_t lower = chain.size() + 1;
    for (size_t k = order.size() - 1; k-- > 0;) {
        const int i = order[k].index;
        while (chain.size() >= lower && !(cross(chain[chain.size() - 2], chain.back(), i) > 0))
            chain.pop_back();
        chain.push_back(i);
    }
    chain.pop_back();
    // Points off a line by a rounding error make a sliver in floating point;
    // on the triangulation's grid they are on the line, and the host refuses
    // them as one.
    if (chain.size() < 3 || Terrain::OnOneLine(at.first, at.then))
        return {};
    return chain;
}

}  // namespace

namespace MeshBuilder {
namespace {

// Every inner survey point becomes a one-point level line that fixes the
// Mesh's height there; points on the outline are polygon vertices already.
// The single points go to the Mesh as they are, with the few on the outline
// named, rather than copied: fresh memory is slow to touch.
LevelPoints LevelPointsInside(std::span<const MeshPoint> singles, const std::vector<MeshPoint>& boundary)
{
    Terrain::PositionTable onBoundary(boundary.size());
    for (size_t i = 0; i < boundary.size(); ++i)
        if (const size_t slot = SlotOf(onBoundary, boundary, boundary[i]);
            onBoundary.At(slot) == Terrain::PositionTable::kEmpty)
            onBoundary.Put(slot, static_cast<uint32_t>(i));
    LevelPoints level{singles, {}};
    for (size_t i = 0; i < singles.size(); ++i)
        if (onBoundary.At(SlotOf(onBoundary, boundary, singles[i])) != Terrain::PositionTable::kEmpty)
            level.skipped.push_back(i);
    return level;
}

// The outline with the empty bays trimmed, clockwise, and the single points
// on it; empty when the trim keeps the full outline, and also when its ring
// is not simple (`notSimple`: the hull goes in its place).
struct TrimmedOutline {
    std::vector<MeshPoint> ring;
    // By index into the single points, which follow the ridge vertices
    // among the triangulation's; ascending.
    std::vector<size_t> singles;
    bool notSimple = false;
};

TrimmedOutline TrimOutline(const Terrain::Surface& surface, size_t ridgeDistinct, const MeshBuildParams& params)
{
    TrimmedOutline trimmed;
    Terrain::TrimSettings settings;
    settings.enabled = true;
    settings.maxEdge = params.maxEdge;
    settings.minAngle = params.minAngle;
    const Terrain::Outline outline = Terrain::Trim(surface, settings);
    if (!outline.trimmed)
        return trimmed;
    if (!Terrain::IsSimpleRing(surface, outline.ring)) {
        WriteEngineReport("MeshBuilder: the trimmed boundary isn't one simple ring - placing the convex hull");
        trimmed.notSimple = true;
        return trimmed;
    }
    for (auto it = outline.ring.rbegin(); it != outline.ring.rend(); ++it)
        trimmed.ring.push_back(surface.vertices[static_cast<size_t>(*it)]);
    for (const int v : outline.ring)
        if (static_cast<size_t>(v) >= ridgeDistinct)
            trimmed.singles.push_back(static_cast<size_t>(v) - ridgeDistinct);
    // A simple ring passes each vertex once.
    std::sort(trimmed.singles.begin(), trimmed.singles.end());
    return trimmed;
}

// The Survey Point written where Automatic and Offset placement put the
// survey: the host's error and the values to set by hand, or 0 and the lines
// the result text ends with.
struct SurveyPointMove {
    int error = 0;
    std::string values;  // as Location Settings shows them
    std::string lines;   // each after a line break
};

SurveyPointMove MoveSurveyPoint(const MeshPlan& plan)
{
    SurveyPointMove move;
    const MeshPoint v = SurveyPointToWrite(plan);
    std::string oldText;
    if (plan.rotated) {
        // The values as written, which Location Settings shows.
        move.values = LocationText(v) + " (Location Settings, Project North " + DegreesText(plan.northAngle) + ")";
        oldText = LocationText(plan.frame.surveyPoint);
    } else {
        move.values = SurveyPointText(v.x, v.y, v.z);
        oldText = SurveyPointText(plan.frame.surveyPoint.x, plan.frame.surveyPoint.y, plan.frame.surveyPoint.z);
    }
    const bool replaced = ReplacesSurveyPoint(plan);
    move.error = SetSurveyPoint(v.x, v.y, v.z);
    if (move.error != 0)
        return move;
    move.lines = "\nSurvey Point set to " + move.values + ".";
    if (replaced)
        move.lines += "\nIt was " + oldText + " before; Undo doesn\u2019t bring that back.";
    double tolerance = 0;
    const double miss = SurveyPointError(plan, tolerance);
    if (miss > tolerance) {
        WriteEngineReport("MeshBuilder: the Survey Point maps the mesh back to the survey " + Fixed(miss, 3) +
                          " m off");
        move.lines +=
            "\nCheck the Survey Point in Location Settings: it maps the mesh back to the survey coordinates " +
            Meters(miss) + " m off.";
    } else if (miss < 0) {
        WriteEngineReport("MeshBuilder: couldn't read the Survey Point transformation to check it");
    }
    return move;
}

std::string CreateFailureText(int code)
{
    return "Archicad couldn't create the mesh (error " + std::to_string(code) + ")" +
           (code == APIERR_BADPOLY
                ? ": the boundary polygon is invalid, for example because points overlap or lie on one line"
                : "") +
           ". Nothing was changed.";
}

// What the created Mesh holds, for the user.
std::string CreatedText(const MeshBuildResult& result, const std::string& layerText)
{
    std::string text = "Mesh created on " + layerText + ".\n" + Count(result.points, "survey point", "survey points") +
                       " \u2192 " + std::to_string(result.boundaryPoints) +
                       (result.trimmed ? " on the boundary (empty bays trimmed), " : " on the boundary, ") +
                       Count(result.ridgeLines, "ridge line", "ridge lines") + ", " +
                       Count(result.singlePoints, "single point", "single points") + ".";
    if (result.hullFallback)
        text += "\nArchicad didn\u2019t take the trimmed boundary, so the mesh has the full outline (convex hull).";
    return text;
}

}  // namespace

std::vector<int> ConvexHull2D(const std::vector<MeshPoint>& points) { return HullOf(Joined{points, {}}); }

std::vector<int> ConvexHull2D(std::span<const MeshPoint> first, std::span<const MeshPoint> then)
{
    return HullOf(Joined{first, then});
}

MeshBuildResult Build(const std::vector<DxfEntity>& entities, const MeshBuildParams& params)
{
    MeshBuildResult result;
    MeshPlan plan = Plan(entities, params);
    result.points = plan.pointCount;

    if (params.placement == kPlaceSurveyPoint && !plan.frameRead) {
        result.error = APIERR_GENERAL;
        result.message = "Couldn't read the project's Survey Point. Use Automatic or Offset placement.";
        return result;
    }
    if (plan.error != 0) {
        result.error = plan.error;
        result.message = plan.errorText;
        return result;
    }

    // The triangulation keeps each position once, ridge-line vertices first,
    // then the single points in order: when it runs anyway, its vertices are
    // the single points without duplicates.
    Terrain::Surface surface;
    std::span<const MeshPoint> singles;
    size_t ridgeDistinct = 0;
    if (params.trim) {
        surface = Terrain::Triangulate(plan);
        ridgeDistinct = RidgePositions(plan).size();
        singles = std::span<const MeshPoint>(surface.vertices).subspan(ridgeDistinct);
    } else {
        DropDuplicateSingles(plan);
        singles = plan.singles;
    }
    std::vector<MeshPoint> ridgePoints;
    for (const auto& line : plan.ridgeLines)
        ridgePoints.insert(ridgePoints.end(), line.begin(), line.end());

    // Every ridge-line point, then the surviving single points.
    const Joined at{ridgePoints, singles};
    const size_t allCount = at.size();
    if (allCount < 3) {
        result.error = APIERR_BADPOLY;
        result.message = "Not enough unique XY points after deduplication.";
        return result;
    }
    const std::vector<int> hull = HullOf(at);
    if (hull.size() < 3) {
        result.error = APIERR_BADPOLY;
        result.message = "All points are collinear, so they can't make a mesh polygon.";
        return result;
    }
    std::vector<MeshPoint> hullOutline;
    for (auto it = hull.rbegin(); it != hull.rend(); ++it)
        hullOutline.push_back(at(*it));

    TrimmedOutline trimmed;
    if (params.trim) {
        trimmed = TrimOutline(surface, ridgeDistinct, params);
        result.hullFallback = trimmed.notSimple;
        // Only the vertices are read from here on; the rest goes now.
        Terrain::Surface kept;
        kept.vertices = std::move(surface.vertices);
        surface = std::move(kept);
    }
    result.ridgeLines = static_cast<int>(plan.ridgeLines.size());

    result.layer = LayerName();
    const std::string layerText = "the layer \u201c" + result.layer + "\u201d";

    const bool useTrimmed = !trimmed.ring.empty();
    const std::vector<MeshPoint>* boundary = useTrimmed ? &trimmed.ring : &hullOutline;
    // The trimmed outline's vertices are the triangulation's, whose positions
    // are distinct: a single point lies on it exactly when its vertex does.
    MeshBuilder::LevelPoints level = useTrimmed ? MeshBuilder::LevelPoints{singles, std::move(trimmed.singles)}
                                                : LevelPointsInside(singles, *boundary);
    int code = MeshBuilder::CreateMeshElement(*boundary, plan.ridgeLines, level);
    if (code != 0 && useTrimmed) {
        WriteEngineReport("MeshBuilder: Archicad didn't accept the trimmed boundary (error " + std::to_string(code) +
                          ") - placing the convex hull");
        result.hullFallback = true;
        boundary = &hullOutline;
        level = LevelPointsInside(singles, *boundary);
        code = MeshBuilder::CreateMeshElement(*boundary, plan.ridgeLines, level);
    }
    result.trimmed = useTrimmed && !result.hullFallback;
    result.boundaryPoints = static_cast<int>(boundary->size());
    result.singlePoints = static_cast<int>(level.Count());
    if (code != 0) {
        result.error = code;
        result.message = CreateFailureText(code);
        return result;
    }

    std::string tail;
    if (params.placement == kPlaceAutomatic || params.placement == kPlaceOffset) {
        const SurveyPointMove move = MoveSurveyPoint(plan);
        if (move.error != 0) {
            result.message = "Mesh created on " + layerText + ", but the Survey Point couldn't be moved (error " +
                             std::to_string(move.error) + "). Set it by hand to " + move.values + ".";
            return result;
        }
        tail = move.lines;
    }
    result.message = CreatedText(result, layerText) + tail;
    return result;
}

}  // namespace MeshBuilder
}  // namespace Trv
