#pragma once
// Elements of the project as the add-on creates them: the element record with
// its Mesh part, the memo of polygon and level-line handles, the tools'
// defaults, stories and layer attributes. Only what the add-on uses is here.
#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "api/APIdefs_Base.h"
#include "gs/BM.h"

struct API_Coord {
    double x = 0.0;
    double y = 0.0;
};

struct API_Polygon {
    Int32 nCoords = 0;  // vertices, the closing repetition included
    Int32 nSubPolys = 0;
    Int32 nArcs = 0;
};

struct API_MeshLevel {
    Int32 nSubLines = 0;  // level lines
    Int32 nCoords = 0;    // level-line points of all of them
};

struct API_MeshLevelCoord {
    API_Coord c;
    double z = 0.0;
    UInt32 vertexID = 0;
};

// Skirt kinds of a Mesh.
enum API_MeshSkirtType : UInt8 {
    APIMeshSkirt_Full = 0,
    APIMeshSkirt_SurfaceAndSides = 1,
    APIMeshSkirt_SurfaceOnly = 2,
};

struct API_MeshType {
    double level = 0.0;  // base level relative to the home story
    UInt8 skirt = APIMeshSkirt_Full;
    Int16 skirtLevel = 0;     // skirt depth in centimetres below the base
    Int16 relativeStory = 0;  // base level measured from another story
    UInt8 levelLinked = 0;    // base level follows that story
    API_Polygon poly;
    API_MeshLevel levelLines;
};

// The element record: its head and, for a Mesh, the Mesh part.
struct API_Element {
    API_Elem_Head header;
    API_MeshType mesh;
};

// One arc of a polygon: the edge from vertex begIndex to endIndex bends by
// arcAngle radians (positive counter-clockwise).
struct API_PolyArc {
    Int32 begIndex = 0;
    Int32 endIndex = 0;
    double arcAngle = 0.0;
};

// Per-element data in handles (1-based polygon arrays: entry 0 is unused).
struct API_ElementMemo {
    API_Coord** coords = nullptr;
    Int32** pends = nullptr;
    API_PolyArc** parcs = nullptr;
    double** meshPolyZ = nullptr;
    API_MeshLevelCoord** meshLevelCoords = nullptr;
    Int32** meshLevelEnds = nullptr;
};

// The tool defaults of the element's type (header.type).
GSErrCode ACAPI_Element_GetDefaults(API_Element* element, API_ElementMemo* memo);
// Creates the element on its home story; only inside an undoable command.
GSErrCode ACAPI_Element_Create(API_Element* element, API_ElementMemo* memo);
// Releases every handle of the memo and nulls it.
GSErrCode ACAPI_DisposeElemMemoHdls(API_ElementMemo* memo);

// ---- stories --------------------------------------------------------------
struct API_StoryType {
    Int16 index = 0;
    double level = 0.0;
    char name[64] = {};
};

struct API_StoryInfo {
    Int16 firstStory = 0;
    Int16 lastStory = 0;
    Int16 actStory = 0;
    API_StoryType** data = nullptr;  // lastStory - firstStory + 1 entries; the caller kills it
};

GSErrCode ACAPI_ProjectSetting_GetStorySettings(API_StoryInfo* storyInfo, UInt32 mask = 0);

// ---- attributes ------------------------------------------------------------
enum API_AttrTypeID : Int32 { API_ZombieAttrID = 0, API_LayerID = 1, API_LayerCombID = 6 };

struct API_AttributeHeader {
    API_AttrTypeID typeID = API_ZombieAttrID;
    Int32 index = 0;
    char name[256] = {};                        // UTF-8
    GS::UniString* uniStringNamePtr = nullptr;  // the Unicode name, when the host gives one
};

struct API_Attribute {
    API_AttributeHeader header;
};

// Fills the attribute named by header.typeID and header.index.
GSErrCode ACAPI_Attribute_Get(API_Attribute* attribute);

// ---- scenario controls and records of the stand-in ---------------------------
namespace HostApp {

// A Mesh's level lines kept as the memo hands them: the points of every line
// in one array and where each line ends, as a survey's Mesh has a million.
class MeshLevelLines {
public:
    using Line = std::span<const API_MeshLevelCoord>;

    class Iterator {
    public:
        Iterator(const MeshLevelLines& lines, size_t k) : lines_(&lines), k_(k) { }
        Line operator*() const { return (*lines_)[k_]; }
        Iterator& operator++()
        {
            ++k_;
            return *this;
        }
        bool operator==(const Iterator& other) const { return k_ == other.k_; }

    private:
        const MeshLevelLines* lines_;
        size_t k_;
    };

    // `ends` holds each line's end in `coords`, ascending.
    void Assign(std::vector<API_MeshLevelCoord> coords, std::vector<Int32> ends)
    {
        coords_ = std::move(coords);
        ends_ = std::move(ends);
    }
    size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    Line operator[](size_t k) const
    {
        const size_t from = k == 0 ? 0 : static_cast<size_t>(ends_[k - 1]);
        return Line(coords_).subspan(from, static_cast<size_t>(ends_[k]) - from);
    }
    Iterator begin() const { return {*this, 0}; }
    Iterator end() const { return {*this, ends_.size()}; }

private:
    std::vector<API_MeshLevelCoord> coords_;
    std::vector<Int32> ends_;
};

// A created Mesh as the project keeps it.
struct MeshRecord {
    API_Guid guid;
    Int32 layer = 0;
    Int16 floorInd = 0;
    API_MeshType mesh;
    std::vector<API_Coord> polygon;  // without entry 0, closing vertex included
    std::vector<double> heights;     // one per polygon vertex
    MeshLevelLines levelLines;
};

std::vector<MeshRecord> Meshes();
void SetElementDefaults(const API_Element& element);  // for element.header.type
struct Story {
    Int16 index = 0;
    double level = 0.0;
    std::string name;
};
// Stories from the first index up; `active` is the active story's index.
void SetStories(const std::vector<Story>& stories, Int16 active);
void SetLayer(Int32 index, const std::string& name);
// The layers by index, and the active story's index.
std::map<Int32, std::string> Layers();
std::vector<Story> Stories();
Int16 ActiveStory();

}  // namespace HostApp
