// Making the mesh from the import dialog: the checks once more, a warning
// before the survey is turned to Project North or the project's Survey Point
// replaced, the build, the report line, the last result for the tool page and
// the accepting close.
#include "api/ACAPinc.h"
#include "seams/Clock.h"
#include "trv/MeshBuild.h"
#include "trv/ui/TerrivoDialog.h"
#include "trv/ui/TrvModule.h"

namespace Trv {

namespace {

// The key press that answers the warning must not start the step again.
constexpr std::chrono::nanoseconds kAlertGuard(500000000);

}  // namespace

// Goes from the typed values to a built mesh and asks for the close only after success. A refused
// check, a cancelled warning or a failed build leaves the dialog open with resultText empty, so
// the user can try again.
void TerrivoDialog::GenerateMesh()
{
    // A filled resultText means the mesh is already made; a repeated command must not build a
    // second one.
    if (!resultText.empty())
        return;
    // The fields are read before UpdateAll so that ready and plan, both used below, match what is
    // typed now.
    ReadOffsetFields();
    UpdateAll();
    if (!ready)
        return;
    // The offsets stay zero unless the placement is Offset, where all three texts must read as
    // numbers.
    double x = 0, y = 0, z = 0;
    if (settings.placement == kPlaceOffset &&
        !(ReadDouble(settings.offsetX, x) && ReadDouble(settings.offsetY, y) && ReadDouble(settings.offsetZ, z)))
        return;

    const bool replaces = MeshBuilder::ReplacesSurveyPoint(plan);
    if (settings.placement != kPlaceSurveyPoint && (plan.rotated || replaces)) {
        if (alertShowing || Seams::SteadyNow() - alertClosedAt < kAlertGuard)
            return;
        const std::string name = settings.placement == kPlaceOffset ? "Offset" : "Automatic";
        const std::string location = MeshBuilder::LocationText(plan.frame.surveyPoint);
        std::string heading;
        std::string text;
        // In this branch the replaced Survey Point is the sole reason for the warning. When the
        // survey is turned as well, the turn takes the heading and the replacement is added to the
        // text.
        if (!plan.rotated) {
            heading = "This replaces the project\u2019s Survey Point.";
            text = "It is now at " + location +
                   " (Location Settings). Undo removes the mesh but can\u2019t bring the Survey Point back, so note "
                   "these values if you need them. Continue to replace it, or cancel and use Survey Point placement "
                   "to keep it.";
        } else {
            heading = "This project\u2019s Project North is " + MeshBuilder::DegreesText(plan.northAngle) + ".";
            text = name +
                   " placement assumes 90\u00b0 (north up). Continue to turn the terrain to Project North, or cancel "
                   "and use Survey Point placement.";
            if (replaces)
                text += " Continuing also replaces the project\u2019s Survey Point (now " + location +
                        "), and Undo can\u2019t bring it back.";
        }
        alertShowing = true;
        const short answer = DG::WarningAlert(GS::UniString(heading), GS::UniString(text), GS::UniString("Continue"),
                                              GS::UniString("Cancel"));
        alertShowing = false;
        // Taken after either answer, so a key press arriving 200 ms later is ignored and one after
        // 500 ms counts again.
        alertClosedAt = Seams::SteadyNow();
        // Answer 1 is the first button, Continue. resultText is checked again because events may
        // have been handled while the alert was open.
        if (answer != 1 || !resultText.empty())
            return;
    }

    const MeshBuildResult result = MeshBuilder::Build(AcceptedEntities(), MakeParams(x, y, z));
    if (result.error != 0) {
        ACAPI_WriteReport("Terrivo ERROR: %s", false, result.message.c_str());
        // Stored before UpdateAll, so that the update can already take the error into account.
        lastBuildError = result.message;
        UpdateAll();
        return;
    }
    ACAPI_WriteReport("Terrivo: %s", false, result.message.c_str());
    resultText = result.message;
    LastResult& last = store.lastResult;
    last.made = static_cast<int64_t>(Seams::WallNow());
    last.file = FileNameOf(filePath);
    last.layer = result.layer;
    last.points = result.points;
    // Anything but Offset and Survey Point is recorded as Automatic.
    last.placement = settings.placement == kPlaceOffset || settings.placement == kPlaceSurveyPoint ? settings.placement
                                                                                                   : kPlaceAutomatic;
    // Depends on the wording of the build message: if the phrase changes in MeshBuilder, it has to
    // change here too.
    last.surveyPointSet =
        settings.placement != kPlaceSurveyPoint && result.message.find("Survey Point set to") != std::string::npos;
    SaveStore();
    PostCloseRequest(Accept);
}

}  // namespace Trv
