#include "app/TerrivoDialogSession.h"

#include "app/Host.h"
#include "dg/DG.h"
#include "dg/DGHost.h"

namespace HostApp {

namespace {

// Items of the import dialog as its resource numbers them.
enum : short { kCancel = 2, kOpen = 5, kRecent = 6, kShowSymbols = 42, kLayerList = 14 };

// One run of the dialog from the menu: `first` chooses the file through Open…,
// later runs take it from Recent Files. The picture is written while it runs.
void OneRun(SessionContext& context, const std::string& survey, bool first, const std::string& picture)
{
    std::string note = "vantor-host: the Terrivo dialog did not open";
    std::vector<DG::Host::Action> steps;
    if (first) {
        steps.push_back(DG::Host::Click(kOpen));
        steps.push_back(DG::Host::Choose({survey}));
        steps.push_back(DG::Host::HeaderClick(kLayerList, 3));  // Points: largest first
        steps.push_back(DG::Host::HeaderClick(kLayerList, 2));  // Layer: A to Z
        steps.push_back(DG::Host::Click(kShowSymbols));         // the benchmarks too
        steps.push_back(DG::Host::ListClick(kLayerList, 1, 1)); // BENCHMARKS ticked
    } else {
        // The sort and the shown types were kept; the ridge mark goes with the file.
        steps.push_back(DG::Host::Pick(kRecent, 2));
    }
    steps.push_back(DG::Host::ListClick(kLayerList, 2, 13));    // RIDGES as ridge lines
    steps.push_back(DG::Host::MouseMove(kLayerList, 120, 20 + 3 * 22 + 11));  // point at TERRAIN_POINTS
    steps.push_back(DG::Host::Call([&] {
        if (DG::Host::ModalStack().empty())
            return;
        DG::ModalDialog& dialog = *DG::Host::ModalStack().back();
        if (picture.empty()) {
            note = "vantor-host: the Terrivo dialog opened (no --out folder for its picture)";
            return;
        }
        std::string error;
        note = DG::Host::RenderPng(dialog, picture, error) ? "vantor-host: picture of the Terrivo dialog: " + picture
                                                           : "vantor-host: " + error;
    }));
    steps.push_back(DG::Host::Click(kCancel));
    DG::Host::Script(std::move(steps));
    ClickMenu(32500, 4);
    DG::Host::ClearScript();
    context.notes.push_back(note);
}

}  // namespace

void TerrivoDialogPictures(SessionContext& context)
{
    const std::string survey = OwnBundlePath() + "/Contents/Resources/terrivo/sample-survey.dxf";
    const std::string out = context.outFolder;
    OneRun(context, survey, true, out.empty() ? std::string() : out + "/terrivo-dialog.png");
    DG::Host::SetDarkMode(true);
    OneRun(context, survey, false, out.empty() ? std::string() : out + "/terrivo-dialog-dark.png");
    DG::Host::SetDarkMode(false);
}

}  // namespace HostApp
