/*
 * Simulates the progress window and keeps a record of each one opened, so that a scenario can
 * inspect titles, phase texts and cancel polls afterwards. Opening appends a record, and later
 * calls work on that last record while the open flag is set. The user's cancel press is simulated
 * during a poll, by comparing the phases shown so far with cancelAfter.
 */
#include "api/ProcessWindow.h"

#include "app/HostState.h"
#include "app/Restart.h"

namespace {

struct Windows {
    std::vector<HostApp::ProcessWindowRecord> records;
    // While true, the last record is the live window, so records must not be empty;
    // ForgetProcessWindows therefore resets both together.
    bool open = false;
    int cancelAfter = -1;
};

Windows& TheWindows()
{
    static Windows windows;
    return windows;
}
const bool gRestartable = HostApp::AtRestart([] { TheWindows() = {}; });

// The pointer refers into the records vector and must not be kept across a call that opens or
// forgets windows.
HostApp::ProcessWindowRecord* OpenWindow()
{
    Windows& w = TheWindows();
    return w.open ? &w.records.back() : nullptr;
}

}  // namespace

GSErrCode ACAPI_ProcessWindow_InitProcessWindow(const GS::UniString* title, Int32* nPhase,
                                                API_ProcessControlTypeID* processControlType)
{
    HostApp::RequireMainThread("ACAPI_ProcessWindow_InitProcessWindow");
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_ProcessWindow_InitProcessWindow"))
        return err;
    Windows& w = TheWindows();
    if (w.open)
        w.records.back().closed = true;  // a new window replaces the open one
    HostApp::ProcessWindowRecord record;
    record.title = title ? title->ToUtf8() : "";
    record.phases = nPhase ? *nPhase : 0;
    record.controlType = processControlType ? *processControlType : 0;
    w.records.push_back(record);
    w.open = true;
    HostApp::AddJournal("process window opened: " + record.title + " (" + std::to_string(record.phases) + ")");
    return NoError;
}

GSErrCode ACAPI_ProcessWindow_CloseProcessWindow()
{
    HostApp::RequireMainThread("ACAPI_ProcessWindow_CloseProcessWindow");
    // Closing with no window open is accepted and leaves no journal line.
    if (HostApp::ProcessWindowRecord* record = OpenWindow()) {
        record->closed = true;
        TheWindows().open = false;
        HostApp::AddJournal("process window closed: " + record->title);
    }
    return NoError;
}

GSErrCode ACAPI_ProcessWindow_SetNextProcessPhase(const GS::UniString* subtitle, Int32*, bool*)
{
    HostApp::RequireMainThread("ACAPI_ProcessWindow_SetNextProcessPhase");
    HostApp::ProcessWindowRecord* record = OpenWindow();
    // Unlike closing and polling, advancing the phase without an open window is an error.
    if (!record)
        return APIERR_GENERAL;
    record->phaseTexts.push_back(subtitle ? subtitle->ToUtf8() : "");
    return NoError;
}

GSErrCode ACAPI_ProcessWindow_IsProcessCanceled()
{
    HostApp::RequireMainThread("ACAPI_ProcessWindow_IsProcessCanceled");
    HostApp::ProcessWindowRecord* record = OpenWindow();
    if (!record)
        return NoError;
    ++record->polls;
    const int after = TheWindows().cancelAfter;
    // With cancelAfter 2, polls return NoError until two phase texts are recorded, then
    // APIERR_CANCEL. The flag stays set on the record, so later polls of that window keep
    // reporting the cancel even if cancelAfter changes.
    if (after >= 0 && static_cast<int>(record->phaseTexts.size()) >= after)
        record->cancelled = true;
    return record->cancelled ? APIERR_CANCEL : NoError;
}

namespace HostApp {

std::vector<ProcessWindowRecord> ProcessWindows() { return TheWindows().records; }

void ForgetProcessWindows()
{
    // cancelAfter is left alone, so a planned cancel still applies to windows opened later.
    TheWindows().records.clear();
    TheWindows().open = false;
}

void CancelProcessAfterPhases(int phases) { TheWindows().cancelAfter = phases; }

}  // namespace HostApp
