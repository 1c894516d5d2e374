/*
 * Drives a simulated application around one add-on, with a single State as its shared model. Boot
 * sets the paths, opens the resources and calls the add-on's entry points. After that the click,
 * raise, palette, event-loop and idle functions look up callbacks registered in the State and call
 * them. Quit and Unload free the add-on's data but leave the registrations in place until
 * ResetState clears them. Event-loop requests and failure rules are also reached from other
 * threads, so both sit behind the State's lock, which is not held while add-on callbacks run.
 */
#include "app/HostState.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <rapidjson/document.h>

#include "app/Restart.h"
#include "macos/CFBundle.h"
#include "seams/ApplicationsFolder.h"
#include "seams/Clock.h"
#include "seams/FileFlags.h"
#include "seams/ProgramPaths.h"
#include "seams/Spawn.h"
#include "seams/TestKeys.h"

namespace HostApp {

// The State is built on the first call, so static initialisers such as gMainThreadNoted can use it
// before main, whatever order the source files initialise in.
State& TheState()
{
    static State state;
    return state;
}

namespace {

// The process's main thread initialises the model during static start-up.
const bool gMainThreadNoted = [] {
    TheState().mainThread = std::this_thread::get_id();
    return true;
}();

// Everything but the main thread, which stays the process's.
void ResetState()
{
    State& s = TheState();
    s.entries = {};
    s.loaded = false;
    s.bundlePath.clear();
    s.resModule = InvalidResModule;
    s.ownModulID = {};
    s.menus.clear();
    s.menuHandlers.clear();
    s.modeless.clear();
    s.catchers = {};
    s.services.clear();
    s.commandHandlers.clear();
    s.foreignModules.clear();
    s.idleListeners.clear();
    // Listener ids start over here, so an id kept from before a reset may name a different
    // listener afterwards.
    s.nextIdleListener = 1;
    s.report.clear();
    s.debugLines.clear();
    s.debugPartial.clear();
    s.journal.clear();
    // The lock covers just the two containers below, which other threads reach.
    std::lock_guard<std::mutex> lock(s.lock);
    s.requests.clear();
    s.failures.clear();
}
// The seams are the Mac's code, which knows nothing of the stand-in
// application: the host puts back what tests set through them.
void ResetSeams()
{
    Seams::ResetClocks();
    Seams::SetApplicationsFolder("");
    Seams::ResetFileFlags();
    Seams::ResetProgramPaths();
    Seams::SetSpawnHook({});
    Seams::ResetTestKeys();
}
// Registered during static start-up. The && hands over ResetSeams just when the first AtRestart
// call returned true.
const bool gRestartable = AtRestart(ResetState) && AtRestart(ResetSeams);

// Each id field is taken on its own: one that is absent or not an unsigned integer keeps its
// present value, as both do when the file is missing or malformed. HasMember comes before the
// subscript because RapidJSON asserts on a member that does not exist.
void ReadModulID(State& s)
{
    std::string text;
    if (!RS::ReadResourceFile(s.resModule, "mdid.json", &text))
        return;
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    if (doc.HasParseError() || !doc.IsObject())
        return;
    if (doc.HasMember("developerId") && doc["developerId"].IsUint())
        s.ownModulID.developerID = doc["developerId"].GetUint();
    if (doc.HasMember("localId") && doc["localId"].IsUint())
        s.ownModulID.localID = doc["localId"].GetUint();
}

// Appends to the record without clearing it, so the record should come with empty item lists. A
// menu with id 32500 reads "menus/32500.json"; a missing or malformed file leaves the record as it
// was.
void LoadMenuTexts(MenuRecord& menu, GSResModule module)
{
    std::string text;
    if (!RS::ReadResourceFile(module, "menus/" + std::to_string(menu.menuResId) + ".json", &text))
        return;
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("items") || !doc["items"].IsArray())
        return;
    for (const auto& item : doc["items"].GetArray()) {
        // An item that is not a string still takes a slot with empty text, so later items keep
        // their index and itemTexts and itemFlags stay the same length.
        menu.itemTexts.emplace_back(item.IsString() ? item.GetString() : "");
        menu.itemFlags.push_back(0);
    }
}

// Goes up two levels: "/x/Add-Ons/A.bundle" gives "/x/Add-Ons", then "/x", and so "/x/Archicad
// 30.app". The path must not end in a slash, since parent_path would then strip just the slash and
// the result would lie one folder too deep.
std::string DefaultApplicationPath(const std::string& bundlePath)
{
    const std::filesystem::path addOns = std::filesystem::path(bundlePath).parent_path();
    return (addOns.parent_path() / "Archicad 30.app").string();
}

}  // namespace

void LoadMenuResource(MenuRecord& menu) { LoadMenuTexts(menu, TheState().resModule); }

