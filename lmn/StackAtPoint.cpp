/*
 * Finds which items of the view's stack lie under a point and works out MEP elevations relative to
 * the current story. GetStackAtPoint narrows the stack by box, then outline, then route footprint,
 * and keeps the stack's order. Elevations are computed only while the floor plan is the current
 * window. They come from MepElevation, which needs the story levels read beforehand, so a loop
 * over many items reads those levels once.
 */
#include "lmn/StackAtPoint.h"

#include <cmath>
#include <cstdio>

#include "lmn/ElementOutline.h"
#include "lmn/MepTypes.h"

namespace Lmn::DrawOrderUtils {

namespace {

constexpr const char* kPrompt = "Lmn: click a point to inspect the stack";

struct StoryLevels {
    bool valid = false;
    Int16 firstStory = 0;
    Int16 actualStory = 0;
    GS::Array<double> levels;  // story i is entry i - firstStory
};

StoryLevels ReadStoryLevels()
{
    StoryLevels out;
    API_StoryInfo info{};
    if (ACAPI_ProjectSetting_GetStorySettings(&info, 0) != NoError)
        return out;
    out.valid = true;
    out.firstStory = info.firstStory;
    out.actualStory = info.actStory;
    if (info.data != nullptr) {
        // The count is the smaller of what the handle holds and what the story range implies, so
        // the loop stays inside the handle even if the two differ.
        const Int64 held = BMGetHandleSize(reinterpret_cast<GSHandle>(info.data)) / Int64(sizeof(API_StoryType));
        const Int64 n = std::min<Int64>(held, Int64{info.lastStory} - info.firstStory + 1);
        for (Int64 i = 0; i < n; ++i)
            out.levels.Push((*info.data)[i].level);
    }
    // The host allocated this handle for the call, so it is released here once the levels are
    // copied.
    BMKillHandle(reinterpret_cast<GSHandle*>(&info.data));
    return out;
}

bool LevelOf(const StoryLevels& levels, Int32 story, double& level)
{
    // With firstStory -1, story 1 is entry 2. The 64-bit difference cannot wrap, and a story
    // outside the list gives false.
    const Int64 i = Int64{story} - levels.firstStory;
    if (i < 0 || i >= Int64{levels.levels.GetSize()})
        return false;
    level = levels.levels[static_cast<USize>(i)];
    return true;
}

// The item's elevation above the current story's level; `routeOffset` is the
// height of a route's centre line above its lowest point where it counts.
bool MepElevation(const StoryLevels& levels, const StackItem& item, double routeOffset, double& elevation)
{
    // On each false return `elevation` keeps its old value, so callers must go by the result.
    if (item.type.typeID != API_ExternalElemID || !levels.valid)
        return false;
    double current = 0.0;
    if (!LevelOf(levels, levels.actualStory, current))
        return false;
    if (!MepTypes::IsRoute(item.type)) {
        double height = 0.0;
        if (!MepTypes::IsMep(item.type) || !MepTypes::AnchorHeight(item.guid, height))
            return false;
        // The anchor's z is a height in the project, so only the current story's level is taken
        // off.
        elevation = height - current;
        return true;
    }
    double offset = 0.0;
    if (!MepTypes::RouteOffsetFromHomeStory(item.guid, offset))
        return false;
    API_Elem_Head head{};
    head.guid = item.guid;
    if (ACAPI_Element_GetHeader(&head, 0) != NoError)
        return false;
    // A route's offset counts from its home story, which need not be the current one. Home level
    // 3.0, offset 2.5, route offset 0.4 and current level 0.0 give 5.9.
    double home = 0.0;
    if (!LevelOf(levels, head.floorInd, home))
        return false;
    elevation = home + offset + routeOffset - current;
    return true;
}

// Whether the current window is the floor plan; false when it cannot be told.
bool OnFloorPlan(bool& failed)
{
    API_WindowInfo window{};
    failed = ACAPI_Window_GetCurrentWindow(&window) != NoError;
    return !failed && window.typeID == APIWind_FloorPlanID;
}

}  // namespace

GSErrCode PickPointFromUser(double& x, double& y)
{
    API_GetPointType point{};
    std::snprintf(point.prompt, sizeof point.prompt, "%s", kPrompt);
    const GSErrCode err = ACAPI_UserInput_GetPoint(&point, nullptr, nullptr);
    // On a cancelled or failed input x and y stay as the caller set them, and the host's code is
    // passed on.
    if (err == NoError) {
        x = point.pos.x;
        y = point.pos.y;
    }
    return err;
}

GS::Array<StackItem> GetStackAtPoint(double x, double y)
{
    const GS::Array<StackItem> stack = GetStack();
    bool windowFailed = false;
    const bool floorPlan = OnFloorPlan(windowFailed);
    const StoryLevels levels = ReadStoryLevels();
    GS::Array<StackItem> result;
    for (const StackItem& item : stack) {
        API_Elem_Head head{};
        head.guid = item.guid;
        head.type = item.type;
        API_Box3D box{};
        if (ACAPI_Element_CalcBounds(&head, &box) != NoError)
            continue;
        // The box test is cheap and spares most distant items the outline test. An item whose
        // bounds cannot be read was already left out above.
        if (x < box.xMin || x > box.xMax || y < box.yMin || y > box.yMax)
            continue;
        // Only a definite Outside drops the item; any other answer keeps it.
        if (ElementOutline::Test(head, x, y) == ElementOutline::Outside)
            continue;
        StackItem kept = item;
        if (floorPlan) {
            double offset = 0.0;
            if (MepTypes::IsRoute(item.type)) {
                const MepTypes::RouteHit hit = MepTypes::RouteAt(item.guid, box, x, y);
                // A route is dropped only when its geometry was read and misses the point. If it
                // could not be read, the item stays with offset 0.
                if (hit.valid && !hit.hit)
                    continue;
                offset = hit.valid ? hit.offset : 0.0;
            }
            kept.hasElevation = MepElevation(levels, kept, offset, kept.elevation);
        }
        result.Push(std::move(kept));
    }
    return result;
}

void AddElevations(GS::Array<StackItem>& stack)
{
    bool windowFailed = false;
    if (!OnFloorPlan(windowFailed))
        return;
    const StoryLevels levels = ReadStoryLevels();
    // There is no point to measure at here, so a route gets the elevation of its lowest point.
    for (StackItem& item : stack)
        item.hasElevation = MepElevation(levels, item, 0.0, item.elevation);
}

bool RefreshElevation(StackItem& item, bool usePoint, double x, double y)
{
    bool windowFailed = false;
    if (!OnFloorPlan(windowFailed))
        return false;
    double offset = 0.0;
    if (usePoint && MepTypes::IsRoute(item.type)) {
        API_Elem_Head head{};
        head.guid = item.guid;
        head.type = item.type;
        API_Box3D box{};
        if (ACAPI_Element_CalcBounds(&head, &box) == NoError) {
            const MepTypes::RouteHit hit = MepTypes::RouteAt(item.guid, box, x, y);
            // The footprint result is not asked for: a route that has moved off the point still
            // gets the height at its nearest place.
            offset = hit.valid ? hit.offset : 0.0;
        }
    }
    const StoryLevels levels = ReadStoryLevels();
    double elevation = 0.0;
    const bool has = MepElevation(levels, item, offset, elevation);
    // Gaining or losing the elevation counts as a change; a difference of up to a micrometre does
    // not, which keeps rounding noise from causing updates.
    const bool changed = has != item.hasElevation || (has && std::fabs(elevation - item.elevation) > 1e-6);
    item.hasElevation = has;
    if (has)
        item.elevation = elevation;
    return changed;
}

}  // namespace Lmn::DrawOrderUtils
