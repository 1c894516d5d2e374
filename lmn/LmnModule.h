#pragma once
// Lumeno's module: how the tool plugs into the frame, the tool state that
// outlives its page, the one live page, and the runner of page actions.
#include <functional>

#include "gs/UniString.h"
#include "shell/Module.h"

namespace Lmn {

class LmnPage;

// Section flags (0 Draw Order, 1 stack, 2 View State) and the pick mode, kept
// for the whole run so a rebuilt page finds them again.
struct ToolState {
    bool sectionOpen[3] = {true, true, false};
    bool pickOn = false;
    double pickX = 0.0;  // model metres
    double pickY = 0.0;
};

Shell::Module* GetModule();
ToolState* State();
void SetPage(LmnPage* page);
LmnPage* CurrentPage();
// Runs the action on the registered page at once; nothing without a page.
void RunCommand(const std::function<void(LmnPage&)>& action);
// "Lmn: " and the text to the event log.
void Log(const std::string& text);

}  // namespace Lmn
