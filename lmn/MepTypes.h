#pragma once
// MEP elements as Lumeno sees them: their system and kind from the type's
// class GUID, and the heights and plan footprint of routes read through the
// host's MEP interface.
#include "api/ACAPinc.h"

namespace Lmn::MepTypes {

// 0 none, 1 ventilation, 2 piping, 3 cable carrier.
int SystemOf(const API_ElemType& type);
bool IsRoute(const API_ElemType& type);
// Any MEP element: route, fitting, branch, terminal, accessory, equipment,
// flexible segment or take-off.
bool IsMep(const API_ElemType& type);

bool RouteOffsetFromHomeStory(const API_Guid& route, double& offset);
// The z of the MEP element's anchor point.
bool AnchorHeight(const API_Guid& element, double& height);

struct RouteHit {
    bool valid = false;   // route and segments read, path inside its box
    bool hit = false;     // the point lies on the route's plan footprint
    double offset = 0.0;  // centre-line height at the nearest point above the path's lowest point
};
RouteHit RouteAt(const API_Guid& route, const API_Box3D& box, double x, double y);

}  // namespace Lmn::MepTypes
