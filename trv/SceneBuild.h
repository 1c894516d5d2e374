#pragma once
// Filling the previews' scene from the engine: the plan's points and lines,
// their hull, the triangulation and the trimmed outline. The import dialog
// calls FillScene and TrimScene on every change; MakeSurveyScene runs the
// whole chain (read, plan, triangulate, trim) for one file with every layer.
#include <string>
#include <vector>

#include "trv/DxfParser.h"
#include "trv/MeshPlan.h"
#include "trv/PreviewScene.h"
#include "trv/Surface.h"
#include "trv/Trim.h"

namespace Trv::DialogArt {

// Empties scene as a default one, but keeps the memory of its point, vertex
// and triangle lists, which every change refills at about the same size.
void ClearScene(PreviewScene& scene);

// Puts the parser's layers and the plan's points, lines and removed points
// into scene, with their hull, distinct count, north and heights, and
// triangulates the plan into surface. The scene is emptied first and marked
// valid; the kept triangles and the outline come from TrimScene.
void FillScene(const DxfParser& parser, const MeshPlan& plan, PreviewScene& scene, Terrain::Surface& surface);

// Trims surface into outline and copies the kept triangles, the ring, the
// trimmed flag and the share trimmed away into scene.
void TrimScene(const Terrain::Surface& surface, const Terrain::TrimSettings& settings, Terrain::Outline& outline,
               PreviewScene& scene);

// One survey read, planned and trimmed as the import dialog would show it.
struct SurveyScene {
    bool loaded = false;  // false: the file could not be read
    DxfParser parser;
    MeshBuildParams params;
    MeshPlan plan;
    Terrain::Surface surface;
    Terrain::Outline outline;
    PreviewScene scene;
};

// Every layer on, the given ridge layers, the file's height fences with the
// outlier filter, Automatic placement and automatic bay trimming.
void MakeSurveyScene(const std::string& dxfPath, const std::vector<std::string>& ridgeLayers, SurveyScene& out);

}  // namespace Trv::DialogArt
