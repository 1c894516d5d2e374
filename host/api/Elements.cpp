/*
 * Creates mesh elements from a record and its memo, and holds the project's tool defaults, stories
 * and layers. A caller takes the defaults, fills in the polygon, heights and level lines, and
 * calls create inside an undoable command. CreateMesh then checks everything and copies the data
 * into a record of its own, which is added to the project only when no check has failed. These
 * meshes live in gProject, apart from the store behind the other element calls, which asks this
 * code only for the known layers.
 */
#include "api/Elements.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "api/Undo.h"
#include "api/UndoScope.h"
#include "app/Host.h"
#include "app/Restart.h"

namespace {

// The starting values give a new project one story and one layer, so a mesh on story 0 can be
// created without any setup.
struct ElementState {
    std::map<Int32, API_Element> defaults;  // by element type id
    std::vector<HostApp::MeshRecord> meshes;
    std::vector<HostApp::Story> stories{{0, 0.0, "Ground Floor"}};
    Int16 activeStory = 0;
    std::map<Int32, std::string> layers{{1, "Archicad Layer"}};
    // Not turned back by a rollback, so an undone mesh's guid is not given out again.
    UInt32 nextGuid = 1;
};

// The open project's elements, tool defaults, stories and layers; scenarios
// change them through the HostApp controls below.
ElementState gProject;
// Assigning a fresh state brings back the starting story and layer as well as dropping the meshes.
const bool gRestartable = HostApp::AtRestart([] { gProject = {}; });

API_Element MeshDefaults()
{
    API_Element e;
    e.header.type = API_MeshID;
    e.header.layer = 1;
    e.header.floorInd = 0;
    e.mesh.level = 0.0;
    e.mesh.skirt = APIMeshSkirt_Full;
    e.mesh.skirtLevel = 100;
    e.mesh.relativeStory = 0;
    e.mesh.levelLinked = 1;
    return e;
}

// Mesh defaults are made on first request and kept; other types have defaults only after
// SetElementDefaults. The pointer stays valid when more types are added, as map entries do not
// move.
const API_Element* DefaultsOf(API_ElemTypeID type)
{
    auto it = gProject.defaults.find(type);
    if (it != gProject.defaults.end())
        return &it->second;
    if (type == API_MeshID)
        return &gProject.defaults.emplace(type, MeshDefaults()).first->second;
    return nullptr;
}

// Checks that a handle is big enough before it is read. The count is 64-bit so that the byte size
// cannot overflow: two Int32 entries need 8 bytes. A null handle fails even for a count of 0.
template <class T> bool Holds(T** handle, Int64 count)
{
    return handle != nullptr && count >= 0 &&
           BMGetHandleSize(reinterpret_cast<GSHandle>(handle)) >= count * static_cast<Int64>(sizeof(T));
}

// Gives -1, 0 or 1, so products of signs can be compared without overflow or rounding.
int Sign(double v) { return (v > 0) - (v < 0); }

// Positive when p lies left of the line from a to b, negative when right, 0 when on it. For a
// (0,0), b (2,0) and p (1,3) it gives 6.
double Cross(const API_Coord& a, const API_Coord& b, const API_Coord& p)
{
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// Both ends belong to the segment. The comparison is exact, with no tolerance.
bool OnSegment(const API_Coord& a, const API_Coord& b, const API_Coord& p)
{
    return Cross(a, b, p) == 0 && p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
           p.y <= std::max(a.y, b.y);
}

// The host's polygon check: finite, no repeated vertex, non-zero area and no
// edge crossing or touching another. Rings beyond kFullCheck vertices get the
// cheap checks only, to keep huge outlines fast in the stand-in.
constexpr size_t kFullCheck = 6000;

// Expects the ring without its closing vertex; the modulo below supplies the closing edge.
bool ValidRing(const std::vector<API_Coord>& ring)
{
    const size_t n = ring.size();
    if (n < 3)
        return false;
    double area = 0;
    for (size_t i = 0; i < n; ++i) {
        const API_Coord& a = ring[i];
        const API_Coord& b = ring[(i + 1) % n];
        // Catches a vertex equal to the next one, including last and first. Repeats further apart
        // are left to the touching tests below.
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || (a.x == b.x && a.y == b.y))
            return false;
        // Sums to twice the signed area. Only zero matters, so either direction of the ring is
        // accepted.
        area += a.x * b.y - b.x * a.y;
    }
    if (area == 0 || n > kFullCheck)
        return area != 0;
    for (size_t i = 0; i < n; ++i) {
        const API_Coord& a = ring[i];
        const API_Coord& b = ring[(i + 1) % n];
        // Starting after i takes each pair of edges once, still about 18 million pairs at the
        // 6000-vertex limit.
        for (size_t j = i + 1; j < n; ++j) {
            const API_Coord& c = ring[j];
            const API_Coord& d = ring[(j + 1) % n];
            // The last edge also meets the first one, at vertex 0.
            const bool adjacent = j == i + 1 || (i == 0 && j == n - 1);
            if (adjacent) {
                // Neighbours may only share their common vertex.
                const API_Coord& far = j == i + 1 ? d : c;
                const API_Coord& shared = j == i + 1 ? b : a;
                const API_Coord& other = j == i + 1 ? a : b;
                // Rejects an edge that folds back over its neighbour, as in (0,0), (4,0), (2,0).
                // Going straight on, as in (0,0), (2,0), (4,0), is allowed.
                if (Cross(other, shared, far) == 0 && OnSegment(other, shared, far))
                    return false;
                // The same fold when the second edge is the longer one, as in (2,0), (4,0), (0,0).
                if (Cross(shared, far, other) == 0 && OnSegment(shared, far, other))
                    return false;
                continue;
            }
            // A true crossing: each edge has the other's ends strictly on opposite sides.
            if (Sign(Cross(a, b, c)) * Sign(Cross(a, b, d)) < 0 && Sign(Cross(c, d, a)) * Sign(Cross(c, d, b)) < 0)
                return false;
            // A cross product of 0 escapes the test above, so ends lying on the other edge, and
            // overlaps along one line, are found here.
            if (OnSegment(a, b, c) || OnSegment(a, b, d) || OnSegment(c, d, a) || OnSegment(c, d, b))
                return false;
        }
    }
    return true;
}

// Runs every check before writing to out, so a refused mesh leaves it untouched. The guid is left
// to the caller.
GSErrCode CreateMesh(const API_Element& element, const API_ElementMemo& memo, HostApp::MeshRecord& out)
{
    const API_MeshType& m = element.mesh;
    const Int32 nc = m.poly.nCoords;
    // nCoords includes the closing vertex, so a triangle has 4. Holes and arcs are refused.
    if (nc < 4 || m.poly.nSubPolys != 1 || m.poly.nArcs != 0)
        return APIERR_BADPOLY;
    // One entry more than nc, because entry 0 is unused. This must come before the reads below,
    // which trust these sizes.
    if (!Holds(memo.coords, Int64{nc} + 1) || !Holds(memo.pends, 2) || !Holds(memo.meshPolyZ, Int64{nc} + 1))
        return APIERR_BADPARS;
    if ((*memo.pends)[1] != nc)
        return APIERR_BADPOLY;
    const API_Coord* c = *memo.coords;
    if (c[nc].x != c[1].x || c[nc].y != c[1].y)
        return APIERR_BADPOLY;
    // Entries 1 to nc - 1: the closing vertex is left out, or ValidRing would see it as a repeat.
    std::vector<API_Coord> ring(c + 1, c + nc);
    if (!ValidRing(ring))
        return APIERR_BADPOLY;
    for (Int32 i = 1; i <= nc; ++i)
        if (!std::isfinite((*memo.meshPolyZ)[i]))
            return APIERR_BADPARS;

    const Int32 lines = m.levelLines.nSubLines, points = m.levelLines.nCoords;
    // Level lines and their points must be both present or both absent.
    if (lines < 0 || points < 0 || (lines == 0) != (points == 0))
        return APIERR_BADPARS;
    if (lines > 0) {
        if (!Holds(memo.meshLevelCoords, points) || !Holds(memo.meshLevelEnds, lines))
            return APIERR_BADPARS;
        const Int32* ends = *memo.meshLevelEnds;
        Int32 from = 0;
        for (Int32 k = 0; k < lines; ++k) {
            // Each end is the index just past a line's last point, counted from 0. With 5 points,
            // ends 3 and 5 give lines of 3 and 2 points; an end that does not grow would mean an
            // empty line.
            if (ends[k] <= from || ends[k] > points)
                return APIERR_BADPARS;
            from = ends[k];
        }
        // Every point must belong to a line: ends 3 and 4 with 5 points are refused.
        if (from != points)
            return APIERR_BADPARS;
        out.levelLines.Assign({*memo.meshLevelCoords, *memo.meshLevelCoords + points}, {ends, ends + lines});
    }
    // The record drops the unused entry 0 but keeps the closing vertex, and the heights follow the
    // same numbering.
    out.polygon.assign(c + 1, c + nc + 1);
    out.heights.assign(*memo.meshPolyZ + 1, *memo.meshPolyZ + nc + 1);
    out.mesh = m;
    out.layer = element.header.layer;
    out.floorInd = element.header.floorInd;
    return NoError;
}

}  // namespace

