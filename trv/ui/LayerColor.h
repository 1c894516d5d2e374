#pragma once
// Layer colours: the colour in which the import dialog shows a layer of DXF
// colour index aci (the AutoCAD Color Index, 1 to 255; 7 the drawing's ink),
// made readable against the preview canvas of the theme.
#include "gfx/GfxColor.h"
#include "trv/ui/DialogArt.h"

namespace Trv::DialogArt {

Gfx::Color LayerColor(int aci, const Theme& theme);

}  // namespace Trv::DialogArt
