// The host's entry points: thin calls into the suite's services in a fixed
// order. Their failures go only to the host's debug output.
#include "api/ACAPinc.h"
#include "core/EventLog.h"
#include "core/Installer.h"
#include "core/LegacyDetector.h"
#include "core/Messages.h"
#include "core/NotificationHub.h"
#include "core/UpdateCheck.h"
#include "core/UpdateDownload.h"
#include "core/Updater.h"
#include "core/Version.h"
#include "core/Worker.h"
#include "shell/Module.h"
#include "shell/VantorPalette.h"

namespace {

constexpr GSResID kStringsId = 32000;
using Shell::kPalettesMenuId;
using Shell::kSuiteMenuId;
constexpr UInt32 kQuitMask = APINotify_Quit;

constexpr GSFlags kPaletteFlags = 0x3F7;

void RunToolCommand(Core::ToolId tool) { Shell::ModuleFor(tool)->MenuCommand(); }

// Serves both menus. Item 1 of either one toggles the palette, and items 4 to 6 of the suite's
// menu go to their tools' modules. Any other index does nothing, and the answer is NoError in
// every case.
GSErrCode MenuCommandHandler(const API_MenuParams* menuParams)
{
    if (menuParams == nullptr)
        return NoError;
    const API_MenuItemRef& item = menuParams->menuItemRef;
    if (item.menuResID == kSuiteMenuId) {
        switch (item.itemIndex) {
        case 1:
            Shell::VantorPalette::Toggle();
            break;
        case 2:
            Shell::VantorPalette::ShowAbout();
            break;
        case 4:
            RunToolCommand(Core::Terrivo);
            break;
        case 5:
            RunToolCommand(Core::Lumeno);
            break;
        case 6:
            RunToolCommand(Core::Pavox);
            break;
        default:
            break;
        }
    } else if (item.menuResID == kPalettesMenuId && item.itemIndex == 1) {
        Shell::VantorPalette::Toggle();
    }
    return NoError;
}

// Runs on the quit notification and only passes the mark on. The waiting and the swap themselves
// are called later, from FreeData.
void OnQuit(const Core::HubEvent&)
{
    Core::Updater::MarkQuitting();
    Core::Worker::MarkQuitting();
}

void OnUpdateCheckChanged()
{
    // While a check is still running there is no answer to act on, so the download is not
    // considered yet. The installer and the palette hear of every change, including the start of a
    // check.
    if (Core::UpdateCheck::Current().state != Core::UpdateCheck::kChecking)
        Core::UpdateDownload::Consider();
    Core::Installer::OnUpdateCheckChanged();
    Shell::VantorPalette::OnUpdatesChanged();
}

}  // namespace

// Fills in name, description and version for the host. The answer is preload even without a
// structure to fill.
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
    // Only the suite's own menu is essential. If this one fails, it is logged and the function
    // still returns NoError, held in err from the first call.
    if (const GSErrCode palettes = ACAPI_MenuItem_RegisterMenu(kPalettesMenuId, 0, MenuCode_Palettes, 0))
        DBPrintf("KESTRIX Vantor:: RegisterInterface () Window > Palettes menu failed: %d\n", palettes);
    Core::Worker::RegisterInterface();
    return err;
}

// Starts the services from the bottom up: the hub is installed before the modules start and before
// OnQuit subscribes to it. The palette is not built here, only registered; it appears when a
// command or the host's OpenPalette message calls for it.
GSErrCode Initialize(void)
{
    Core::WriteEventLog("--- KESTRIX Vantor started");
    Core::DetectLegacy();
    Core::Hub::Install();
    Core::Hub::SetAfterDispatch(Shell::VantorPalette::OnHubEvent);
    for (int tool = 0; tool < Core::kToolCount; ++tool)
        Shell::Modules()[tool]->Start();
    Core::Updater::Init();
    Core::Worker::Install();
    Core::Hub::Subscribe(Core::HubProject, kQuitMask, "Core", OnQuit);
    Core::UpdateDownload::SetOnChange(Shell::VantorPalette::OnUpdatesChanged);
    // Each callback is set before its service starts, so a change reported during the start
    // already reaches the palette.
    Core::UpdateCheck::SetOnChange(OnUpdateCheckChanged);
    Core::UpdateCheck::Start();
    Core::UpdateDownload::Consider();
    Core::Installer::SetOnChange(Shell::VantorPalette::OnUpdatesChanged);
    Core::Installer::Scan();
    Core::Messages::SetOnChange(Shell::VantorPalette::OnMessagesChanged);
    Core::Messages::Start();

    // Without the suite's menu handler the function ends here with the error, and the palette is
    // not registered. A failure for the Palettes menu is only logged.
    if (const GSErrCode err = ACAPI_MenuItem_InstallMenuHandler(kSuiteMenuId, MenuCommandHandler)) {
        DBPrintf("KESTRIX Vantor:: Initialize () menu handler failed: %d\n", err);
        return err;
    }
    if (ACAPI_MenuItem_InstallMenuHandler(kPalettesMenuId, MenuCommandHandler) != NoError)
        DBPrintf("KESTRIX Vantor:: Initialize () Window > Palettes handler failed\n");
    // Its result is the result of Initialize, so the host learns of a failed registration.
    const GSErrCode err =
        ACAPI_RegisterModelessWindow(Shell::VantorPalette::RefId(), Shell::VantorPalette::PaletteCallback,
                                     kPaletteFlags, GSGuid2APIGuid(Shell::VantorPalette::PaletteGuid()));
    if (err != NoError)
        DBPrintf("KESTRIX Vantor:: Initialize () ACAPI_RegisterModelessWindow failed: %d\n", err);
    return err;
}

// Takes the suite down roughly in reverse: the worker is waited for, callbacks are cut, modules
// stop last to first, then the hub and the palette go, and the swap follows.
GSErrCode FreeData(void)
{
    Core::Worker::WaitAtQuit();
    // Empty callbacks keep a late change in a service from calling into the palette while it is
    // being taken down.
    Core::UpdateCheck::SetOnChange({});
    Core::UpdateDownload::SetOnChange({});
    Core::Installer::SetOnChange({});
    Core::Messages::SetOnChange({});
    for (int tool = Core::kToolCount - 1; tool >= 0; --tool)
        Shell::Modules()[tool]->Stop();
    Core::Hub::Uninstall();
    // Must come before Destroy: an OpenPalette message arriving after it would make
    // PaletteCallback build a new palette.
    ACAPI_UnregisterModelessWindow(Shell::VantorPalette::RefId());
    Shell::VantorPalette::Destroy();
    Core::Updater::SwapAtQuit();
    // Last, as the swap reads the update check's answer: a later load in this
    // process starts from the files alone, as the first did.
    Core::UpdateCheck::EndRun();
    Core::UpdateDownload::EndRun();
    Core::Installer::EndRun();
    Core::Messages::EndRun();
    Core::WriteEventLog("--- KESTRIX Vantor stopped (FreeData)");
    return NoError;
}
