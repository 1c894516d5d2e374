#pragma once
// The current window and its view: a story's floor plan, a section, an
// elevation, a worksheet, the 3D window or a layout.
#include <string>

#include "api/APIdefs_Base.h"

enum API_WindowTypeID : Int32 {
    APIWind_MyViewID = 0,
    APIWind_FloorPlanID = 1,
    APIWind_SectionID = 2,
    APIWind_DetailID = 3,
    APIWind_3DModelID = 4,
    APIWind_LayoutID = 5,
    APIWind_DrawingID = 6,
    APIWind_ElevationID = 8,
    APIWind_InteriorElevationID = 9,
    APIWind_WorksheetID = 10,
};

struct API_WindowInfo {
    API_WindowTypeID typeID = APIWind_FloorPlanID;
    GS::IntPtr index = 0;
    API_Guid databaseUnId{};
};

GSErrCode ACAPI_Window_GetCurrentWindow(API_WindowInfo* windowInfo);
// Redraws the current view from the model.
GSErrCode ACAPI_View_Rebuild();

namespace HostApp {

// A view of a window type other than the floor plan; returns its id.
Int32 AddView(API_WindowTypeID type, const std::string& name);
// Lists the element in that view, on top of its draw order level.
void ShowInView(Int32 viewId, const API_Guid& guid);
// The id of a story's floor plan view.
Int32 FloorPlanViewId(Int16 story);
// Makes the floor plan (of the active story) the current window.
void OpenFloorPlan();
void OpenView(Int32 viewId);
// A window without draw order (the 3D window, a layout).
void OpenWindow(API_WindowTypeID type);
int RebuildCount();

}  // namespace HostApp
