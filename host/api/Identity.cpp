/*
 * Answers, on the main thread, which resource module and which bundle path the shared host state
 * holds; an empty path gives APIERR_GENERAL and leaves the caller's location as it was.
 */
#include "app/HostState.h"

GSResModule ACAPI_GetOwnResModule()
{
    HostApp::RequireMainThread("ACAPI_GetOwnResModule");
    return HostApp::TheState().resModule;
}

GSErrCode ACAPI_GetOwnLocation(IO::Location* ownFileLoc)
{
    HostApp::RequireMainThread("ACAPI_GetOwnLocation");
    if (ownFileLoc == nullptr)
        return APIERR_BADPARS;
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_GetOwnLocation"))
        return err;
    const std::string& path = HostApp::TheState().bundlePath;
    if (path.empty())
        return APIERR_GENERAL;
    *ownFileLoc = IO::Location(GS::UniString(path));
    return NoError;
}
