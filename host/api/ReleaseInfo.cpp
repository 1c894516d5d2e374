/*
 * Answers the release query with fixed version numbers and a language code that scenarios can
 * change. The query, the setter and the restart hook share that code, and each takes the mutex
 * before touching it.
 */
#include "api/ReleaseInfo.h"

#include <mutex>

#include "app/Host.h"
#include "app/Restart.h"

namespace {

std::mutex gMutex;
std::string gLanguage = "INT";
const bool gRestartable = HostApp::AtRestart([] {
    std::lock_guard<std::mutex> lock(gMutex);
    gLanguage = "INT";
});

}  // namespace

GSErrCode ACAPI_GetReleaseNumber(API_ServerReleaseInfo* serverReleaseInfo)
{
    HostApp::RequireMainThread("ACAPI_GetReleaseNumber");
    if (serverReleaseInfo == nullptr)
        return APIERR_BADPARS;
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_GetReleaseNumber"))
        return err;
    std::lock_guard<std::mutex> lock(gMutex);
    *serverReleaseInfo = API_ServerReleaseInfo();
    // The fields not set here, releaseVersion and patchNum, stay 0 from the reset above.
    serverReleaseInfo->mainVersion = 30;
    serverReleaseInfo->buildNum = 3000;
    serverReleaseInfo->language = GS::UniString(gLanguage);
    return NoError;
}

namespace HostApp {

void SetReleaseLanguage(const std::string& code)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gLanguage = code;
}

}  // namespace HostApp
