#pragma once
// Verbs for Lumeno's tests: small plans of named elements on the stand-in host.
#include <string>
#include <vector>

#include "api/ACAPinc.h"
#include "gs/Array.h"
#include "lmn/DrawOrderUtils.h"

namespace kxvtest {

API_Box3D Box(double x0, double y0, double x1, double y1);
// An element of the type in the ground floor's plan, with a unit box at the origin.
API_Guid Put(API_ElemTypeID type, Int32 drwIndex = 0, Int32 layer = 1);
// A filled element (slab, zone, fill…) with these contours and arcs.
API_Guid Filled(API_ElemTypeID type, const std::vector<std::vector<API_Coord>>& contours,
                const std::vector<HostApp::ContourArc>& arcs = {});
GS::Array<API_Guid> Guids(const std::vector<API_Guid>& guids);
std::vector<API_Guid> GuidsOf(const GS::Array<Lmn::DrawOrderUtils::StackItem>& stack);
std::vector<int> PositionsOf(const GS::Array<Lmn::DrawOrderUtils::StackItem>& stack);

}  // namespace kxvtest
