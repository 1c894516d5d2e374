#include "app/LumenoSession.h"

#include <iostream>

#include "api/ElementStore.h"
#include "app/Host.h"
#include "app/SampleFloorPlan.h"
#include "app/SessionPictures.h"
#include "app/SignatureAddOn.h"
#include "dg/DG.h"
#include "dg/DGHost.h"

namespace HostApp {

namespace {

// Items of the Lumeno page as its resource numbers them.
enum : short { kBringToFront = 3, kStackAtPoint = 11, kViewStateBar = 14, kStackList = 13 };
// Skribo's page: its show button.
constexpr short kShowSkribo = 3;
// The filter the Lumeno page asks of texts and objects before it lists them.
constexpr API_ElemFilterFlags kPageFilter = 32;

std::string Names(const std::vector<API_Guid>& order, const std::vector<API_Guid>& wanted)
{
    std::string out;
    for (const API_Guid& g : wanted)
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i] == g)
                out += (out.empty() ? "" : ", ") + std::to_string(order.size() - i);
    return out;
}

// The draw order as the Lumeno page numbers it: the elements the host's
// filter turns away (the sample's hidden room texts) are not in its stack.
std::vector<API_Guid> ListedDrawOrder()
{
    std::vector<API_Guid> listed;
    for (const API_Guid& g : CurrentDrawOrder())
        if (ACAPI_Element_Filter(g, kPageFilter, APIVarId_Generic, APINULLGuid))
            listed.push_back(g);
    return listed;
}

}  // namespace

void RunLumenoPage(SessionContext& context)
{
    const SampleFloorPlan plan = SeedFloorPlan();
    ClickMenu(32500, 5);  // the suite's menu: Lumeno
    DG::Panel* palette = FindLivePanel(DG::Detail::PanelKind::Palette, 0);
    DG::Panel* page = FindLivePanel(DG::Detail::PanelKind::TabPage, 30200);
    if (palette == nullptr || page == nullptr) {
        context.notes.push_back("vantor-host: the Lumeno page did not open");
        return;
    }
    TickIdle();
    PicturesLightAndDark(context, *palette, "lumeno-nothing-selected");

    // The user picks the round fill in the plan and brings it to front.
    SelectElements({plan.roundFill});
    TickIdle();
    std::cout << "Lumeno: the fill sits at position " << Names(ListedDrawOrder(), {plan.roundFill}) << " of "
              << ListedDrawOrder().size() << "\n";
    PicturesLightAndDark(context, *palette, "lumeno-one-selected");
    DG::Host::Apply(*page, DG::Host::Click(kBringToFront));
    TickIdle();
    std::cout << "Lumeno: after Bring to Front it is at position " << Names(ListedDrawOrder(), {plan.roundFill})
              << "; undo steps:";
    for (const std::string& step : UndoSteps())
        std::cout << " \"" << step << "\"";
    std::cout << "\n";

    // Several elements, then the stack under a point on the duct in the corridor.
    SelectElements({plan.wall, plan.door, plan.duct, plan.terminal});
    TickIdle();
    PicturesLightAndDark(context, *palette, "lumeno-several-selected");
    ScriptPoints({API_Coord{6.0, 9.1}});
    DG::Host::Apply(*page, DG::Host::Click(kStackAtPoint));
    TickIdle();
    PicturesLightAndDark(context, *palette, "lumeno-stack-at-point");
    DG::Host::Apply(*page, DG::Host::MouseDown(kViewStateBar, 60, 12));
    DG::Host::Apply(*page, DG::Host::MouseDown(1, 60, 12));  // Draw Order folds away
    TickIdle();
    PicturesLightAndDark(context, *palette, "lumeno-view-state");
    DG::Host::Apply(*page, DG::Host::MouseDown(1, 60, 12));
    DG::Host::Apply(*page, DG::Host::Click(kStackAtPoint));  // back to the whole stack
    (void)kStackList;
}

void RunSkriboPage(SessionContext& context)
{
    LoadSignatureAddOn();
    DG::Panel* palette = FindLivePanel(DG::Detail::PanelKind::Palette, 0);
    if (palette == nullptr) {
        ClickMenu(32501, 1);
        palette = FindLivePanel(DG::Detail::PanelKind::Palette, 0);
    }
    if (palette == nullptr) {
        context.notes.push_back("vantor-host: the palette did not open");
        return;
    }
    // The rail's fifth tile (Home, Terrivo, Lumeno, Pavox, Skribo) at 40 points a tile.
    DG::Host::Apply(*palette, DG::Host::MouseDown(1, 22, 4 + 4 * 40 + 20));
    DG::Panel* page = FindLivePanel(DG::Detail::PanelKind::TabPage, 28200);
    if (page == nullptr) {
        context.notes.push_back("vantor-host: the Skribo page did not open");
        return;
    }
    TickIdle();
    DG::Host::Apply(*page, DG::Host::Click(kShowSkribo));
    TickIdle();
    PicturesLightAndDark(context, *palette, "skribo-page");
    if (DG::Palette* skribo = SignaturePalette()) {
        std::cout << "Skribo: its palette " << (skribo->IsVisible() ? "shows" : "is hidden") << "\n";
        PicturesLightAndDark(context, *skribo, "skribo-palette");
    }
}

}  // namespace HostApp
