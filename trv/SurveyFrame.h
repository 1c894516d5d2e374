#pragma once
// The tie between the survey's coordinates (Easting, Northing, Elevation in
// metres, north up) and the project's plan: the placed point, the project's
// survey frame as read from the host, millimetre rounding and the texts in
// which coordinates and angles are shown.
//
// Placement rule: a survey point (u, v, h) lands at R(turn)·(u, v) +
// (Easting, Northing) and at height h + Elevation, R(a) turning by a
// counter-clockwise. The Survey Point is thus the plan position of the survey
// origin.
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

namespace Trv {

struct MeshPoint {
    double x = 0.0;  // plan metres, rounded to the millimetre
    double y = 0.0;
    double z = 0.0;
    int layerIndex = -1;  // index into the parser's layers; -1 for host values
};

struct SurveyFrame {
    // Project North, radians counter-clockwise from plan X; π/2 is north up.
    double northAngle = 1.57079632679489661923;
    MeshPoint surveyPoint;        // Easting (x), Northing (y), Elevation (z)
    MeshPoint surveyPointInPlan;  // surveyPoint turned back by TurnOf(northAngle)
    // The host's Survey Point transformation was read and is a pure turn about Z.
    bool turnAboutZ = false;
    // Project -> survey map, three rows of four (the fourth is the translation);
    // all zero unless turnAboutZ.
    std::array<double, 12> transformation{};
};

namespace MeshBuilder {

// Millimetre rounding, halves away from zero: std::round's result, inline and
// without its library call, as every placed point takes it three times.
inline double R3(double value)
{
    const double x = value * 1000.0;
    if (!(std::fabs(x) < 0x1p52))  // whole already, infinite or not a number
        return std::round(x) / 1000.0;
    // Truncated, with the sign of zero kept; the fraction x - whole is exact.
    // One away from zero at a half or more, without a branch: survey
    // coordinates fall either way at random.
    const double whole = std::copysign(static_cast<double>(static_cast<int64_t>(x)), x);
    const double up = std::fabs(x - whole) >= 0.5 ? 1.0 : 0.0;
    return (whole + std::copysign(up, x)) / 1000.0;
}
// The turn bringing survey north to Project North, in [−π, π].
double TurnOf(double northAngle);
// Reads the host's geo-location and Survey Point transformation. False when
// the geo-location cannot be read; frame then holds the defaults.
bool ReadSurveyFrame(SurveyFrame& frame);
// "90°", "28.6479°": degrees in [0, 360) with at most four decimals.
std::string DegreesText(double radians);
// "Easting 1250.500, Northing −3.250, Elevation 0.000".
std::string LocationText(const MeshPoint& point);

}  // namespace MeshBuilder

// Engine-internal texts and diagnostics (not for the dialog).
// Metres with three decimals and U+2212 for negatives; never "−0.000".
std::string Meters(double value);
// "X 1.000, Y 2.000, Z 3.000".
std::string SurveyPointText(double x, double y, double z);
// Writes the line to the host's report window unless it equals the last line
// written this way, so re-planning on every change does not repeat it.
void ReportOnce(const std::string& message);
// Forgets that last line (the module's Stop): the next load reports afresh.
void ForgetReports();

}  // namespace Trv
