/*
 * Answers the element calls from one in-memory project: a vector of elements, a map from guid to
 * vector index, and views that list elements by that index. AddElement fills them; the calls then
 * find an element by guid and copy data out or change its stored header. Calls that return an
 * error code for one element count themselves, refuse null arguments and let an injected failure
 * win before the lookup. A layer change also registers its own rollback. Adding an element to a
 * plan or changing its index only marks views dirty, so sorting waits for the next walk.
 */
#include "api/ElementStore.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "api/ElementStoreData.h"
#include "api/MEP.h"
#include "api/Undo.h"
#include "api/UndoScope.h"
#include "app/Host.h"
#include "app/Restart.h"

namespace HostApp::Store {

Data& TheData()
{
    // Built on first use, so initialisers in other source files can reach the store whatever order
    // they run in.
    static Data data;
    return data;
}
// The constant exists for its initialiser, which registers the reset while the program loads.
const bool gRestartable = HostApp::AtRestart([] { TheData() = {}; });

// The pointer goes into the elements vector, so AddElement can invalidate it when the vector
// grows. Keep the guid or the index across such calls, not the pointer.
Element* Find(const API_Guid& guid)
{
    Data& d = TheData();
    auto it = d.byGuid.find(guid);
    return it == d.byGuid.end() ? nullptr : &d.elements[it->second];
}

// Callers count before checking their arguments, so refused and failed calls are included in
// CallCount.
void Count(const char* call) { ++TheData().calls[call]; }

// The guid is turned into text only when a failure is armed for the call, which keeps the usual
// path cheap.
GSErrCode FailureFor(const char* call, const API_Guid& guid)
{
    return HostApp::FailureArmed(call) ? HostApp::InjectedFailure(call, APIGuidToString(guid).ToUtf8()) : NoError;
}

namespace {

// Turns the index round: 1 becomes level 14 (top) and 14 becomes level 1. Anything outside 1 to 14
// gives 0 and sorts below all levels.
int SortLevel(Int32 drwIndex) { return drwIndex >= 1 && drwIndex <= 14 ? 15 - drwIndex : 0; }

}  // namespace

// A strict ordering, as sorting needs: level decides first, then seq. A fill with index 13 (level
// 2) lies below a wall with index 9 (level 6) even if the fill was added later.
bool DrawsBelow(const Element& a, const Element& b)
{
    const int la = SortLevel(a.head.drwIndex), lb = SortLevel(b.head.drwIndex);
    return la != lb ? la < lb : a.seq < b.seq;
}

// The index must be a valid place in the elements vector. Members come back in vector order, not
// draw order, and include the element itself; the whole vector is scanned on each call.
std::vector<UInt32> WithGroup(UInt32 index)
{
    Data& d = TheData();
    const Int32 group = d.elements[index].group;
    if (group == 0 || d.groupsSuspended)
        return {index};
    std::vector<UInt32> out;
    for (UInt32 i = 0; i < d.elements.size(); ++i)
        if (d.elements[i].group == group)
            out.push_back(i);
    return out;
}

}  // namespace HostApp::Store

