/*
 * Keeps a length field in step with the host's floor plan cut height. RefreshFromAC reads the
 * height into the field and remembers validity, value and text, which the next call compares to
 * detect a change. ApplyCurrentValue writes the field's value to the preferences, reads it back,
 * and ends in a refresh.
 */
#include "lmn/CutPlaneControl.h"

#include <cmath>

#include "lmn/WorkingLength.h"

namespace Lmn {

namespace {

constexpr double kSameHeight = 1e-6;

GSErrCode ReadHeight(double& height)
{
    API_FloorPlanCutDefinition cut;
    const GSErrCode err = ACAPI_ProjectSetting_GetPreferences(&cut, APIPrefs_FloorPlanCutPlaneDef);
    if (err == NoError)
        height = cut.currCutLevel;
    return err;
}

}  // namespace

CutPlaneControl::CutPlaneControl(const DG::Panel& panel, short item) : field_(panel, item) { }

bool CutPlaneControl::RefreshFromAC(bool force)
{
    double height = 0.0;
    const bool valid = ReadHeight(height) == NoError;
    GS::UniString text;
    bool changed = true;
    if (valid) {
        text = WorkingLengthText(height, true);
        // lastValue_ counts only while lastValid_ is set, so a good read after a failure fills the
        // field and reports a change.
        if (lastValid_ && std::fabs(height - lastValue_) <= kSameHeight) {
            changed = text != lastText_;
            if (force)
                field_.SetValue(height);
        } else {
            field_.SetValue(height);
        }
    } else if (!lastValid_) {
        // Two failed reads in a row compare empty texts and report no change; a failure after a
        // good read leaves `changed` true.
        changed = text != lastText_;
    }
    if (field_.IsEnabled() != valid)
        field_.SetStatus(valid);
    lastValid_ = valid;
    lastValue_ = valid ? height : 0.0;
    lastText_ = text;
    return changed;
}

GSErrCode CutPlaneControl::ApplyCurrentValue()
{
    const double wanted = field_.GetValue();
    API_FloorPlanCutDefinition cut;
    GSErrCode result = ACAPI_ProjectSetting_GetPreferences(&cut, APIPrefs_FloorPlanCutPlaneDef);
    if (result == NoError && std::fabs(wanted - cut.currCutLevel) > kSameHeight) {
        // The other members go back as just read, so the write alters the height alone.
        cut.currCutLevel = wanted;
        result = ACAPI_ProjectSetting_SetPreferences(&cut, APIPrefs_FloorPlanCutPlaneDef);
        if (result == NoError) {
            // The host may keep another height without failing the write.
            double kept = 0.0;
            if (ReadHeight(kept) != NoError || std::fabs(kept - wanted) <= kSameHeight) {
                API_WindowInfo window{};
                if (ACAPI_Window_GetCurrentWindow(&window) == NoError && window.typeID == APIWind_FloorPlanID)
                    ACAPI_View_Rebuild();
            } else {
                result = APIERR_REFUSEDPAR;
            }
        }
    }
    // Also runs after a refusal, replacing the typed value with the host's height if that can be
    // read.
    RefreshFromAC(true);
    return result;
}

}  // namespace Lmn
