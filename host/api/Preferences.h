#pragma once
// The project's preferences the add-on reads: the working units.
#include "api/APIdefs_Base.h"

// Length units in the host's numbering.
enum API_LengthTypeID : Int32 {
    API_MeterLength = 0,
    API_DecimeterLength = 1,
    API_CentimeterLength = 2,
    API_MillimeterLength = 3,
    API_FootFracInchLength = 4,
    API_FootDecInchLength = 5,
    API_DecFootLength = 6,
    API_FracInchLength = 7,
    API_DecInchLength = 8,
    API_KilometerLength = 9,
    API_YardLength = 10,
};

struct API_WorkingUnitPrefs {
    API_LengthTypeID lengthUnit = API_MeterLength;
    short lenDecimals = 2;
};

enum API_PrefsTypeID : Int32 { APIPrefs_WorkingUnitsID = 1 };

// Fills the record the type names; APIERR_BADPARS for a type it does not know.
GSErrCode ACAPI_ProjectSetting_GetPreferences(void* prefs, API_PrefsTypeID prefsType);

// Scenario controls of the stand-in (failures go through HostApp::FailCall
// with the call's name).
namespace HostApp {

void SetWorkingUnits(const API_WorkingUnitPrefs& units);

}  // namespace HostApp
