/*
 * Sorts elements by class GUID and reads heights and plan geometry through the host's MEP
 * interface. The type tests work from the type alone and give 0 or false for anything but an
 * external element. The readers look the element up by GUID and report a failed look-up through
 * their result, leaving the caller's output untouched. RouteAt does the geometry: it measures a
 * plan point against a route's path and segment widths.
 */
#include "lmn/MepTypes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Lmn::MepTypes {

namespace {

constexpr double kHitTolerance = 0.01;  // metres, also the box's margin
constexpr double kShortEdge = 1e-12;    // squared plan length of a point-like edge

ACAPI::MEP::UniqueID IdOf(const API_Guid& guid) { return ACAPI::MEP::UniqueID(guid, ACAPI_GetToken()); }

}  // namespace

int SystemOf(const API_ElemType& type)
{
    if (type.typeID != API_ExternalElemID)
        return 0;
    if (ACAPI::MEP::IsVentilation(type.classID))
        return 1;
    if (ACAPI::MEP::IsPiping(type.classID))
        return 2;
    if (ACAPI::MEP::IsCableCarrier(type.classID))
        return 3;
    return 0;
}

bool IsRoute(const API_ElemType& type)
{
    return type.typeID == API_ExternalElemID && ACAPI::MEP::IsRoutingElement(type.classID);
}

bool IsMep(const API_ElemType& type)
{
    if (type.typeID != API_ExternalElemID)
        return false;
    const API_Guid& c = type.classID;
    return ACAPI::MEP::IsRoutingElement(c) || ACAPI::MEP::IsFitting(c) || ACAPI::MEP::IsBranch(c) ||
           ACAPI::MEP::IsTerminal(c) || ACAPI::MEP::IsAccessory(c) || ACAPI::MEP::IsEquipment(c) ||
           ACAPI::MEP::IsFlexibleSegment(c) || ACAPI::MEP::IsTakeOff(c);
}

bool RouteOffsetFromHomeStory(const API_Guid& route, double& offset)
{
    const auto element = ACAPI::MEP::RoutingElement::Get(IdOf(route));
    if (element.IsErr())
        return false;
    offset = element->GetOffsetFromHomeStory();
    return true;
}

bool AnchorHeight(const API_Guid& guid, double& height)
{
    const auto element = ACAPI::MEP::Element::Get(IdOf(guid));
    if (element.IsErr())
        return false;
    height = element->GetAnchorPoint().z;
    return true;
}

RouteHit RouteAt(const API_Guid& route, const API_Box3D& box, double x, double y)
{
    RouteHit result;
    const auto element = ACAPI::MEP::RoutingElement::Get(IdOf(route));
    if (element.IsErr())
        return result;
    const std::vector<API_Coord3D> path = element->GetPolyLine();
    if (path.size() < 2)
        return result;
    double lowest = std::numeric_limits<double>::infinity();
    for (const API_Coord3D& p : path) {
        // A path point outside the box and its margin means that path and bounds disagree, so the
        // result stays invalid, which callers can tell from a miss.
        if (p.x < box.xMin - kHitTolerance || p.x > box.xMax + kHitTolerance || p.y < box.yMin - kHitTolerance ||
            p.y > box.yMax + kHitTolerance)
            return result;
        lowest = std::min(lowest, p.z);
    }
    std::vector<double> widths;
    for (const ACAPI::MEP::UniqueID& id : element->GetRoutingSegmentIds()) {
        const auto segment = ACAPI::MEP::RoutingSegment::Get(id);
        // One unreadable segment ends the test, as the widths would no longer line up with the
        // edges.
        if (segment.IsErr())
            return result;
        widths.push_back(segment->GetCrossSectionWidth());
    }
    if (widths.empty())
        return result;
    // Widths pair with edges by index only when the counts match, as with 4 points and 3 segments.
    // Otherwise the widest segment stands in for each edge.
    const bool perEdge = widths.size() == path.size() - 1;
    const double widest = *std::max_element(widths.begin(), widths.end());

    double best = std::numeric_limits<double>::infinity();
    double bestZ = 0.0;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const API_Coord3D& a = path[i];
        const API_Coord3D& b = path[i + 1];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double len2 = dx * dx + dy * dy;
        double distance, z;
        // An edge with almost no plan length, such as a vertical one, would make the division by
        // len2 meaningless. It counts as a point at its lower end.
        if (len2 < kShortEdge) {
            distance = std::hypot(x - a.x, y - a.y);
            z = std::min(a.z, b.z);
        } else {
            // The clamp keeps the nearest point on the edge. From (0, 0, 3) to (4, 0, 5) with the
            // point (1, 0.05), t is 0.25, the distance 0.05 and z 3.5.
            const double t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0, 1.0);
            distance = std::hypot(x - (a.x + t * dx), y - (a.y + t * dy));
            z = a.z + t * (b.z - a.z);
        }
        // Distance to the route's side, negative within it: 0.05 from the centre line of a route
        // 0.2 wide gives -0.05.
        const double value = distance - (perEdge ? widths[i] : widest) / 2;
        if (value < best) {
            best = value;
            bestZ = z;
        }
    }
    result.valid = true;
    result.hit = best <= kHitTolerance;
    result.offset = bestZ - lowest;
    return result;
}

}  // namespace Lmn::MepTypes
