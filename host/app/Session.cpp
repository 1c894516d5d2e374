/*
 * Supplies the ordered list of session steps, the two picture steps defined here, and a helper
 * that makes temporary folders. The steps get a SessionContext and report through it: a line in
 * notes is only printed, while a line in failures makes the run fail. The two picture steps drive
 * the user interface through menu clicks and then render the panel that appeared.
 */
#include "app/Session.h"

#include <stdlib.h>

#include <chrono>
#include <filesystem>

#include "app/FeedSession.h"
#include "app/HomeSession.h"
#include "app/Host.h"
#include "app/LumenoSession.h"
#include "app/PavoxSession.h"
#include "app/TerrivoPageSession.h"
#include "app/TerrivoPreviewSession.h"
#include "app/UpdateRoadSession.h"
#include "app/UpdateSession.h"
#include "dg/DG.h"
#include "dg/DGHost.h"

namespace HostApp {

namespace {

// Opens the About dialog from the suite's menu, writes its picture while it
// runs and closes it with its button.
void AboutPicture(SessionContext& context)
{
    const std::string path = context.outFolder.empty() ? std::string() : context.outFolder + "/about.png";
    std::string note = "vantor-host: the About dialog did not open";
    std::string failure;
    // The actions are queued before the menu click because the dialog is modal: they have to run
    // while it is open, and the final click is what closes it. The lambda writes to this
    // function's locals by reference, so it must not outlive the call.
    DG::Host::Script({DG::Host::Call([&] {
                          if (DG::Host::ModalStack().empty())
                              return;
                          std::string error;
                          if (path.empty())
                              note = "vantor-host: the About dialog opened (no --out folder for its picture)";
                          else if (DG::Host::RenderPng(*DG::Host::ModalStack().back(), path, error))
                              note = "vantor-host: picture of the About dialog: " + path;
                          else
                              failure = error;
                      }),
                      DG::Host::Click(1)});
    ClickMenu(32500, 2);
    // Drops actions that were not used, as when no dialog opened; otherwise a later dialog could
    // run them against locals that no longer exist.
    DG::Host::ClearScript();
    // Only a failed rendering counts as a failure. A dialog that did not open, or a run without an
    // output folder, leaves failure empty and ends as a note.
    context.Picture(failure.empty(), note, failure);
}

// Opens the palette from Window > Palettes, writes its picture on the Home
// page and on the Notifications page (a click on the rail's bell), and hides it.
void PalettePicture(SessionContext& context)
{
    ClickMenu(32501, 1);
    DG::Panel* palette = nullptr;
    // There is no early exit, so with several live palettes the last one in the list is taken.
    for (DG::Panel* panel : DG::Detail::LivePanels())
        if (panel->Kind() == DG::Detail::PanelKind::Palette)
            palette = panel;
    if (palette == nullptr) {
        context.notes.push_back("vantor-host: the palette did not open");
        return;
    }
    // Gives the palette an idle pass before its picture is taken.
    TickIdle();
    if (context.outFolder.empty()) {
        context.notes.push_back("vantor-host: the palette opened (no --out folder for its picture)");
        return;
    }
    std::string error;
    const std::string path = context.outFolder + "/palette.png";
    context.Picture(DG::Host::RenderPng(*palette, path, error), "vantor-host: picture of the palette: " + path, error);
}

}  // namespace

std::string MakeTempFolder(const std::string& prefix)
{
    // With an error code the lookup does not throw; a failure is seen in ec and /tmp is used
    // instead.
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    std::string pattern = ((ec ? std::filesystem::path("/tmp") : folder) / (prefix + "XXXXXX")).string();
    // mkdtemp creates the folder and replaces the six X characters in place, which is why pattern
    // is a writable string and is itself the result. A prefix of "run-" might give
    // /tmp/run-a1B2c3.
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

std::vector<SessionStep> SessionSteps()
{
    // List order is the session's order. Entries that leave out the third value keep onRequest
    // false; the two road steps at the end set it, so they run only when named.
    return {
        {"background job handed back", WaitForUpdateAnswer},
        {"idle and event loop",
         [](SessionContext&) {
             // Alternates event loop and idle passes three times, so work that one pass hands to
             // the other gets a turn before the next step.
             for (int i = 0; i < 3; ++i) {
                 TurnEventLoop();
                 TickIdle();
             }
         }},
        {"open a project",
         [](SessionContext&) {
             RaiseProjectEvent(APINotify_Open);
             TurnEventLoop();
             TickIdle();
         }},
        {"Terrivo: previews of the sample survey", WriteTerrivoPreviews},
        {"Pavox: sync the sample workbook into Project Info", RunPavoxSample},
        {"feed: a signed feed served over TLS on 127.0.0.1", ServeSignedFeed},
        {"About dialog from the suite's menu", AboutPicture},
        {"palette from Window > Palettes", PalettePicture},
        {"Terrivo: the page opens the import dialog and makes a mesh of the sample survey", RunTerrivoPage},
        {"Pavox: the page syncs the sample workbook", RunPavoxPage},
        {"Pavox: the page generates and re-syncs letters through its dialogs", RunPavoxDocuments},
        {"Lumeno: the page on the sample floor plan", RunLumenoPage},
        {"Skribo: the page opens the signature add-on's palette", RunSkriboPage},
        {"Notifications: the bell's dot, new, open and folded cards", NotificationsPictures},
        {kStillInstalledStep, StillInstalledPictures},
        {kHomeInstallStep, RunHomeInstall},
        {kRoadHomeStep, RoadHomePage, true},
        {kRoadGoBackStep, RoadGoBack, true},
    };
}

}  // namespace HostApp
