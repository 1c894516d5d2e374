#pragma once
// The dialog manager's C-style calls, by dialog id and item number; they reach
// items that exist only in the resource as well.
#include "gs/GSTypes.h"
#include "gs/Guid.h"

using DGMoveGrowHandle = Int32;

// Special dialog ids of DGGetDialogId.
constexpr short DG_ALL_DIALOGS = -32768;
constexpr short DG_NEXT_DIALOG = -32764;

DGMoveGrowHandle DGBeginMoveGrowItems(short dialId);
void DGMoveGrowItem(DGMoveGrowHandle handle, short dialId, short item, short dx, short dy, short dw, short dh);
void DGEndMoveGrowItems(DGMoveGrowHandle handle);

// False when the dialog or item does not exist.
bool DGGetItemRect(short dialId, short item, short* left, short* top, short* right, short* bottom);
void DGInvalidateItem(short dialId, short item);
void DGEnableItem(short dialId, short item);
void DGDisableItem(short dialId, short item);
void DGShowItem(short dialId, short item);
void DGHideItem(short dialId, short item);

// DGGetDialogId(0, DG_ALL_DIALOGS, …) gives the first dialog,
// DGGetDialogId(id, DG_NEXT_DIALOG, …) the one after id; 0 ends the walk.
short DGGetDialogId(short dialId, short which, short kind);
bool DGGetDialogGuid(short dialId, GS::Guid* guid);
bool DGIsModelessDialogVisible(short dialId);

namespace DG::Host {
// A dialog of another add-on, for walks over all dialogs; returns its id.
short AddForeignPalette(const GS::Guid& guid, bool visible);
void RemoveForeignPalette(short dialId);
}  // namespace DG::Host