// The caller sets the type in the header first; it chooses the defaults that then replace the
// whole record.
GSErrCode ACAPI_Element_GetDefaults(API_Element* element, API_ElementMemo* memo)
{
    HostApp::RequireMainThread("ACAPI_Element_GetDefaults");
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_Element_GetDefaults"))
        return err;
    if (element == nullptr)
        return APIERR_BADPARS;
    const API_Element* defaults = DefaultsOf(element->header.type.typeID);
    if (defaults == nullptr)
        return APIERR_BADELEMENTTYPE;
    *element = *defaults;
    // Old handles in the memo are overwritten, not freed.
    if (memo != nullptr)
        *memo = API_ElementMemo{};
    return NoError;
}

GSErrCode ACAPI_Element_Create(API_Element* element, API_ElementMemo* memo)
{
    HostApp::RequireMainThread("ACAPI_Element_Create");
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_Element_Create"))
        return err;
    if (element == nullptr || memo == nullptr)
        return APIERR_BADPARS;
    if (!HostApp::InUndoableCommand())
        return APIERR_NEEDSUNDOSCOPE;
    if (element->header.type.typeID != API_MeshID)
        return APIERR_BADELEMENTTYPE;
    const bool storyKnown = std::any_of(gProject.stories.begin(), gProject.stories.end(),
                                        [&](const HostApp::Story& s) { return s.index == element->header.floorInd; });
    if (!storyKnown)
        return APIERR_BADINDEX;
    // Filled apart from the project, so a refused mesh leaves nothing to undo.
    HostApp::MeshRecord record;
    if (const GSErrCode err = CreateMesh(*element, *memo, record))
        return err;
    // Numbered only after the checks, so a refused mesh uses up no guid.
    record.guid.time_low = gProject.nextGuid++;
    record.guid.time_mid = 0x4d45;  // "ME"
    element->header.guid = record.guid;
    const API_Guid guid = record.guid;
    // Built before the record is moved into the list. The closing vertex is not counted: a
    // triangle is journalled with 3 vertices.
    const std::string journal = "ACAPI_Element_Create Mesh " + std::to_string(record.polygon.size() - 1) +
                                " vertices " + std::to_string(record.levelLines.size()) + " level lines";
    gProject.meshes.push_back(std::move(record));
    // Finds the mesh by guid, since its place in the list may have changed by the time of the
    // rollback.
    HostApp::OnRollback([guid] {
        auto& meshes = gProject.meshes;
        meshes.erase(std::remove_if(meshes.begin(), meshes.end(),
                                    [&](const HostApp::MeshRecord& r) { return r.guid == guid; }),
                     meshes.end());
    });
    HostApp::AddJournal(journal);
    return NoError;
}

