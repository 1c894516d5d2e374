/*
 * Keeps the working units and a floor plan cut height per story, and turns metres into text in
 * those units. The add-on reads and writes through the ACAPI calls, while scenarios reach the same
 * gPrefs through the HostApp functions at the end. Cut plane reads and writes go to whichever
 * story is active at that moment, so changing the active story changes the height that is seen.
 * Unit conversion depends on gPrefs.units alone and changes nothing but the caller's record.
 */
#include "api/Preferences.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "api/Elements.h"
#include "app/Host.h"
#include "app/Restart.h"

namespace {

struct PreferenceState {
    API_WorkingUnitPrefs units;        // a new project works in metres with 2 decimals
    // A story has no entry until its height is first written; until then Current() answers with
    // the default.
    std::map<Int16, double> cutPlane;  // by story index
};

// The open project's preferences; scenarios set them through HostApp.
PreferenceState gPrefs;
// The constant exists for its initializer, which hands AtRestart a function that puts the default
// units back and empties the cut planes.
const bool gRestartable = HostApp::AtRestart([] { gPrefs = {}; });

constexpr double kDefaultCutPlane = 1.1;
constexpr double kTopStoryHeight = 10.0;

// The height is the gap to the next story in the list: with levels 0, 3 and 6.5 the second story
// is 3.5 m high. The last story has no next one and, like an index not in the list, gets
// kTopStoryHeight. Writing the bound as i + 1 also keeps an empty list from underflowing.
double StoryHeight(Int16 story)
{
    const std::vector<HostApp::Story> stories = HostApp::Stories();
    for (std::size_t i = 0; i + 1 < stories.size(); ++i)
        if (stories[i].index == story)
            return stories[i + 1].level - stories[i].level;
    return kTopStoryHeight;
}

double Current()
{
    // Uses find rather than operator[], which would insert a height of 0 for a story that was
    // merely read.
    auto it = gPrefs.cutPlane.find(HostApp::ActiveStory());
    return it == gPrefs.cutPlane.end() ? kDefaultCutPlane : it->second;
}

std::string Fixed(double v, int decimals)
{
    char text[64];
    // The precision is held to 0 to 6 digits whatever lenDecimals says, and snprintf cuts the text
    // at 63 characters instead of overrunning the buffer.
    std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, 6), v);
    return text;
}

// Feet and inches with the inch to 1/2^decimals (at least 1/2).
std::string FractionalInches(double inches, int decimals)
{
    const int denominator = 1 << std::clamp(int(decimals), 1, 6);
    // Rounds once, in whole fractions of an inch, so a carry reaches the inches by itself. 5.375
    // with decimals 4 gives 86 sixteenths, that is 5 whole and 6/16. 5.99 with decimals 1 gives 12
    // halves, so 6 and no fraction.
    long long units = std::llround(std::fabs(inches) * denominator);
    const long long whole = units / denominator;
    long long num = units % denominator;
    int den = denominator;
    // Reduces the fraction: 6/16 becomes 3/8. Halving is enough because the denominator is a power
    // of two, and the test for 0 keeps the loop from running on when there is no fraction.
    while (num != 0 && num % 2 == 0) {
        num /= 2;
        den /= 2;
    }
    std::string out = (inches < 0 ? "-" : "") + std::to_string(whole);
    if (num != 0)
        out += " " + std::to_string(num) + "/" + std::to_string(den);
    return out + "\"";
}

}  // namespace

GSErrCode ACAPI_ProjectSetting_GetPreferences(void* data, API_PrefsTypeID prefsType)
{
    HostApp::RequireMainThread("ACAPI_ProjectSetting_GetPreferences");
    if (data == nullptr)
        return APIERR_BADPARS;
    if (const GSErrCode err =
            HostApp::InjectedFailure("ACAPI_ProjectSetting_GetPreferences", std::to_string(prefsType)))
        return err;
    switch (prefsType) {
    case APIPrefs_WorkingUnitsID:
        *static_cast<API_WorkingUnitPrefs*>(data) = gPrefs.units;
        return NoError;
    case APIPrefs_FloorPlanCutPlaneDef: {
        API_FloorPlanCutDefinition def;
        // Fills in just the active story's height; the other fields go out with the defaults of
        // API_FloorPlanCutDefinition.
        def.currCutLevel = Current();
        *static_cast<API_FloorPlanCutDefinition*>(data) = def;
        return NoError;
    }
    }
    return APIERR_BADPARS;
}

