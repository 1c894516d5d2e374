#pragma once
// The host's process window: a title, a number of phases, a text per phase
// and a cancel button the user may press. Main thread only.
#include <string>
#include <vector>

#include "api/APIdefs_Base.h"
#include "gs/UniString.h"

enum API_ProcessControlTypeID : Int32 {
    API_MenuCommandEnabled = 0,
    API_MenuCommandDisabled = 1,  // the user cannot reach the menus while it shows
};

GSErrCode ACAPI_ProcessWindow_InitProcessWindow(const GS::UniString* title, Int32* nPhase,
                                                API_ProcessControlTypeID* processControlType);
GSErrCode ACAPI_ProcessWindow_CloseProcessWindow();
GSErrCode ACAPI_ProcessWindow_SetNextProcessPhase(const GS::UniString* subtitle, Int32* maxval, bool* showPercent);
// APIERR_CANCEL once the user pressed the window's cancel button.
GSErrCode ACAPI_ProcessWindow_IsProcessCanceled();

namespace HostApp {

struct ProcessWindowRecord {
    std::string title;  // UTF-8
    int phases = 0;
    int controlType = 0;
    std::vector<std::string> phaseTexts;  // one per phase shown, in order
    int polls = 0;                        // cancel polls while it was open
    bool cancelled = false;               // the user pressed cancel
    bool closed = false;
};
// Every process window opened, in order.
std::vector<ProcessWindowRecord> ProcessWindows();
void ForgetProcessWindows();
// The user presses cancel in the next windows once this many phases show
// (0: at the first poll); -1: never (the default).
void CancelProcessAfterPhases(int phases);

}  // namespace HostApp
