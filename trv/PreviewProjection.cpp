/*
 * Fits the survey into a preview frame by taking the extent of the points, choosing the scale at
 * which it fits inside the margins, and applying the view's zoom and any panned centre on top. The
 * Top view needs one pass over the plan coordinates. The 3D view needs two, since the projector is
 * set up from the box around the points before the projected extent can be measured.
 */
#include "trv/PreviewProjection.h"

#include <algorithm>
#include <cmath>

namespace Trv::DialogArt {

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

bool MakeTopMapping(const PreviewScene& scene, const PreviewView& view, float width, float height, TopMapping& mapping)
{
    const std::vector<ScenePoint>& list = scene.points.empty() ? scene.dropped : scene.points;
    if (list.empty())
        return false;
    double minX = list[0].x, maxX = minX, minY = list[0].y, maxY = minY;
    for (const ScenePoint& p : list) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // The floor keeps the divisions below finite for a single point or a line along an axis.
    const double dx = std::max(maxX - minX, 1e-6);
    const double dy = std::max(maxY - minY, 1e-6);
    mapping.minX = minX;
    mapping.maxX = maxX;
    mapping.minY = minY;
    mapping.maxY = maxY;
    // The tighter direction decides: 100 by 50 m in a 432 by 358 frame gives min(4, 6), so 4
    // points per metre before zoom.
    mapping.scale = std::min((width - 32.0) / dx, (height - 58.0) / dy) * view.topZoom;
    mapping.cx = view.topCentred ? view.topCentreX : (minX + maxX) / 2.0;
    mapping.cy = view.topCentred ? view.topCentreY : (minY + maxY) / 2.0;
    mapping.width = width;
    mapping.height = height;
    return true;
}

bool View3DFrame(const std::vector<ScenePoint>& points, const PreviewView& view, float width, float height,
                 Projector& projector, Mapping& mapping)
{
    if (points.size() < 3)
        return false;
    double minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY, minZ = points[0].z, maxZ = minZ;
    for (const ScenePoint& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
    }
    // Built in locals and copied out at the end, so a refused call leaves the caller's values
    // alone.
    Projector pr;
    pr.cx = (minX + maxX) / 2.0;
    pr.cy = (minY + maxY) / 2.0;
    pr.cz = (minZ + maxZ) / 2.0;
    if (view.zScale > 0.0) {
        pr.zFactor = view.zScale;
    } else {
        // Auto stretches the heights until their range is at least 0.4 of the
        // larger plan extent, and never flattens them.
        const double e = std::max(maxX - minX, maxY - minY);
        const double dz = maxZ - minZ;
        // With a 200 m extent and 10 m of relief the factor is 8; with 100 m of relief 0.8 is
        // raised to 1.
        pr.zFactor = e <= 0.0 || dz <= 0.0 ? 1.0 : std::max(0.4 * e / dz, 1.0);
    }
    const double b = ViewBearing(view) * kPi / 180.0;
    pr.s = std::sin(b);
    pr.c = std::cos(b);

    // U and V use the centre, height factor and bearing, so those must be set by now.
    double minU = pr.U(points[0].x, points[0].y), maxU = minU;
    double minV = pr.V(points[0].x, points[0].y, points[0].z), maxV = minV;
    for (const ScenePoint& p : points) {
        const double u = pr.U(p.x, p.y);
        const double v = pr.V(p.x, p.y, p.z);
        minU = std::min(minU, u);
        maxU = std::max(maxU, u);
        minV = std::min(minV, v);
        maxV = std::max(maxV, v);
    }
    const double du = std::max(maxU - minU, 1e-6);
    const double dv = std::max(maxV - minV, 1e-6);
    Mapping m;
    m.scale = std::min((width - 32.0) / du, (height - 56.0) / dv) * view.zoom3d;
    m.x = width / 2.0;
    // View3DPointAt repeats this vertical centre in its inverse; change both together.
    m.y = (height + 4.0) / 2.0;
    m.cu = view.centred3d ? view.centre3dU : (minU + maxU) / 2.0;
    m.cv = view.centred3d ? view.centre3dV : (minV + maxV) / 2.0;
    projector = pr;
    mapping = m;
    return true;
}

}  // namespace Trv::DialogArt