Config LayOutApplication(const std::string& root)
{
    const std::string app = root + "/Archicad 30.app";
    // With an error code the calls do not throw, for instance when the folders already exist. The
    // code is not looked at, and the Config comes back either way.
    std::error_code ec;
    std::filesystem::create_directories(app + "/Contents/MacOS", ec);
    std::filesystem::create_directories(root + "/Add-Ons", ec);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the caller can boot from it.
    std::ofstream(app + "/Contents/Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
           "<key>CFBundleIdentifier</key><string>com.graphisoft.AC</string>\n"
           "<key>CFBundleShortVersionString</key><string>30.0.0</string>\n</dict></plist>\n";
    Config config;
    config.bundlePath = root + "/Add-Ons/KESTRIX-Vantor.bundle";
    config.applicationPath = app;
    return config;
}

// ---- lifecycle ------------------------------------------------------------------------

BootResult Boot(const AddOnEntries& entries, const Config& config)
{
    RequireMainThread("Boot");
    State& s = TheState();
    s.entries = entries;
    s.bundlePath = config.bundlePath;
    // The main bundle path, the resources and the module id are all set before the first entry
    // point runs, so add-on code can ask for them from checkEnvironment on.
    HostCF::SetMainBundlePath(config.applicationPath.empty() ? DefaultApplicationPath(config.bundlePath)
                                                             : config.applicationPath);
    s.resModule =
        RS::OpenModule(config.resourcesDir.empty() ? config.bundlePath + "/Contents/Resources" : config.resourcesDir);
    ReadModulID(s);
    // Set before the add-on is asked anything and left set on the early returns below, so a later
    // Unload still calls freeData after a refused or failed start.
    s.loaded = true;

    BootResult result;
    // A missing checkEnvironment counts as APIAddon_Unknown and ends the boot, whereas a missing
    // registerInterface or initialize counts as success.
    result.addOnType = entries.checkEnvironment ? entries.checkEnvironment(&result.envir) : APIAddon_Unknown;
    if (result.addOnType == APIAddon_DontRegister || result.addOnType == APIAddon_Unknown)
        return result;
    result.registerResult = entries.registerInterface ? entries.registerInterface() : NoError;
    // The host goes no further with an add-on whose registration failed.
    if (result.registerResult != NoError)
        return result;
    // Tells that this stage was reached, not that it succeeded: an error from initialize shows up
    // in initializeResult alone.
    result.initialized = true;
    result.initializeResult = entries.initialize ? entries.initialize() : NoError;
    return result;
}

GSErrCode Quit()
{
    // Raised first, while the add-on's data still exists. Unload follows whether or not a catcher
    // took the event.
    RaiseProjectEvent(APINotify_Quit, 0);
    return Unload();
}

// A second call finds loaded false and returns NoError, so freeData does not run twice for one
// Boot. During freeData itself IsLoaded still answers true.
GSErrCode Unload()
{
    RequireMainThread("Unload");
    State& s = TheState();
    if (!s.loaded)
        return NoError;
    const GSErrCode err = s.entries.freeData ? s.entries.freeData() : NoError;
    s.loaded = false;
    return err;
}

bool IsLoaded() { return TheState().loaded; }

AddOnEntries Entries() { return TheState().entries; }

// ---- actions -----------------------------------------------------------------------------

GSErrCode ClickMenu(GSResID menuResId, Int32 itemIndex)
{
    RequireMainThread("ClickMenu");
    State& s = TheState();
    auto it = s.menuHandlers.find(menuResId);
    if (it == s.menuHandlers.end() || it->second == nullptr)
        return APIERR_BADID;
    // The parameters live on this stack frame, so the handler may use the pointer only until it
    // returns. The item index is passed on unchecked.
    API_MenuParams params;
    params.menuItemRef.menuResID = menuResId;
    params.menuItemRef.itemIndex = itemIndex;
    return it->second(&params);
}

bool RaiseProjectEvent(API_NotifyEventID event, Int32 param)
{
    RequireMainThread("RaiseProjectEvent");
    const Catchers& c = TheState().catchers;
    // Events are bits matched against the mask: a mask of 5 lets events 1 and 4 through and turns
    // 2 away.
    if (c.project == nullptr || (c.projectMask & event) == 0)
        return false;
    c.project(event, param);
    return true;
}

bool RaiseSelectionChange(const API_Neig* neig)
{
    RequireMainThread("RaiseSelectionChange");
    const Catchers& c = TheState().catchers;
    if (c.selection == nullptr)
        return false;
    c.selection(neig);
    return true;
}

bool RaiseNewElement(const API_NotifyElementType& record)
{
    RequireMainThread("RaiseNewElement");
    const Catchers& c = TheState().catchers;
    if (c.newElement == nullptr)
        return false;
    // The type is compared only when the catcher was not set for all types.
    if (!c.newElementAllTypes && !(c.newElementType == record.elemHead.type))
        return false;
    c.newElement(&record);
    return true;
}

bool RaiseViewEvent(API_NotifyViewEventID event, API_NavigatorMapID map, const API_Guid& itemGuid)
{
    RequireMainThread("RaiseViewEvent");
    const Catchers& c = TheState().catchers;
    // All the filters must agree: a catcher is set, its mask has the event's bit, and it watches
    // exactly this navigator map.
    if (c.view == nullptr || (c.viewEventTypes & event) == 0 || c.viewMap != map)
        return false;
    API_NotifyViewEventType record;
    record.notifID = event;
    record.mapId = map;
    record.itemGuid = itemGuid;
    c.view(&record);
    return true;
}

bool RaiseLockChange(const API_Guid& objectId, short onlineMemberId)
{
    RequireMainThread("RaiseLockChange");
    const Catchers& c = TheState().catchers;
    if (c.lockChange == nullptr)
        return false;
    c.lockChange(objectId, onlineMemberId);
    return true;
}

GSErrCode SendPaletteMessage(Int32 refId, API_PaletteMessageID message, GS::IntPtr param)
{
    RequireMainThread("SendPaletteMessage");
    // The first window with the id and a callback gets the message. Returning straight from the
    // call means the loop does not go on over a list the callback may have changed.
    for (const ModelessWindow& w : TheState().modeless)
        if (w.refId == refId && w.callback != nullptr)
            return w.callback(refId, message, param);
    return APIERR_BADID;
}

// ---- event loop and idle -------------------------------------------------------------------

int TurnEventLoop()
{
    RequireMainThread("TurnEventLoop");
    State& s = TheState();
    std::deque<EventLoopRequest> batch;
    {
        std::lock_guard<std::mutex> lock(s.lock);
        // Taking the whole queue lets handlers run without the lock. A handler can then queue
        // another request without deadlocking, and that request waits for the next turn.
        batch.swap(s.requests);
        s.requestsChanged.notify_all();
    }
    int delivered = 0;
    // Loaded is tested for each request, so a handler that unloads the add-on drops the rest of
    // the batch. With one request for another module, one without a handler and one handled, the
    // result is 1.
    for (const EventLoopRequest& r : batch) {
        // A request for another module, or for a command nobody handles, is lost.
        if (!s.loaded || !(r.target == s.ownModulID))
            continue;
        // The version is part of the key, so a handler for version 1 does not receive version 2.
        auto it = s.commandHandlers.find({r.command, r.version});
        if (it == s.commandHandlers.end() || it->second == nullptr)
            continue;
        it->second(nullptr, nullptr, true);
        ++delivered;
    }
    return delivered;
}

bool WaitForEventLoopRequests(std::size_t count, std::chrono::milliseconds timeout)
{
    State& s = TheState();
    std::unique_lock<std::mutex> lock(s.lock);
    // The predicate is tested before waiting and after each wake-up, so a count already reached
    // returns at once and a stray wake-up does no harm. Code that queues a request must notify
    // requestsChanged, or the waiter notices it only at the timeout.
    return s.requestsChanged.wait_for(lock, timeout, [&] { return s.requests.size() >= count; });
}

std::size_t PendingEventLoopRequests()
{
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.lock);
    return s.requests.size();
}

