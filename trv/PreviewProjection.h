#pragma once
// How the previews map the scene to their points: the Top view's plan fit
// (north up) and the 3D view's oblique projection. Shared by the hit tests
// and the two views.
#include <vector>

#include "trv/PreviewScene.h"

namespace Trv::DialogArt {

// The survey fitted into the Top view's frame, zoomed and centred.
struct TopMapping {
    double minX = 0, maxX = 0, minY = 0, maxY = 0;  // of the bounding list
    double cx = 0, cy = 0;                          // plan point at the view's centre
    double scale = 1;                               // points per metre
    float width = 0, height = 0;

    float X(double x) const { return static_cast<float>(width / 2.0 + (x - cx) * scale); }
    float Y(double y) const { return static_cast<float>((height + 2.0) / 2.0 - (y - cy) * scale); }
};

// Maps by the scene's points, or by its removed points when it has none;
// false when both are empty.
bool MakeTopMapping(const PreviewScene& scene, const PreviewView& view, float width, float height, TopMapping& mapping);

// The plan turned by the bearing and seen from 30 degrees above the horizon.
struct Projector {
    double cx = 0, cy = 0, cz = 0;  // middle of the box around the points
    double zFactor = 1;             // the height stretch in use
    double s = 0, c = 1;            // sine and cosine of the bearing

    double U(double x, double y) const { return s * (y - cy) - c * (x - cx); }
    double V(double x, double y, double z) const
    {
        return 0.5 * (-s * (x - cx) - c * (y - cy)) + kCos30 * zFactor * (z - cz);
    }
    // Larger is nearer to the viewer.
    double Depth(double x, double y, double z) const
    {
        return kCos30 * (s * (x - cx) + c * (y - cy)) + 0.5 * zFactor * (z - cz);
    }

    static constexpr double kCos30 = 0.8660254037844386;
};

// Projected points fitted into the 3D view's frame, zoomed and centred.
struct Mapping {
    double cu = 0, cv = 0;  // projected point at the view's centre
    double x = 0, y = 0;    // the view's centre in points
    double scale = 1;       // points per metre

    float X(double u) const { return static_cast<float>(x + (u - cu) * scale); }
    float Y(double v) const { return static_cast<float>(y - (v - cv) * scale); }
};

// False with fewer than 3 points, leaving projector and mapping untouched.
bool View3DFrame(const std::vector<ScenePoint>& points, const PreviewView& view, float width, float height,
                 Projector& projector, Mapping& mapping);

}  // namespace Trv::DialogArt
