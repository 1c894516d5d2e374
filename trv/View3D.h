#pragma once
// The import dialog's 3D view: the survey seen from 30 degrees above the
// horizon, turned in steps of 30 degrees, as wireframe, shaded surface or
// height map, with its heights stretched by the Z scale.
#include "gfx/NativeContext.h"
#include "trv/DialogArt.h"
#include "trv/PreviewScene.h"

namespace Trv::DialogArt {

void Draw3DView(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme,
                const PreviewScene& scene, const PreviewView& view);

}  // namespace Trv::DialogArt
