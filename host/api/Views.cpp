/*
 * Keeps the host's views and its current window in the shared Store data. Floor plans are made on
 * first use, while other views come from AddView. ShowInView appends an element to a view's order
 * and marks the view dirty; Settle sorts that order later, on request. The Open functions set
 * windowType and windowView, which CurrentView turns back into a view.
 */
#include "api/Views.h"

#include <algorithm>

#include "api/ElementStoreData.h"
#include "app/Host.h"

namespace HostApp::Store {

View& FloorPlanOf(Int16 story)
{
    Data& d = TheData();
    for (View& v : d.views)
        if (v.type == APIWind_FloorPlanID && v.story == story)
            return v;
    View v;
    v.id = d.nextViewId++;
    v.type = APIWind_FloorPlanID;
    v.story = story;
    v.name = "Floor plan " + std::to_string(story);
    d.views.push_back(std::move(v));
    return d.views.back();
}

View* ViewById(Int32 id)
{
    for (View& v : TheData().views)
        if (v.id == id)
            return &v;
    return nullptr;
}

// The floor plan follows the active story, ignores windowView and is created if the story has none
// yet. Other windows need a view with the stored id and the same type, or the result is null.
View* CurrentView()
{
    Data& d = TheData();
    if (d.windowType == APIWind_FloorPlanID)
        return &FloorPlanOf(HostApp::ActiveStory());
    View* v = ViewById(d.windowView);
    return v != nullptr && v->type == d.windowType ? v : nullptr;
}

void Settle(View& view)
{
    if (!view.dirty)
        return;
    const auto& elements = TheData().elements;
    // The sort is stable, so elements that DrawsBelow ranks equal keep their order of insertion,
    // and one just appended by ShowInView ends up on top of its level.
    std::stable_sort(view.order.begin(), view.order.end(),
                     [&](UInt32 a, UInt32 b) { return DrawsBelow(elements[a], elements[b]); });
    view.dirty = false;
}

void MarkAllDirty()
{
    for (View& v : TheData().views)
        v.dirty = true;
}

bool OnHiddenLayer(const Element& e)
{
    const auto& hidden = TheData().hiddenLayers;
    return !hidden.empty() && hidden.count(e.head.layer) != 0;
}

}  // namespace HostApp::Store

GSErrCode ACAPI_Window_GetCurrentWindow(API_WindowInfo* windowInfo)
{
    HostApp::RequireMainThread("ACAPI_Window_GetCurrentWindow");
    if (windowInfo == nullptr)
        return APIERR_BADPARS;
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_Window_GetCurrentWindow"))
        return err;
    const auto& d = HostApp::Store::TheData();
    *windowInfo = API_WindowInfo{};
    windowInfo->typeID = d.windowType;
    // The index is a story number for the floor plan but a view id for other windows, so read it
    // together with typeID.
    windowInfo->index = d.windowType == APIWind_FloorPlanID ? HostApp::ActiveStory() : d.windowView;
    return NoError;
}

GSErrCode ACAPI_View_Rebuild()
{
    HostApp::RequireMainThread("ACAPI_View_Rebuild");
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_View_Rebuild"))
        return err;
    ++HostApp::Store::TheData().rebuilds;
    HostApp::AddJournal("ACAPI_View_Rebuild");
    return NoError;
}

namespace HostApp {

Int32 AddView(API_WindowTypeID type, const std::string& name)
{
    Store::Data& d = Store::TheData();
    Store::View v;
    v.id = d.nextViewId++;
    v.type = type;
    v.name = name;
    d.views.push_back(std::move(v));
    return d.views.back().id;
}

void ShowInView(Int32 viewId, const API_Guid& guid)
{
    Store::Data& d = Store::TheData();
    Store::View* v = Store::ViewById(viewId);
    auto it = d.byGuid.find(guid);
    if (v == nullptr || it == d.byGuid.end())
        return;
    // An element is listed once per view; showing it again changes neither its place nor the dirty
    // flag.
    if (std::find(v->order.begin(), v->order.end(), it->second) == v->order.end()) {
        v->order.push_back(it->second);
        v->dirty = true;
    }
}

Int32 FloorPlanViewId(Int16 story) { return Store::FloorPlanOf(story).id; }

void OpenFloorPlan()
{
    Store::TheData().windowType = APIWind_FloorPlanID;
    Store::TheData().windowView = 0;
}

void OpenView(Int32 viewId)
{
    // An unknown id leaves the current window as it was.
    if (const Store::View* v = Store::ViewById(viewId)) {
        Store::TheData().windowType = v->type;
        Store::TheData().windowView = viewId;
    }
}

void OpenWindow(API_WindowTypeID type)
{
    Store::TheData().windowType = type;
    Store::TheData().windowView = 0;
}

int RebuildCount() { return Store::TheData().rebuilds; }

}  // namespace HostApp
