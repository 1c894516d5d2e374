/*
 * Records which handler the add-on wants called for project, selection, new element, view and
 * reservation events. Each registration call requires the main thread, lets an injected failure
 * return early with the old registration intact, then overwrites its slot in the host state's
 * shared catchers and journals "on" or "off". There is one slot per kind of event, so a second
 * registration replaces the first, and a null handler switches that kind off.
 */
#include <string>

#include "app/HostState.h"

namespace {

HostApp::Catchers& Catch() { return HostApp::TheState().catchers; }

void Note(const char* call, bool on) { HostApp::AddJournal(std::string(call) + (on ? " on" : " off")); }

}  // namespace

GSErrCode ACAPI_ProjectOperation_CatchProjectEvent(GSFlags eventMask, APIProjectEventHandlerProc* handlerProc)
{
    HostApp::RequireMainThread("ACAPI_ProjectOperation_CatchProjectEvent");
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_ProjectOperation_CatchProjectEvent"))
        return err;
    Catch().project = handlerProc;
    // The mask drops to 0 together with the handler, so no event bits outlive a removed
    // registration.
    Catch().projectMask = handlerProc ? eventMask : 0;
    Note("ACAPI_ProjectOperation_CatchProjectEvent", handlerProc != nullptr);
    return NoError;
}

GSErrCode ACAPI_Notification_CatchSelectionChange(APISelectionChangeHandlerProc* handlerProc)
{
    HostApp::RequireMainThread("ACAPI_Notification_CatchSelectionChange");
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_Notification_CatchSelectionChange"))
        return err;
    Catch().selection = handlerProc;
    Note("ACAPI_Notification_CatchSelectionChange", handlerProc != nullptr);
    return NoError;
}

GSErrCode ACAPI_Element_CatchNewElement(const API_ToolBoxItem* elemType, APIElementEventHandlerProc* handlerProc)
{
    HostApp::RequireMainThread("ACAPI_Element_CatchNewElement");
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_Element_CatchNewElement"))
        return err;
    Catch().newElement = handlerProc;
    // A null elemType means every type. newElementType then holds just a default value, so the
    // flag has to be looked at before the type.
    Catch().newElementAllTypes = elemType == nullptr;
    Catch().newElementType = elemType ? elemType->type : API_ElemType();
    Note("ACAPI_Element_CatchNewElement", handlerProc != nullptr);
    return NoError;
}

GSErrCode ACAPI_Notification_CatchViewEvent(Int32 eventTypes, API_NavigatorMapID mapId,
                                            APIViewEventHandlerProc* handlerProc)
{
    HostApp::RequireMainThread("ACAPI_Notification_CatchViewEvent");
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_Notification_CatchViewEvent"))
        return err;
    Catch().view = handlerProc;
    // Cleared with the handler like the project mask, whereas viewMap takes mapId even when the
    // handler is null.
    Catch().viewEventTypes = handlerProc ? eventTypes : 0;
    Catch().viewMap = mapId;
    Note("ACAPI_Notification_CatchViewEvent", handlerProc != nullptr);
    return NoError;
}

GSErrCode ACAPI_Notification_CatchLockableReservationChange(APIReservationChangeHandlerProc* handlerProc,
                                                            const GS::Array<API_Guid>* /*objectIds*/)
{
    HostApp::RequireMainThread("ACAPI_Notification_CatchLockableReservationChange");
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_Notification_CatchLockableReservationChange"))
        return err;
    // The list of object ids is ignored, so the registration is not narrowed to particular
    // objects.
    Catch().lockChange = handlerProc;
    Note("ACAPI_Notification_CatchLockableReservationChange", handlerProc != nullptr);
    return NoError;
}
