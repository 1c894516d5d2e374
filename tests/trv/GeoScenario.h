#pragma once
// Sets the stand-in project's Project North (degrees) and Survey Point.
#include "api/ACAPinc.h"

namespace kxvtest {

constexpr double kPi = 3.14159265358979323846;

inline double Radians(double degrees) { return degrees * kPi / 180.0; }

inline void SetFrame(double northDegrees, double e, double n, double h)
{
    API_GeoLocation geo;
    geo.projectNorth = Radians(northDegrees);
    geo.surveyPointEasting = e;
    geo.surveyPointNorthing = n;
    geo.surveyPointElevation = h;
    HostApp::SetGeoLocation(geo);
}

}  // namespace kxvtest
