// The Terrivo import dialog's previews of one survey, drawn for the stand-in
// application's session without the dialog (vantor-host looks the job up by
// name and paints the recording into its pictures; Archicad never calls it).
#include <string>
#include <vector>

#include "api/ACAPinc.h"
#include "dg/DG.h"
#include "trv/SceneBuild.h"
#include "trv/ui/TopView.h"
#include "trv/ui/View3D.h"

// view 0 is the Top view, 1 the 3D view in mode (0 Wireframe, 1 Height map,
// 2 Shaded). The theme follows the host's appearance. Returns the number of
// points in the scene, or -1 when the survey cannot be read.
extern "C" __attribute__((visibility("default"))) int KxvStandInTerrivoPreview(const char* dxfPath,
                                                                               const char* ridgeLayer, int view,
                                                                               int mode, float width, float height,
                                                                               NewDisplay::NativeContext* context)
{
    if (dxfPath == nullptr || context == nullptr)
        return -1;
    std::vector<std::string> ridges;
    if (ridgeLayer != nullptr && *ridgeLayer != '\0')
        ridges.push_back(ridgeLayer);
    Trv::DialogArt::SurveyScene survey;
    Trv::DialogArt::MakeSurveyScene(dxfPath, ridges, survey);
    if (!survey.loaded)
        return -1;
    // Any of the add-on's panels gives the appearance; the About dialog's
    // resource is one that is always there.
    const DG::ModalDialog panel(ACAPI_GetOwnResModule(), 32300, ACAPI_GetOwnResModule());
    const Trv::DialogArt::Theme theme = Trv::DialogArt::CurrentTheme(panel);
    Trv::DialogArt::PreviewView state;
    state.mode = static_cast<short>(mode);
    if (view == 0)
        Trv::DialogArt::DrawTopView(*context, width, height, theme, survey.scene, state);
    else
        Trv::DialogArt::Draw3DView(*context, width, height, theme, survey.scene, state);
    return static_cast<int>(survey.scene.points.size());
}
