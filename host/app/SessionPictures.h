#pragma once
// Finding the add-on's panels and writing their pictures, for session steps.
#include <string>

#include "app/Session.h"
#include "dg/DG.h"
#include "dg/DGHost.h"

namespace HostApp {

// The first live panel of that kind (and resource, unless 0).
DG::Panel* FindLivePanel(DG::Detail::PanelKind kind, GSResID resId);
// The palette, shown from Window > Palettes unless it shows already.
DG::Panel* OpenPalette();
// name-light.png and name-dark.png in the run's picture folder.
void PicturesLightAndDark(SessionContext& context, DG::Panel& panel, const std::string& name);

}  // namespace HostApp
