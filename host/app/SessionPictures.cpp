/*
 * Finds live panels, brings up the palette and writes pictures of a panel in both appearances.
 * Callers get raw pointers to panels they do not own, and these can be null when nothing matches.
 */
#include "app/SessionPictures.h"

#include "app/Host.h"

namespace HostApp {

DG::Panel* FindLivePanel(DG::Detail::PanelKind kind, GSResID resId)
{
    for (DG::Panel* panel : DG::Detail::LivePanels())
        if (panel->Kind() == kind && (resId == 0 || panel->GetResourceId() == resId))
            return panel;
    return nullptr;
}

DG::Panel* OpenPalette()
{
    // A missing palette and a hidden one take the same path: the cast of null gives null, and
    // either way the menu is clicked.
    DG::Panel* palette = FindLivePanel(DG::Detail::PanelKind::Palette, 0);
    const auto* window = dynamic_cast<DG::ModelessBase*>(palette);
    if (window == nullptr || !window->IsVisible()) {
        ClickMenu(32501, 1);
        // Searched again because the click may have created the palette; the result is still null
        // if it did not.
        palette = FindLivePanel(DG::Detail::PanelKind::Palette, 0);
    }
    TickIdle();
    return palette;
}

void PicturesLightAndDark(SessionContext& context, DG::Panel& panel, const std::string& name)
{
    if (context.outFolder.empty())
        return;
    for (bool dark : {false, true}) {
        DG::Host::SetDarkMode(dark);
        TickIdle();
        std::string error;
        const std::string path = context.outFolder + "/" + name + (dark ? "-dark" : "-light") + ".png";
        context.Picture(DG::Host::RenderPng(panel, path, error), "vantor-host: picture: " + path, error);
    }
    // Always ends in light mode, whatever was set before the call.
    DG::Host::SetDarkMode(false);
}

}  // namespace HostApp
