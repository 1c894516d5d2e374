/*
 * Turns a finished plan's geometry into a Mesh element, writes Survey Point values and measures
 * how well the project maps placed points back to the survey. Creation starts from the Mesh tool's
 * defaults, overrides story, level, skirt and counts, then fills the memo's handles and hands both
 * to the host. The counts are taken before the handles are allocated, and the filling loops have
 * to produce exactly those counts. Changes to the project run inside undoable commands, and host
 * failures come back as error codes.
 */
#include "trv/MeshWriter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "api/ACAPinc.h"
#include "trv/EngineReport.h"
#include "trv/NumberText.h"

namespace Trv::MeshBuilder {

namespace {

void Report(const std::string& line) { WriteEngineReport("MeshBuilder: " + line); }

// `clear` zero-fills; a handle whose every entry is written next skips it,
// as on a large survey the level lines' handle is tens of megabytes.
template <class T> bool Allocate(T**& handle, size_t count, bool clear = true)
{
    handle =
        reinterpret_cast<T**>(BMAllocateHandle(static_cast<GSSize>(count * sizeof(T)), clear ? ALLOCATE_CLEAR : 0, 0));
    return handle != nullptr;
}

// The story the Mesh goes on: the active one, with the base level at project
// zero so that the planned heights are heights above it.
void PlaceOnActiveStory(API_Element& element)
{
    // Story settings arrive in a handle that belongs to this function, so both ways out after the
    // call free it.
    API_StoryInfo info{};
    const GSErrCode err = ACAPI_ProjectSetting_GetStorySettings(&info);
    if (err != NoError || info.data == nullptr) {
        Report("GetStorySettings failed - Mesh tool defaults kept for story and elevation");
        BMKillHandle(reinterpret_cast<GSHandle*>(&info.data));
        return;
    }
    for (Int32 i = info.firstStory; i <= info.lastStory; ++i) {
        const API_StoryType& story = (*info.data)[i - info.firstStory];
        if (story.index != info.actStory)
            continue;
        // The negated story level puts the base at project zero: on a story at 3.2 m the mesh
        // level is -3.2. If no story matches the active index, the defaults stay.
        element.header.floorInd = info.actStory;
        element.mesh.level = -story.level;
        element.mesh.relativeStory = 0;
        element.mesh.levelLinked = 0;
        break;
    }
    BMKillHandle(reinterpret_cast<GSHandle*>(&info.data));
}

}  // namespace

int CreateMeshElement(const std::vector<MeshPoint>& boundary, const std::vector<std::vector<MeshPoint>>& levelLines,
                      const LevelPoints& levelPoints)
{
    const size_t n = boundary.size();
    if (n < 3)
        return APIERR_BADPOLY;

    API_Element element{};
    element.header.type = API_ElemType(API_MeshID);
    // The defaults overwrite the element's fields, so every setting of our own has to come after
    // this call.
    if (const GSErrCode err = ACAPI_Element_GetDefaults(&element, nullptr)) {
        Report("GetDefaults failed (" + std::to_string(err) + ")");
        return err;
    }
    // The surface alone, without a skirt below it.
    element.mesh.skirt = APIMeshSkirt_SurfaceOnly;
    element.mesh.skirtLevel = 0;
    PlaceOnActiveStory(element);

    // Empty lines are left out here just as in the filling loop below. The level handles are sized
    // from these sums, so a difference between the two loops would write past their end or leave
    // entries unset.
    size_t lineCount = 0, pointCount = 0;
    for (const auto& line : levelLines) {
        if (line.empty())
            continue;
        ++lineCount;
        pointCount += line.size();
    }
    lineCount += levelPoints.Count();
    pointCount += levelPoints.Count();
    // The count includes the closing repetition but not the unused slot 0: a triangle has nCoords
    // 4 in handles of 5 entries.
    element.mesh.poly.nCoords = static_cast<Int32>(n + 1);
    element.mesh.poly.nSubPolys = 1;
    element.mesh.poly.nArcs = 0;
    element.mesh.levelLines.nSubLines = static_cast<Int32>(lineCount);
    element.mesh.levelLines.nCoords = static_cast<Int32>(pointCount);

    // Zeroed so that after a failed allocation the dispose call finds null in the handles that
    // were not reached.
    API_ElementMemo memo{};
    bool ok = Allocate(memo.coords, n + 2) && Allocate(memo.pends, 2) && Allocate(memo.meshPolyZ, n + 2);
    // Level handles are filled from index 0 without gaps, unlike the boundary's, which start at 1;
    // that is why they can go without clearing.
    if (ok && lineCount > 0)
        ok = Allocate(memo.meshLevelCoords, pointCount, false) && Allocate(memo.meshLevelEnds, lineCount, false);
    if (!ok) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return APIERR_MEMFULL;
    }