namespace {

using HostApp::Store::Element;

// Default drawing-order index by type: fills lowest, then zones, floors,
// structure, openings and objects, MEP, drafting, annotation, markers on top.
Int32 DefaultDrwIndex(API_ElemTypeID type)
{
    // Types not listed below keep level 7, which becomes index 8.
    int level = 7;
    switch (type) {
    case API_HatchID:
        level = 2;
        break;
    case API_ZoneID:
        level = 3;
        break;
    case API_SlabID:
    case API_RoofID:
    case API_MeshID:
    case API_ShellID:
    case API_MorphID:
        level = 4;
        break;
    case API_WallID:
    case API_ColumnID:
    case API_BeamID:
    case API_CurtainWallID:
    case API_StairID:
    case API_RailingID:
        level = 6;
        break;
    case API_ExternalElemID:
        level = 8;
        break;
    case API_LineID:
    case API_PolyLineID:
    case API_ArcID:
    case API_CircleID:
    case API_SplineID:
    case API_PictureID:
        level = 10;
        break;
    case API_HotspotID:
        level = 11;
        break;
    case API_DimensionID:
    case API_RadialDimensionID:
    case API_LevelDimensionID:
    case API_AngleDimensionID:
        level = 12;
        break;
    case API_TextID:
    case API_LabelID:
        level = 13;
        break;
    case API_CutPlaneID:
    case API_CameraID:
    case API_DetailID:
    case API_ElevationID:
    case API_InteriorElevationID:
    case API_WorksheetID:
    case API_ChangeMarkerID:
        level = 14;
        break;
    default:
        break;
    }
    // The inverse of SortLevel: a wall's level 6 is stored as index 9, and SortLevel(9) gives 6
    // again.
    return 15 - level;
}

std::string GuidText(const API_Guid& guid) { return APIGuidToString(guid).ToUtf8(); }

// Spans the vertices in x and y and leaves z at 0. A list with no vertex after the unused entry 0
// gives the zero box.
API_Box3D BoxOf(const std::vector<API_Coord>& coords)
{
    API_Box3D box;
    if (coords.size() < 2)
        return box;
    box.xMin = box.yMin = std::numeric_limits<double>::max();
    // lowest() is needed here because min() of a double is the smallest positive value, which
    // would spoil boxes at negative coordinates.
    box.xMax = box.yMax = std::numeric_limits<double>::lowest();
    // Starts at 1: entry 0 is filler at the origin and would stretch the box to it.
    for (size_t i = 1; i < coords.size(); ++i) {
        box.xMin = std::min(box.xMin, coords[i].x);
        box.yMin = std::min(box.yMin, coords[i].y);
        box.xMax = std::max(box.xMax, coords[i].x);
        box.yMax = std::max(box.yMax, coords[i].y);
    }
    return box;
}

// Copies the items into a new handle that the caller owns. An error already in err makes it do
// nothing, so calls can be chained and checked once at the end; an empty list gives null without
// an error.
template <class T> T** HandleOf(const std::vector<T>& items, GSErrCode& err)
{
    if (items.empty() || err != NoError)
        return nullptr;
    GSHandle h = BMAllocateHandle(static_cast<GSSize>(items.size() * sizeof(T)), 0, 0);
    if (h == nullptr) {
        err = APIERR_MEMFULL;
        return nullptr;
    }
    std::memcpy(*h, items.data(), items.size() * sizeof(T));
    return reinterpret_cast<T**>(h);
}

}  // namespace

GSErrCode ACAPI_Element_Get(API_Element* element, UInt64 /*mask*/)
{
    HostApp::RequireMainThread("ACAPI_Element_Get");
    HostApp::Store::Count("ACAPI_Element_Get");
    if (element == nullptr)
        return APIERR_BADPARS;
    // Follows the null check because it reads the guid from the caller's record.
    if (const GSErrCode err = HostApp::Store::FailureFor("ACAPI_Element_Get", element->header.guid))
        return err;
    const Element* e = HostApp::Store::Find(element->header.guid);
    if (e == nullptr)
        return APIERR_BADID;
    *element = API_Element{};
    // Only the header is filled; the rest of the record has just been reset to its defaults.
    element->header = e->head;
    return NoError;
}

GSErrCode ACAPI_Element_GetHeader(API_Elem_Head* elementHead, UInt64 /*mask*/)
{
    HostApp::RequireMainThread("ACAPI_Element_GetHeader");
    HostApp::Store::Count("ACAPI_Element_GetHeader");
    if (elementHead == nullptr)
        return APIERR_BADPARS;
    if (const GSErrCode err = HostApp::Store::FailureFor("ACAPI_Element_GetHeader", elementHead->guid))
        return err;
    const Element* e = HostApp::Store::Find(elementHead->guid);
    if (e == nullptr)
        return APIERR_BADID;
    *elementHead = e->head;
    return NoError;
}

GSErrCode ACAPI_Element_Change(API_Element* element, const API_Element* mask, const API_ElementMemo* memo,
                               UInt64 memoMask, bool withDel)
{
    HostApp::RequireMainThread("ACAPI_Element_Change");
    HostApp::Store::Count("ACAPI_Element_Change");
    // A memo is tolerated as long as memoMask is 0, since nothing of it is then asked for.
    if (element == nullptr || mask == nullptr || withDel || (memo != nullptr && memoMask != 0))
        return APIERR_BADPARS;
    if (const GSErrCode err = HostApp::Store::FailureFor("ACAPI_Element_Change", element->header.guid))
        return err;
    if (!HostApp::InUndoableCommand())
        return APIERR_NEEDSUNDOSCOPE;
    Element* e = HostApp::Store::Find(element->header.guid);
    if (e == nullptr)
        return APIERR_BADID;
    // The stand-in changes layers only: any other marked field is refused.
    API_Element layerOnly;
    // Zeroing the raw bytes also clears any padding, which the memcmp below compares too. Callers
    // must build their mask with the same macros, or an equal-looking mask can be refused.
    ACAPI_ELEMENT_MASK_CLEAR(layerOnly);
    ACAPI_ELEMENT_MASK_SET(layerOnly, API_Elem_Head, layer);
    // Equality is required both ways, so a mask with nothing marked is refused as well.
    if (std::memcmp(&layerOnly, mask, sizeof layerOnly) != 0)
        return APIERR_NOTSUPPORTED;
    const Int32 layer = element->header.layer;
    if (HostApp::Layers().count(layer) == 0)
        return APIERR_BADINDEX;
    // Taken before the write, because the rollback needs the old layer: after a change from 1 to 3
    // it puts back 1.
    const Int32 before = e->head.layer;
    const API_Guid guid = e->head.guid;
    e->head.layer = layer;
    // Captures the guid and looks the element up again, since a pointer kept until rollback could
    // dangle once the vector has grown.
    HostApp::OnRollback([guid, before] {
        if (Element* back = HostApp::Store::Find(guid))
            back->head.layer = before;
    });
    HostApp::AddJournal("ACAPI_Element_Change " + GuidText(guid) + " layer " + std::to_string(layer));
    return NoError;
}

