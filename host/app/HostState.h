#pragma once
// The simulated host's state, shared by the driver and the stand-in API.
// Only host/ code includes this.
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "api/ACAPinc.h"
#include "app/Host.h"

namespace HostApp {

struct Catchers {
    GSFlags projectMask = 0;
    APIProjectEventHandlerProc* project = nullptr;
    APISelectionChangeHandlerProc* selection = nullptr;
    APIElementEventHandlerProc* newElement = nullptr;
    bool newElementAllTypes = true;
    API_ElemType newElementType;
    Int32 viewEventTypes = 0;
    API_NavigatorMapID viewMap = API_UndefinedMap;
    APIViewEventHandlerProc* view = nullptr;
    APIReservationChangeHandlerProc* lockChange = nullptr;
};

struct EventLoopRequest {
    API_ModulID target;
    GSType command = 0;
    Int32 version = 0;
};

struct FailRule {
    std::string call;
    GSErrCode code = NoError;
    FailOptions options;
};

struct State {
    std::thread::id mainThread;

    // add-on
    AddOnEntries entries;
    bool loaded = false;
    std::string bundlePath;
    GSResModule resModule = InvalidResModule;
    API_ModulID ownModulID;

    // registrations
    std::map<GSResID, MenuRecord> menus;
    std::map<GSResID, APIMenuCommandProc*> menuHandlers;
    std::vector<ModelessWindow> modeless;
    Catchers catchers;
    std::vector<std::pair<GSType, Int32>> services;
    std::map<std::pair<GSType, Int32>, APIModulCommandProc*> commandHandlers;
    std::vector<std::tuple<API_ModulID, GSType, Int32>> foreignModules;
    std::map<int, std::function<void()>> idleListeners;
    int nextIdleListener = 1;

    // records
    std::vector<ReportLine> report;
    std::vector<std::string> debugLines;
    std::string debugPartial;  // debug output up to its next line feed
    std::vector<std::string> journal;

    // guarded by `lock`: reached from other threads
    std::mutex lock;
    std::condition_variable requestsChanged;
    std::deque<EventLoopRequest> requests;
    std::vector<FailRule> failures;
};

State& TheState();
// Fills a menu's item texts from the add-on's "menus/<id>.json".
void LoadMenuResource(MenuRecord& menu);

}  // namespace HostApp
