/*
 * Keeps one list of renovation filters and the GUID of the actual one, and serves both to the
 * add-on. The API calls ask for an injected failure before they read or change this state, so a
 * scenario can make a call fail with nothing changed. Scenarios fill the state through
 * SetRenovationFilters, and the add-on sees the filters in that order.
 */
#include "api/Renovation.h"

#include "app/Host.h"
#include "app/Restart.h"

namespace {

struct RenovationState {
    std::vector<HostApp::RenovationFilter> filters;
    API_Guid actual{};
};

// The project's renovation filters; scenarios set them through HostApp.
RenovationState gRenovation;
const bool gRestartable = HostApp::AtRestart([] { gRenovation = {}; });

}  // namespace

GSErrCode ACAPI_Renovation_GetRenovationFilters(GS::Array<API_Guid>* filters)
{
    HostApp::RequireMainThread("ACAPI_Renovation_GetRenovationFilters");
    if (filters == nullptr)
        return APIERR_BADPARS;
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_Renovation_GetRenovationFilters"))
        return err;
    // Cleared first, so a reused array keeps no old entries; with no filters the caller gets an
    // empty array and NoError.
    filters->Clear();
    for (const auto& f : gRenovation.filters)
        filters->Push(f.guid);
    return NoError;
}

GSErrCode ACAPI_Renovation_GetRenovationFilterName(const API_Guid& filter, GS::UniString* name)
{
    HostApp::RequireMainThread("ACAPI_Renovation_GetRenovationFilterName");
    if (name == nullptr)
        return APIERR_BADPARS;
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_Renovation_GetRenovationFilterName"))
        return err;
    for (const auto& f : gRenovation.filters)
        if (f.guid == filter) {
            // A listed filter with an unreadable name gives APIERR_GENERAL, an unlisted GUID
            // APIERR_BADID; the caller's string is untouched in both cases.
            if (!f.nameReadable)
                return APIERR_GENERAL;
            *name = GS::UniString(f.name);
            return NoError;
        }
    return APIERR_BADID;
}

GSErrCode ACAPI_Renovation_GetActualRenovationFilter(API_Guid* filter)
{
    HostApp::RequireMainThread("ACAPI_Renovation_GetActualRenovationFilter");
    if (filter == nullptr)
        return APIERR_BADPARS;
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_Renovation_GetActualRenovationFilter"))
        return err;
    *filter = gRenovation.actual;
    return NoError;
}

GSErrCode ACAPI_Renovation_SetActualRenovationFilter(const API_Guid& filter)
{
    HostApp::RequireMainThread("ACAPI_Renovation_SetActualRenovationFilter");
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_Renovation_SetActualRenovationFilter"))
        return err;
    for (const auto& f : gRenovation.filters)
        if (f.guid == filter) {
            // Reached only for a listed GUID; with an unknown one the former filter stays actual
            // and nothing is journaled.
            gRenovation.actual = filter;
            HostApp::AddJournal("ACAPI_Renovation_SetActualRenovationFilter " + f.name);
            return NoError;
        }
    return APIERR_BADID;
}

namespace HostApp {

void SetRenovationFilters(const std::vector<RenovationFilter>& filters, const API_Guid& actual)
{
    gRenovation.filters = filters;
    gRenovation.actual = actual;
}

API_Guid ActualRenovationFilter() { return gRenovation.actual; }

}  // namespace HostApp
