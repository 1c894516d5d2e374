/*
 * Turns short calls into host elements and unpacks the results: Put and Filled fill a spec, hand
 * it to the host and return the new element's guid, while GuidsOf and PositionsOf flatten a
 * returned stack into vectors, in stack order, that a test can compare with a literal.
 */
#include "LmnScene.h"

#include "app/SampleFloorPlan.h"

namespace kxvtest {

API_Box3D Box(double x0, double y0, double x1, double y1) { return API_Box3D{x0, y0, 0.0, x1, y1, 3.0}; }

API_Guid Put(API_ElemTypeID type, Int32 drwIndex, Int32 layer)
{
    HostApp::ElementSpec spec;
    spec.type = type;
    spec.layer = layer;
    // Zero leaves the spec's own drwIndex untouched, so a test cannot set index 0 explicitly
    // through this call.
    if (drwIndex != 0)
        spec.drwIndex = drwIndex;
    spec.box = Box(0, 0, 1, 1);
    return HostApp::AddElement(spec);
}

API_Guid Filled(API_ElemTypeID type, const std::vector<std::vector<API_Coord>>& contours,
                const std::vector<HostApp::ContourArc>& arcs)
{
    HostApp::ElementSpec spec;
    spec.type = type;
    HostApp::SetPolygon(spec, contours, arcs);
    // A generous box, so the outline decides.
    spec.box = Box(-1000, -1000, 1000, 1000);
    return HostApp::AddElement(spec);
}

GS::Array<API_Guid> Guids(const std::vector<API_Guid>& guids)
{
    GS::Array<API_Guid> out;
    for (const API_Guid& g : guids)
        out.Push(g);
    return out;
}

std::vector<API_Guid> GuidsOf(const GS::Array<Lmn::DrawOrderUtils::StackItem>& stack)
{
    std::vector<API_Guid> out;
    for (const auto& item : stack)
        out.push_back(item.guid);
    return out;
}

std::vector<int> PositionsOf(const GS::Array<Lmn::DrawOrderUtils::StackItem>& stack)
{
    std::vector<int> out;
    for (const auto& item : stack)
        out.push_back(item.position);
    return out;
}

}  // namespace kxvtest
