#pragma once
// The only places where the survey engine changes the project: the Mesh
// element, created in one undoable command, and the Survey Point values,
// written in another; plus the check that the project maps the new mesh back
// onto the survey's coordinates.
#include <cstddef>
#include <span>
#include <vector>

#include "trv/MeshPlan.h"

namespace Trv::MeshBuilder {

// Points that each become a level line of one point: every entry of
// `points` but those at the indices in `skipped` (ascending).
struct LevelPoints {
    std::span<const MeshPoint> points;
    std::vector<size_t> skipped;

    size_t Count() const { return points.size() - skipped.size(); }
};

// A Mesh on the active story from the boundary (clockwise, no closing
// repetition) with a height at every vertex, and the non-empty level lines,
// followed by the level points. 0 when created, else the host's error code.
int CreateMeshElement(const std::vector<MeshPoint>& boundary, const std::vector<std::vector<MeshPoint>>& levelLines,
                      const LevelPoints& levelPoints = {});

// Writes the Survey Point's Easting, Northing and Elevation, unlocking a
// locked Survey Point for the write. 0 when written, else the host's code.
int SetSurveyPoint(double easting, double northing, double elevation);

// The largest horizontal miss in metres between the plan's samples and their
// survey coordinates through the project's transformation; -1 when it cannot
// be measured. Sets the tolerance the miss is to be judged by.
double SurveyPointError(const MeshPlan& plan, double& tolerance);

}  // namespace Trv::MeshBuilder