    for (size_t i = 1; i <= n; ++i) {
        (*memo.coords)[i] = API_Coord{boundary[i - 1].x, boundary[i - 1].y};
        (*memo.meshPolyZ)[i] = boundary[i - 1].z;
    }
    (*memo.coords)[n + 1] = (*memo.coords)[1];
    (*memo.meshPolyZ)[n + 1] = (*memo.meshPolyZ)[1];
    (*memo.pends)[1] = static_cast<Int32>(n + 1);
    // Each entry of meshLevelEnds is the running total of coordinates: lines of 3 and 2 points
    // followed by one level point give 3, 5, 6.
    size_t written = 0, k = 0;
    for (const auto& line : levelLines) {
        if (line.empty())
            continue;
        for (const MeshPoint& p : line) {
            API_MeshLevelCoord& c = (*memo.meshLevelCoords)[written++];
            c.c = API_Coord{p.x, p.y};
            c.z = p.z;
            c.vertexID = 0;
        }
        (*memo.meshLevelEnds)[k++] = static_cast<Int32>(written);
    }
    const std::span<const MeshPoint> points = levelPoints.points;
    // Walks the skipped indices in step with the points: of five points with 1 and 3 skipped, 0, 2
    // and 4 are written. This needs the indices ascending, unique and in range; otherwise more
    // points are written than Count() made room for.
    size_t nextSkipped = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        if (nextSkipped < levelPoints.skipped.size() && levelPoints.skipped[nextSkipped] == i) {
            ++nextSkipped;
            continue;
        }
        const MeshPoint& p = points[i];
        API_MeshLevelCoord& c = (*memo.meshLevelCoords)[written++];
        c.c = API_Coord{p.x, p.y};
        c.z = p.z;
        c.vertexID = 0;
        (*memo.meshLevelEnds)[k++] = static_cast<Int32>(written);
    }

    // The memo stays ours whatever the host answers, so it is disposed of after the command on
    // success and failure alike.
    const GSErrCode result = ACAPI_CallUndoableCommand("Terrivo - Create Mesh", [&]() -> GSErrCode {
        return ACAPI_Element_Create(&element, &memo);
    });
    ACAPI_DisposeElemMemoHdls(&memo);
    return result;
}

int SetSurveyPoint(double easting, double northing, double elevation)
{
    // Read first so that the location's other fields are written back as they were.
    API_GeoLocation geo;
    if (const GSErrCode err = ACAPI_GeoLocation_GetGeoLocation(&geo)) {
        Report("GetGeoLocation failed (" + std::to_string(err) + ")");
        return err;
    }
    geo.surveyPointEasting = easting;
    geo.surveyPointNorthing = northing;
    geo.surveyPointElevation = elevation;

    const GSErrCode result = ACAPI_CallUndoableCommand("Terrivo - Set Survey Point", [&]() -> GSErrCode {
        // Only "not editable" leads on to the lock; success and any other error end the command
        // here.
        const GSErrCode first = ACAPI_GeoLocation_SetGeoLocation(&geo);
        if (first != APIERR_NOTEDITABLE)
            return first;
        // A Survey Point that is not locked was refused for some other reason, so unlocking would
        // not help and the refusal is passed on.
        bool locked = false;
        if (ACAPI_SurveyPoint_IsSurveyPointLocked(&locked) != NoError || !locked)
            return APIERR_NOTEDITABLE;
        // The unlock's own result is not looked at: the second write and the
        // lock that follows happen either way, and the second write decides.
        ACAPI_SurveyPoint_SetSurveyPointLocked(false);
        const GSErrCode second = ACAPI_GeoLocation_SetGeoLocation(&geo);
        ACAPI_SurveyPoint_SetSurveyPointLocked(true);
        return second;
    });
    if (result != NoError)
        Report("SetGeoLocation failed (" + std::to_string(result) + ")");
    return result;
}

double SurveyPointError(const MeshPlan& plan, double& tolerance)
{
    // Set before the early return, so the caller has a tolerance even when the answer is -1, a
    // value no real miss can take.
    tolerance = 0.002;
    API_Tranmat t;
    if (plan.samples.empty() || ACAPI_SurveyPoint_GetSurveyPointTransformation(&t) != NoError)
        return -1;
    const double* m = t.tmx;
    double horizontal = 0, vertical = 0, reach = 0;
    for (const auto& [s, p] : plan.samples) {
        // The matrix has three rows of four, the fourth entry being the translation: with no turn
        // and m[3] = 500000, a placed x of 12.5 maps to 500012.5.
        const double qx = m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3];
        const double qy = m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7];
        const double qz = m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11];
        horizontal = std::max(horizontal, std::hypot(qx - s.x, qy - s.y));
        vertical = std::max(vertical, std::fabs(qz - s.z));
        reach = std::max(reach, std::hypot(s.x, s.y));
    }
    // Without a turn in the plan the tolerance grows with the farthest sample's distance from the
    // survey origin: at 500 km it is 0.502 m.
    if (!plan.rotated)
        tolerance += 1e-6 * reach;
    // A height miss is only reported; the returned value covers the horizontal miss alone.
    if (vertical > 0.002)
        Report("the Survey Point maps the mesh heights back " + Fixed(vertical, 3) + " m off");
    return horizontal;
}

}  // namespace Trv::MeshBuilder
