#pragma once
// The stack under a clicked point: the user's point input, the box and exact
// outline tests, MEP routes that really pass under the point, and the
// elevations of MEP elements on the floor plan.
#include "lmn/DrawOrderUtils.h"

namespace Lmn::DrawOrderUtils {

// Asks the user for one point; 0 with the point's model x and y.
GSErrCode PickPointFromUser(double& x, double& y);
// The view's stack items under the point, in stack order with their positions.
GS::Array<StackItem> GetStackAtPoint(double x, double y);
// Fills hasElevation and elevation of MEP items when the floor plan shows.
void AddElevations(GS::Array<StackItem>& stack);
// Reads the item's elevation again (at the picked point for a route when
// `usePoint`); true when its presence or value changed.
bool RefreshElevation(StackItem& item, bool usePoint, double x, double y);

}  // namespace Lmn::DrawOrderUtils
