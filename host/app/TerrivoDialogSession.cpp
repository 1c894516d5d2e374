#include "app/TerrivoDialogSession.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>

#include "api/ACAPinc.h"
#include "app/Host.h"
#include "dg/DG.h"
#include "dg/DGHost.h"

namespace HostApp {

namespace {

// Items of the import dialog as its resource numbers them.
enum : short { kMakeMesh = 1, kCancel = 2, kOpen = 5, kRecent = 6, kShowSymbols = 42, kLayerList = 14 };

std::string Metres(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", v + 0.0);  // no "-0.000"
    return text;
}

// The Mesh the run made, the Survey Point and the undo history, as a check of
// the main job's result.
void PrintResult()
{
    const std::vector<MeshRecord> meshes = Meshes();
    if (!meshes.empty()) {
        const MeshRecord& m = meshes.back();
        double area = 0, low = std::numeric_limits<double>::infinity(), high = -low;
        for (size_t i = 0; i + 1 < m.polygon.size(); ++i)
            area += m.polygon[i].x * m.polygon[i + 1].y - m.polygon[i + 1].x * m.polygon[i].y;
        size_t levelPoints = 0;
        for (const auto& line : m.levelLines) {
            levelPoints += line.size();
            for (const auto& c : line) {
                low = std::min(low, c.z);
                high = std::max(high, c.z);
            }
        }
        for (double z : m.heights) {
            low = std::min(low, z);
            high = std::max(high, z);
        }
        std::cout << "Mesh: " << m.polygon.size() - 1 << " boundary vertices, " << m.levelLines.size()
                  << " level lines with " << levelPoints << " points, plan area " << Metres(std::fabs(area) / 2)
                  << " m², heights " << Metres(low) << " to " << Metres(high) << " m, story " << m.floorInd
                  << ", base level " << Metres(m.mesh.level) << " m\n";
    } else {
        std::cout << "Mesh: none made\n";
    }
    const API_GeoLocation geo = GeoLocation();
    std::cout << "Survey Point: Easting " << Metres(geo.surveyPointEasting) << ", Northing "
              << Metres(geo.surveyPointNorthing) << ", Elevation " << Metres(geo.surveyPointElevation) << "\n";
    std::cout << "Undo history:";
    for (const std::string& step : UndoSteps())
        std::cout << " \"" << step << "\"";
    std::cout << "\n";
}

// One run of the dialog from the menu: `first` chooses the file through Open…,
// later runs take it from Recent Files. The picture is written while it runs;
// the first run is cancelled, the second makes the mesh.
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
    if (first) {
        steps.push_back(DG::Host::Click(kCancel));
    } else {
        steps.push_back(DG::Host::Click(kMakeMesh));
        steps.push_back(DG::Host::AnswerAlert(1));  // "Terrivo — Done"
    }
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
    PrintResult();
}

}  // namespace HostApp
