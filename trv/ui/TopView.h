#pragma once
// The import dialog's Top view: the survey as the mesh will receive it, seen
// from above with north up.
#include "gfx/NativeContext.h"
#include "trv/PreviewScene.h"
#include "trv/ui/DialogArt.h"

namespace Trv::DialogArt {

void DrawTopView(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme,
                 const PreviewScene& scene, const PreviewView& view);

}  // namespace Trv::DialogArt
