/*
 * Turns a parsed DXF file and its mesh plan into the scene the previews draw, in two stages.
 * FillScene copies points, lines and heights and triangulates into the caller's surface; TrimScene
 * then picks the triangles to show from that surface, and can run again with other settings
 * without a new triangulation. Its indices refer to the vertices FillScene copied, so both calls
 * must get the same surface. MakeSurveyScene runs the whole path from a file name.
 */
#include "trv/SceneBuild.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

#include "trv/MeshBuild.h"

namespace Trv::DialogArt {

namespace {

constexpr double kHalfPi = 1.57079632679489661923;

ScenePoint ToScene(const MeshPoint& p) { return {p.x, p.y, p.z, p.layerIndex}; }

// Counts up before returning, so the first value is 1 and 0 stays free; the atomic keeps values
// distinct across threads.
std::uint64_t NextRevision()
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

}  // namespace

void ClearScene(PreviewScene& scene)
{
    // The three swapped vectors hand their capacity to the next rebuild; everything else, revision
    // included, falls back to its default.
    PreviewScene cleared;
    cleared.points.swap(scene.points);
    cleared.vertices.swap(scene.vertices);
    cleared.triangles.swap(scene.triangles);
    cleared.points.clear();
    cleared.vertices.clear();
    cleared.triangles.clear();
    scene = std::move(cleared);
}

void FillScene(const DxfParser& parser, const MeshPlan& plan, PreviewScene& scene, Terrain::Surface& surface)
{
    ClearScene(scene);
    scene.valid = true;
    for (const std::string& name : parser.layers) {
        scene.layerColors.push_back(parser.LayerColor(name));
        scene.layerNames.push_back(name);
    }

    std::size_t total = plan.singles.size();
    for (const auto& line : plan.ridgeLines)
        total += line.size();
    scene.points.reserve(total);
    // The hull reads the single points in place; only the lines' points are
    // gathered in front of them.
    std::vector<MeshPoint> ridgePoints;
    ridgePoints.reserve(total - plan.singles.size());
    scene.ridgeLines.reserve(plan.ridgeLines.size());
    for (const auto& line : plan.ridgeLines) {
        std::vector<ScenePoint> sceneLine;
        sceneLine.reserve(line.size());
        for (const MeshPoint& p : line) {
            sceneLine.push_back(ToScene(p));
            // A position shared by two lines is entered twice, so points can outnumber
            // uniqueCount.
            scene.points.push_back(ToScene(p));
            ridgePoints.push_back(p);
        }
        scene.ridgeLines.push_back(std::move(sceneLine));
    }
    for (const MeshPoint& p : plan.singles)
        scene.points.push_back(ToScene(p));
    scene.dropped.reserve(plan.dropped.size());
    for (const MeshPoint& p : plan.dropped)
        scene.dropped.push_back(ToScene(p));

    // The hull's indices count the ridge points first and then the singles, so scene.points must
    // be filled in that same order.
    scene.hull = MeshBuilder::ConvexHull2D(ridgePoints, plan.singles);

    // The triangulation keeps every distinct position of the same points,
    // compared exactly, whether or not it can triangulate them.
    surface = Terrain::Triangulate(plan);
    scene.uniqueCount = static_cast<int>(surface.vertices.size());
    scene.vertices.reserve(surface.vertices.size());
    for (const MeshPoint& v : surface.vertices)
        scene.vertices.push_back(ToScene(v));

    // A turn of 0 gives north (0, 1), a quarter turn (-1, 0).
    scene.northX = std::cos(plan.turn + kHalfPi);
    scene.northY = std::sin(plan.turn + kHalfPi);

    // With a shift of 400 and an offset of 5, zShift is 395 and plan height 12 reads as 407.
    scene.zShift = (plan.shifted ? plan.shift.z : 0.0) - plan.offset.z;
    if (!scene.points.empty()) {
        double low = scene.points[0].z, high = low;
        for (const ScenePoint& p : scene.points) {
            low = std::min(low, p.z);
            high = std::max(high, p.z);
        }
        scene.zMin = scene.zShift + low;
        scene.zMax = scene.zShift + high;
    }
    scene.revision = NextRevision();
}

void TrimScene(const Terrain::Surface& surface, const Terrain::TrimSettings& settings, Terrain::Outline& outline,
               PreviewScene& scene)
{
    outline = Terrain::Trim(surface, settings);
    scene.triangles.clear();
    const std::size_t count = surface.triangles.size() / 3;
    scene.triangles.reserve(surface.triangles.size());
    for (std::size_t t = 0; t < count; ++t) {
        // Triangles beyond the end of keep stay, so an empty list keeps them all.
        if (t < outline.keep.size() && outline.keep[t] == 0)
            continue;
        scene.triangles.insert(scene.triangles.end(), surface.triangles.begin() + static_cast<long>(3 * t),
                               surface.triangles.begin() + static_cast<long>(3 * t + 3));
    }
    scene.ring = outline.ring;
    scene.trimmed = outline.trimmed;
    // A hull of 200 with 150 left gives 0.25; the area test avoids dividing by zero.
    scene.trimmedShare = outline.trimmed && outline.hullArea > 0.0 ? 1.0 - outline.area / outline.hullArea : 0.0;
    scene.revision = NextRevision();
}

void MakeSurveyScene(const std::string& dxfPath, const std::vector<std::string>& ridgeLayers, SurveyScene& out)
{
    out.loaded = out.parser.Parse(dxfPath);
    // Reset before the early return, so a failed parse leaves nothing of the previous survey.
    out.params = MeshBuildParams();
    out.plan = MeshPlan();
    out.surface = Terrain::Surface();
    out.outline = Terrain::Outline();
    out.scene = PreviewScene();
    if (!out.loaded)
        return;
    out.params.activeLayers = out.parser.layers;
    out.params.ridgeLayers = ridgeLayers;
    out.params.dropOutliers = true;
    out.params.boundsFromFile = true;
    // Must precede Plan, which receives these bounds through params.
    MeshBuilder::FileZBounds(out.parser.entities, false, out.params.zLow, out.params.zHigh);
    out.params.placement = kPlaceAutomatic;
    out.params.trim = true;
    out.plan = MeshBuilder::Plan(out.parser.entities, out.params);
    FillScene(out.parser, out.plan, out.scene, out.surface);
    Terrain::TrimSettings settings;
    settings.enabled = out.params.trim;
    settings.maxEdge = out.params.maxEdge;
    settings.minAngle = out.params.minAngle;
    TrimScene(out.surface, settings, out.outline, out.scene);
}

}  // namespace Trv::DialogArt