GSErrCode ACAPI_Element_CalcBounds(const API_Elem_Head* elementHead, API_Box3D* box3D)
{
    HostApp::RequireMainThread("ACAPI_Element_CalcBounds");
    HostApp::Store::Count("ACAPI_Element_CalcBounds");
    if (elementHead == nullptr || box3D == nullptr)
        return APIERR_BADPARS;
    if (const GSErrCode err = HostApp::Store::FailureFor("ACAPI_Element_CalcBounds", elementHead->guid))
        return err;
    const Element* e = HostApp::Store::Find(elementHead->guid);
    // The caller must fill in the type as well as the guid; a type that differs from the stored
    // one counts as an unknown element.
    if (e == nullptr || !(e->head.type == elementHead->type))
        return APIERR_BADID;
    *box3D = e->box;
    return NoError;
}

// Resets the memo before anything can fail, so after an error it holds no handles. Old handles are
// overwritten, not freed: dispose of a used memo before passing it in again.
GSErrCode ACAPI_Element_GetMemo(const API_Guid& guid, API_ElementMemo* memo, UInt64 mask)
{
    HostApp::RequireMainThread("ACAPI_Element_GetMemo");
    HostApp::Store::Count("ACAPI_Element_GetMemo");
    if (memo == nullptr)
        return APIERR_BADPARS;
    *memo = API_ElementMemo{};
    if (const GSErrCode err = HostApp::Store::FailureFor("ACAPI_Element_GetMemo", guid))
        return err;
    const Element* e = HostApp::Store::Find(guid);
    if (e == nullptr)
        return APIERR_BADID;
    // Having no polygon, or not asking for it, is a success with null handles, so callers must
    // test the handles as well as the result.
    if ((mask & APIMemoMask_Polygon) == 0 || !e->hasPolygon)
        return NoError;
    GSErrCode err = NoError;
    memo->coords = HandleOf(e->coords, err);
    memo->pends = HandleOf(e->pends, err);
    memo->parcs = HandleOf(e->arcs, err);
    // Releases the handles made before the failing one, leaving the caller nothing to clean up.
    if (err != NoError)
        ACAPI_DisposeElemMemoHdls(memo);
    return err;
}

// An unknown guid does not pass. The answer is the one given when the element was added, whichever
// flags are asked.
bool ACAPI_Element_Filter(const API_Guid& guid, API_ElemFilterFlags /*filterBits*/, API_ElemVariationID,
                          const API_Guid&)
{
    HostApp::RequireMainThread("ACAPI_Element_Filter");
    const Element* e = HostApp::Store::Find(guid);
    return e != nullptr && e->passesFilter;
}

GSErrCode ACAPI_Element_GetElemTypeName(const API_ElemType& type, GS::UniString& elemName)
{
    HostApp::RequireMainThread("ACAPI_Element_GetElemTypeName");
    HostApp::Store::Count("ACAPI_Element_GetElemTypeName");
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_Element_GetElemTypeName"))
        return err;
    // Searched in the order the names were set; the first entry for a type wins, and set names go
    // before the MEP names.
    for (const auto& [known, name] : HostApp::Store::TheData().typeNames)
        if (known == type) {
            elemName = GS::UniString(name);
            return NoError;
        }
    const std::string mepName = HostApp::MepTypeName(type);
    // An empty name means the type is not a known MEP type either.
    if (mepName.empty())
        return APIERR_BADELEMENTTYPE;
    elemName = GS::UniString(mepName);
    return NoError;
}

