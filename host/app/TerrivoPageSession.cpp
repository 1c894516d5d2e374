#include "app/TerrivoPageSession.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>

#include "api/ACAPinc.h"
#include "app/Host.h"
#include "app/SessionPictures.h"
#include "dg/DG.h"
#include "dg/DGHost.h"

namespace HostApp {

namespace {

// Items of the import dialog and of the page as their resources number them.
enum : short {
    kMakeMesh = 1,
    kOpen = 5,
    kLayerList = 14,
    kOffset = 21,
    kTopView = 37,
    kShowSymbols = 42,
    kTrimBays = 54,
    kMaxEdge = 56,
    kPickOrigin = 61
};
constexpr GSResID kTerrivoPage = 31200;
constexpr short kPageOpen = 2;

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

// In pick mode, clicks the Top view from its middle outwards until a click
// lands on a survey point and the dialog switches to Offset placement; then
// rests the pointer there, which lights that point's layer.
void PickOriginNearTheMiddle(DG::Panel& dialog)
{
    const DG::Detail::ItemState* top = dialog.FindItem(kTopView);
    if (top == nullptr)
        return;
    const int w = top->rect.GetWidth();
    const int h = top->rect.GetHeight();
    std::vector<std::pair<int, int>> spots;
    for (int dy = -60; dy <= 60; dy += 2)
        for (int dx = -60; dx <= 60; dx += 2)
            spots.emplace_back(dx, dy);
    std::stable_sort(spots.begin(), spots.end(), [](const auto& a, const auto& b) {
        return a.first * a.first + a.second * a.second < b.first * b.first + b.second * b.second;
    });
    for (const auto& [dx, dy] : spots) {
        const short x = static_cast<short>(w / 2 + dx);
        const short y = static_cast<short>(h / 2 + dy);
        DG::Host::Apply(dialog, DG::Host::MouseDown(kTopView, x, y));
        const DG::Detail::ItemState* offset = dialog.FindItem(kOffset);
        if (offset != nullptr && offset->checked) {
            DG::Host::Apply(dialog, DG::Host::MouseMove(kTopView, x, y));
            return;
        }
    }
}

// Trims the empty bays and drags the maximum edge a third of its way.
void TrimBays(DG::Panel& dialog)
{
    DG::Host::Apply(dialog, DG::Host::Click(kTrimBays));
    const DG::Detail::ItemState* slider = dialog.FindItem(kMaxEdge);
    if (slider == nullptr)
        return;
    const double target = std::round(slider->min + (slider->max - slider->min) / 3);
    const double from = slider->value;
    for (int step = 1; step <= 4; ++step)
        DG::Host::Apply(dialog, DG::Host::Slide(kMaxEdge, from + (target - from) * step / 4, true));
    DG::Host::Apply(dialog, DG::Host::Slide(kMaxEdge, target));
}

}  // namespace

void RunTerrivoPage(SessionContext& context)
{
    const std::string survey = OwnBundlePath() + "/Contents/Resources/terrivo/sample-survey.dxf";
    DG::Panel* palette = FindLivePanel(DG::Detail::PanelKind::Palette, 0);
    if (palette == nullptr) {
        ClickMenu(32500, 1);  // Show KESTRIX Vantor
        palette = FindLivePanel(DG::Detail::PanelKind::Palette, 0);
    }
    if (palette == nullptr) {
        context.notes.push_back("vantor-host: the palette did not open");
        return;
    }
    // Terrivo's tile is the second on the rail.
    DG::Host::Apply(*palette, DG::Host::MouseDown(1, 22, 64));
    DG::Panel* page = FindLivePanel(DG::Detail::PanelKind::TabPage, kTerrivoPage);
    if (page == nullptr) {
        context.notes.push_back("vantor-host: the Terrivo page did not open");
        return;
    }
    PicturesLightAndDark(context, *palette, "terrivo-page-before");

    bool dialogRan = false;
    DG::Host::Script({
        DG::Host::Click(kOpen), DG::Host::Choose({survey}),
        DG::Host::HeaderClick(kLayerList, 3),    // Points: largest first
        DG::Host::HeaderClick(kLayerList, 2),    // Layer: A to Z
        DG::Host::Click(kShowSymbols),           // the benchmarks too
        DG::Host::ListClick(kLayerList, 1, 1),   // BENCHMARKS ticked
        DG::Host::ListClick(kLayerList, 2, 13),  // RIDGES as ridge lines
        DG::Host::Click(kPickOrigin), DG::Host::Call([&] {
            if (DG::Host::ModalStack().empty())
                return;
            DG::ModalDialog& dialog = *DG::Host::ModalStack().back();
            dialogRan = true;
            PickOriginNearTheMiddle(dialog);
            TrimBays(dialog);
            PicturesLightAndDark(context, dialog, "terrivo-dialog");
        }),
        DG::Host::Click(kMakeMesh),
        DG::Host::AnswerAlert(1),  // "Terrivo — Done"
    });
    DG::Host::Apply(*page, DG::Host::Click(kPageOpen));
    DG::Host::ClearScript();
    if (!dialogRan)
        context.notes.push_back("vantor-host: the Terrivo dialog did not open");
    PrintResult();
    PicturesLightAndDark(context, *palette, "terrivo-page-after");
}

}  // namespace HostApp
