#include "api/Preferences.h"

#include "app/HostState.h"

namespace {

// Set by tests and scenarios; a new project works in metres with 2 decimals.
API_WorkingUnitPrefs gUnits;

}  // namespace

GSErrCode ACAPI_ProjectSetting_GetPreferences(void* prefs, API_PrefsTypeID prefsType)
{
    HostApp::RequireMainThread("ACAPI_ProjectSetting_GetPreferences");
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_ProjectSetting_GetPreferences"))
        return err;
    if (prefs == nullptr || prefsType != APIPrefs_WorkingUnitsID)
        return APIERR_BADPARS;
    *static_cast<API_WorkingUnitPrefs*>(prefs) = gUnits;
    return NoError;
}

namespace HostApp {

void SetWorkingUnits(const API_WorkingUnitPrefs& units) { gUnits = units; }

}  // namespace HostApp
