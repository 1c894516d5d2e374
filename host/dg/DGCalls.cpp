/*
 * Implements the id-based dialog calls on top of the host's live panels, together with a small
 * table of palettes that belong to other add-ons. Item calls resolve dialog and item through Find
 * and change the item's state directly; an unknown id or item leaves everything as it was. The
 * walk and the GUID and visibility queries cover both panels and foreign palettes.
 */
#include "dg/DGCalls.h"

#include "app/Restart.h"
#include "dg/DGHost.h"

#include <map>

namespace {

struct Foreign {
    GS::Guid guid;
    bool visible = false;
};

// Dialogs of other add-ons, added by tests and scenarios.
std::map<short, Foreign> gForeign;
short gNextForeign = 30000;
// The constant exists for its initialiser, which registers the reset. Table and counter are reset
// together, so ids start at 30000 again after a restart.
const bool gRestartable = HostApp::AtRestart([] {
    gForeign.clear();
    gNextForeign = 30000;
});

// Null when either the dialog or the item is unknown, so callers must test the result.
DG::Detail::ItemState* Find(short dialId, short item)
{
    DG::Panel* panel = DG::Detail::PanelById(dialId);
    return panel != nullptr ? panel->FindItem(item) : nullptr;
}

// The member pointer selects which flag to write, so enabling, disabling, showing and hiding share
// one lookup.
void SetFlag(short dialId, short item, bool DG::Detail::ItemState::*flag, bool value)
{
    if (DG::Detail::ItemState* s = Find(dialId, item))
        s->*flag = value;
}

// All dialog ids in walk order: the add-on's panels, then the foreign ones.
std::vector<short> AllIds()
{
    std::vector<short> ids;
    // Tab pages are live panels too, but are left out of the walk over dialogs. The map then
    // yields foreign ids in ascending order.
    for (DG::Panel* p : DG::Detail::LivePanels()) {
        if (p->Kind() != DG::Detail::PanelKind::TabPage)
            ids.push_back(p->GetId());
    }
    for (const auto& f : gForeign)
        ids.push_back(f.first);
    return ids;
}

}  // namespace

DGMoveGrowHandle DGBeginMoveGrowItems(short dialId)
{
    DG::Host::CheckMainThread("DGBeginMoveGrowItems");
    return dialId;
}

// The move shifts all four edges and the growth is added only to right and bottom. A rect of 10,
// 20, 110, 40 with dx 5 and dw 20 becomes 15, 20, 135, 40. It takes effect at once; the begin and
// end calls hold nothing back.
void DGMoveGrowItem(DGMoveGrowHandle, short dialId, short item, short dx, short dy, short dw, short dh)
{
    if (DG::Detail::ItemState* s = Find(dialId, item)) {
        const DG::Rect r = s->rect;
        s->rect = DG::Rect(static_cast<short>(r.GetLeft() + dx), static_cast<short>(r.GetTop() + dy),
                           static_cast<short>(r.GetRight() + dx + dw), static_cast<short>(r.GetBottom() + dy + dh));
    }
}

void DGEndMoveGrowItems(DGMoveGrowHandle) { }

bool DGGetItemRect(short dialId, short item, short* left, short* top, short* right, short* bottom)
{
    const DG::Detail::ItemState* s = Find(dialId, item);
    if (s == nullptr)
        return false;
    *left = s->rect.GetLeft();
    *top = s->rect.GetTop();
    *right = s->rect.GetRight();
    *bottom = s->rect.GetBottom();
    return true;
}

// Nothing is drawn here; the request is only counted on the item.
void DGInvalidateItem(short dialId, short item)
{
    if (DG::Detail::ItemState* s = Find(dialId, item))
        ++s->redraws;
}

void DGEnableItem(short dialId, short item) { SetFlag(dialId, item, &DG::Detail::ItemState::enabled, true); }
void DGDisableItem(short dialId, short item) { SetFlag(dialId, item, &DG::Detail::ItemState::enabled, false); }
void DGShowItem(short dialId, short item) { SetFlag(dialId, item, &DG::Detail::ItemState::visible, true); }
void DGHideItem(short dialId, short item) { SetFlag(dialId, item, &DG::Detail::ItemState::visible, false); }

short DGGetDialogId(short dialId, short which, short)
{
    DG::Host::CheckMainThread("DGGetDialogId");
    const std::vector<short> ids = AllIds();
    if (which == DG_ALL_DIALOGS)
        return ids.empty() ? 0 : ids.front();
    if (which == DG_NEXT_DIALOG) {
        // The list is rebuilt on each call. The last id, or one that has gone since the previous
        // call, finds no successor and gives 0, so removing the current dialog during a walk ends
        // it early.
        for (std::size_t i = 0; i + 1 < ids.size(); ++i) {
            if (ids[i] == dialId)
                return ids[i + 1];
        }
    }
    return 0;
}

bool DGGetDialogGuid(short dialId, GS::Guid* guid)
{
    auto f = gForeign.find(dialId);
    if (f != gForeign.end()) {
        *guid = f->second.guid;
        return true;
    }
    // dynamic_cast gives null both for an unknown id and for a panel that is no palette; guid is
    // then left unwritten.
    if (auto* palette = dynamic_cast<DG::Palette*>(DG::Detail::PanelById(dialId))) {
        *guid = palette->GetGuid();
        return true;
    }
    return false;
}

bool DGIsModelessDialogVisible(short dialId)
{
    auto f = gForeign.find(dialId);
    if (f != gForeign.end())
        return f->second.visible;
    auto* modeless = dynamic_cast<DG::ModelessBase*>(DG::Detail::PanelById(dialId));
    return modeless != nullptr && modeless->IsVisible();
}

namespace DG::Host {

short AddForeignPalette(const GS::Guid& guid, bool visible)
{
    // Ids are not reused after a removal: with 30000 and 30001 added and 30000 removed, the next
    // is 30002.
    const short id = gNextForeign++;
    gForeign[id] = Foreign{guid, visible};
    return id;
}

// Erasing an id that is not in the table does nothing.
void RemoveForeignPalette(short dialId) { gForeign.erase(dialId); }

}  // namespace DG::Host