void TickIdle(int ticks)
{
    RequireMainThread("TickIdle");
    // The copy is taken anew for each tick: a listener removed during a tick may still run in it,
    // and one added first runs in the next. Zero or negative ticks do nothing.
    for (int i = 0; i < ticks; ++i) {
        // Copy: a listener may add or remove listeners.
        const auto listeners = TheState().idleListeners;
        // The map is ordered by id, so listeners run in the order they were added. Empty functions
        // are skipped because calling one throws.
        for (const auto& [id, fn] : listeners)
            if (fn)
                fn();
    }
}

int AddIdleListener(std::function<void()> listener)
{
    State& s = TheState();
    const int id = s.nextIdleListener++;
    s.idleListeners[id] = std::move(listener);
    return id;
}

void RemoveIdleListener(int id) { TheState().idleListeners.erase(id); }

// ---- clocks ------------------------------------------------------------------------------------

void FreezeClocks() { Seams::FreezeClocks(); }
void MoveClocks(std::chrono::nanoseconds by) { Seams::MoveClocks(by); }

// ---- records -------------------------------------------------------------------------------------

std::vector<ReportLine> ReportLines() { return TheState().report; }
// An unfinished line is added to the returned copy only: after "a\nb" the result is "a" and "b",
// while "b" stays in debugPartial for the text that follows.
std::vector<std::string> DebugLines()
{
    std::vector<std::string> lines = TheState().debugLines;
    if (!TheState().debugPartial.empty())
        lines.push_back(TheState().debugPartial);
    return lines;
}
std::vector<std::string> Journal() { return TheState().journal; }
void AddJournal(const std::string& line) { TheState().journal.push_back(line); }

