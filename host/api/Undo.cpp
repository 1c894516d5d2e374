#include "api/Undo.h"

#include "api/UndoScope.h"
#include "app/Host.h"

namespace {

struct UndoState {
    std::vector<HostApp::UndoStep> log;
    bool running = false;
    std::vector<std::function<void()>> rollback;  // of the running command
};

// The project's undo history; written only by ACAPI_CallUndoableCommand.
UndoState gUndo;

}  // namespace

GSErrCode ACAPI_CallUndoableCommand(const GS::UniString& undoString, const std::function<GSErrCode()>& command)
{
    HostApp::RequireMainThread("ACAPI_CallUndoableCommand");
    const std::string name = undoString.ToUtf8();
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_CallUndoableCommand", name))
        return err;
    if (gUndo.running || !command)
        return APIERR_REFUSEDCMD;
    gUndo.running = true;
    gUndo.rollback.clear();
    GSErrCode result = NoError;
    try {
        result = command();
    } catch (...) {
        result = APIERR_GENERAL;
    }
    gUndo.running = false;
    // A failed command leaves the project as it was.
    if (result != NoError)
        for (auto it = gUndo.rollback.rbegin(); it != gUndo.rollback.rend(); ++it)
            (*it)();
    gUndo.rollback.clear();
    gUndo.log.push_back({name, result});
    HostApp::AddJournal("ACAPI_CallUndoableCommand \"" + name + "\" " + std::to_string(result));
    return result;
}

namespace HostApp {

std::vector<UndoStep> UndoLog() { return gUndo.log; }

std::vector<std::string> UndoSteps()
{
    std::vector<std::string> names;
    for (const UndoStep& step : gUndo.log)
        if (step.result == NoError)
            names.push_back(step.name);
    return names;
}

bool InUndoableCommand() { return gUndo.running; }

void OnRollback(std::function<void()> undo)
{
    if (gUndo.running)
        gUndo.rollback.push_back(std::move(undo));
}

}  // namespace HostApp
