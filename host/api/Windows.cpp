/*
 * Keeps the registered modeless windows in the shared host state, keyed by reference id.
 * Registering adds an entry and unregistering removes it. Both require the main thread, let an
 * injected failure win over their own checks, and write to the journal only after the list has
 * changed.
 */
#include <algorithm>
#include <string>

#include "app/HostState.h"

GSErrCode ACAPI_RegisterModelessWindow(Int32 referenceID, APIPaletteControlCallBackProc* callBackProc,
                                       GSFlags controlFlags, const API_Guid& paletteGuid)
{
    HostApp::RequireMainThread("ACAPI_RegisterModelessWindow");
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_RegisterModelessWindow"))
        return err;
    if (callBackProc == nullptr)
        return APIERR_BADPARS;
    auto& windows = HostApp::TheState().modeless;
    // A reference id can be held once at a time: a second registration gets APIERR_BADID and the
    // first entry stays.
    for (const auto& w : windows)
        if (w.refId == referenceID)
            return APIERR_BADID;
    windows.push_back({referenceID, callBackProc, controlFlags, paletteGuid});
    HostApp::AddJournal("ACAPI_RegisterModelessWindow " + std::to_string(referenceID) + " " +
                        std::to_string(controlFlags) + " " + APIGuidToString(paletteGuid).ToUtf8());
    return NoError;
}

GSErrCode ACAPI_UnregisterModelessWindow(Int32 referenceID)
{
    HostApp::RequireMainThread("ACAPI_UnregisterModelessWindow");
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_UnregisterModelessWindow"))
        return err;
    auto& windows = HostApp::TheState().modeless;
    auto it = std::find_if(windows.begin(), windows.end(), [&](const auto& w) { return w.refId == referenceID; });
    // Unregistering the same id twice in a row therefore fails the second time.
    if (it == windows.end())
        return APIERR_BADID;
    windows.erase(it);
    HostApp::AddJournal("ACAPI_UnregisterModelessWindow " + std::to_string(referenceID));
    return NoError;
}
