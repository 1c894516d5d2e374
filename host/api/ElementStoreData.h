#pragma once
// Stand-in internals of the element store, shared by the element, draw-order,
// selection, view and MEP calls. Only host/ code includes this.
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "api/ElementStore.h"
#include "api/Views.h"

namespace HostApp::Store {

struct Element {
    API_Elem_Head head;
    Int32 defaultDrwIndex = 7;
    Int64 seq = 0;       // place within its level, bottom first
    Int64 creation = 0;  // seq given at creation; the default order
    bool passesFilter = true;
    API_Box3D box;
    bool hasPolygon = false;
    std::vector<API_Coord> coords;
    std::vector<Int32> pends;
    std::vector<API_PolyArc> arcs;
    Int32 group = 0;
};

// A view's elements, bottom of the draw order first.
struct View {
    Int32 id = 0;
    API_WindowTypeID type = APIWind_FloorPlanID;
    Int16 story = 0;  // floor plans
    std::string name;
    std::vector<UInt32> order;  // element indices
    bool dirty = false;         // order to be sorted before the next walk
};

struct Data {
    std::vector<Element> elements;
    std::unordered_map<API_Guid, UInt32> byGuid;
    std::vector<View> views;
    Int64 topSeq = 0;
    Int64 bottomSeq = 0;
    bool groupsSuspended = false;
    std::unordered_map<std::string, int> calls;
    // the current window: a floor plan shows the active story's
    API_WindowTypeID windowType = APIWind_FloorPlanID;
    Int32 windowView = 0;
    Int32 nextViewId = 1;
    int rebuilds = 0;
    std::unordered_set<Int32> hiddenLayers;  // by the current layer combination
    std::vector<std::pair<API_ElemType, std::string>> typeNames;
};

Data& TheData();
Element* Find(const API_Guid& guid);
void Count(const char* call);
// The failure injected into the call for this element, or NoError.
GSErrCode FailureFor(const char* call, const API_Guid& guid);
// Sorting key of the draw order: level (1..14, 0 outside), then seq.
bool DrawsBelow(const Element& a, const Element& b);
// The floor plan of a story, made when first asked for.
View& FloorPlanOf(Int16 story);
View* ViewById(Int32 id);
// The view of the current window (floor plan: of the active story); null
// when the window has no draw order.
View* CurrentView();
// Sorts a view when elements were added or reordered since its last walk.
void Settle(View& view);
void MarkAllDirty();
// True when the element's layer is hidden by the current layer combination.
bool OnHiddenLayer(const Element& e);
// The element and the members of its group, unless groups are suspended.
std::vector<UInt32> WithGroup(UInt32 index);

}  // namespace HostApp::Store
