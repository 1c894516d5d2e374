/*
 * Keeps one geo-location record and hands it out, together with a 3 × 4 transformation worked out
 * from it at the time of the call. SetGeoLocation replaces the record, so the next transformation
 * follows it, unless twelve override values are in force and go out as they stand. Both ACAPI
 * calls check the main thread first, then an injected failure, then the pointer, and write their
 * output only on success.
 */
#include "api/GeoLocation.h"

#include <cmath>

#include "app/HostState.h"
#include "app/Restart.h"

namespace {

constexpr double kHalfPi = 1.57079632679489661923;
constexpr double kPi = 3.14159265358979323846;

struct GeoState {
    API_GeoLocation record;
    bool overridden = false;
    std::array<double, 12> override{};
};

// Set by tests and scenarios through HostApp::SetGeoLocation and the
// transformation override; the add-on only reads it.
GeoState gGeo;
const bool gRestartable = HostApp::AtRestart([] { gGeo = {}; });

}  // namespace

GSErrCode ACAPI_GeoLocation_GetGeoLocation(API_GeoLocation* geoLocation)
{
    HostApp::RequireMainThread("ACAPI_GeoLocation_GetGeoLocation");
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_GeoLocation_GetGeoLocation"))
        return err;
    if (geoLocation == nullptr)
        return APIERR_BADPARS;
    *geoLocation = gGeo.record;
    return NoError;
}

GSErrCode ACAPI_SurveyPoint_GetSurveyPointTransformation(API_Tranmat* transformation)
{
    HostApp::RequireMainThread("ACAPI_SurveyPoint_GetSurveyPointTransformation");
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_SurveyPoint_GetSurveyPointTransformation"))
        return err;
    if (transformation == nullptr)
        return APIERR_BADPARS;
    if (gGeo.overridden) {
        for (int i = 0; i < 12; ++i)
            transformation->tmx[i] = gGeo.override[i];
        return NoError;
    }
    // Survey north turned to Project North, the Survey Point being the plan
    // position of the survey origin.
    const API_GeoLocation& g = gGeo.record;
    // Angle from plan Y to Project North, brought into -π to π. With projectNorth at π/2, t is 0,
    // c is 1 and s is 0, so the matrix only shifts: x - e, y - n.
    const double t = std::remainder(g.projectNorth - kHalfPi, 2.0 * kPi);
    const double c = std::cos(t);
    const double s = std::sin(t);
    const double e = g.surveyPointEasting;
    const double n = g.surveyPointNorthing;
    const double m[12] = {c,   s,   0.0, -(c * e + s * n),       -s, c, 0.0, s * e - c * n,
                          0.0, 0.0, 1.0, -g.surveyPointElevation};
    for (int i = 0; i < 12; ++i)
        transformation->tmx[i] = m[i];
    return NoError;
}

namespace HostApp {

void SetGeoLocation(const API_GeoLocation& geoLocation) { gGeo.record = geoLocation; }

API_GeoLocation GeoLocation() { return gGeo.record; }

void OverrideSurveyPointTransformation(const std::array<double, 12>& values)
{
    gGeo.overridden = true;
    gGeo.override = values;
}

// Only the flag drops; the twelve stored values stay but are no longer read.
void ClearSurveyPointTransformationOverride() { gGeo.overridden = false; }

}  // namespace HostApp
