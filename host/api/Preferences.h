#pragma once
// Project preferences the add-on reads and writes: working units and the
// floor plan's cut plane; and the conversion of lengths into working units.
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

// The floor plan's cut plane; the first field is the current story's height.
struct API_FloorPlanCutDefinition {
    double currCutLevel = 1.1;  // metres above the current story
    double topCutLevel = 0.0;
    Int16 topCutBaseStoryRelInd = 1;
    double bottomCutLevel = 0.0;
    Int16 bottomCutBaseStoryRelInd = 0;
    double fixLevel2 = 0.0;
};

enum API_PrefsTypeID : Int32 { APIPrefs_WorkingUnitsID = 1, APIPrefs_FloorPlanCutPlaneDef = 9 };

// Fills the record the type names; APIERR_BADPARS for a type it does not know.
GSErrCode ACAPI_ProjectSetting_GetPreferences(void* prefs, API_PrefsTypeID prefsType);
GSErrCode ACAPI_ProjectSetting_SetPreferences(void* prefs, API_PrefsTypeID prefsType);

enum API_UnitTypeID : Int32 { API_LengthUnit = 1 };

// In: the length in metres. Out: the number in working units as text and the
// unit's text ("m", "cm", "'" …; empty where the number carries its units).
struct API_UnitConversionData {
    double value = 0.0;
    API_UnitTypeID unitType = API_LengthUnit;
    GS::UniString stringValue;
    GS::UniString unitString;
};

GSErrCode ACAPI_Conversion_GetConvertedUnitValue(API_UnitConversionData* conversion);

// Scenario controls of the stand-in (failures go through HostApp::FailCall
// with the call's name; the preferences' subject is the type number).
namespace HostApp {

void SetWorkingUnits(const API_WorkingUnitPrefs& units);
// The cut plane height of the active story as the host keeps it. The host
// keeps heights between 0 and the story's height (the next story's level
// minus this one's, 10 m for the top story): a write outside is kept clamped.
double CutPlaneHeight();
void SetCutPlaneHeight(double height);

}  // namespace HostApp
