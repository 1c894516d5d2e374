/*
 * Answers what lies under a position in the previews and where that position is in the survey.
 * Each query rebuilds the mapping from PreviewProjection with the same scene, view and frame size,
 * so hits and drawing agree as long as the callers pass the same values. Hit tests project the
 * scene to the screen and compare squared distances there, which keeps the reach constant in view
 * points at a given radius. The remaining functions handle the view's bearing and the height scale
 * control.
 */
#include "trv/PreviewScene.h"

#include <cmath>
#include <limits>

#include "trv/PreviewProjection.h"

namespace Trv::DialogArt {

namespace {

struct Radii {
    float point;
    float line;
};

// Zooming in past 1 spreads the points out, so the reach shrinks from 6 to 3 for points and from 4
// to 2 for lines. Picking keeps the full 6 for points.
Radii RadiiFor(double zoom, bool picking)
{
    const bool zoomed = zoom > 1.0;
    return {zoomed && !picking ? 3.0f : 6.0f, zoomed ? 2.0f : 4.0f};
}

float Squared(float dx, float dy) { return dx * dx + dy * dy; }

// Squared distance from (x, y) to the segment a-b; a segment of zero length
// counts as its first point.
float SegmentDistance2(float x, float y, float ax, float ay, float bx, float by)
{
    const float dx = bx - ax;
    const float dy = by - ay;
    const float length2 = dx * dx + dy * dy;
    if (length2 <= 0.0f)
        return Squared(x - ax, y - ay);
    // The clamp keeps the foot of the perpendicular on the segment: for (0,0)-(10,0) and the
    // position (12,3), t is 1.2, becomes 1, and the squared distance is 4 + 9 = 13.
    float t = ((x - ax) * dx + (y - ay) * dy) / length2;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return Squared(x - (ax + t * dx), y - (ay + t * dy));
}

// The nearest entry closer than radius; the lowest index wins a tie.
template <typename Screen, typename Eligible>
int NearestPoint(const std::vector<ScenePoint>& list, float x, float y, float radius, Screen screen, Eligible eligible)
{
    // Starting at the squared radius makes one strict comparison serve as both the reach limit and
    // the nearest test.
    float best = radius * radius;
    int found = kNoIndex;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!eligible(list[i]))
            continue;
        float sx, sy;
        screen(list[i], sx, sy);
        const float d2 = Squared(sx - x, sy - y);
        if (d2 < best) {
            best = d2;
            found = static_cast<int>(i);
        }
    }
    return found;
}

// The nearest ridge segment closer than radius: the line's index, and the
// layer of the segment's end point.
template <typename Screen>
PreviewHit NearestRidge(const PreviewScene& scene, float x, float y, float radius, Screen screen)
{
    float best = radius * radius;
    PreviewHit hit;
    for (std::size_t k = 0; k < scene.ridgeLines.size(); ++k) {
        const std::vector<ScenePoint>& line = scene.ridgeLines[k];
        if (line.size() < 2)
            continue;
        float ax, ay;
        screen(line[0], ax, ay);
        for (std::size_t i = 1; i < line.size(); ++i) {
            float bx, by;
            screen(line[i], bx, by);
            const float d2 = SegmentDistance2(x, y, ax, ay, bx, by);
            if (d2 < best) {
                best = d2;
                hit = {kRidgeLineHit, line[i].layerIndex, static_cast<int>(k)};
            }
            // The end of this segment starts the next, so each vertex is projected once.
            ax = bx;
            ay = by;
        }
    }
    return hit;
}

}  // namespace

double ViewBearing(const PreviewView& view)
{
    // The remainder of a negative number is negative in C++, hence the added 12: -1 step becomes
    // 11, and 330 + 180 wraps to 150 degrees. No steps give 180.
    const int steps = ((view.turnSteps % 12) + 12) % 12;
    return static_cast<double>((steps * 30 + 180) % 360);
}

