#pragma once
// The floor plan's cut plane height in a length field of the Lumeno page: read
// from the host's preferences and written back, the host's refusal told apart.
#include "api/ACAPinc.h"
#include "dg/DG.h"

namespace Lmn {

class CutPlaneControl {
public:
    CutPlaneControl(const DG::Panel& panel, short item);

    // Reads the height again; true when the View State bar's text changed.
    // The field takes the height when it changed, or always with `force`.
    bool RefreshFromAC(bool force);
    // Writes the field's height; APIERR_REFUSEDPAR when the host kept another.
    // The field shows the host's height afterwards.
    GSErrCode ApplyCurrentValue();
    // The height with its unit as last read; empty when it could not be read.
    const GS::UniString& LastText() const { return lastText_; }
    DG::LengthEdit& Field() { return field_; }

private:
    DG::LengthEdit field_;
    bool lastValid_ = false;
    double lastValue_ = 0.0;
    GS::UniString lastText_;
};

}  // namespace Lmn
