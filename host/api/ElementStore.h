#pragma once
// The project's drawn elements as the host keeps them: headers with their
// drawing-order index, bounds, polygon memos with arcs, the host's filter bit,
// groups, and the element calls that read and change them.
#include <optional>
#include <string>
#include <vector>

#include "api/Elements.h"

struct API_Coord3D {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

struct API_Box3D {
    double xMin = 0.0;
    double yMin = 0.0;
    double zMin = 0.0;
    double xMax = 0.0;
    double yMax = 0.0;
    double zMax = 0.0;
};

using API_AttributeIndex = Int32;
using API_ElemFilterFlags = GSFlags;

// Memo parts asked of ACAPI_Element_GetMemo.
constexpr UInt64 APIMemoMask_Polygon = 0x0000000000000001;

// Element masks: a field marked in the mask record is one the call writes.
#define ACAPI_ELEMENT_MASK_CLEAR(rec) std::memset(static_cast<void*>(&(rec)), 0, sizeof(rec))
#define ACAPI_ELEMENT_MASK_SET(rec, type, field)                                                                       \
    std::memset(&(reinterpret_cast<type*>(&(rec))->field), 0xFF, sizeof(reinterpret_cast<type*>(&(rec))->field))

// Fills element->header from the element whose header.guid is set.
GSErrCode ACAPI_Element_Get(API_Element* element, UInt64 mask = 0);
GSErrCode ACAPI_Element_GetHeader(API_Elem_Head* elementHead, UInt64 mask = 0);
// Writes the fields marked in `mask` (only the header's layer is supported);
// only inside an undoable command.
GSErrCode ACAPI_Element_Change(API_Element* element, const API_Element* mask, const API_ElementMemo* memo,
                               UInt64 memoMask, bool withDel);
GSErrCode ACAPI_Element_CalcBounds(const API_Elem_Head* elementHead, API_Box3D* box3D);
// The polygon of slabs, roofs, meshes, zones and fills: coords and pends
// 1-based with entry 0 unused (pends[0] == 0), each contour closed by repeating
// its first vertex; parcs when the polygon has arcs. Dispose of the handles.
GSErrCode ACAPI_Element_GetMemo(const API_Guid& guid, API_ElementMemo* memo, UInt64 mask = APIMemoMask_Polygon);
// True when the element passes the filter flags.
bool ACAPI_Element_Filter(const API_Guid& guid, API_ElemFilterFlags filterBits,
                          API_ElemVariationID variationID = APIVarId_Generic,
                          const API_Guid& renovationFilterGuid = APINULLGuid);
GSErrCode ACAPI_Element_GetElemTypeName(const API_ElemType& type, GS::UniString& elemName);

namespace HostApp {

// An element to put into the project.
struct ElementSpec {
    API_Guid guid{};  // null: one is made
    API_ElemType type;
    Int32 layer = 1;
    Int16 story = 0;
    std::optional<Int32> drwIndex;  // default: by type
    bool passesFilter = true;       // the answer to ACAPI_Element_Filter
    bool onFloorPlan = true;        // listed in its story's floor plan
    std::optional<API_Box3D> box;   // default: from the polygon or the MEP path
    // The polygon memo as the host hands it out (entry 0 included).
    std::vector<API_Coord> coords;
    std::vector<Int32> pends;
    std::vector<API_PolyArc> arcs;
    Int32 group = 0;  // elements of one group (not 0) are selected and ordered together
};

// A memo of closed contours (first the outline, then holes), each vertex once;
// `arcs` index those vertices 0-based per contour (contour, edge from vertex i, angle).
struct ContourArc {
    int contour = 0;
    int vertex = 0;
    double angle = 0.0;
};
void SetPolygon(ElementSpec& spec, const std::vector<std::vector<API_Coord>>& contours,
                const std::vector<ContourArc>& arcs = {});

API_Guid AddElement(const ElementSpec& spec);
// A guid made of a number, for readable tests.
API_Guid NumberedGuid(UInt32 number);
std::size_t ElementCount();
// The element's header as the host holds it now; nullopt when unknown.
std::optional<API_Elem_Head> ElementHead(const API_Guid& guid);
std::optional<API_Box3D> ElementBox(const API_Guid& guid);
void SetDrawIndex(const API_Guid& guid, Int32 drwIndex);
// The story index the header gives (the element stays in its views).
void SetHeaderStory(const API_Guid& guid, Int16 story);
// The name ACAPI_Element_GetElemTypeName gives for the type (none: it fails).
void SetElemTypeName(const API_ElemType& type, const std::string& name);
void SuspendGroups(bool suspended);
bool GroupsSuspended();
// How many times the add-on called a host function of the element store.
int CallCount(const std::string& call);

}  // namespace HostApp
