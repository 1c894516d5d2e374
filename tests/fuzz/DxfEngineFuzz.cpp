// The DXF reader and the engine behind it: plan, triangulate, trim.
#include <cstddef>
#include <cstdint>

#include "MemoryFile.h"
#include "trv/DxfParser.h"
#include "trv/MeshPlan.h"
#include "trv/Surface.h"
#include "trv/Trim.h"

// Each stage runs only on what the one before accepted: a failed parse or a plan with a nonzero
// error ends the input early.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    // Must outlive Parse, since the path names a descriptor that the destructor closes.
    const kxvfuzz::MemoryFile file(data, size);
    Trv::DxfParser parser;
    if (!parser.Parse(file.Path()))
        return 0;
    Trv::MeshBuildParams params;
    params.activeLayers = parser.layers;
    // The first layer found also serves as a ridge layer; front() needs a non-empty list.
    if (!parser.layers.empty())
        params.ridgeLayers.push_back(parser.layers.front());
    params.trim = true;
    const Trv::MeshPlan plan = Trv::MeshBuilder::Plan(parser.entities, params);
    if (plan.error != 0)
        return 0;
    const Trv::Terrain::Surface surface = Trv::Terrain::Triangulate(plan);
    Trv::Terrain::TrimSettings trim;
    trim.enabled = true;
    trim.minAngle = 10;
    (void)Trv::Terrain::Trim(surface, trim);
    return 0;
}
