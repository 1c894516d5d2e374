/*
 * Keeps the host's record of add-on commands and answers questions about them. A command, known by
 * its id and version together, must first be registered as a service before a handler can be
 * installed for it. Requests to run a command go into a queue under a lock, since they may come
 * from any thread; the other calls insist on the main thread. A forced failure returns before
 * anything is recorded.
 */
#include <string>

#include "app/HostState.h"

GSErrCode ACAPI_AddOnAddOnCommunication_RegisterSupportedService(GSType cmdID, Int32 cmdVersion)
{
    HostApp::RequireMainThread("ACAPI_AddOnAddOnCommunication_RegisterSupportedService");
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_AddOnAddOnCommunication_RegisterSupportedService"))
        return err;
    // Appends without looking for an earlier entry, so registering the same pair twice adds it
    // twice.
    HostApp::TheState().services.emplace_back(cmdID, cmdVersion);
    HostApp::AddJournal("ACAPI_AddOnAddOnCommunication_RegisterSupportedService " + std::to_string(cmdID) + " " +
                        std::to_string(cmdVersion));
    return NoError;
}

GSErrCode ACAPI_AddOnIntegration_InstallModulCommandHandler(GSType cmdID, Int32 cmdVersion,
                                                            APIModulCommandProc* handlerProc)
{
    HostApp::RequireMainThread("ACAPI_AddOnIntegration_InstallModulCommandHandler");
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_AddOnIntegration_InstallModulCommandHandler"))
        return err;
    // Id and version must both match: a service registered as version 1 does not admit a handler
    // for version 2.
    if (!HostApp::HasSupportedService(cmdID, cmdVersion))
        return APIERR_MODULCMDNOTSUPPORTED;
    // One handler per pair; installing again replaces the earlier one.
    HostApp::TheState().commandHandlers[{cmdID, cmdVersion}] = handlerProc;
    HostApp::AddJournal("ACAPI_AddOnIntegration_InstallModulCommandHandler " + std::to_string(cmdID) + " " +
                        std::to_string(cmdVersion));
    return NoError;
}

GSErrCode ACAPI_AddOnAddOnCommunication_CallFromEventLoop(const API_ModulID* mdid, GSType cmdID, Int32 cmdVersion,
                                                          GSHandle /*params*/, bool /*silentMode*/,
                                                          APICommandCallBackProc* /*handlerProc*/)
{
    // The one host call made from other threads: only the guarded queue is touched.
    if (mdid == nullptr)
        return APIERR_BADPARS;
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_AddOnAddOnCommunication_CallFromEventLoop"))
        return err;
    HostApp::State& s = HostApp::TheState();
    std::lock_guard<std::mutex> lock(s.lock);
    // NoError means only that the request is queued. The handler has not run yet, and whether the
    // module or command exists is not checked here.
    s.requests.push_back({*mdid, cmdID, cmdVersion});
    s.requestsChanged.notify_all();
    return NoError;
}

GSErrCode ACAPI_AddOnAddOnCommunication_Test(const API_ModulID* mdid, GSType cmdID, Int32 cmdVersion)
{
    HostApp::RequireMainThread("ACAPI_AddOnAddOnCommunication_Test");
    // Must come before the failure lookup, which reads through mdid to build its
    // "developerID/localID" text, such as "12/34".
    if (mdid == nullptr)
        return APIERR_BADPARS;
    if (const GSErrCode err =
            HostApp::InjectedFailure("ACAPI_AddOnAddOnCommunication_Test",
                                     std::to_string(mdid->developerID) + "/" + std::to_string(mdid->localID)))
        return err;
    bool loaded = false;
    bool commandKnown = false;
    // A module has one entry per command and version, so a match on the module alone does not end
    // the search. If it offers a command only as version 1, asking for version 2 sets both flags
    // and ends in APIERR_MODULCMDVERSNOTSUPPORTED.
    for (const auto& [id, cmd, version] : HostApp::TheState().foreignModules) {
        if (!(id == *mdid))
            continue;
        loaded = true;
        if (cmd == cmdID) {
            commandKnown = true;
            if (version == cmdVersion)
                return NoError;
        }
    }
    if (!loaded)
        return APIERR_MODULNOTINSTALLED;
    return commandKnown ? APIERR_MODULCMDVERSNOTSUPPORTED : APIERR_MODULCMDNOTSUPPORTED;
}
