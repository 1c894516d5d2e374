#include "api/GeoLocation.h"

#include <cmath>

namespace {

constexpr double kHalfPi = 1.57079632679489661923;

struct GeoState {
    API_GeoLocation record;
    int geoFailure = 0;
    int transformationFailure = 0;
    bool overridden = false;
    std::array<double, 12> override{};
};

// Set by tests and scenarios through HostGeo; the add-on only reads it.
GeoState gGeo;

}  // namespace

int ACAPI_GeoLocation_GetGeoLocation(API_GeoLocation* geoLocation) {
    if (gGeo.geoFailure != 0) return gGeo.geoFailure;
    if (geoLocation == nullptr) return -2130313215;
    *geoLocation = gGeo.record;
    return 0;
}

int ACAPI_SurveyPoint_GetSurveyPointTransformation(API_Tranmat* transformation) {
    if (gGeo.transformationFailure != 0) return gGeo.transformationFailure;
    if (transformation == nullptr) return -2130313215;
    if (gGeo.overridden) {
        for (int i = 0; i < 12; ++i) transformation->tmx[i] = gGeo.override[i];
        return 0;
    }
    // The turn that brings survey north to Project North, and its inverse
    // placement of the Survey Point.
    const API_GeoLocation& g = gGeo.record;
    double t = std::remainder(g.projectNorth - kHalfPi, 2.0 * M_PI);
    double c = std::cos(t);
    double s = std::sin(t);
    double e = g.surveyPointEasting;
    double n = g.surveyPointNorthing;
    double m[12] = {c, s, 0.0, -(c * e + s * n), -s, c, 0.0, s * e - c * n,
                    0.0, 0.0, 1.0, -g.surveyPointElevation};
    for (int i = 0; i < 12; ++i) transformation->tmx[i] = m[i];
    return 0;
}

namespace HostGeo {

void SetGeoLocation(const API_GeoLocation& geoLocation) { gGeo.record = geoLocation; }
const API_GeoLocation& GeoLocation() { return gGeo.record; }
void FailGeoLocation(int code) { gGeo.geoFailure = code; }
void FailTransformation(int code) { gGeo.transformationFailure = code; }

void OverrideTransformation(const std::array<double, 12>& values) {
    gGeo.overridden = true;
    gGeo.override = values;
}

void ClearTransformationOverride() { gGeo.overridden = false; }
void Reset() { gGeo = GeoState(); }

}  // namespace HostGeo
