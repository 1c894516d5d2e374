#pragma once
// The selection: elements in the order the user picked them. Every change the
// add-on makes raises the selection notification, as the host does.
#include <vector>

#include "api/ElementStore.h"
#include "gs/Array.h"

enum API_SelTypeID : Int32 {
    API_SelEmpty = 0,
    API_SelElems = 1,
    API_MarqueePoly = 2,
    API_MarqueeHorBox = 3,
    API_MarqueeRotBox = 4,
};

enum API_SelRelativePosID : Int32 {
    API_InsidePartially = 0,
    API_InsideEntirely = 1,
    API_OutsidePartially = 2,
    API_OutsideEntirely = 3,
};

struct API_Region {
    API_Coord** coords = nullptr;  // the caller disposes of it
    Int32 nCoords = 0;
};

struct API_SelectionInfo {
    API_SelTypeID typeID = API_SelEmpty;
    Int32 sel_nElem = 0;
    bool multiStory = false;
    API_Region marquee;
};

GSErrCode ACAPI_Selection_Get(API_SelectionInfo* selectionInfo, GS::Array<API_Neig>* selNeigs, bool onlyEditable,
                              bool ignorePartialSelection = true,
                              API_SelRelativePosID relativePosToMarquee = API_InsidePartially);
GSErrCode ACAPI_Selection_DeselectAll();
GSErrCode ACAPI_Selection_SetSelectedElementNeig(const API_Guid* guid, API_Neig* neig);
// Selects the elements (with their groups); `add` false replaces the selection.
GSErrCode ACAPI_Selection_Select(const GS::Array<API_Neig>& selNeigs, bool add);

namespace HostApp {

// The user selects these elements (with their groups) in the plan; raises
// the notification.
void SelectElements(const std::vector<API_Guid>& guids);
// The selection exactly as given (repeats kept), without a notification.
void SetSelection(const std::vector<API_Guid>& guids);
std::vector<API_Guid> Selection();
// Selection notifications raised by the host so far.
int SelectionNotices();

}  // namespace HostApp