bool TopViewPointAt(const PreviewScene& scene, const PreviewView& view, float width, float height, float x, float y,
                    double& planX, double& planY)
{
    TopMapping m;
    if (!scene.valid || !MakeTopMapping(scene, view, width, height, m))
        return false;
    // The inverse of TopMapping's X and Y, including its (height + 2) / 2 centre. Screen y grows
    // downwards while plan y grows north, hence the minus below.
    planX = m.cx + (x - width / 2.0) / m.scale;
    planY = m.cy - (y - (height + 2.0) / 2.0) / m.scale;
    return true;
}

bool View3DPointAt(const PreviewScene& scene, const PreviewView& view, float width, float height, float x, float y,
                   double& u, double& v)
{
    Projector pr;
    Mapping m;
    if (!scene.valid || !View3DFrame(scene.points, view, width, height, pr, m))
        return false;
    // The result is a position in the projected plane, as centre3dU and centre3dV are, and not a
    // plan point: one screen position stands for a whole line of sight.
    u = m.cu + (x - width / 2.0) / m.scale;
    v = m.cv - (y - (height + 4.0) / 2.0) / m.scale;
    return true;
}

PreviewHit TopViewHitAt(const PreviewScene& scene, const PreviewView& view, float width, float height, float x, float y,
                        bool picking)
{
    TopMapping m;
    if (!scene.valid || !MakeTopMapping(scene, view, width, height, m))
        return {};
    const Radii r = RadiiFor(view.topZoom, picking);
    auto screen = [&m](const ScenePoint& p, float& sx, float& sy) {
        sx = m.X(p.x);
        sy = m.Y(p.y);
    };
    auto any = [](const ScenePoint&) { return true; };
    // Kept points come before ridge lines, and those before removed points, so a vertex on a ridge
    // can still be hit. Picking stops after the kept points.
    const int point = NearestPoint(scene.points, x, y, r.point, screen, any);
    if (point >= 0)
        return {kPointHit, scene.points[point].layerIndex, point};
    if (picking)
        return {};
    const PreviewHit ridge = NearestRidge(scene, x, y, r.line, screen);
    if (ridge.kind != kNoHit)
        return ridge;
    const int removed = NearestPoint(scene.dropped, x, y, r.point, screen, any);
    if (removed >= 0)
        return {kRemovedPointHit, scene.dropped[removed].layerIndex, removed};
    return {};
}

PreviewHit View3DHitAt(const PreviewScene& scene, const PreviewView& view, float width, float height, float x, float y,
                       bool picking)
{
    Projector pr;
    Mapping m;
    if (!scene.valid || !View3DFrame(scene.points, view, width, height, pr, m))
        return {};
    const Radii r = RadiiFor(view.zoom3d, picking);
    auto screen = [&pr, &m](const ScenePoint& p, float& sx, float& sy) {
        sx = m.X(pr.U(p.x, p.y));
        sy = m.Y(pr.V(p.x, p.y, p.z));
    };
    // Over a surface only the lit layer's points are drawn, so only they can be hit.
    const bool all = view.mode == kWireframe || scene.triangles.empty();
    const int lit = view.highlightLayer;
    // Depth is not compared: the point nearest on the screen wins even if another lies in front of
    // it.
    const int point = NearestPoint(scene.points, x, y, r.point, screen,
                                   [all, lit](const ScenePoint& p) { return all || p.layerIndex == lit; });
    if (point >= 0)
        return {kPointHit, scene.points[point].layerIndex, point};
    if (picking)
        return {};
    // Removed points are not tested in this view.
    return NearestRidge(scene, x, y, r.line, screen);
}

double NextZScale(double current)
{
    // Steps through 1, 2, 3, 5 and back to 0, which View3DFrame takes as automatic. The small
    // addition lets a value a hair under a step count as having reached it, so 1.0 moves on to 2.
    const double v = current + 1e-9;
    if (v < 1.0)
        return 1.0;
    if (v < 2.0)
        return 2.0;
    if (v < 3.0)
        return 3.0;
    if (v < 5.0)
        return 5.0;
    return 0.0;
}

bool HitsZScale(float width, float height, float x, float y)
{
    // The control's area is the bottom right corner, 150 wide and 26 high, edges included.
    return x >= width - 150.0f && x <= width && y >= height - 26.0f && y <= height;
}

}  // namespace Trv::DialogArt
