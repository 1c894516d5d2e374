/*
 * Turns parsed DXF entities into a MeshPlan: points placed in project coordinates, sorted into
 * ridge lines, single points, drawn lines and dropped points. Plan settles the turn and offset
 * first, because each later placement reads them, then filters by height, groups the points,
 * measures their extent and finally shifts the survey to the origin or reports an error. The
 * remaining functions read a finished plan: they work out which Survey Point belongs to it, or
 * lead a placed point back to its file coordinates. Placing is rotate, then add the offset, then
 * perhaps subtract the shift, so the way back undoes these in reverse order.
 */
#include "trv/MeshPlan.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "api/ACAPinc.h"
#include "trv/NumberText.h"

namespace Trv::MeshBuilder {
namespace {

// Shared by both failures of Plan, too few points and too far away; errorText tells them apart.
constexpr int kErrBadPoly = APIERR_BADPOLY;
// In radians; an angle this small moves a point 1 km away by 1 mm.
constexpr double kTurnTolerance = 1e-6;
constexpr double kFarLimit = 100000.0;  // metres from the project origin
constexpr std::size_t kReportLimit = 399;

struct Placer {
    bool rotated;
    double cosTurn;
    double sinTurn;
    Vec3 offset;

    // Takes coordinates with any X/Y swap already applied. With a quarter turn (cosine 0, sine 1)
    // and offset (5, 5), the point (10, 0) lands at (5, 15). The height only gets the offset,
    // never the turn.
    MeshPoint Place(double u, double v, double z, int layerIndex) const
    {
        double x;
        double y;
        if (rotated) {
            x = offset.x + (u * cosTurn - v * sinTurn);
            y = offset.y + (u * sinTurn + v * cosTurn);
        } else {
            x = u + offset.x;
            y = v + offset.y;
        }
        return MeshPoint{R3(x), R3(y), R3(z + offset.z), layerIndex};
    }
};

Placer PlacerOf(const MeshPlan& plan) { return Placer{plan.rotated, plan.cosTurn, plan.sinTurn, plan.offset}; }

// A whole value as a plain decimal integer; fine for values beyond 64 bits too.
std::string WholeNumber(double value) { return Fixed(value + 0.0, 0); }

void ReportTransformationDiffers(double angle, double ox, double oy, double oz, double turn,
                                 const MeshPoint& surveyPoint)
{
    std::string line = "MeshBuilder: Survey Point transformation (turn " + Fixed(angle, 9) + ", origin " +
                       Fixed(ox, 3) + " " + Fixed(oy, 3) + " " + Fixed(oz, 3) +
                       ") differs from Project North and the Survey Point (turn " + Fixed(turn, 9) + ", origin " +
                       Fixed(surveyPoint.x, 3) + " " + Fixed(surveyPoint.y, 3) + " " + Fixed(surveyPoint.z, 3) +
                       ") - placing with the transformation in plan";
    if (line.size() > kReportLimit)
        line.resize(kReportLimit);
    ReportOnce(line);
}

// Ends the drawn run at a dropped point or at the end of an entity.
void FlushDrawnRun(std::vector<MeshPoint>& run, MeshPlan& plan)
{
    // A lone point makes no line and is left out here; it is still kept among the single points.
    // For A, B, dropped, C the result is the line A-B, with no segment bridging the gap to C.
    if (run.size() >= 2)
        plan.drawnLines.push_back(run);
    run.clear();
}

// Fills the turn, its cosine and sine, and the offset. The Survey Point and its transformation can
// override what the north angle gave, so the order of the steps matters.
void SettlePlacement(const MeshBuildParams& params, MeshPlan& plan)
{
    plan.frameRead = ReadSurveyFrame(plan.frame);
    plan.northAngle = plan.frame.northAngle;
    plan.turn = TurnOf(plan.northAngle);
    if (params.placement == kPlaceOffset)
        plan.givenOffset = Vec3{params.offsetX, params.offsetY, params.offsetZ};
    else if (params.placement == kPlaceSurveyPoint)
        plan.givenOffset =
            Vec3{plan.frame.surveyPointInPlan.x, plan.frame.surveyPointInPlan.y, plan.frame.surveyPointInPlan.z};
    // A negligible turn becomes exactly none, so the given offset passes through the formula below
    // unchanged.
    if (std::fabs(plan.turn) <= kTurnTolerance) {
        plan.turn = 0.0;
        plan.cosTurn = 1.0;
        plan.sinTurn = 0.0;
    } else {
        plan.cosTurn = std::cos(plan.turn);
        plan.sinTurn = std::sin(plan.turn);
    }
    const Vec3& g = plan.givenOffset;
    // The given offset is measured along the survey axes and has to be turned into the project's:
    // (100, 0) with a quarter turn becomes (0, 100).
    plan.offset = Vec3{g.x * plan.cosTurn - g.y * plan.sinTurn, g.x * plan.sinTurn + g.y * plan.cosTurn, g.z};
    if (params.placement == kPlaceSurveyPoint) {
        const MeshPoint& sp = plan.frame.surveyPoint;
        plan.offset = Vec3{sp.x, sp.y, sp.z};
        if (plan.frame.turnAboutZ) {
            const auto& m = plan.frame.transformation;
            double angle = std::atan2(m[1], m[0]);
            // The matrix leads from project to survey coordinates, p to R p + t. Its inverse at
            // survey zero, minus the transposed R times t, is where the survey origin lies in the
            // project; m[3] and m[7] hold t.
            double ox = -m[0] * m[3] + m[1] * m[7];
            double oy = -m[1] * m[3] - m[0] * m[7];
            // The remainder folds the difference into half a turn either way, so 3.1415926 and
            // -3.1415926 count as the same angle. A mismatch is only reported; the transformation
            // is used in both cases.
            if (std::fabs(std::remainder(angle - plan.turn, 2.0 * M_PI)) > kTurnTolerance ||
                std::hypot(ox - sp.x, oy - sp.y) > 0.001 || std::fabs(-m[11] - sp.z) > 0.001)
                ReportTransformationDiffers(angle, ox, oy, -m[11], plan.turn, sp);
            // Turn, cosine, sine and offset must change together, since Place and the inverse
            // formulas combine them. The height offset stays that of the Survey Point.
            plan.turn = angle;
            plan.cosTurn = m[0];
            plan.sinTurn = m[1];
            plan.offset.x = ox;
            plan.offset.y = oy;
            plan.usesTransformation = true;
        }
    }
    plan.rotated = std::fabs(plan.turn) > kTurnTolerance;
}

// The kept points' sums and bounds, ridge lines first, then single points.
struct Extent {
    double sumX = 0.0, sumY = 0.0, sumZ = 0.0;
    // Starting from infinities lets the first point set all four bounds. The later initialisers
    // read minX, so it has to be declared first.
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    double maxAbsX = 0.0, maxAbsY = 0.0;

