/*
 * Reads the current view's draw order from the host, turns it into a numbered stack and runs the
 * host's order commands. WalkStack is the one loop over the host's order. ReadListed gathers what
 * it visits into a shared buffer, bottom first, and StackOf reverses that into items with the top
 * at 1. GetInfo walks on its own, since it needs only counts. ComputeAbove and ComputeBelow read a
 * fresh stack and cut it at the selection's outermost positions.
 */
#include "lmn/DrawOrderUtils.h"

#include <algorithm>
#include <vector>

#include "gs/HashTable.h"
#include "lmn/MepTypes.h"

namespace Lmn::DrawOrderUtils {

namespace {

// What the host's draw-order walk and element filter are asked for; the
// values are the host's.
constexpr API_ElemFilterFlags kWalkFilter = 0x3406;
constexpr API_ElemFilterFlags kListedFilter = 32;

struct FixedName {
    API_ElemTypeID id;
    const char* name;
};

// ElemTypeName looks here before it asks the host, so a type with one of these ids gets this name
// whatever the host would call it.
constexpr FixedName kFixedNames[] = {
    {API_WallID, "Wall"},
    {API_ColumnID, "Column"},
    {API_BeamID, "Beam"},
    {API_WindowID, "Window"},
    {API_DoorID, "Door"},
    {API_ObjectID, "Object"},
    {API_LampID, "Lamp"},
    {API_SlabID, "Slab"},
    {API_RoofID, "Roof"},
    {API_MeshID, "Mesh"},
    {API_DimensionID, "Dimension"},
    {API_RadialDimensionID, "Radial Dimension"},
    {API_LevelDimensionID, "Level Dimension"},
    {API_AngleDimensionID, "Angle Dimension"},
    {API_TextID, "Text"},
    {API_LabelID, "Label"},
    {API_ZoneID, "Zone"},
    {API_HatchID, "Fill"},
    {API_LineID, "Line"},
    {API_PolyLineID, "Polyline"},
    {API_ArcID, "Arc"},
    {API_CircleID, "Circle"},
    {API_SplineID, "Spline"},
    {API_HotspotID, "Hotspot"},
    {API_CutPlaneID, "Section"},
    {API_CameraID, "Camera"},
    {API_PictureID, "Picture"},
    {API_DetailID, "Detail"},
    {API_ElevationID, "Elevation"},
    {API_InteriorElevationID, "Interior Elevation"},
    {API_WorksheetID, "Worksheet"},
    {API_CurtainWallID, "Curtain Wall"},
    {API_ShellID, "Shell"},
    {API_MorphID, "Morph"},
    {API_ChangeMarkerID, "Change Marker"},
    {API_StairID, "Stair"},
    {API_RailingID, "Railing"},
    {API_OpeningID, "Opening"},
};

// The fixed names as host strings, made once; null for ids outside the table.
const GS::UniString* FixedNameOf(API_ElemTypeID id)
{
    // The vector is never changed once built, so the pointers handed out from it stay valid.
    static const auto table = [] {
        std::vector<std::pair<Int32, GS::UniString>> t;
        for (const FixedName& f : kFixedNames)
            t.emplace_back(f.id, GS::UniString(f.name));
        return t;
    }();
    for (const auto& [known, name] : table)
        if (known == id)
            return &name;
    return nullptr;
}

// Names the host gave for types outside the table, kept for the run.
GS::HashTable<API_ElemType, GS::UniString>& TypeNameCache()
{
    // Keyed by the whole type rather than by its typeID alone, unlike the fixed table.
    static GS::HashTable<API_ElemType, GS::UniString> cache;
    return cache;
}

bool Listed(const API_Elem_Head& head)
{
    // Only texts and objects are put to the host's filter; other types count as listed without a
    // call per element.
    if (head.type.typeID != API_TextID && head.type.typeID != API_ObjectID)
        return true;
    return ACAPI_Element_Filter(head.guid, kListedFilter, APIVarId_Generic, APINULLGuid);
}

// Walks the current view's draw order bottom first, calling `visit` for each
// element that the stack lists; false when the walk could not start.
template <class Visit> bool WalkStack(Visit&& visit)
{
    if (ACAPI_DrawOrder_DrawOrderInit() != NoError)
        return false;
    API_Elem_Head head{};
    // Any result but NoError ends the walk, and the elements visited until then stand.
    while (ACAPI_DrawOrder_DrawOrderGetNext(kWalkFilter, &head) == NoError)
        if (Listed(head))
            visit(head);
    // Closes what a successful init opened; the early return above skips it because nothing was
    // opened.
    ACAPI_DrawOrder_DrawOrderTerm();
    return true;
}

// What the stack keeps of one walked element.
struct ListedElement {
    API_Guid guid;
    API_ElemType type;
};

// The elements of the last walk, kept between reads: a read of a large view
// then fills memory it has touched before instead of fresh pages.
std::vector<ListedElement>& WalkBuffer()
{
    // GetStack and ReadStackIfChanged share this buffer, so its contents last only until the next
    // read.
    static std::vector<ListedElement> buffer;
    return buffer;
}

// The listed elements of the current view, bottom first; none when the walk
// could not start.
void ReadListed(std::vector<ListedElement>& listed)
{
    // Clearing first means a walk that cannot start leaves an empty list, not the previous view's
    // elements. The capacity stays.
    listed.clear();
    WalkStack([&](const API_Elem_Head& head) { listed.push_back({head.guid, head.type}); });
}

// The stack of walked elements: the top first, numbered from 1.
GS::Array<StackItem> StackOf(const std::vector<ListedElement>& listed)
{
    // Neighbours in the draw order are mostly of one type: a run is named
    // once. Types are first named bottom up, in the order the walk met them,
    // so the host is asked about new types in that order.
    const API_ElemType* namedType = nullptr;
    // The names returned here are dropped: the loop runs only to fill the cache in walk order, and
    // the loop below then finds them there.
    for (const ListedElement& element : listed) {
        if (namedType == nullptr || !(*namedType == element.type)) {
            ElemTypeName(element.type);
            namedType = &element.type;
        }
    }
    GS::Array<StackItem> stack;
    // After the first loop this points at the topmost element's type. Without the reset the second
    // loop, which begins at that element, would take its run as named and leave the name empty.
    namedType = nullptr;
    GS::UniString name;
    int position = 0;
    for (auto it = listed.rbegin(); it != listed.rend(); ++it) {
        if (namedType == nullptr || !(*namedType == it->type)) {
            name = ElemTypeName(it->type);
            namedType = &it->type;
        }
        StackItem item;
        item.guid = it->guid;
        item.type = it->type;
        item.typeName = name;
        // Elements A, B, C in walk order become C at 1, B at 2 and A at 3.
        item.position = ++position;
        stack.Push(std::move(item));
    }
    return stack;
}

}  // namespace

GS::Array<StackItem> GetStack()
{
    std::vector<ListedElement>& listed = WalkBuffer();
    ReadListed(listed);
    return StackOf(listed);
}

bool ReadStackIfChanged(const GS::Array<StackItem>& shown, GS::Array<StackItem>& stack)
{
    std::vector<ListedElement>& listed = WalkBuffer();
    ReadListed(listed);
    const std::size_t n = listed.size();
    // The sizes are compared first, which keeps the index into `shown` within its bounds.
    bool same = n == shown.GetSize();
    // The two lists run in opposite directions: with n = 3, shown[0] is held against listed[2].
    // Only GUIDs count, so a changed type or name in an unchanged order is no difference.
    for (std::size_t i = 0; same && i < n; ++i)
        same = listed[n - 1 - i].guid == shown[static_cast<USize>(i)].guid;
    if (same)
        return false;
    // Items and names are built only now, so an unchanged order costs one walk and the comparison.
    stack = StackOf(listed);
    return true;
}

ElementInfo GetInfo(const API_Guid& guid)
{
    ElementInfo info;
    API_Element element{};
    element.header.guid = guid;
    if (ACAPI_Element_Get(&element, 0) != NoError)
        return info;
    info.drawIndex = static_cast<Int8>(element.header.drwIndex);
    info.type = element.header.type;
    info.typeName = ElemTypeName(element.header.type);
    // Set before the walk: when the walk cannot start, the info is still valid, with position and
    // count at 0.
    info.valid = true;
    int count = 0, metAt = 0;
    if (WalkStack([&](const API_Elem_Head& head) {
            ++count;
            if (head.guid == guid)
                metAt = count;
        })) {
        info.count = count;
        // The walk counts from the bottom and positions from the top: the second of five elements
        // met is at 5 - 2 + 1 = 4. A metAt of 0 means the walk never met the element.
        info.position = metAt == 0 ? 0 : count - metAt + 1;
    }
    return info;
}

GS::UniString ElemTypeName(const API_ElemType& type)
{
    if (const GS::UniString* fixed = FixedNameOf(type.typeID))
        return *fixed;
    auto& cache = TypeNameCache();
    if (const GS::UniString* cached = cache.GetPtr(type))
        return *cached;
    GS::UniString name;
    // Routes of systems 1 to 3 are named here; for another system the name stays empty and the
    // host is asked below.
    if (MepTypes::IsRoute(type)) {
        switch (MepTypes::SystemOf(type)) {
        case 1:
            name = "Duct";
            break;
        case 2:
            name = "Pipe";
            break;
        case 3:
            name = "Cable Carrier";
            break;
        default:
            break;
        }
    }
    if (name.IsEmpty() && (ACAPI_Element_GetElemTypeName(type, name) != NoError || name.IsEmpty()))
        name = "Element";
    // The fallback is kept too, so a type is not asked about again until ForgetTypeNames clears
    // the cache.
    cache.Put(type, name);
    return name;
}

void ForgetTypeNames() { TypeNameCache().Clear(); }

int StackLevel(const API_Guid& guid)
{
    API_Elem_Head head{};
    head.guid = guid;
    if (ACAPI_Element_GetHeader(&head, 0) != NoError)
        return 0;
    // Turns the scale round: index 1 gives level 14 and index 14 gives level 1. An index outside 1
    // to 14 gives 0.
    return head.drwIndex >= 1 && head.drwIndex <= 14 ? 15 - head.drwIndex : 0;
}

GSErrCode ExecuteDrawOrderCmd(const GS::Array<API_Guid>& guids, API_ToolCmdID command, const GS::UniString& undoName)
{
    // Returns before the undoable command is opened, so an empty list leaves no undo step.
    if (guids.IsEmpty())
        return NoError;
    return ACAPI_CallUndoableCommand(undoName,
                                     [&]() -> GSErrCode { return ACAPI_Grouping_Tool(guids, command, nullptr); });
}

// This and the four functions below differ only in the tool command and the undo name.
GSErrCode BringToFront(const GS::Array<API_Guid>& guids)
{
    return ExecuteDrawOrderCmd(guids, APITool_BringToFront, "Bring to Front");
}

GSErrCode SendToBack(const GS::Array<API_Guid>& guids)
{
    return ExecuteDrawOrderCmd(guids, APITool_SendToBack, "Send to Back");
}

GSErrCode BringForward(const GS::Array<API_Guid>& guids)
{
    return ExecuteDrawOrderCmd(guids, APITool_BringForward, "Bring Forward");
}

GSErrCode SendBackward(const GS::Array<API_Guid>& guids)
{
    return ExecuteDrawOrderCmd(guids, APITool_SendBackward, "Send Backward");
}

GSErrCode ResetOrder(const GS::Array<API_Guid>& guids)
{
    return ExecuteDrawOrderCmd(guids, APITool_ResetOrder, "Reset Default Order");
}

void GetSelectionMinMaxPos(const GS::Array<StackItem>& stack, const GS::Array<API_Guid>& selected, int& minPos,
                           int& maxPos)
{
    // Positions start at 1, so 0 can stand for "none met yet" in the loop below.
    minPos = maxPos = 0;
    if (stack.IsEmpty() || selected.IsEmpty())
        return;
    // A hash set lets one pass over the stack do, instead of a search through the selection for
    // each item.
    GS::HashSet<API_Guid> chosen;
    chosen.EnsureCapacity(selected.GetSize());
    for (const API_Guid& guid : selected)
        chosen.Add(guid);
    for (const StackItem& item : stack) {
        if (!chosen.Contains(item.guid))
            continue;
        if (minPos == 0 || item.position < minPos)
            minPos = item.position;
        maxPos = std::max(maxPos, item.position);
    }
}

// Returns what lies above the topmost selected element: with positions 3 and 7 selected, those at
// 1 and 2. Elements between selected ones are left out.
GS::Array<API_Guid> ComputeAbove(const GS::Array<API_Guid>& selected)
{
    GS::Array<API_Guid> result;
    if (selected.IsEmpty())
        return result;
    const GS::Array<StackItem> stack = GetStack();
    int minPos = 0, maxPos = 0;
    GetSelectionMinMaxPos(stack, selected, minPos, maxPos);
    if (minPos > 1)
        for (const StackItem& item : stack)
            if (item.position < minPos)
                result.Push(item.guid);
    return result;
}

GS::Array<API_Guid> ComputeBelow(const GS::Array<API_Guid>& selected)
{
    GS::Array<API_Guid> result;
    if (selected.IsEmpty())
        return result;
    const GS::Array<StackItem> stack = GetStack();
    int minPos = 0, maxPos = 0;
    GetSelectionMinMaxPos(stack, selected, minPos, maxPos);
    // A maxPos of 0 means that nothing selected is in the stack; without this test every position
    // would pass as greater and the whole stack would be returned.
    if (maxPos != 0 && maxPos < static_cast<int>(stack.GetSize()))
        for (const StackItem& item : stack)
            if (item.position > maxPos)
                result.Push(item.guid);
    return result;
}

GSErrCode SelectOnly(const GS::Array<API_Guid>& guids)
{
    // Select is called below with `true`, which adds to the selection, so the old one has to go
    // first.
    ACAPI_Selection_DeselectAll();
    if (guids.IsEmpty())
        return NoError;
    GS::Array<API_Neig> neigs;
    for (const API_Guid& guid : guids) {
        API_Neig neig;
        // An element that the host makes no neig for is left out; if none remains, the selection
        // stays empty and the result is NoError.
        if (ACAPI_Selection_SetSelectedElementNeig(&guid, &neig) == NoError)
            neigs.Push(neig);
    }
    return neigs.IsEmpty() ? NoError : ACAPI_Selection_Select(neigs, true);
}

}  // namespace Lmn::DrawOrderUtils