namespace HostApp {

// Builds the host's 1-based layout. A four-vertex outline takes entries 1 to 5 with its closing
// vertex, so pends[1] is 5; a triangular hole then takes 6 to 9 and pends[2] is 9.
void SetPolygon(ElementSpec& spec, const std::vector<std::vector<API_Coord>>& contours,
                const std::vector<ContourArc>& arcs)
{
    spec.coords.assign(1, API_Coord{});
    spec.pends.assign(1, 0);
    std::vector<Int32> firsts;
    for (const auto& contour : contours) {
        // Remembers where the contour starts, to turn the arcs' per-contour vertex numbers into
        // memo indices.
        firsts.push_back(static_cast<Int32>(spec.coords.size()));
        spec.coords.insert(spec.coords.end(), contour.begin(), contour.end());
        if (!contour.empty())
            spec.coords.push_back(contour.front());
        spec.pends.push_back(static_cast<Int32>(spec.coords.size()) - 1);
    }
    spec.arcs.clear();
    for (const ContourArc& a : arcs) {
        // With a hole starting at 6, an arc from its vertex 2 runs from 8 to 9, the closing
        // vertex. An unknown contour makes at() throw; the vertex number itself is not checked.
        const Int32 beg = firsts.at(a.contour) + a.vertex;
        spec.arcs.push_back({beg, beg + 1, a.angle});
    }
}

// The same number gives the same guid. The fixed fields keep it from being null even for 0, and
// time_mid sets it apart from the guids of created meshes.
API_Guid NumberedGuid(UInt32 number)
{
    API_Guid g;
    g.time_low = number;
    g.time_mid = 0x454c;  // "EL"
    g.time_hi_and_version = 0x4000;
    g.clock_seq_hi_and_reserved = 0x80;
    return g;
}

API_Guid AddElement(const ElementSpec& spec)
{
    Store::Data& d = Store::TheData();
    Element e;
    e.head.type = spec.type;
    e.head.guid = IsNullGuid(spec.guid) ? NumberedGuid(static_cast<UInt32>(d.elements.size() + 1)) : spec.guid;
    e.head.layer = spec.layer;
    e.head.floorInd = spec.story;
    e.defaultDrwIndex = DefaultDrwIndex(spec.type.typeID);
    e.head.drwIndex = spec.drwIndex.value_or(e.defaultDrwIndex);
    // A new element gets the highest seq so far and lands on top of its level; creation keeps that
    // place for the default order.
    e.seq = e.creation = ++d.topSeq;
    e.passesFilter = spec.passesFilter;
    e.hasPolygon = !spec.coords.empty() || !spec.pends.empty();
    e.coords = spec.coords;
    e.pends = spec.pends;
    e.arcs = spec.arcs;
    e.box = spec.box ? *spec.box : BoxOf(spec.coords);
    e.group = spec.group;
    // Taken before push_back, when the size is still the new element's index.
    const UInt32 index = static_cast<UInt32>(d.elements.size());
    d.byGuid[e.head.guid] = index;
    d.elements.push_back(std::move(e));
    if (spec.onFloorPlan) {
        Store::View& plan = Store::FloorPlanOf(spec.story);
        plan.order.push_back(index);
        // The index was appended at the end, which need not be its place by level, so the plan
        // must be sorted before it is walked.
        plan.dirty = true;
    }
    // Reads from the vector because e has been moved from.
    return d.elements[index].head.guid;
}

std::size_t ElementCount() { return Store::TheData().elements.size(); }

// Hands out a copy, which stays valid when elements are added but does not follow later changes.
std::optional<API_Elem_Head> ElementHead(const API_Guid& guid)
{
    const Element* e = Store::Find(guid);
    return e ? std::optional<API_Elem_Head>(e->head) : std::nullopt;
}

std::optional<API_Box3D> ElementBox(const API_Guid& guid)
{
    const Element* e = Store::Find(guid);
    return e ? std::optional<API_Box3D>(e->box) : std::nullopt;
}

void SetHeaderStory(const API_Guid& guid, Int16 story)
{
    if (Element* e = Store::Find(guid))
        e->head.floorInd = story;
}

void SetDrawIndex(const API_Guid& guid, Int32 drwIndex)
{
    if (Element* e = Store::Find(guid)) {
        e->head.drwIndex = drwIndex;
        // The index is part of the sorting key, and the element may be listed in several views.
        Store::MarkAllDirty();
    }
}

void SetElemTypeName(const API_ElemType& type, const std::string& name)
{
    Store::TheData().typeNames.emplace_back(type, name);
}

// Group numbers stay stored; while suspended, WithGroup returns just the element asked for.
void SuspendGroups(bool suspended) { Store::TheData().groupsSuspended = suspended; }
bool GroupsSuspended() { return Store::TheData().groupsSuspended; }

int CallCount(const std::string& call)
{
    const auto& calls = Store::TheData().calls;
    // Uses find, so asking about a call that was never made adds no entry.
    auto it = calls.find(call);
    return it == calls.end() ? 0 : it->second;
}

}  // namespace HostApp
