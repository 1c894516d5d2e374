#pragma once
// The draw order of the current view: a walk from the bottom of the order to
// its top, and the grouping tool's display-order commands.
#include "api/ElementStore.h"
#include "gs/Array.h"

// The grouping tool's commands: four-character codes, first character in the
// most significant byte.
enum API_ToolCmdID : UInt32 {
    APITool_BringToFront = GSTypeFromChars("OFR0"),
    APITool_SendToBack = GSTypeFromChars("OBA0"),
    APITool_BringForward = GSTypeFromChars("OFR1"),
    APITool_SendBackward = GSTypeFromChars("OBA1"),
    APITool_ResetOrder = GSTypeFromChars("ORST"),
};

// 0: the walk may start; then GetNext until it gives non-zero, then Term.
GSErrCode ACAPI_DrawOrder_DrawOrderInit();
// Fills the next element's header (type, guid, drawing-order index, layer,
// story), bottom of the order first.
GSErrCode ACAPI_DrawOrder_DrawOrderGetNext(API_ElemFilterFlags filterBits, API_Elem_Head* elemHead);
GSErrCode ACAPI_DrawOrder_DrawOrderTerm();
// Applies the command to the elements (and their groups); only inside an
// undoable command.
GSErrCode ACAPI_Grouping_Tool(const GS::Array<API_Guid>& elemGuids, API_ToolCmdID typeID, void* pars = nullptr);

namespace HostApp {

// The filter bits of the last walk step.
API_ElemFilterFlags LastDrawOrderFilter();
// The current view's elements, bottom first, as the host draws them.
std::vector<API_Guid> CurrentDrawOrder();

}  // namespace HostApp
