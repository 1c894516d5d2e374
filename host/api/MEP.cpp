/*
 * Keeps the MEP side of elements whose general part lives in the element store, and packs system
 * and kind into the class GUID of their type. AddRoute and AddMepElement first add the element to
 * the store, then file a MepRecord under the GUID they get back. The Get calls look that record up
 * by GUID and token and copy it into a result object, so later changes to the record don't reach
 * objects already read. Segments have a map of their own: a route lists their GUIDs, and each GUID
 * leads to a width.
 */
#include "api/MEP.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <unordered_map>

#include "api/ElementStoreData.h"
#include "app/Host.h"
#include "app/Restart.h"

namespace {

// Read and RoutingSegment::Get refuse an id with another token, so callers must build their ids
// with ACAPI_GetToken.
constexpr API_Token kToken = 0x4b78566e74720001ull;
constexpr UInt32 kClassBase = 0x4d455000;  // "MEP" and the system and kind

// AddRoute fills path, segments and offset and leaves anchor at its default; AddMepElement fills
// only kind and anchor.
struct MepRecord {
    HostApp::MepKind kind = HostApp::MepKind::Other;
    std::vector<API_Coord3D> path;
    std::vector<API_Guid> segments;
    double offset = 0.0;
    API_Coord3D anchor;
};

struct MepState {
    std::unordered_map<API_Guid, MepRecord> elements;
    std::unordered_map<API_Guid, double> segmentWidths;
    // Runs on across routes, as its value goes into the segment GUIDs.
    UInt32 nextSegment = 1;
};

// MEP parts of the store's type-150 elements.
MepState gMep;
const bool gRestartable = HostApp::AtRestart([] { gMep = {}; });

// Undoes MepType: the system sits in the high four bits above the base, the kind in the low four.
// Base + 0x13 gives system 1 (Ventilation) and kind 3 (Terminal). Values without a matching
// enumerator pass too, so a caller that indexes a table must check the range itself. On false both
// outputs keep their old values.
bool Decode(const API_Guid& classID, int& system, int& kind)
{
    if (classID.time_low < kClassBase || classID.time_low >= kClassBase + 0x100 || classID.time_mid != 0x4d45)
        return false;
    system = (classID.time_low - kClassBase) >> 4;
    kind = (classID.time_low - kClassBase) & 0xF;
    return true;
}

bool IsSystem(const API_Guid& classID, HostApp::MepSystem s)
{
    int system = 0, kind = 0;
    return Decode(classID, system, kind) && system == static_cast<int>(s);
}

bool IsKind(const API_Guid& classID, HostApp::MepKind k)
{
    int system = 0, kind = 0;
    return Decode(classID, system, kind) && kind == static_cast<int>(k);
}

// The record of a readable MEP element, or the error the host gives.
const MepRecord* Read(const ACAPI::MEP::UniqueID& id, const char* call, GSErrCode& err)
{
    HostApp::RequireMainThread(call);
    // A failure set for this call and element comes before the lookup, so it is reported even when
    // the id is bad.
    err = HostApp::Store::FailureFor(call, id.guid);
    if (err != NoError)
        return nullptr;
    auto it = gMep.elements.find(id.guid);
    if (id.token != kToken || it == gMep.elements.end()) {
        err = APIERR_BADID;
        return nullptr;
    }
    // Points into gMep, so it holds only while the entry stays there; the Get methods copy what
    // they need at once.
    return &it->second;
}

}  // namespace

API_Token ACAPI_GetToken() { return kToken; }

namespace ACAPI::MEP {

bool IsVentilation(const API_Guid& c) { return IsSystem(c, HostApp::MepSystem::Ventilation); }
bool IsPiping(const API_Guid& c) { return IsSystem(c, HostApp::MepSystem::Piping); }
bool IsCableCarrier(const API_Guid& c) { return IsSystem(c, HostApp::MepSystem::CableCarrier); }
bool IsRoutingElement(const API_Guid& c) { return IsKind(c, HostApp::MepKind::Route); }
bool IsFitting(const API_Guid& c) { return IsKind(c, HostApp::MepKind::Fitting); }
bool IsBranch(const API_Guid& c) { return IsKind(c, HostApp::MepKind::Branch); }
bool IsTerminal(const API_Guid& c) { return IsKind(c, HostApp::MepKind::Terminal); }
bool IsAccessory(const API_Guid& c) { return IsKind(c, HostApp::MepKind::Accessory); }
bool IsEquipment(const API_Guid& c) { return IsKind(c, HostApp::MepKind::Equipment); }
bool IsFlexibleSegment(const API_Guid& c) { return IsKind(c, HostApp::MepKind::FlexibleSegment); }
bool IsTakeOff(const API_Guid& c) { return IsKind(c, HostApp::MepKind::TakeOff); }

Result<RoutingElement> RoutingElement::Get(const UniqueID& id)
{
    GSErrCode err = NoError;
    const MepRecord* r = Read(id, "ACAPI::MEP::RoutingElement::Get", err);
    if (r == nullptr)
        return Result<RoutingElement>::Error(err);
    if (r->kind != HostApp::MepKind::Route)
        return Result<RoutingElement>::Error(APIERR_BADELEMENTTYPE);
    RoutingElement out;
    out.offset_ = r->offset;
    out.path_ = r->path;
    // Each segment GUID is paired with the token, so the ids can go straight into
    // RoutingSegment::Get.
    for (const API_Guid& s : r->segments)
        out.segments_.emplace_back(s, kToken);
    return out;
}

Result<RoutingSegment> RoutingSegment::Get(const UniqueID& id)
{
    HostApp::RequireMainThread("ACAPI::MEP::RoutingSegment::Get");
    if (const GSErrCode err = HostApp::Store::FailureFor("ACAPI::MEP::RoutingSegment::Get", id.guid))
        return Result<RoutingSegment>::Error(err);
    // Segments are not in gMep.elements, so Read can't serve them and its checks are repeated here
    // against the width map.
    auto it = gMep.segmentWidths.find(id.guid);
    if (id.token != kToken || it == gMep.segmentWidths.end())
        return Result<RoutingSegment>::Error(APIERR_BADID);
    RoutingSegment out;
    out.width_ = it->second;
    return out;
}

Result<Element> Element::Get(const UniqueID& id)
{
    GSErrCode err = NoError;
    // The kind is not checked: a route added by AddRoute is read as well, with a default anchor.
    const MepRecord* r = Read(id, "ACAPI::MEP::Element::Get", err);
    if (r == nullptr)
        return Result<Element>::Error(err);
    Element out;
    out.anchor_ = r->anchor;
    return out;
}

}  // namespace ACAPI::MEP

