/*
 * Keeps the selection as an ordered list of element GUIDs and raises a notice when it changes.
 * Selecting goes through AddWithGroup, which brings in the element's whole group and leaves out
 * what is already listed. Notify reads the finished list, so it has to run after the update.
 * SetSelection bypasses both steps and stores its input as it is.
 */
#include "api/Selection.h"

#include <algorithm>

#include "api/ElementStoreData.h"
#include "app/Host.h"
#include "app/Restart.h"

namespace {

struct SelectionState {
    std::vector<API_Guid> guids;
    int notices = 0;
};

// What the user or the add-on selected last.
SelectionState gSelection;
const bool gRestartable = HostApp::AtRestart([] { gSelection = {}; });

void Notify()
{
    ++gSelection.notices;
    API_Neig neig;
    // The first selected element stands for the whole selection; an empty selection is announced
    // with a null pointer instead.
    if (!gSelection.guids.empty())
        neig.guid = gSelection.guids.front();
    HostApp::RaiseSelectionChange(gSelection.guids.empty() ? nullptr : &neig);
}

// A GUID the element store does not know is skipped silently, so a caller that must report it has
// to check beforehand, as ACAPI_Selection_Select does.
void AddWithGroup(const API_Guid& guid)
{
    auto& d = HostApp::Store::TheData();
    auto it = d.byGuid.find(guid);
    if (it == d.byGuid.end())
        return;
    for (UInt32 i : HostApp::Store::WithGroup(it->second)) {
        const API_Guid& member = d.elements[i].head.guid;
        // Keeps repeats out: if A and B form a group, selecting A and then B leaves two entries,
        // in the order the first call added them.
        if (std::find(gSelection.guids.begin(), gSelection.guids.end(), member) == gSelection.guids.end())
            gSelection.guids.push_back(member);
    }
}

}  // namespace

GSErrCode ACAPI_Selection_Get(API_SelectionInfo* selectionInfo, GS::Array<API_Neig>* selNeigs, bool /*onlyEditable*/,
                              bool /*ignorePartialSelection*/, API_SelRelativePosID /*relativePosToMarquee*/)
{
    HostApp::RequireMainThread("ACAPI_Selection_Get");
    HostApp::Store::Count("ACAPI_Selection_Get");
    if (selectionInfo == nullptr)
        return APIERR_BADPARS;
    *selectionInfo = API_SelectionInfo{};
    // The result has already been reset here, so after an injected failure the caller holds an
    // empty selection without a marquee handle.
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_Selection_Get"))
        return err;
    // The host always hands over a marquee handle; the caller releases it.
    selectionInfo->marquee.coords =
        reinterpret_cast<API_Coord**>(BMAllocateHandle(sizeof(API_Coord), ALLOCATE_CLEAR, 0));
    // The type is either empty or elements, never a marquee, even though a marquee handle is
    // allocated in both cases.
    selectionInfo->typeID = gSelection.guids.empty() ? API_SelEmpty : API_SelElems;
    selectionInfo->sel_nElem = static_cast<Int32>(gSelection.guids.size());
    if (selNeigs != nullptr) {
        selNeigs->Clear();
        for (const API_Guid& guid : gSelection.guids) {
            API_Neig neig;
            neig.guid = guid;
            selNeigs->Push(neig);
        }
    }
    return NoError;
}

GSErrCode ACAPI_Selection_DeselectAll()
{
    HostApp::RequireMainThread("ACAPI_Selection_DeselectAll");
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_Selection_DeselectAll"))
        return err;
    // Nothing is selected, so nothing changes and no notice is raised.
    if (gSelection.guids.empty())
        return NoError;
    gSelection.guids.clear();
    Notify();
    return NoError;
}

GSErrCode ACAPI_Selection_SetSelectedElementNeig(const API_Guid* guid, API_Neig* neig)
{
    HostApp::RequireMainThread("ACAPI_Selection_SetSelectedElementNeig");
    if (guid == nullptr || neig == nullptr)
        return APIERR_BADPARS;
    if (const GSErrCode err =
            HostApp::InjectedFailure("ACAPI_Selection_SetSelectedElementNeig", APIGuidToString(*guid).ToUtf8()))
        return err;
    if (HostApp::Store::Find(*guid) == nullptr)
        return APIERR_BADID;
    *neig = API_Neig{};
    neig->guid = *guid;
    return NoError;
}

GSErrCode ACAPI_Selection_Select(const GS::Array<API_Neig>& selNeigs, bool add)
{
    HostApp::RequireMainThread("ACAPI_Selection_Select");
    HostApp::Store::Count("ACAPI_Selection_Select");
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_Selection_Select"))
        return err;
    // All elements are checked before the first change, so one unknown GUID leaves the whole
    // selection as it was.
    for (const API_Neig& neig : selNeigs)
        if (HostApp::Store::Find(neig.guid) == nullptr)
            return APIERR_BADID;
    // Compared with the result below, order included: adding an element that is already selected
    // with its group raises no notice, but replacing ungrouped A, B with B, A does.
    const std::vector<API_Guid> before = gSelection.guids;
    if (!add)
        gSelection.guids.clear();
    for (const API_Neig& neig : selNeigs)
        AddWithGroup(neig.guid);
    if (gSelection.guids != before)
        Notify();
    return NoError;
}

namespace HostApp {

// Raises the notice even when the selection comes out the same, unlike ACAPI_Selection_Select.
void SelectElements(const std::vector<API_Guid>& guids)
{
    gSelection.guids.clear();
    for (const API_Guid& guid : guids)
        AddWithGroup(guid);
    Notify();
}

void SetSelection(const std::vector<API_Guid>& guids) { gSelection.guids = guids; }

std::vector<API_Guid> Selection() { return gSelection.guids; }

int SelectionNotices() { return gSelection.notices; }

}  // namespace HostApp