    void Add(const MeshPoint& p)
    {
        sumX += p.x;
        sumY += p.y;
        sumZ += p.z;
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
        maxAbsX = std::max(maxAbsX, std::fabs(p.x));
        maxAbsY = std::max(maxAbsY, std::fabs(p.y));
    }
};

Extent ExtentOf(const MeshPlan& plan)
{
    Extent extent;
    for (const auto& line : plan.ridgeLines)
        for (const auto& p : line)
            extent.Add(p);
    for (const auto& p : plan.singles)
        extent.Add(p);
    return extent;
}

// Moves every placed point of the plan by minus `shift`, which the Survey
// Point then takes up.
void ShiftToOrigin(MeshPlan& plan, const Vec3& shift)
{
    plan.shift = shift;
    plan.shifted = true;
    auto move = [&shift](MeshPoint& p) {
        p.x -= shift.x;
        p.y -= shift.y;
        p.z -= shift.z;
    };
    for (auto& line : plan.ridgeLines)
        for (auto& p : line)
            move(p);
    for (auto& p : plan.singles)
        move(p);
    for (auto& line : plan.drawnLines)
        for (auto& p : line)
            move(p);
    // Dropped points and samples move too, so that they stay aligned with the kept ones. In a
    // sample only the placed half moves; the first half remains in file coordinates.
    for (auto& p : plan.dropped)
        move(p);
    for (auto& sample : plan.samples)
        move(sample.second);
}

}  // namespace

// Plan applies the same two tests inline to count the reasons separately, so a change here has to
// be made there as well. Both limits are inclusive: a height equal to zLow or zHigh is kept.
bool KeepsZ(double z, const MeshBuildParams& params)
{
    if (z == 0.0 && params.dropZeroZ)
        return false;
    if (params.dropOutliers && params.boundsFromFile && (z < params.zLow || z > params.zHigh))
        return false;
    return true;
}

// The limits lie five quartile distances outside the quartiles. Heights 10, 11, 12, 13 give q1 =
// 11 and q3 = 13, hence 1 and 23. With fewer than four heights, or equal quartiles, they stay
// infinite and exclude nothing; otherwise a mostly level survey would lose every point off that
// level.
void FileZBounds(const std::vector<DxfEntity>& entities, bool skipZeroZ, double& low, double& high)
{
    low = -std::numeric_limits<double>::infinity();
    high = std::numeric_limits<double>::infinity();
    std::vector<double> heights;
    for (const auto& entity : entities)
        for (const auto& point : entity.points)
            if (!(skipZeroZ && point.z == 0.0))
                heights.push_back(point.z);
    std::size_t n = heights.size();
    if (n < 4)
        return;
    // Only two order statistics are needed, so partial selection is enough.
    std::size_t i1 = n / 4;
    std::size_t i3 = 3 * n / 4;
    std::nth_element(heights.begin(), heights.begin() + i3, heights.end());
    double q3 = heights[i3];
    // After the first selection everything before i3 is no greater than q3, so the lower quartile
    // can be sought in that part alone; i1 is below i3 from four heights on.
    std::nth_element(heights.begin(), heights.begin() + i1, heights.begin() + i3);
    double q1 = heights[i1];
    if (q3 - q1 > 0.0) {
        low = q1 - 5.0 * (q3 - q1);
        high = q3 + 5.0 * (q3 - q1);
    }
}

// Gives the position before any shift to the origin, with no layer attached.
MeshPoint Transform(const DxfPoint& point, bool swapXY, const MeshPlan& plan)
{
    double u = swapXY ? point.y : point.x;
    double v = swapXY ? point.x : point.y;
    return PlacerOf(plan).Place(u, v, point.z, -1);
}

MeshPlan Plan(const std::vector<DxfEntity>& entities, const MeshBuildParams& params)
{
    MeshPlan plan;
    SettlePlacement(params, plan);
    const Placer placer = PlacerOf(plan);

    std::unordered_set<std::string> ridgeLayers(params.ridgeLayers.begin(), params.ridgeLayers.end());
    plan.singles.reserve(entities.size());
    // Kept apart so that vertices of ordinary lines follow the points of other entities in the
    // final list.
    std::vector<MeshPoint> lineSingles;
    std::vector<MeshPoint> ridgeRun;
    std::vector<MeshPoint> drawnRun;
    const bool fenced = params.dropOutliers && params.boundsFromFile;
    // The first and the latest kept point, placed again at the end: writing
    // the sample for every point costs more than placing two once more.
    struct Kept {
        const DxfPoint* point = nullptr;
        int layerIndex = -1;
    } firstKept, lastKept;

    for (const auto& entity : entities) {
        if (entity.points.empty())
            continue;
        const bool isLine = entity.type == DxfEntityType::Line || entity.type == DxfEntityType::Polyline;
        const bool isRidge = isLine && !ridgeLayers.empty() && ridgeLayers.count(entity.layer) > 0;
        ridgeRun.clear();
        drawnRun.clear();
        for (const auto& point : entity.points) {
            double u = params.swapXY ? point.y : point.x;
            double v = params.swapXY ? point.x : point.y;
            MeshPoint placed = placer.Place(u, v, point.z, entity.layerIndex);
            // Zero is tested before the outlier limits, so a zero height below zLow counts as a
            // dropped zero and not as an outlier. Unlike a drawn run, a ridge run is not broken
            // here: its remaining points are joined across the gap.
            if (params.dropZeroZ && point.z == 0.0) {
                plan.dropped.push_back(placed);
                ++plan.droppedZeroZ;
                FlushDrawnRun(drawnRun, plan);
                continue;
            }
            if (fenced && (point.z < params.zLow || point.z > params.zHigh)) {
                plan.dropped.push_back(placed);
                ++plan.droppedOutliers;
                FlushDrawnRun(drawnRun, plan);
                continue;
            }
            if (firstKept.point == nullptr)
                firstKept = {&point, entity.layerIndex};
            lastKept = {&point, entity.layerIndex};
            if (isRidge) {
                ridgeRun.push_back(placed);
            } else if (isLine) {
                lineSingles.push_back(placed);
                drawnRun.push_back(placed);
            } else {
                plan.singles.push_back(placed);
            }
        }
        FlushDrawnRun(drawnRun, plan);
        if (!ridgeRun.empty()) {
            std::vector<MeshPoint> line;
            line.reserve(ridgeRun.size());
            // Only neighbours with the same x and y are merged, and the first height wins:
            // (1,1,5), (1,1,6), (2,1,5) becomes (1,1,5), (2,1,5). A closed ridge keeps its
            // repeated end point. A ridge reduced to one position is treated as a single point.
            for (const auto& p : ridgeRun)
                if (line.empty() || p.x != line.back().x || p.y != line.back().y)
                    line.push_back(p);
            if (line.size() == 1)
                lineSingles.push_back(line.front());
            else
                plan.ridgeLines.push_back(std::move(line));
        }
    }
    plan.singles.insert(plan.singles.end(), lineSingles.begin(), lineSingles.end());
    auto sample = [&](const Kept& kept) {
        const DxfPoint& point = *kept.point;
        const double u = params.swapXY ? point.y : point.x;
        const double v = params.swapXY ? point.x : point.y;
        plan.samples.push_back({MeshPoint{u, v, point.z, -1}, placer.Place(u, v, point.z, kept.layerIndex)});
    };
    if (firstKept.point != nullptr)
        sample(firstKept);
    // With one kept point both pointers are equal and one sample is enough; with none both are
    // null and nothing is sampled.
    if (lastKept.point != firstKept.point)
        sample(lastKept);

    std::size_t count = plan.singles.size();
    for (const auto& line : plan.ridgeLines)
        count += line.size();
    plan.pointCount = static_cast<int>(count);
    if (count <= 2) {
        plan.error = kErrBadPoly;
        plan.errorText = "Not enough points after filtering (need at least 3).";
        return plan;
    }

    const Extent extent = ExtentOf(plan);
    const double n = static_cast<double>(count);
    const Vec2 mean{extent.sumX / n, extent.sumY / n};
    const double dx = mean.x - plan.offset.x;
    const double dy = mean.y - plan.offset.y;
    // Undoes offset and turn for the mean of the kept points. With a quarter turn and offset (5,
    // 5), the mean (5, 15) gives the file centre (10, 0).
    plan.fileCentre = Vec2{plan.cosTurn * dx + plan.sinTurn * dy, -plan.sinTurn * dx + plan.cosTurn * dy};

    if (params.placement == kPlaceOffset || params.placement == kPlaceSurveyPoint) {
        const Vec2& c = plan.fileCentre;
        // Where the centre would land with X and Y exchanged. For centre (300000, 5000) and offset
        // (-5000, -300000) without a turn, it is about 417 km away as read but exactly at the
        // origin when swapped, so the hint is set.
        Vec2 swapped{plan.offset.x + plan.cosTurn * c.y - plan.sinTurn * c.x,
                     plan.offset.y + plan.sinTurn * c.y + plan.cosTurn * c.x};
        double limit = std::max(3.0 * std::max(extent.maxX - extent.minX, extent.maxY - extent.minY), 1000.0);
        plan.centreDistance = std::hypot(mean.x, mean.y);
        plan.swappedDistance = std::hypot(swapped.x, swapped.y);
        plan.swapHint = plan.centreDistance > limit && !(plan.swappedDistance > limit);
    }

    plan.maxAbsXY = Vec2{extent.maxAbsX, extent.maxAbsY};
    const double m = std::max(extent.maxAbsX, extent.maxAbsY);
    if (m > kFarLimit) {
        // A placement chosen by the user is not altered, so the distance becomes an error;
        // otherwise the survey is moved by its mean, height included.
        if (params.placement == kPlaceOffset || params.placement == kPlaceSurveyPoint) {
            plan.tooFar = true;
            plan.error = kErrBadPoly;
            std::string km = WholeNumber(std::trunc(m / 1000.0));
            if (params.placement == kPlaceSurveyPoint) {
                const Vec2 suggested = CentringSurveyPoint(plan);
                plan.errorText = "With the project's Survey Point the survey stays about " + km +
                                 " km from the origin. Set the Survey Point's Easting and Northing "
                                 "to about " +
                                 WholeNumber(std::round(suggested.x)) + " and " + WholeNumber(std::round(suggested.y)) +
                                 " (Location Settings), or use Automatic or Offset placement.";
            } else {
                plan.errorText = "After the offset the survey is still about " + km +
                                 " km from the origin. Check the X and Y values.";
            }
        } else {
            ShiftToOrigin(plan, Vec3{mean.x, mean.y, extent.sumZ / n});
        }
    }
    return plan;
}

// After a shift of (500000, 200000, 120) survey zero lies at (-500000, -200000, -120) in the
// project.
MeshPoint SurveyPointToWrite(const MeshPlan& plan)
{
    if (plan.shifted)
        return MeshPoint{-plan.shift.x, -plan.shift.y, -plan.shift.z, -1};
    return MeshPoint{plan.offset.x, plan.offset.y, plan.offset.z, -1};
}

// Solves turned centre plus offset = 0 for the offset. Without a turn, a file centre of (300000,
// 5000) gives (-300000, -5000). It needs fileCentre, which Plan sets only once it has at least
// three points.
Vec2 CentringSurveyPoint(const MeshPlan& plan)
{
    const Vec2& c = plan.fileCentre;
    return Vec2{-(plan.cosTurn * c.x - plan.sinTurn * c.y), -(plan.sinTurn * c.x + plan.cosTurn * c.y)};
}

bool ReplacesSurveyPoint(const MeshPlan& plan)
{
    if (!plan.frameRead)
        return false;
    const MeshPoint& sp = plan.frame.surveyPoint;
    // A Survey Point within half a millimetre of the origin on each axis counts as not set, so
    // writing over it replaces nothing.
    if (std::fabs(sp.x) < 0.0005 && std::fabs(sp.y) < 0.0005 && std::fabs(sp.z) < 0.0005)
        return false;
    MeshPoint target = SurveyPointToWrite(plan);
    return std::hypot(target.x - sp.x, target.y - sp.y) > 0.001 || std::fabs(target.z - sp.z) > 0.001;
}

// Calculates back to survey coordinates, then looks for the file vertex behind them on the same
// layer, so the caller gets the file's own digits instead of rounded ones. Without a match the
// calculated values are returned.
MeshPoint SurveyCoordinatesOf(const std::vector<DxfEntity>& entities, bool swapXY, const MeshPlan& plan,
                              const MeshPoint& placed)
{
    double bx = placed.x;
    double by = placed.y;
    double h = placed.z;
    if (plan.shifted) {
        bx += plan.shift.x;
        by += plan.shift.y;
        h += plan.shift.z;
    }
    bx -= plan.offset.x;
    by -= plan.offset.y;
    h -= plan.offset.z;
    if (plan.rotated) {
        // The transposed rotation; both results need the old bx and by, hence the temporaries.
        double tx = plan.cosTurn * bx + plan.sinTurn * by;
        double ty = -plan.sinTurn * bx + plan.cosTurn * by;
        bx = tx;
        by = ty;
    }
    const DxfPoint* best = nullptr;
    // Compared with squared distances, so 0.0001 stands for 0.01 m. Among equally near vertices
    // the first one wins.
    double bestDistance = 1e-4;  // strictly closer than 1 cm
    for (const auto& entity : entities) {
        if (entity.layerIndex != placed.layerIndex)
            continue;
        for (const auto& point : entity.points) {
            double u = swapXY ? point.y : point.x;
            double v = swapXY ? point.x : point.y;
            double d = (u - bx) * (u - bx) + (v - by) * (v - by) + (point.z - h) * (point.z - h);
            if (d < bestDistance) {
                bestDistance = d;
                best = &point;
            }
        }
    }
    if (best == nullptr)
        return MeshPoint{bx, by, h, placed.layerIndex};
    return MeshPoint{swapXY ? best->y : best->x, swapXY ? best->x : best->y, best->z, placed.layerIndex};
}

}  // namespace Trv::MeshBuilder
