#pragma once
// The floor plan's draw order as Lumeno reads and changes it: the current
// view's stack (top first, numbered from 1), an element's place in it, type
// names and draw levels, the host's five order commands on the selection, and
// the elements above or below the selection. Main thread only; no state but
// the type-name cache.
#include "api/ACAPinc.h"
#include "gs/Array.h"

namespace Lmn::DrawOrderUtils {

struct StackItem {
    API_Guid guid{};
    int position = 0;  // 1 on top; 0 never numbered
    API_ElemType type;
    GS::UniString typeName;
    bool hasElevation = false;  // MEP elements on the floor plan only
    double elevation = 0.0;     // metres above the current story's level
};

struct ElementInfo {
    Int8 drawIndex = 0;
    int position = 0;  // in the view's stack, 0 when not in it
    int count = 0;     // elements in the view's stack
    API_ElemType type;
    GS::UniString typeName;
    bool valid = false;  // the host returned the element
};

GS::Array<StackItem> GetStack();
// Reads the view's stack into `stack` and returns true when its order differs
// from `shown`; false, leaving `stack` alone, when the order is the same.
bool ReadStackIfChanged(const GS::Array<StackItem>& shown, GS::Array<StackItem>& stack);
ElementInfo GetInfo(const API_Guid& guid);
GS::UniString ElemTypeName(const API_ElemType& type);
// Forgets the names asked of the host; the next load of the add-on asks again.
void ForgetTypeNames();
// The element's draw level 1 to 14, or 0.
int StackLevel(const API_Guid& guid);

GSErrCode BringToFront(const GS::Array<API_Guid>& guids);
GSErrCode SendToBack(const GS::Array<API_Guid>& guids);
GSErrCode BringForward(const GS::Array<API_Guid>& guids);
GSErrCode SendBackward(const GS::Array<API_Guid>& guids);
GSErrCode ResetOrder(const GS::Array<API_Guid>& guids);
// One undoable command under `undoName`; an empty list changes nothing.
GSErrCode ExecuteDrawOrderCmd(const GS::Array<API_Guid>& guids, API_ToolCmdID command, const GS::UniString& undoName);

// Smallest and largest stack position of the selected elements; both 0 when
// none of them is in the stack.
void GetSelectionMinMaxPos(const GS::Array<StackItem>& stack, const GS::Array<API_Guid>& selected, int& minPos,
                           int& maxPos);
GS::Array<API_Guid> ComputeAbove(const GS::Array<API_Guid>& selected);
GS::Array<API_Guid> ComputeBelow(const GS::Array<API_Guid>& selected);
// Makes exactly these elements the selection (an empty list clears it).
GSErrCode SelectOnly(const GS::Array<API_Guid>& guids);

}  // namespace Lmn::DrawOrderUtils
