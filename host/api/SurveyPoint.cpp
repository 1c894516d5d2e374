/*
 * Writes the project's geo-location and holds the Survey Point's lock, which can refuse such a
 * write. Both API setters give OnRollback a function that restores the former value, so a failing
 * command or a later Undo puts it back. The location itself is reached through
 * HostApp::GeoLocation and SetGeoLocation; only the lock is state of its own here.
 */
#include "api/SurveyPoint.h"

#include <cstdio>

#include "api/Undo.h"
#include "api/UndoScope.h"
#include "app/Host.h"
#include "app/Restart.h"

namespace {

// The lock the user sets in Location Settings; scenarios set it through
// HostApp::LockSurveyPoint.
bool gLocked = false;
const bool gRestartable = HostApp::AtRestart([] { gLocked = false; });

std::string Values(const API_GeoLocation& g)
{
    char text[160];
    std::snprintf(text, sizeof text, "%.3f %.3f %.3f", g.surveyPointEasting, g.surveyPointNorthing,
                  g.surveyPointElevation);
    return text;
}

}  // namespace

GSErrCode ACAPI_GeoLocation_SetGeoLocation(const API_GeoLocation* geoLocation)
{
    HostApp::RequireMainThread("ACAPI_GeoLocation_SetGeoLocation");
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_GeoLocation_SetGeoLocation"))
        return err;
    if (geoLocation == nullptr)
        return APIERR_BADPARS;
    if (!HostApp::InUndoableCommand())
        return APIERR_NEEDSUNDOSCOPE;
    const API_GeoLocation before = HostApp::GeoLocation();
    // Only these three values count as a move, and they are compared exactly. A write that leaves
    // them equal passes a locked point, whatever else the record holds.
    const bool moved = before.surveyPointEasting != geoLocation->surveyPointEasting ||
                       before.surveyPointNorthing != geoLocation->surveyPointNorthing ||
                       before.surveyPointElevation != geoLocation->surveyPointElevation;
    if (moved && gLocked)
        return APIERR_NOTEDITABLE;
    HostApp::SetGeoLocation(*geoLocation);
    // The old record is captured by value, because the function may run long after this call has
    // returned.
    HostApp::OnRollback([before] { HostApp::SetGeoLocation(before); });
    HostApp::AddJournal("ACAPI_GeoLocation_SetGeoLocation " + Values(*geoLocation));
    return NoError;
}

GSErrCode ACAPI_SurveyPoint_IsSurveyPointLocked(bool* locked)
{
    HostApp::RequireMainThread("ACAPI_SurveyPoint_IsSurveyPointLocked");
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_SurveyPoint_IsSurveyPointLocked"))
        return err;
    if (locked == nullptr)
        return APIERR_BADPARS;
    *locked = gLocked;
    return NoError;
}

GSErrCode ACAPI_SurveyPoint_SetSurveyPointLocked(bool locked)
{
    HostApp::RequireMainThread("ACAPI_SurveyPoint_SetSurveyPointLocked");
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_SurveyPoint_SetSurveyPointLocked"))
        return err;
    const bool before = gLocked;
    gLocked = locked;
    // This call also works outside an undoable command, but there OnRollback drops the function
    // and the lock change cannot be undone.
    HostApp::OnRollback([before] { gLocked = before; });
    HostApp::AddJournal(std::string("ACAPI_SurveyPoint_SetSurveyPointLocked ") + (locked ? "true" : "false"));
    return NoError;
}

namespace HostApp {

bool SurveyPointLocked() { return gLocked; }
// Sets the lock directly, with no journal entry and no rollback function.
void LockSurveyPoint(bool locked) { gLocked = locked; }

}  // namespace HostApp
