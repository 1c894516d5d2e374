/*
 * Runs changes to the project as named commands and can take them back. While a command runs, the
 * code that changes something hands OnRollback a function that restores the old state. If the
 * command fails, these functions run at once; if it succeeds, they are stored beside its log entry
 * for Undo. Both paths run them newest first, so when one value changed several times, its oldest
 * state is restored last.
 */
#include "api/Undo.h"

#include "api/UndoScope.h"
#include "app/Host.h"
#include "app/Restart.h"

namespace {

struct UndoState {
    std::vector<HostApp::UndoStep> log;
    bool running = false;
    std::vector<std::function<void()>> rollback;             // of the running command
    // Has to grow in step with `log`, since Undo uses one index for both; a failed command adds an
    // empty list.
    std::vector<std::vector<std::function<void()>>> undoOf;  // per entry of `log`
};

// The project's undo history; written only by ACAPI_CallUndoableCommand.
UndoState gUndo;
const bool gRestartable = HostApp::AtRestart([] { gUndo = {}; });

}  // namespace

GSErrCode ACAPI_CallUndoableCommand(const GS::UniString& undoString, const std::function<GSErrCode()>& command)
{
    HostApp::RequireMainThread("ACAPI_CallUndoableCommand");
    const std::string name = undoString.ToUtf8();
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_CallUndoableCommand", name))
        return err;
    // A command started from inside another is refused here, before it can clear the outer one's
    // rollback list; it gets no log entry.
    if (gUndo.running || !command)
        return APIERR_REFUSEDCMD;
    gUndo.running = true;
    gUndo.rollback.clear();
    GSErrCode result = NoError;
    // An exception counts as a failure, so the running flag is still cleared and the rollback
    // still happens.
    try {
        result = command();
    } catch (...) {
        result = APIERR_GENERAL;
    }
    // Cleared before the rollback, so OnRollback ignores calls made by the restoring functions;
    // otherwise they would add to the list being walked.
    gUndo.running = false;
    // A failed command leaves the project as it was.
    if (result != NoError)
        for (auto it = gUndo.rollback.rbegin(); it != gUndo.rollback.rend(); ++it)
            (*it)();
    if (result != NoError)
        gUndo.rollback.clear();
    gUndo.log.push_back({name, result});
    gUndo.undoOf.push_back(std::move(gUndo.rollback));
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    gUndo.rollback.clear();
    HostApp::AddJournal("ACAPI_CallUndoableCommand \"" + name + "\" " + std::to_string(result));
    return result;
}

GSErrCode ACAPI_CallCommand(const GS::UniString& undoString, const std::function<GSErrCode()>& body)
{
    HostApp::RequireMainThread("ACAPI_CallCommand");
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_CallCommand", undoString.ToUtf8()))
        return err;
    return ACAPI_CallUndoableCommand(undoString, body);
}

namespace HostApp {

bool Undo()
{
    RequireMainThread("Undo");
    if (gUndo.running)
        return false;
    // Goes from newest to oldest past failed and undone steps: after A (done), B (failed) and C
    // (undone), it takes back A. The test comes before the decrement, so the unsigned index ends
    // cleanly at 0.
    for (size_t i = gUndo.log.size(); i-- > 0;) {
        UndoStep& step = gUndo.log[i];
        if (step.result != NoError || step.undone)
            continue;
        for (auto it = gUndo.undoOf[i].rbegin(); it != gUndo.undoOf[i].rend(); ++it)
            (*it)();
        gUndo.undoOf[i].clear();
        step.undone = true;
        AddJournal("Undo \"" + step.name + "\"");
        return true;
    }
    return false;
}

std::vector<UndoStep> UndoLog() { return gUndo.log; }

std::vector<std::string> UndoSteps()
{
    std::vector<std::string> names;
    for (const UndoStep& step : gUndo.log)
        if (step.result == NoError && !step.undone)
            names.push_back(step.name);
    return names;
}

bool InUndoableCommand() { return gUndo.running; }

// Outside a running command the function is dropped, and the change it belongs to has no undo.
void OnRollback(std::function<void()> undo)
{
    if (gUndo.running)
        gUndo.rollback.push_back(std::move(undo));
}

}  // namespace HostApp