// Also used on a partly filled memo, when ACAPI_Element_GetMemo fails half-way, so the handles
// need not all be set.
GSErrCode ACAPI_DisposeElemMemoHdls(API_ElementMemo* memo)
{
    if (memo == nullptr)
        return APIERR_BADPARS;
    BMKillHandle(reinterpret_cast<GSHandle*>(&memo->coords));
    BMKillHandle(reinterpret_cast<GSHandle*>(&memo->pends));
    BMKillHandle(reinterpret_cast<GSHandle*>(&memo->parcs));
    BMKillHandle(reinterpret_cast<GSHandle*>(&memo->meshPolyZ));
    BMKillHandle(reinterpret_cast<GSHandle*>(&memo->meshLevelCoords));
    BMKillHandle(reinterpret_cast<GSHandle*>(&memo->meshLevelEnds));
    return NoError;
}

GSErrCode ACAPI_ProjectSetting_GetStorySettings(API_StoryInfo* storyInfo, UInt32 /*mask*/)
{
    HostApp::RequireMainThread("ACAPI_ProjectSetting_GetStorySettings");
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_ProjectSetting_GetStorySettings"))
        return err;
    if (storyInfo == nullptr)
        return APIERR_BADPARS;
    *storyInfo = API_StoryInfo{};
    const auto& stories = gProject.stories;
    // No stories is a success with a null data handle.
    if (stories.empty())
        return NoError;
    // Cleared memory gives the fields not set below a defined value. The handle passes to the
    // caller, who must free it.
    GSHandle data = BMAllocateHandle(static_cast<GSSize>(stories.size() * sizeof(API_StoryType)), ALLOCATE_CLEAR, 0);
    if (data == nullptr)
        return APIERR_MEMFULL;
    API_StoryType* out = reinterpret_cast<API_StoryType*>(*data);
    for (size_t i = 0; i < stories.size(); ++i) {
        out[i].index = stories[i].index;
        out[i].level = stories[i].level;
        // Cuts a name that is too long and still ends it with a zero.
        std::snprintf(out[i].name, sizeof out[i].name, "%s", stories[i].name.c_str());
    }
    storyInfo->firstStory = stories.front().index;
    storyInfo->lastStory = stories.back().index;
    storyInfo->actStory = gProject.activeStory;
    storyInfo->data = reinterpret_cast<API_StoryType**>(data);
    return NoError;
}

