/*
 * Reads the host's geo-location into a SurveyFrame and turns coordinates and angles into display
 * text. ReadSurveyFrame derives a turn from Project North, uses it to carry the Survey Point into
 * plan axes, and adds the host's transformation only when that proves to be a pure turn. The
 * coordinate texts all take their number format from Meters. ReportOnce and ForgetReports share
 * the last written line, so clearing it lets an identical message through again.
 */
#include "trv/SurveyFrame.h"

#include <cmath>

#include "api/ACAPinc.h"
#include "trv/EngineReport.h"
#include "trv/NumberText.h"

namespace Trv {
namespace {

constexpr double kHalfPi = 1.57079632679489661923;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTurnTolerance = 1e-6;

// Only the last line is remembered: A, B, A writes three lines.
std::string gLastReport;

// Equal diagonal terms, opposite off-diagonal terms and a unit first row rule out mirroring,
// scaling and shear; the translation at 3, 7 and 11 may be anything.
bool IsTurnAboutZ(const double m[12])
{
    return std::fabs(m[2]) < kTurnTolerance && std::fabs(m[6]) < kTurnTolerance && std::fabs(m[8]) < kTurnTolerance &&
           std::fabs(m[9]) < kTurnTolerance && std::fabs(m[10] - 1.0) < kTurnTolerance &&
           std::fabs(m[0] - m[5]) < kTurnTolerance && std::fabs(m[1] + m[4]) < kTurnTolerance &&
           std::fabs(m[0] * m[0] + m[1] * m[1] - 1.0) < kTurnTolerance;
}

}  // namespace

namespace MeshBuilder {

double TurnOf(double northAngle) { return std::remainder(northAngle - kHalfPi, 2.0 * kPi); }

bool ReadSurveyFrame(SurveyFrame& frame)
{
    frame = SurveyFrame();
    API_GeoLocation geo;
    if (ACAPI_GeoLocation_GetGeoLocation(&geo) != 0)
        return false;
    frame.northAngle = geo.projectNorth;
    frame.surveyPoint = MeshPoint{geo.surveyPointEasting, geo.surveyPointNorthing, geo.surveyPointElevation, -1};
    double t = TurnOf(frame.northAngle);
    double e = frame.surveyPoint.x;
    double n = frame.surveyPoint.y;
    // The inverse rotation, by -t: with northAngle π, t is π/2 and (10, 0) becomes (0, -10).
    frame.surveyPointInPlan =
        MeshPoint{e * std::cos(t) + n * std::sin(t), -e * std::sin(t) + n * std::cos(t), frame.surveyPoint.z, -1};
    API_Tranmat tm;
    // From here on a failure still returns true, because the angle and points above are usable
    // without the matrix.
    if (ACAPI_SurveyPoint_GetSurveyPointTransformation(&tm) != 0)
        return true;
    if (!IsTurnAboutZ(tm.tmx)) {
        ReportOnce("MeshBuilder: the Survey Point transformation is not a turn about Z - placing with "
                   "Project North");
        return true;
    }
    frame.turnAboutZ = true;
    for (int i = 0; i < 12; ++i)
        frame.transformation[i] = tm.tmx[i];
    return true;
}

std::string DegreesText(double radians)
{
    double degrees = std::fmod(radians * 90.0 / kHalfPi, 360.0);
    if (degrees < 0.0)
        degrees += 360.0;
    std::string text = Fixed(degrees, 4);
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    // Rounding can reach the full circle: 359.99999 becomes "360.0000", then "360".
    if (text == "360")
        text = "0";
    return text + "\u00B0";
}

std::string LocationText(const MeshPoint& point)
{
    return "Easting " + Meters(point.x) + ", Northing " + Meters(point.y) + ", Elevation " + Meters(point.z);
}

}  // namespace MeshBuilder

std::string Meters(double value)
{
    std::string text = Fixed(std::fabs(value), 3);
    // Below half a millimetre the digits round to zero, so -0.0004 gets no sign.
    if (value < 0.0 && std::fabs(value) >= 0.0005)
        return "\u2212" + text;
    return text;
}

std::string SurveyPointText(double x, double y, double z)
{
    return "X " + Meters(x) + ", Y " + Meters(y) + ", Z " + Meters(z);
}

void ForgetReports() { gLastReport.clear(); }

void ReportOnce(const std::string& message)
{
    if (message == gLastReport)
        return;
    gLastReport = message;
    WriteEngineReport(message);
}

}  // namespace Trv
