#pragma once
// The host's API as the add-on sees it. Every call runs on the host's main
// thread, except ACAPI_AddOnAddOnCommunication_CallFromEventLoop.
#include "api/APIdefs_Base.h"
#include "api/DrawOrder.h"
#include "api/ElementStore.h"
#include "api/Elements.h"
#include "api/GeoLocation.h"
#include "api/MEP.h"
#include "api/Navigator.h"
#include "api/Preferences.h"
#include "api/ProcessWindow.h"
#include "api/ProjectInfo.h"
#include "api/ReleaseInfo.h"
#include "api/Renovation.h"
#include "api/Selection.h"
#include "api/SurveyPoint.h"
#include "api/Undo.h"
#include "api/UserInput.h"
#include "api/Views.h"
#include "gs/Array.h"
#include "gs/Guid.h"
#include "gs/ResModule.h"
#include "gs/UniString.h"
#include "io/Location.h"

// ---- entry points the add-on exports -------------------------------------------------
extern "C" {
API_AddonType CheckEnvironment(API_EnvirParams* envir);
GSErrCode RegisterInterface(void);
GSErrCode Initialize(void);
GSErrCode FreeData(void);
}

// ---- identity and resources ---------------------------------------------------------
GSResModule ACAPI_GetOwnResModule();
GSErrCode ACAPI_GetOwnLocation(IO::Location* ownFileLoc);

// ---- report window and debug output ---------------------------------------------------
namespace HostApi {
GSErrCode WriteReportLine(const GS::UniString& text, bool withDial);
}

// One line in the report window, formatted like printf ("%s" takes UTF-8 or a
// GS::UniString); with `withDial` set the host also shows it in an alert.
template <typename... Args> GSErrCode ACAPI_WriteReport(const GS::UniString& format, bool withDial, const Args&... args)
{
    return HostApi::WriteReportLine(GS::UniString::Printf(format, args...), withDial);
}

// The host's debug output; kept as lines split at "\n".
void DBPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- menus -------------------------------------------------------------------------------
using APIMenuCommandProc = GSErrCode(const API_MenuParams* menuParams);

GSErrCode ACAPI_MenuItem_RegisterMenu(GSResID menuStrResID, GSResID promptStrResID, APIMenuCodeID menuPosCode,
                                      GSFlags menuFlags);
GSErrCode ACAPI_MenuItem_InstallMenuHandler(GSResID menuStrResID, APIMenuCommandProc* handlerProc);
GSErrCode ACAPI_MenuItem_SetMenuItemText(const API_MenuItemRef* menuItemRef, const GS::UniString& itemText);
GSErrCode ACAPI_MenuItem_GetMenuItemFlags(const API_MenuItemRef* menuItemRef, GSFlags* itemFlags);
GSErrCode ACAPI_MenuItem_SetMenuItemFlags(const API_MenuItemRef* menuItemRef, GSFlags* itemFlags);

// ---- modeless windows ----------------------------------------------------------------------
GSErrCode ACAPI_RegisterModelessWindow(Int32 referenceID, APIPaletteControlCallBackProc* callBackProc,
                                       GSFlags controlFlags, const API_Guid& paletteGuid);
GSErrCode ACAPI_UnregisterModelessWindow(Int32 referenceID);

// ---- notifications ---------------------------------------------------------------------------
// A null handler releases the notification.
GSErrCode ACAPI_ProjectOperation_CatchProjectEvent(GSFlags eventMask, APIProjectEventHandlerProc* handlerProc);
GSErrCode ACAPI_Notification_CatchSelectionChange(APISelectionChangeHandlerProc* handlerProc);
// A null element type catches new elements of every type.
GSErrCode ACAPI_Element_CatchNewElement(const API_ToolBoxItem* elemType, APIElementEventHandlerProc* handlerProc);
GSErrCode ACAPI_Notification_CatchViewEvent(Int32 eventTypes, API_NavigatorMapID mapId,
                                            APIViewEventHandlerProc* handlerProc);
GSErrCode ACAPI_Notification_CatchLockableReservationChange(APIReservationChangeHandlerProc* handlerProc,
                                                            const GS::Array<API_Guid>* objectIds = nullptr);

// ---- add-on to add-on communication ------------------------------------------------------------
GSErrCode ACAPI_AddOnAddOnCommunication_RegisterSupportedService(GSType cmdID, Int32 cmdVersion);
GSErrCode ACAPI_AddOnIntegration_InstallModulCommandHandler(GSType cmdID, Int32 cmdVersion,
                                                            APIModulCommandProc* handlerProc);
// The one call allowed from any thread: asks the host to call the command from
// its event loop on the main thread.
GSErrCode ACAPI_AddOnAddOnCommunication_CallFromEventLoop(const API_ModulID* mdid, GSType cmdID, Int32 cmdVersion,
                                                          GSHandle params, bool silentMode,
                                                          APICommandCallBackProc* handlerProc);
// 0 when the add-on is loaded and knows the command; APIERR_MODULNOTINSTALLED,
// APIERR_MODULCMDNOTSUPPORTED or APIERR_MODULCMDVERSNOTSUPPORTED otherwise.
GSErrCode ACAPI_AddOnAddOnCommunication_Test(const API_ModulID* mdid, GSType cmdID, Int32 cmdVersion);
