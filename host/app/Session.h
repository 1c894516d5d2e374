#pragma once
// The stand-in application's short session: the steps vantor-host runs between
// start-up and quit. Areas add their own steps (a tool's main job, pictures of
// dialogs) to the list in Session.cpp.
#include <functional>
#include <string>
#include <vector>

namespace HostApp {

struct SessionContext {
    std::string outFolder;              // where steps may write pictures and files
    std::vector<std::string> notes;     // lines printed after the session
    std::vector<std::string> failures;  // pictures not written: the run fails with these

    // A picture's outcome: its note when written, else the error as a failure.
    void Picture(bool written, const std::string& note, const std::string& error)
    {
        if (written)
            notes.push_back(note);
        else
            failures.push_back(error);
    }
};

struct SessionStep {
    const char* name;
    std::function<void(SessionContext&)> run;
    bool onRequest = false;  // runs only when --step names it
};

std::vector<SessionStep> SessionSteps();

// A fresh folder named `prefix` and six random letters in the temporary folder
// (TMPDIR, else /tmp); empty when none can be made.
std::string MakeTempFolder(const std::string& prefix);

}  // namespace HostApp
