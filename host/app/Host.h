#pragma once
// The simulated host application: one model of the running Archicad that the
// stand-in API works on, and the driver that tests and vantor-host use to act
// as the user and the host (boot, menus, notifications, event loop, idle,
// clocks, quit). Everything here runs on the host's main thread unless said.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "api/APIdefs_Base.h"
#include "gs/ResModule.h"

namespace HostApp {

// ---- the add-on's entry points ------------------------------------------------
struct AddOnEntries {
    API_AddonType (*checkEnvironment)(API_EnvirParams*) = nullptr;
    GSErrCode (*registerInterface)() = nullptr;
    GSErrCode (*initialize)() = nullptr;
    GSErrCode (*freeData)() = nullptr;
};

struct Config {
    std::string bundlePath;    // the add-on's own location
    std::string resourcesDir;  // empty: bundlePath + "/Contents/Resources"
    // The application's own bundle; empty: "Archicad 30.app" beside the folder
    // that holds the add-on's folder (so that folder is its "Add-Ons").
    std::string applicationPath;
};

struct BootResult {
    API_AddonType addOnType = APIAddon_Unknown;
    API_EnvirParams envir;
    GSErrCode registerResult = NoError;
    GSErrCode initializeResult = NoError;
    bool initialized = false;  // RegisterInterface succeeded and Initialize was called
};

// CheckEnvironment, RegisterInterface, Initialize, in this order; no
// Initialize after a failed RegisterInterface. The add-on's
// module id is read from "mdid.json" in its resources ({"developerId", "localId"}).
BootResult Boot(const AddOnEntries& entries, const Config& config);
// The loaded add-on's handle for dlsym, as the application's loader gave it
// (the bundle's executable may be loaded from a copy, so its path is no key).
void SetAddOnModule(void* module);
void* AddOnModule();
// The Quit project event (when caught), then FreeData.
GSErrCode Quit();
// FreeData alone.
GSErrCode Unload();
bool IsLoaded();
// The entry points of the add-on booted last; none before a Boot.
AddOnEntries Entries();

// Lays out an application under `root`: "Archicad 30.app" with its
// Info.plist and an empty "Add-Ons" folder beside it. Returns the Config of an
// add-on bundle at "Add-Ons/KESTRIX-Vantor.bundle" (not created).
Config LayOutApplication(const std::string& root);

// ---- user and host actions ------------------------------------------------------
// Calls the installed handler of the menu; APIERR_BADID when none is installed.
GSErrCode ClickMenu(GSResID menuResId, Int32 itemIndex);
// Each returns true when a catcher took the notification (filters applied).
bool RaiseProjectEvent(API_NotifyEventID event, Int32 param = 0);
bool RaiseSelectionChange(const API_Neig* neig);
bool RaiseNewElement(const API_NotifyElementType& record);
bool RaiseViewEvent(API_NotifyViewEventID event, API_NavigatorMapID map, const API_Guid& itemGuid);
bool RaiseLockChange(const API_Guid& objectId, short onlineMemberId);
// Sends a message to the registered modeless window with that reference id;
// APIERR_BADID when none is registered.
GSErrCode SendPaletteMessage(Int32 refId, API_PaletteMessageID message, GS::IntPtr param = 0);

// ---- event loop and idle -----------------------------------------------------------
// Delivers the add-on command requests queued so far; returns how many reached
// a command handler.
int TurnEventLoop();
// Waits (without polling) until at least `count` requests are queued.
bool WaitForEventLoopRequests(std::size_t count, std::chrono::milliseconds timeout);
std::size_t PendingEventLoopRequests();
// Idle ticks go to every idle listener (panels with idle events register here).
void TickIdle(int ticks = 1);
int AddIdleListener(std::function<void()> listener);
void RemoveIdleListener(int id);

// ---- clocks -----------------------------------------------------------------------------
void FreezeClocks();
void MoveClocks(std::chrono::nanoseconds by);

// ---- records -------------------------------------------------------------------------------
struct ReportLine {
    std::string text;  // UTF-8
    bool alert = false;
};
std::vector<ReportLine> ReportLines();
std::vector<std::string> DebugLines();
// Host calls that changed something, one line each, in order.
std::vector<std::string> Journal();
void AddJournal(const std::string& line);

// Stand-in internals used by the API's implementation.
void AddReportLine(const std::string& text, bool alert);
void AddDebugText(const std::string& text);

// ---- failure injection ------------------------------------------------------------------
struct FailOptions {
    std::string subject;  // e.g. a menu id or a GUID text; empty matches every call
    int skip = 0;         // matching calls let through first (fail the n-th: skip n-1)
    int times = 1;        // failures to give; -1 for always
};
void FailCall(const std::string& call, GSErrCode code, FailOptions options = {});
void ClearFailures();
// The code a host call must fail with now, or NoError. Thread-safe.
GSErrCode InjectedFailure(const char* call, const std::string& subject = std::string());
// True while a failure of the call may still be given: hot calls build their
// subject text only then.
bool FailureArmed(const char* call);

// ---- threads --------------------------------------------------------------------------------
// The main thread is the one that first initialised the model (the process's
// main thread); every host call except the event-loop request must come from it.
void AdoptMainThread();
bool IsMainThread();
// Ends the process with a message when not called on the main thread: a host
// call from another thread is a fault of the add-on.
void RequireMainThread(const char* call);

// ---- identity and registrations ----------------------------------------------------------
std::string OwnBundlePath();
GSResModule OwnResModule();
API_ModulID OwnModulID();
void SetOwnModulID(const API_ModulID& id);
// Another add-on known to the host, answering `Test` for its commands.
void AddForeignModule(const API_ModulID& id, GSType command, Int32 version);

struct MenuRecord {
    GSResID menuResId = 0;
    GSResID promptResId = 0;
    APIMenuCodeID position = MenuCode_UserDef;
    GSFlags flags = 0;
    std::vector<GS::UniString> itemTexts;  // from the resources, then as set
    std::vector<GSFlags> itemFlags;
    bool handlerInstalled = false;
};
std::vector<MenuRecord> Menus();
std::optional<MenuRecord> Menu(GSResID menuResId);

struct ModelessWindow {
    Int32 refId = 0;
    APIPaletteControlCallBackProc* callback = nullptr;
    GSFlags flags = 0;
    API_Guid guid{};
};
std::vector<ModelessWindow> ModelessWindows();

// Installed command handlers and supported services of the add-on.
bool HasCommandHandler(GSType command, Int32 version);
bool HasSupportedService(GSType command, Int32 version);

}  // namespace HostApp
