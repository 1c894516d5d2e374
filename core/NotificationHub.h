#pragma once
// The one place that catches host notifications: five kinds, each turned into
// a HubEvent and handed to the subscribers of its kind in subscription order,
// then to one after-dispatch hook. Main thread only; takes no locks.
#include <functional>

#include "api/ACAPinc.h"

namespace Core {

enum HubKind : Int32 {
    HubProject = 0,
    HubSelection = 1,
    HubNewElement = 2,
    HubViewOpened = 3,
    HubLockChange = 4,
};

struct HubEvent {
    HubKind kind = HubProject;
    API_NotifyEventID projectEvent = APINotify_New;  // kind 0: the host's event; else New
    Int32 param = 0;                                 // kind 0: the event's parameter
    API_Guid guid{};                                 // selected / new element, opened view's item, lockable object
    Int16 lockValue = 0;                             // kind 4: the second argument of the notification
    Int32 notifId = 0;                               // kind 2: the element database event id
    Int32 elemType = 0;                              // kind 2: the element type id
};

using HubFunction = std::function<void(const HubEvent&)>;

namespace Hub {

// The project events caught: New, NewAndReset, Open, Close, Quit,
// ReceiveChanges, ChangeWindow, ChangeFloor.
constexpr GSFlags kProjectEventMask = 0x00190067;

void Install();
// Writes pending run summaries, releases the notifications, drops every
// subscriber and the hook. Ids are not reused afterwards.
void Uninstall();
// `mask` (project-event bits) matters only for kind 0. Ids count from 1.
Int32 Subscribe(HubKind kind, UInt32 mask, const char* name, HubFunction fn);
void Unsubscribe(Int32 id);
void SetAfterDispatch(HubFunction hook);
const char* ProjectEventName(API_NotifyEventID event);

}  // namespace Hub
}  // namespace Core
