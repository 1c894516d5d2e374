#pragma once
// The host's release information: version numbers and the language version
// of this Archicad ("INT", "HUN", "GER" ...).
#include <string>

#include "api/APIdefs_Base.h"
#include "gs/UniString.h"

struct API_ServerReleaseInfo {
    Int32 mainVersion = 0;
    Int32 releaseVersion = 0;
    Int32 buildNum = 0;
    Int32 patchNum = 0;
    GS::UniString language;
};

GSErrCode ACAPI_GetReleaseNumber(API_ServerReleaseInfo* serverReleaseInfo);

namespace HostApp {

// The language version the simulated Archicad reports; "INT" by default.
void SetReleaseLanguage(const std::string& code);

}  // namespace HostApp
