#pragma once
// Pop-ups of the Lumeno page that switch a view setting of the host: the
// structure display, the renovation filter and the layer combination. Each
// fills itself from the host and applies the user's choice directly (view
// settings are not undoable).
#include "api/ACAPinc.h"
#include "dg/DG.h"
#include "gs/Array.h"

namespace Lmn {

class StructureDisplayPopup {
public:
    StructureDisplayPopup(const DG::Panel& panel, short item);
    // Selects the host's mode; an unreadable or unknown mode keeps the item.
    void RefreshFromAC();
    void ApplyCurrentSelection();
    DG::PopUp& PopUp() { return popUp_; }

private:
    DG::PopUp popUp_;
};

class RenovationQuickSwitch {
public:
    RenovationQuickSwitch(const DG::Panel& panel, short item) : popUp_(panel, item) { }
    void RefreshFromAC();
    // The host's result of making the selected filter the actual one.
    GSErrCode ApplyCurrentSelection();
    DG::PopUp& PopUp() { return popUp_; }

private:
    DG::PopUp popUp_;
    GS::Array<API_Guid> filters_;  // item k is entry k - 1
};

class LayerCombQuickSwitch {
public:
    LayerCombQuickSwitch(const DG::Panel& panel, short item) : popUp_(panel, item) { }
    void RefreshFromAC();
    GSErrCode ApplyCurrentSelection();
    DG::PopUp& PopUp() { return popUp_; }

private:
    DG::PopUp popUp_;
    GS::Array<API_AttributeIndex> combinations_;  // item k is entry k - 1
};

// An attribute's name: the Unicode one when the host gives it, else the plain one.
GS::UniString AttributeName(const API_Attribute& attribute);

}  // namespace Lmn
