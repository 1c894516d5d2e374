#pragma once
// Reader of survey drawings in the text form of DXF. One forward pass over
// group-code/value line pairs; coordinates stay exactly as written in the file
// (file units, untransformed) and names keep their bytes (no code page).
// Each point is stored once (allPoints); an entity's points view its run there
// and names are shared (see DxfPoints.h and DxfName.h), so entities copied out
// of a parser stay valid while that parser, or a copy of it, is not parsed
// again, cleared or destroyed.
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "trv/DxfName.h"
#include "trv/DxfPoints.h"

namespace Trv {

// Insert is a block reference's insertion point (shown as a Symbol).
enum class DxfEntityType : int { Point = 0, Line = 1, Polyline = 2, Insert = 3 };

struct DxfEntity {
    DxfEntityType type = DxfEntityType::Point;
    int layerIndex = -1;  // index into DxfParser::layers, -1 for an empty layer
    DxfName layer;
    // One point for Point and Insert, two for Line, two or more for Polyline;
    // a closed polyline ends with a copy of its first point.
    DxfPoints points;
};

class DxfParser {
public:
    // Entities in the order they end in the file.
    std::vector<DxfEntity> entities;
    // Every point of every entity, in the same order (closing copies included).
    DxfPointArray allPoints;
    // Distinct non-empty layer names of the stored entities, by first use.
    std::vector<std::string> layers;
    // One pair per named record of the file's layer table, duplicates included.
    std::vector<std::pair<std::string, int>> layerColors;
    // The file ends inside its ENTITIES section, with neither the section's
    // end nor an EOF after it: the record there is left out (a polyline keeps
    // its whole vertices), and entities that followed it are missing.
    bool cutShort = false;
    // The file ends, without an EOF, before it reached an ENTITIES section.
    bool cutBeforeEntities = false;
    // Points left out because a coordinate or height given for them is not
    // wholly a number ("nan", "2600020,5", trailing junk, empty) or is out of
    // range: read as 0, they would stand where the file did not put them. A
    // line goes whole (both ends count); a polyline keeps its other vertices.
    // Colour numbers and flags still read as 0 when they are no number.
    std::size_t leftOutPoints = 0;
    // The file's line (from 1) of the first such value; 0 when none.
    std::size_t firstLeftOutLine = 0;

    // Empties the parser and reads the file. False only when the file cannot
    // be opened or does not fit in memory (the parser is then empty); a read
    // error midway keeps what was read so far.
    bool Parse(const std::string& path);
    void Clear();
    // -1 for an empty name; otherwise the name's index, appended when new.
    int AddLayer(const std::string& name);
    // The first listed colour of the layer; 7 when the layer is not listed.
    int LayerColor(const std::string& name) const;
    // Entities on the layer per type: Point, Line, Polyline, Insert.
    std::array<int, 4> CountEntities(const std::string& name) const;

    struct NameStore;  // the kept layer names, filled by Parse

private:
    // The layer names the entities and points point into, shared by copies.
    std::shared_ptr<const NameStore> names_;
};

// Copy without leading and trailing space, tab, LF and CR.
std::string Trim(const std::string& text);
// Base-10 integer at the start of the text; 0 when there is none or it does
// not fit in 32 bits. Independent of the process locale.
int ToInt(const std::string& text);
// Decimal number at the start of the text (point as separator); 0 when there
// is none or it is out of range. Independent of the process locale.
double ToDouble(const std::string& text);

}  // namespace Trv
