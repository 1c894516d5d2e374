/*
 * Walks the current view's elements in draw order and moves elements within that order. Init,
 * GetNext and Term share one walk record and must be called in that sequence, with Term needed
 * even after the last element. The grouping tool changes each element's draw index and sequence
 * number, marks the order as out of date and leaves a rollback that restores both values. Init and
 * CurrentDrawOrder settle the view before its order is read.
 */
#include "api/DrawOrder.h"

#include <algorithm>

#include "api/ElementStoreData.h"
#include "api/Undo.h"
#include "api/UndoScope.h"
#include "app/Host.h"
#include "app/Restart.h"

namespace {

struct Walk {
    bool running = false;
    // The view's id rather than a pointer, so every step looks the view up again and notices when
    // it is gone.
    Int32 view = 0;
    // Position in the view's order of the next entry to look at, hidden ones included.
    std::size_t next = 0;
    API_ElemFilterFlags lastFilter = 0;
};

// The one draw-order walk the host allows at a time.
Walk gWalk;
// The reset also clears lastFilter, which Init and Term leave as it was.
const bool gRestartable = HostApp::AtRestart([] { gWalk = {}; });

// An element's place before a move, kept for the rollback; `index` is its position in the store's
// element list.
struct Placement {
    UInt32 index;
    Int32 drwIndex;
    Int64 seq;
};

}  // namespace

GSErrCode ACAPI_DrawOrder_DrawOrderInit()
{
    HostApp::RequireMainThread("ACAPI_DrawOrder_DrawOrderInit");
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_DrawOrder_DrawOrderInit"))
        return err;
    // Reaching APIERR_NOMORE does not end a walk, so a caller that leaves out Term is refused here
    // next time.
    if (gWalk.running)
        return APIERR_REFUSEDCMD;
    HostApp::Store::View* view = HostApp::Store::CurrentView();
    if (view == nullptr)
        return APIERR_BADWINDOW;
    HostApp::Store::Settle(*view);
    gWalk = Walk{true, view->id, 0, gWalk.lastFilter};
    return NoError;
}

GSErrCode ACAPI_DrawOrder_DrawOrderGetNext(API_ElemFilterFlags filterBits, API_Elem_Head* elemHead)
{
    HostApp::RequireMainThread("ACAPI_DrawOrder_DrawOrderGetNext");
    if (!gWalk.running || elemHead == nullptr)
        return APIERR_BADPARS;
    // Stored before the failure check, so LastDrawOrderFilter reports the bits even of a call that
    // fails. Which elements come back depends on their layer alone.
    gWalk.lastFilter = filterBits;
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_DrawOrder_DrawOrderGetNext"))
        return err;
    const HostApp::Store::View* view = HostApp::Store::ViewById(gWalk.view);
    if (view == nullptr)
        return APIERR_BADID;
    const auto& elements = HostApp::Store::TheData().elements;
    while (gWalk.next < view->order.size()) {
        // The position moves on before the layer test, so a hidden element is passed just once.
        // With three entries and the first one hidden, the first call looks at 0 and 1, returns
        // the second element and leaves next at 2.
        const HostApp::Store::Element& e = elements[view->order[gWalk.next++]];
        if (HostApp::Store::OnHiddenLayer(e))
            continue;
        *elemHead = e.head;
        return NoError;
    }
    // Leaves *elemHead untouched.
    return APIERR_NOMORE;
}

GSErrCode ACAPI_DrawOrder_DrawOrderTerm()
{
    HostApp::RequireMainThread("ACAPI_DrawOrder_DrawOrderTerm");
    if (!gWalk.running)
        return APIERR_BADPARS;
    gWalk.running = false;
    return NoError;
}

