#pragma once
// The stand-in application's short session: the steps vantor-host runs between
// start-up and quit. Areas add their own steps (a tool's main job, pictures of
// dialogs) to the list in Session.cpp.
#include <functional>
#include <string>
#include <vector>

namespace HostApp {

struct SessionContext {
    std::string outFolder;           // where steps may write pictures and files
    std::vector<std::string> notes;  // lines printed after the session
};

struct SessionStep {
    const char* name;
    std::function<void(SessionContext&)> run;
    bool onRequest = false;  // runs only when --step names it
};

std::vector<SessionStep> SessionSteps();

}  // namespace HostApp
