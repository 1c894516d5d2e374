#pragma once
// The import dialog's 3D view: the survey seen from 30 degrees above the
// horizon, turned in steps of 30 degrees, as wireframe, shaded surface or
// height map, with its heights stretched by the Z scale.
#include <cstdint>
#include <vector>

#include "gfx/NativeContext.h"
#include "trv/PreviewScene.h"
#include "trv/ui/DialogArt.h"

namespace Trv::DialogArt {

void Draw3DView(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme,
                const PreviewScene& scene, const PreviewView& view);

// What one 3D view keeps between its redraws of a scene: the height bands, and
// the surface's triangles from far to near with their colours. Kept while the
// scene's revision, the turn, the height stretch, the mode and the theme's
// darkness stay; the pointer and the zoom move nothing here. Filled only by
// Draw3DView.
struct View3DCache {
    struct Entry {
        int triangle;
        Gfx::Color colour;
    };
    std::uint64_t revision = 0;  // of the scene the rest belongs to; 0: nothing kept
    bool haveRange = false;
    double low = 0, high = 0;
    bool haveOrder = false;
    double cx = 0, cy = 0, cz = 0, zFactor = 0, s = 0, c = 0;
    bool heightMap = false;
    bool dark = false;
    std::vector<Entry> order;
};

// The same drawing, reusing what cache holds for this scene and view.
void Draw3DView(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme,
                const PreviewScene& scene, const PreviewView& view, View3DCache& cache);

}  // namespace Trv::DialogArt