GSErrCode ACAPI_Grouping_Tool(const GS::Array<API_Guid>& elemGuids, API_ToolCmdID typeID, void* /*pars*/)
{
    HostApp::RequireMainThread("ACAPI_Grouping_Tool");
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_Grouping_Tool"))
        return err;
    if (!HostApp::InUndoableCommand())
        return APIERR_NEEDSUNDOSCOPE;
    if (elemGuids.IsEmpty())
        return APIERR_BADPARS;
    // Settles the command before anything changes; in the second switch, default can then only
    // mean APITool_ResetOrder.
    switch (typeID) {
    case APITool_BringToFront:
    case APITool_SendToBack:
    case APITool_BringForward:
    case APITool_SendBackward:
    case APITool_ResetOrder:
        break;
    default:
        return APIERR_BADPARS;
    }
    auto& d = HostApp::Store::TheData();
    std::vector<UInt32> targets;
    // Every guid is resolved before the first move, so one unknown guid fails the whole call with
    // nothing changed.
    for (const API_Guid& guid : elemGuids) {
        auto it = d.byGuid.find(guid);
        if (it == d.byGuid.end())
            return APIERR_BADID;
        for (UInt32 i : HostApp::Store::WithGroup(it->second))
            targets.push_back(i);
    }
    // Two guids of one group each bring in the whole group. Without removing the repeats,
    // APITool_BringForward would take an element from 5 to 3 instead of 4. Sorting first is needed
    // because std::unique drops only neighbours.
    std::sort(targets.begin(), targets.end());
    targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
    // Keep the elements' order among themselves: walk them bottom first when
    // they go up, top first when they go down.
    std::sort(targets.begin(), targets.end(),
              [&](UInt32 a, UInt32 b) { return HostApp::Store::DrawsBelow(d.elements[a], d.elements[b]); });
    std::vector<Placement> before;
    for (UInt32 i : targets)
        before.push_back({i, d.elements[i].head.drwIndex, d.elements[i].seq});
    const bool down = typeID == APITool_SendToBack || typeID == APITool_SendBackward;
    // Say A lies below B and bottomSeq is 0: going down, B is handled first and gets -1, then A
    // gets -2 and stays below B.
    if (down)
        std::reverse(targets.begin(), targets.end());
    for (UInt32 i : targets) {
        HostApp::Store::Element& e = d.elements[i];
        Int32& index = e.head.drwIndex;
        // An index outside 1 to 14 counts as the default: with index 0 and default 7, one step
        // forward gives 6.
        const Int32 current = index >= 1 && index <= 14 ? index : e.defaultDrwIndex;
        switch (typeID) {
        case APITool_BringToFront:
            index = 1;
            e.seq = ++d.topSeq;
            break;
        case APITool_SendToBack:
            index = 14;
            e.seq = --d.bottomSeq;
            break;
        case APITool_BringForward:
            // An element already at 1 keeps its index but still gets a new top sequence number, so
            // it can rise among those sharing that index.
            index = std::max(1, current - 1);
            e.seq = ++d.topSeq;
            break;
        case APITool_SendBackward:
            index = std::min(14, current + 1);
            e.seq = --d.bottomSeq;
            break;
        default:
            index = e.defaultDrwIndex;
            // Going back to the creation number undoes earlier moves within the same index as
            // well.
            e.seq = e.creation;
            break;
        }
    }
    HostApp::Store::MarkAllDirty();
    // The saved places are captured by copy because the rollback runs after this function has
    // returned. The topSeq and bottomSeq counters are not wound back, so later moves simply
    // continue from them.
    HostApp::OnRollback([before] {
        auto& data = HostApp::Store::TheData();
        for (const Placement& p : before) {
            data.elements[p.index].head.drwIndex = p.drwIndex;
            data.elements[p.index].seq = p.seq;
        }
        HostApp::Store::MarkAllDirty();
    });
    // Spells the command id as four characters, highest byte first: 0x41424344 would read "ABCD".
    // The count that follows includes group members the caller did not name.
    char code[5] = {char(typeID >> 24), char(typeID >> 16), char(typeID >> 8), char(typeID), 0};
    HostApp::AddJournal(std::string("ACAPI_Grouping_Tool ") + code + " " + std::to_string(targets.size()) +
                        " elements");
    return NoError;
}

namespace HostApp {

API_ElemFilterFlags LastDrawOrderFilter() { return gWalk.lastFilter; }

// Lists the guids a walk would visit, without touching gWalk, so it can be called while a walk is
// running. With no current view the list is empty.
std::vector<API_Guid> CurrentDrawOrder()
{
    std::vector<API_Guid> out;
    Store::View* view = Store::CurrentView();
    if (view == nullptr)
        return out;
    Store::Settle(*view);
    for (UInt32 i : view->order)
        if (!Store::OnHiddenLayer(Store::TheData().elements[i]))
            out.push_back(Store::TheData().elements[i].head.guid);
    return out;
}

}  // namespace HostApp