namespace HostApp {

API_ElemType MepType(MepSystem system, MepKind kind)
{
    API_ElemType type(API_ExternalElemID);
    type.classID.time_low = kClassBase + (static_cast<UInt32>(system) << 4) + static_cast<UInt32>(kind);
    type.classID.time_mid = 0x4d45;
    return type;
}

std::string MepTypeName(const API_ElemType& type)
{
    int system = 0, kind = 0;
    if (type.typeID != API_ExternalElemID || !Decode(type.classID, system, kind) || system > 3)
        return std::string();
    static const char* const kSystems[] = {"", "Duct ", "Pipe ", "Cable Carrier "};
    static const char* const kKinds[] = {"Route",     "Fitting",   "Branch",           "Terminal",
                                         "Accessory", "Equipment", "Flexible Segment", "Take-Off"};
    // MepKind::Other is 8, one past the eight names, and ends here with an empty string. System 0
    // has an empty prefix, so its kind stands alone, as in "Equipment".
    if (kind >= static_cast<int>(std::size(kKinds)))
        return std::string();
    return std::string(kSystems[system]) + kKinds[kind];
}

API_Guid AddRoute(ElementSpec spec, MepSystem system, const std::vector<API_Coord3D>& path,
                  const std::vector<double>& widths, double offsetFromHomeStory)
{
    spec.type = MepType(system, MepKind::Route);
    if (!spec.box && !path.empty()) {
        // Half the widest section and 5 cm of insulation and flanges around it.
        const double half = (widths.empty() ? 0.0 : *std::max_element(widths.begin(), widths.end()) / 2) + 0.05;
        // Starts as a point at path[0], not at the origin, which would otherwise be drawn into the
        // box. With widths 0.4 and 0.2, half is 0.25, and a path from (0, 0, 3) to (5, 0, 3) gives
        // x from -0.25 to 5.25 and z from 2.75 to 3.25.
        API_Box3D box{path[0].x, path[0].y, path[0].z, path[0].x, path[0].y, path[0].z};
        for (const API_Coord3D& p : path) {
            box.xMin = std::min(box.xMin, p.x - half);
            box.yMin = std::min(box.yMin, p.y - half);
            box.zMin = std::min(box.zMin, p.z - half);
            box.xMax = std::max(box.xMax, p.x + half);
            box.yMax = std::max(box.yMax, p.y + half);
            box.zMax = std::max(box.zMax, p.z + half);
        }
        spec.box = box;
    }
    const API_Guid guid = AddElement(spec);
    MepRecord r;
    r.kind = MepKind::Route;
    r.path = path;
    r.offset = offsetFromHomeStory;
    for (double w : widths) {
        // A segment GUID is the route's GUID with a marker and the low 24 bits of the counter
        // written over it, lowest byte first: counter 0x0102 gives 0x02, 0x01 and 0x00.
        API_Guid s = guid;
        s.time_hi_and_version = 0x5300;  // "S"
        s.clock_seq_low = static_cast<UInt8>(gMep.nextSegment);
        s.node[0] = static_cast<UInt8>(gMep.nextSegment >> 8);
        s.node[1] = static_cast<UInt8>(gMep.nextSegment >> 16);
        ++gMep.nextSegment;
        gMep.segmentWidths[s] = w;
        r.segments.push_back(s);
    }
    gMep.elements[guid] = std::move(r);
    return guid;
}

API_Guid AddMepElement(ElementSpec spec, MepSystem system, MepKind kind, const API_Coord3D& anchor)
{
    spec.type = MepType(system, kind);
    // A box given in spec wins; otherwise it is a cube of 0.4 m centred on the anchor.
    if (!spec.box)
        spec.box =
            API_Box3D{anchor.x - 0.2, anchor.y - 0.2, anchor.z - 0.2, anchor.x + 0.2, anchor.y + 0.2, anchor.z + 0.2};
    const API_Guid guid = AddElement(spec);
    MepRecord r;
    r.kind = kind;
    r.anchor = anchor;
    gMep.elements[guid] = std::move(r);
    return guid;
}

std::vector<API_Guid> RouteSegments(const API_Guid& route)
{
    auto it = gMep.elements.find(route);
    return it == gMep.elements.end() ? std::vector<API_Guid>() : it->second.segments;
}

void SetRoutePath(const API_Guid& route, const std::vector<API_Coord3D>& path)
{
    auto it = gMep.elements.find(route);
    // An unknown route is ignored. Segments and their widths stay as they were, even if the new
    // path has another number of points.
    if (it != gMep.elements.end())
        it->second.path = path;
}

}  // namespace HostApp