void AddReportLine(const std::string& text, bool alert) { TheState().report.push_back({text, alert}); }

// Lines may be spread over calls: "ab" and then "c\n" store one line, "abc". A lone line feed
// stores an empty line.
void AddDebugText(const std::string& text)
{
    State& s = TheState();
    for (char c : text) {
        if (c == '\n') {
            s.debugLines.push_back(s.debugPartial);
            s.debugPartial.clear();
        } else {
            s.debugPartial.push_back(c);
        }
    }
}

// ---- failures ------------------------------------------------------------------------------------

void FailCall(const std::string& call, GSErrCode code, FailOptions options)
{
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.lock);
    // Rules keep the order they were added in, and InjectedFailure asks them in that order.
    s.failures.push_back({call, code, std::move(options)});
}

void ClearFailures()
{
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.lock);
    s.failures.clear();
}

// Looks at neither subject nor skip, so true does not promise that the next call fails. A negative
// times counts as armed.
bool FailureArmed(const char* call)
{
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.lock);
    return std::any_of(s.failures.begin(), s.failures.end(),
                       [&](const FailRule& rule) { return rule.options.times != 0 && rule.call == call; });
}

// Returns the code of the first rule that is due and uses up one of its failures. With skip 2 and
// times 1, the first two matching calls pass, the third fails and the fourth passes.
GSErrCode InjectedFailure(const char* call, const std::string& subject)
{
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.lock);
    for (FailRule& rule : s.failures) {
        if (rule.call != call || (!rule.options.subject.empty() && rule.options.subject != subject))
            continue;
        // Used-up rules stay in the list with times at 0 until ClearFailures or a reset.
        if (rule.options.times == 0)
            continue;
        // Goes on to the next rule instead of returning, so a later rule for the same call can
        // still fail it.
        if (rule.options.skip > 0) {
            --rule.options.skip;
            continue;
        }
        // A negative count is not reduced, so such a rule keeps failing.
        if (rule.options.times > 0)
            --rule.options.times;
        return rule.code;
    }
    return NoError;
}

// ---- threads -----------------------------------------------------------------------------------------

void AdoptMainThread() { TheState().mainThread = std::this_thread::get_id(); }
bool IsMainThread() { return std::this_thread::get_id() == TheState().mainThread; }

void RequireMainThread(const char* call)
{
    if (IsMainThread())
        return;
    std::fprintf(stderr, "vantor-host: %s was called from a thread other than the main thread\n", call);
    std::fflush(stderr);
    // Abort ends the process without running destructors or exit handlers, hence the flush before
    // it.
    std::abort();
}

// ---- identity and registrations -------------------------------------------------------------------------

std::string OwnBundlePath() { return TheState().bundlePath; }
GSResModule OwnResModule() { return TheState().resModule; }
API_ModulID OwnModulID() { return TheState().ownModulID; }
void SetOwnModulID(const API_ModulID& id) { TheState().ownModulID = id; }

void AddForeignModule(const API_ModulID& id, GSType command, Int32 version)
{
    TheState().foreignModules.emplace_back(id, command, version);
}

// Copies in ascending order of menu id; changing them does not change the model.
std::vector<MenuRecord> Menus()
{
    std::vector<MenuRecord> out;
    for (const auto& [id, menu] : TheState().menus)
        out.push_back(menu);
    return out;
}

std::optional<MenuRecord> Menu(GSResID menuResId)
{
    auto it = TheState().menus.find(menuResId);
    if (it == TheState().menus.end())
        return std::nullopt;
    return it->second;
}

std::vector<ModelessWindow> ModelessWindows() { return TheState().modeless; }

// A null handler counts as none, the same test TurnEventLoop makes before delivering.
bool HasCommandHandler(GSType command, Int32 version)
{
    auto it = TheState().commandHandlers.find({command, version});
    return it != TheState().commandHandlers.end() && it->second != nullptr;
}

bool HasSupportedService(GSType command, Int32 version)
{
    for (const auto& sv : TheState().services)
        if (sv.first == command && sv.second == version)
            return true;
    return false;
}

namespace {
// Kept outside the State, so ResetState does not clear the handle.
void* gAddOnModule = nullptr;
}  // namespace

void SetAddOnModule(void* module) { gAddOnModule = module; }

void* AddOnModule() { return gAddOnModule; }

}  // namespace HostApp
