#pragma once
// The project's geo-location and Survey Point as the host keeps them.
#include <array>

#include "api/APIdefs_Base.h"

// The geo-location record. The add-on reads Project North and the Survey
// Point and writes the record back whole; the other values are the host's.
struct API_GeoLocation {
    double projectNorth = 1.57079632679489661923;  // radians, ccw from plan X
    double surveyPointEasting = 0.0;
    double surveyPointNorthing = 0.0;
    double surveyPointElevation = 0.0;
    // Geographic values the add-on keeps as read.
    double latitude = 0.0;
    double longitude = 0.0;
    double altitude = 0.0;
    Int32 coordinateSystem = 0;
};

// A 3 × 4 transformation matrix, row by row, the fourth value of each row
// being the translation.
struct API_Tranmat {
    double tmx[12] = {};
};

GSErrCode ACAPI_GeoLocation_GetGeoLocation(API_GeoLocation* geoLocation);
// Maps project coordinates to survey coordinates.
GSErrCode ACAPI_SurveyPoint_GetSurveyPointTransformation(API_Tranmat* transformation);

// Scenario controls of the stand-in (failures go through HostApp::FailCall
// with the call's name).
namespace HostApp {

// Replaces the project's geo-location; the transformation follows it unless
// overridden.
void SetGeoLocation(const API_GeoLocation& geoLocation);
API_GeoLocation GeoLocation();
// Any twelve values instead of the transformation derived from the record.
void OverrideSurveyPointTransformation(const std::array<double, 12>& values);
void ClearSurveyPointTransformationOverride();

}  // namespace HostApp
