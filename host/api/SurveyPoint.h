#pragma once
// Writing the project's geo-location and the Survey Point's lock.
#include "api/GeoLocation.h"

// Writes the record whole; only inside an undoable command. A locked Survey
// Point refuses a change of its values with APIERR_NOTEDITABLE.
GSErrCode ACAPI_GeoLocation_SetGeoLocation(const API_GeoLocation* geoLocation);
GSErrCode ACAPI_SurveyPoint_IsSurveyPointLocked(bool* locked);
GSErrCode ACAPI_SurveyPoint_SetSurveyPointLocked(bool locked);

namespace HostApp {

bool SurveyPointLocked();
void LockSurveyPoint(bool locked);

}  // namespace HostApp
