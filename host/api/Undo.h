#pragma once
// Undoable commands: every model change runs inside one, under a name the
// host shows in its Undo menu.
#include <functional>
#include <string>
#include <vector>

#include "api/APIdefs_Base.h"

// A model change outside an undoable command.
constexpr GSErrCode APIERR_NEEDSUNDOSCOPE = -2130312306;

// Runs the command; its result is the call's. A command that fails leaves no
// undo step. Commands do not nest (APIERR_REFUSEDCMD).
GSErrCode ACAPI_CallUndoableCommand(const GS::UniString& undoString, const std::function<GSErrCode()>& command);

// The same as one step the Undo menu names; returns the host's error when the
// command was not run.
GSErrCode ACAPI_CallCommand(const GS::UniString& undoString, const std::function<GSErrCode()>& body);

namespace HostApp {

struct UndoStep {
    std::string name;  // UTF-8
    GSErrCode result = NoError;
    bool undone = false;  // taken back by Undo
};
// Every undoable command run, in order, with its result.
std::vector<UndoStep> UndoLog();
// Edit > Undo: takes back the last command that changed the project and is
// not undone yet, with everything it changed. False when there is none.
bool Undo();
// Names of the commands that changed the project (result 0, not undone), in order.
std::vector<std::string> UndoSteps();
// True while an undoable command runs: model changes are allowed only then.
bool InUndoableCommand();

}  // namespace HostApp
