#pragma once
// The Lumeno page's move-to-layer pop-up: a placeholder item, then the
// project's layers; picking one moves the selected elements to it in one
// undoable command.
#include "api/ACAPinc.h"
#include "dg/DG.h"
#include "gs/Array.h"

namespace Lmn {

class LayerActions {
public:
    LayerActions(const DG::Panel& panel, short item) : popUp_(panel, item) { }
    void RefreshFromAC();
    // Moves the elements to the selected layer; the placeholder is selected again.
    void ApplyToSelection(const GS::Array<API_Guid>& guids);
    DG::PopUp& PopUp() { return popUp_; }

private:
    DG::PopUp popUp_;
    GS::Array<API_AttributeIndex> layers_;  // item k >= 2 is entry k - 2
};

}  // namespace Lmn