GSErrCode ACAPI_ProjectSetting_SetPreferences(void* data, API_PrefsTypeID prefsType)
{
    HostApp::RequireMainThread("ACAPI_ProjectSetting_SetPreferences");
    if (data == nullptr)
        return APIERR_BADPARS;
    if (const GSErrCode err =
            HostApp::InjectedFailure("ACAPI_ProjectSetting_SetPreferences", std::to_string(prefsType)))
        return err;
    switch (prefsType) {
    case APIPrefs_WorkingUnitsID:
        gPrefs.units = *static_cast<API_WorkingUnitPrefs*>(data);
        return NoError;
    case APIPrefs_FloorPlanCutPlaneDef: {
        const double h = static_cast<API_FloorPlanCutDefinition*>(data)->currCutLevel;
        // Refused before clamping, since a NaN would pass through std::clamp and be stored.
        if (!std::isfinite(h))
            return APIERR_BADPARS;
        const Int16 story = HostApp::ActiveStory();
        // The host keeps the cut plane within the story without saying so.
        gPrefs.cutPlane[story] = std::clamp(h, 0.0, StoryHeight(story));
        // Journals both the requested and the kept height, because the caller gets NoError either
        // way: 5 m in a 3 m story reads "5.000 kept 3.000".
        HostApp::AddJournal("ACAPI_ProjectSetting_SetPreferences cut plane " + Fixed(h, 3) + " kept " +
                            Fixed(gPrefs.cutPlane[story], 3));
        return NoError;
    }
    }
    return APIERR_BADPARS;
}

GSErrCode ACAPI_Conversion_GetConvertedUnitValue(API_UnitConversionData* conversion)
{
    HostApp::RequireMainThread("ACAPI_Conversion_GetConvertedUnitValue");
    if (conversion == nullptr || conversion->unitType != API_LengthUnit || !std::isfinite(conversion->value))
        return APIERR_BADPARS;
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_Conversion_GetConvertedUnitValue"))
        return err;
    const double m = conversion->value;
    const int dec = gPrefs.units.lenDecimals;
    std::string number, unit;
    switch (gPrefs.units.lengthUnit) {
    case API_MeterLength:
        number = Fixed(m, dec);
        unit = "m";
        break;
    case API_DecimeterLength:
        number = Fixed(m * 10, dec);
        unit = "dm";
        break;
    case API_CentimeterLength:
        number = Fixed(m * 100, dec);
        unit = "cm";
        break;
    case API_MillimeterLength:
        number = Fixed(m * 1000, dec);
        unit = "mm";
        break;
    case API_KilometerLength:
        number = Fixed(m / 1000, dec);
        unit = "km";
        break;
    case API_DecFootLength:
        // A foot is exactly 0.3048 m, so 3 m with 2 decimals becomes 9.84.
        number = Fixed(m / 0.3048, dec);
        unit = "'";
        break;
    case API_DecInchLength:
        number = Fixed(m / 0.0254, dec);
        unit = "\"";
        break;
    case API_YardLength:
        number = Fixed(m / 0.9144, dec);
        unit = "yd";
        break;
    case API_FracInchLength:
        // FractionalInches already ends in the inch mark, so unit stays empty here and in the feet
        // and inches case.
        number = FractionalInches(m / 0.0254, dec);
        break;
    case API_FootDecInchLength:
    case API_FootFracInchLength: {
        // Works on the absolute length and puts the sign in front once. 1 m is 39.37 inches, so 3
        // feet and 3.37 inches: 3'-3.37" in decimal inches, or 3'-3 1/4" in fractional inches with
        // lenDecimals 2.
        const double inches = std::fabs(m) / 0.0254;
        const long long feet = static_cast<long long>(inches / 12);
        const double rest = inches - feet * 12.0;
        number =
            (m < 0 ? "-" : "") + std::to_string(feet) + "'-" +
            (gPrefs.units.lengthUnit == API_FootDecInchLength ? Fixed(rest, dec) + "\"" : FractionalInches(rest, dec));
        break;
    }
    }
    conversion->stringValue = GS::UniString(number);
    conversion->unitString = GS::UniString(unit);
    return NoError;
}

namespace HostApp {

void SetWorkingUnits(const API_WorkingUnitPrefs& units) { gPrefs.units = units; }

double CutPlaneHeight() { return Current(); }

// Stores the height as given, without the clamping that the API write applies, so a scenario can
// start from a height outside the story.
void SetCutPlaneHeight(double height) { gPrefs.cutPlane[ActiveStory()] = height; }

}  // namespace HostApp