GSErrCode ACAPI_Attribute_Get(API_Attribute* attribute)
{
    HostApp::RequireMainThread("ACAPI_Attribute_Get");
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_Attribute_Get"))
        return err;
    if (attribute == nullptr)
        return APIERR_BADPARS;
    // Only layers can be asked for; the index selects one and its name is written into the same
    // header.
    if (attribute->header.typeID != API_LayerID)
        return APIERR_BADID;
    auto it = gProject.layers.find(attribute->header.index);
    if (it == gProject.layers.end())
        return APIERR_BADINDEX;
    std::snprintf(attribute->header.name, sizeof attribute->header.name, "%s", it->second.c_str());
    return NoError;
}

namespace HostApp {

// A copy, so later creations and rollbacks do not show in it.
std::vector<MeshRecord> Meshes() { return gProject.meshes; }

// Replaces the type's defaults, and makes ACAPI_Element_GetDefaults succeed for types other than
// meshes.
void SetElementDefaults(const API_Element& element) { gProject.defaults[element.header.type.typeID] = element; }

// Give the stories in index order, since the settings call reports the first and last entries as
// the range. The active index is stored as given.
void SetStories(const std::vector<Story>& stories, Int16 active)
{
    gProject.stories = stories;
    gProject.activeStory = active;
}

// Adds the layer, or renames it when the index is in use.
void SetLayer(Int32 index, const std::string& name) { gProject.layers[index] = name; }

// ACAPI_Element_Change looks here for valid layer indices, so a layer must be set before elements
// can move to it.
std::map<Int32, std::string> Layers() { return gProject.layers; }

std::vector<Story> Stories() { return gProject.stories; }

Int16 ActiveStory() { return gProject.activeStory; }

}  // namespace HostApp
