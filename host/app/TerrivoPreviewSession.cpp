/*
 * Renders each preview by calling a job function exported by the loaded add-on, which fills a
 * drawing context that is then painted on a canvas and written as a PNG. The job is found by
 * symbol name, so nothing here links against the add-on. Four view and mode pairs run first in
 * light and then in dark, up to eight files in all. The dark mode found at the start is put back
 * both after the loop and on the early return inside it.
 */
#include "app/TerrivoPreviewSession.h"

#include <dlfcn.h>

#include "app/Host.h"
#include "dg/DGHost.h"
#include "gfx/Raster.h"

namespace HostApp {

namespace {

using PreviewJob = int (*)(const char*, const char*, int, int, float, float, NewDisplay::NativeContext*);

constexpr int kWidth = 440;
constexpr int kHeight = 320;

struct Picture {
    const char* name;
    int view;  // 0 Top, 1 3D
    int mode;  // 0 Wireframe, 1 Height map, 2 Shaded
};

// The name goes into the file name, so it must stay unique: "top" in dark mode is written to
// terrivo-top-dark.png, and a second "top" would overwrite it.
constexpr Picture kPictures[] = {
    {"top", 0, 0},
    {"3d-wireframe", 1, 0},
    {"3d-heightmap", 1, 1},
    {"3d-shaded", 1, 2},
};

}  // namespace

void WriteTerrivoPreviews(SessionContext& context)
{
    if (context.outFolder.empty()) {
        context.notes.push_back("vantor-host: no --out folder for Terrivo's previews");
        return;
    }
    const std::string bundle = OwnBundlePath();
    const std::string survey = bundle + "/Contents/Resources/terrivo/sample-survey.dxf";
    void* module = AddOnModule();
    auto job = module ? reinterpret_cast<PreviewJob>(dlsym(module, "KxvStandInTerrivoPreview")) : nullptr;
    if (job == nullptr) {
        context.notes.push_back("vantor-host: the add-on has no Terrivo preview job");
        return;
    }
    const bool wasDark = DG::Host::DarkMode();
    for (bool dark : {false, true}) {
        DG::Host::SetDarkMode(dark);
        for (const Picture& picture : kPictures) {
            // A new context for each picture keeps the drawing of the one before out of it.
            NewDisplay::NativeContext ctx;
            // Only a negative result is a failure. The first one ends the step, because every
            // picture reads the same survey file.
            if (job(survey.c_str(), "RIDGES", picture.view, picture.mode, kWidth, kHeight, &ctx) < 0) {
                context.notes.push_back("vantor-host: Terrivo's previews could not read " + survey);
                DG::Host::SetDarkMode(wasDark);
                return;
            }
            Gfx::Canvas canvas(kWidth, kHeight, Gfx::Color(255, 255, 255));
            canvas.Paint(ctx, Gfx::Box{0, 0, kWidth, kHeight});
            const std::string path =
                context.outFolder + "/terrivo-" + picture.name + (dark ? "-dark" : "-light") + ".png";
            std::string error;
            context.Picture(canvas.WritePng(path, error), "vantor-host: picture of Terrivo's preview: " + path, error);
        }
    }
    DG::Host::SetDarkMode(wasDark);
}

}  // namespace HostApp
