#pragma once
// The mesh plan: the picked DXF entities placed in project coordinates
// (metres, rounded to the millimetre), filtered by height and sorted into ridge
// lines, drawn lines and single points, with the placement settled and the
// figures the dialog's checks need. Planning changes nothing in the project.
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "trv/DxfParser.h"
#include "trv/SurveyFrame.h"

namespace Trv {

struct Vec2 {
    double x = 0.0;
    double y = 0.0;
};

struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

enum Placement : int { kPlaceAutomatic = 0, kPlaceOffset = 1, kPlaceSurveyPoint = 2 };

// What the dialog asks of the engine; made afresh for every plan.
struct MeshBuildParams {
    std::vector<std::string> activeLayers;  // not read by the engine
    std::vector<std::string> ridgeLayers;   // their lines and polylines are ridge lines
    bool swapXY = false;
    bool dropZeroZ = false;
    bool dropOutliers = false;
    bool boundsFromFile = false;  // zLow/zHigh hold the file's fences
    double zLow = -std::numeric_limits<double>::infinity();
    double zHigh = std::numeric_limits<double>::infinity();
    int placement = kPlaceAutomatic;
    double offsetX = 0.0;
    double offsetY = 0.0;
    double offsetZ = 0.0;
    bool trim = false;
    double maxEdge = 0.0;   // metres; 0 is automatic
    double minAngle = 0.0;  // degrees
};

struct MeshPlan {
    std::vector<std::vector<MeshPoint>> ridgeLines;  // each ≥ 2 points, no XY repeats in a row
    std::vector<MeshPoint> singles;
    std::vector<std::vector<MeshPoint>> drawnLines;  // kept runs of non-ridge lines
    std::vector<MeshPoint> dropped;                  // placed points the filters left out
    int droppedZeroZ = 0;
    int droppedOutliers = 0;
    int pointCount = 0;  // ridge-line points plus singles
    Vec3 givenOffset;
    Vec3 offset;  // added to a point after the turn
    double northAngle = 1.57079632679489661923;
    double turn = 0.0;
    bool rotated = false;
    double cosTurn = 1.0;
    double sinTurn = 0.0;
    bool usesTransformation = false;
    bool frameRead = false;
    SurveyFrame frame;
    Vec2 maxAbsXY;
    bool tooFar = false;
    Vec2 fileCentre;
    bool swapHint = false;
    double centreDistance = 0.0;
    double swappedDistance = 0.0;
    bool shifted = false;
    Vec3 shift;
    // (survey point, placed point) of the first and the latest kept point.
    std::vector<std::pair<MeshPoint, MeshPoint>> samples;
    int error = 0;  // host error code, 0 when usable
    std::string errorText;
};

namespace MeshBuilder {

MeshPlan Plan(const std::vector<DxfEntity>& entities, const MeshBuildParams& params);
// One file point placed by a finished plan; layerIndex −1.
MeshPoint Transform(const DxfPoint& point, bool swapXY, const MeshPlan& plan);
// The height test on the file's z.
bool KeepsZ(double z, const MeshBuildParams& params);
// Outlier fences five interquartile ranges beyond the quartiles; infinite with
// fewer than four heights or no spread.
void FileZBounds(const std::vector<DxfEntity>& entities, bool skipZeroZ, double& low, double& high);
// The Survey Point values under which the project places the survey where the
// plan put it.
MeshPoint SurveyPointToWrite(const MeshPlan& plan);
// The Survey Point's Easting and Northing under which Survey Point placement
// puts the survey's centre on the project origin: minus the centre, turned
// to Project North as the survey is.
Vec2 CentringSurveyPoint(const MeshPlan& plan);
// Making this plan would change a Survey Point that is not at zero.
bool ReplacesSurveyPoint(const MeshPlan& plan);
// A placed point back in survey coordinates, snapped to a file point of its
// layer closer than 1 cm.
MeshPoint SurveyCoordinatesOf(const std::vector<DxfEntity>& entities, bool swapXY, const MeshPlan& plan,
                              const MeshPoint& placed);

}  // namespace MeshBuilder
}  // namespace Trv
