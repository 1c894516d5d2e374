// The host's entry points: thin calls into the suite's services in a fixed
// order. Their failures go only to the host's debug output.
#include "api/ACAPinc.h"
#include "core/EventLog.h"
#include "core/LegacyDetector.h"
#include "core/NotificationHub.h"
#include "core/UpdateCheck.h"
#include "core/Version.h"
#include "core/Worker.h"
#include "shell/AboutDialog.h"

namespace {

constexpr GSResID kStringsId = 32000;
constexpr GSResID kSuiteMenuId = 32500;
constexpr GSResID kPalettesMenuId = 32501;
constexpr UInt32 kQuitMask = APINotify_Quit;

GSErrCode MenuCommandHandler(const API_MenuParams* menuParams)
{
    if (menuParams == nullptr)
        return NoError;
    // The About dialog needs no palette. The palette (32500 item 1, 32501
    // item 1) and the tool modules (32500 items 4 to 6) bring their actions;
    // every other item does nothing.
    if (menuParams->menuItemRef.menuResID == kSuiteMenuId && menuParams->menuItemRef.itemIndex == 2)
        Shell::ShowAboutDialog();
    return NoError;
}

void OnQuit(const Core::HubEvent&) { Core::Worker::MarkQuitting(); }

}  // namespace

API_AddonType CheckEnvironment(API_EnvirParams* envir)
{
    if (envir == nullptr)
        return APIAddon_Preload;
    RSGetIndString(&envir->addOnInfo.name, kStringsId, 1, ACAPI_GetOwnResModule());
    RSGetIndString(&envir->addOnInfo.description, kStringsId, 2, ACAPI_GetOwnResModule());
    envir->addOnInfo.version = GS::UniString(Core::kAddOnVersionText);
    return APIAddon_Preload;
}

GSErrCode RegisterInterface(void)
{
    const GSErrCode err = ACAPI_MenuItem_RegisterMenu(kSuiteMenuId, 0, MenuCode_UserDef, 0);
    if (err != NoError) {
        DBPrintf("KESTRIX Vantor:: RegisterInterface () KESTRIX menu failed: %d\n", err);
        return err;
    }
    if (const GSErrCode palettes = ACAPI_MenuItem_RegisterMenu(kPalettesMenuId, 0, MenuCode_Palettes, 0))
        DBPrintf("KESTRIX Vantor:: RegisterInterface () Window > Palettes menu failed: %d\n", palettes);
    Core::Worker::RegisterInterface();
    return err;
}

GSErrCode Initialize(void)
{
    Core::WriteEventLog("--- KESTRIX Vantor started");
    Core::DetectLegacy();
    Core::Hub::Install();
    Core::Worker::Install();
    Core::Hub::Subscribe(Core::HubProject, kQuitMask, "Core", OnQuit);
    // The download decision, the installer and the palette's update refresh
    // join this callback as they arrive.
    Core::UpdateCheck::SetOnChange([] {});
    Core::UpdateCheck::Start();

    if (const GSErrCode err = ACAPI_MenuItem_InstallMenuHandler(kSuiteMenuId, MenuCommandHandler)) {
        DBPrintf("KESTRIX Vantor:: Initialize () menu handler failed: %d\n", err);
        return err;
    }
    if (ACAPI_MenuItem_InstallMenuHandler(kPalettesMenuId, MenuCommandHandler) != NoError)
        DBPrintf("KESTRIX Vantor:: Initialize () Window > Palettes handler failed\n");
    return NoError;
}

GSErrCode FreeData(void)
{
    Core::Worker::WaitAtQuit();
    Core::UpdateCheck::SetOnChange({});
    Core::Hub::Uninstall();
    Core::WriteEventLog("--- KESTRIX Vantor stopped (FreeData)");
    return NoError;
}
