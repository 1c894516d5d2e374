#pragma once
// What the import dialog's two previews draw (the scene, rebuilt on every
// change), the user's view of it (zoom, centring, turn, mode, lit layer,
// origin picking), how plan coordinates map to each view's points and back,
// and the hit tests that find what lies under the pointer.
//
// Plan coordinates are metres, x east, y north, z up, as the engine placed
// the survey. View coordinates are points of the item's client area, origin
// top left, y down. Every function here is pure.
#include <cstdint>
#include <string>
#include <vector>

namespace Trv::DialogArt {

// A layer or list index that names nothing.
constexpr int kNoIndex = -1;

struct ScenePoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    int layerIndex = kNoIndex;  // among the parser's layers
};

struct PreviewScene {
    bool valid = false;               // a file is loaded and this is its data
    std::vector<ScenePoint> points;   // ridge-line points, then single points
    std::vector<ScenePoint> dropped;  // removed by the Z filters
    std::vector<int> hull;            // indices into points, convex hull in order
    std::vector<std::vector<ScenePoint>> ridgeLines;
    std::vector<ScenePoint> vertices;  // the triangulation's vertices
    std::vector<int> triangles;        // kept after trimming, three vertex indices each
    std::vector<int> ring;             // outline of the kept triangles, vertex indices
    bool trimmed = false;
    double trimmedShare = 0.0;            // share of the hull area trimmed away
    std::vector<int> layerColors;         // DXF colour index of every parser layer
    std::vector<std::string> layerNames;  // UTF-8
    int uniqueCount = 0;                  // distinct (x, y) among points
    double northX = 0.0;                  // the survey's north in plan coordinates
    double northY = 1.0;
    double zMin = 0.0;  // in the survey's own heights
    double zMax = 0.0;
    double zShift = 0.0;  // plan z + zShift = survey height
    // Set anew by FillScene and TrimScene, never twice the same; 0 for a scene
    // put together otherwise, which no drawing cache keeps anything of.
    std::uint64_t revision = 0;
};

struct PreviewView {
    double topZoom = 1.0;  // 1 (whole survey) to 32
    bool topCentred = false;
    double topCentreX = 0.0;
    double topCentreY = 0.0;
    double zoom3d = 1.0;
    bool centred3d = false;
    double centre3dU = 0.0;  // a projected point, not a plan point
    double centre3dV = 0.0;
    int turnSteps = 0;  // steps of 30 degrees, 0 to 11
    short mode = 0;     // 0 Wireframe, 1 Height map, 2 Shaded
    int highlightLayer = kNoIndex;
    bool layerPinned = false;
    double zScale = 0.0;  // 0 Auto, else 1, 2, 3 or 5
    bool pickMode = false;
    int pickHover = kNoIndex;  // index into points
    std::string pickNote;      // UTF-8; empty for the default text
};

enum ViewMode : short { kWireframe = 0, kHeightMap = 1, kShaded = 2 };

enum HitKind : int { kNoHit = 0, kPointHit = 1, kRidgeLineHit = 2, kRemovedPointHit = 3 };

struct PreviewHit {
    int kind = kNoHit;
    int layer = kNoIndex;
    int index = kNoIndex;  // into points, ridgeLines or dropped by kind
};

// The 3D bearing in degrees: step 0 looks north from the south.
double ViewBearing(const PreviewView& view);

// The plan point under (x, y) of the Top view; false without a mapping.
bool TopViewPointAt(const PreviewScene& scene, const PreviewView& view, float width, float height, float x, float y,
                    double& planX, double& planY);
// The projected point (u, v) under (x, y) of the 3D view; false with fewer
// than three points.
bool View3DPointAt(const PreviewScene& scene, const PreviewView& view, float width, float height, float x, float y,
                   double& u, double& v);

// Points come before ridge lines, ridge lines before removed points; picking
// finds survey points only, with the wider radius.
PreviewHit TopViewHitAt(const PreviewScene& scene, const PreviewView& view, float width, float height, float x, float y,
                        bool picking);
// Over a surface only the lit layer's points can be hit; removed points never.
PreviewHit View3DHitAt(const PreviewScene& scene, const PreviewView& view, float width, float height, float x, float y,
                       bool picking);

// Auto (0), 1, 2, 3, 5, Auto.
double NextZScale(double current);
// (x, y) lies on the 3D view's Z-scale label in its bottom right corner.
bool HitsZScale(float width, float height, float x, float y);

}  // namespace Trv::DialogArt
