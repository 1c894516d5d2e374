/*
 * Receives Archicad's notifications through one callback per kind, turns each into a HubEvent and
 * passes it to Dispatch. Dispatch calls the matching subscribers in the order they subscribed,
 * writes the log and then runs the after-dispatch hook. Project, view and lock events are logged
 * one by one, while selection and new-element events are gathered into bursts and logged as one
 * line. Subscribers, bursts and hook are plain globals without a lock. Install registers the
 * callbacks; Uninstall writes out open bursts, removes the callbacks and drops the subscribers.
 */
#include "core/NotificationHub.h"

#include <chrono>
#include <string>
#include <vector>

#include "core/EventLog.h"
#include "core/SteadyNs.h"

namespace Core::Hub {
namespace {

// Indexed by HubKind, as are gInstall and gBursts, so the order must follow the enum and a new
// kind needs all three enlarged.
constexpr const char* kKindNames[5] = {"project", "selection", "new element", "view opened", "lock change"};
constexpr Int32 kViewOpenedEvents = APINotifyView_Opened;
constexpr API_NavigatorMapID kViewMap = API_PublicViewMap;
// A run of selection or new-element events ends after a gap of more than 2000 ms.
constexpr std::int64_t kBurstGapNs = std::chrono::nanoseconds(std::chrono::milliseconds(2001)).count();

struct Subscriber {
    Int32 id = 0;
    HubKind kind = HubProject;
    // Compared for project events; for the other kinds it has no effect.
    UInt32 mask = 0;
    std::string name;
    HubFunction fn;
};

struct Burst {
    UInt32 count = 0;
    std::int64_t first = 0;  // steady clock, ns
    std::int64_t last = 0;
    // Overwritten by each event, so the log line names the receivers of the burst's last event.
    std::string targets;
};

std::vector<Subscriber> gSubscribers;  // in subscription order
// Keeps counting across Uninstall, so an old id does not come to mean a later subscriber.
Int32 gNextId = 1;
HubFunction gAfterDispatch;  // the palette's hook
Int32 gInstall[5] = {};      // each catch call's result, by kind
Burst gBursts[5];

const char* KindName(HubKind kind)
{
    const UInt32 k = static_cast<UInt32>(kind);
    return k < 5 ? kKindNames[k] : "?";
}

void FlushBurst(HubKind kind)
{
    Burst& b = gBursts[kind];
    if (b.count == 0)
        return;
    // Nanoseconds to whole milliseconds, from first to last event: three events with the last
    // 1500000000 ns after the first log "3 selection events in 1500 ms". A single event logs 0 ms.
    const std::int64_t ms = (b.last - b.first) / 1000000;
    WriteEventLog("Hub: " + std::to_string(b.count) + " " + KindName(kind) + (b.count == 1 ? " event" : " events") +
                  " in " + std::to_string(ms) + " ms" + b.targets);
    // A count of 0 marks the slot as empty, so a second flush writes nothing.
    b = Burst();
}

void FlushAll()
{
    for (int k = 0; k < 5; ++k)
        FlushBurst(static_cast<HubKind>(k));
}

void Dispatch(const HubEvent& event)
{
    std::string label = std::string("Hub: ") + KindName(event.kind);
    if (event.kind == HubProject)
        label += std::string(" ") + ProjectEventName(event.projectEvent);

    // A subscriber that subscribes or unsubscribes changes only later events.
    const std::vector<Subscriber> subscribers = gSubscribers;
    std::string targets;
    for (const Subscriber& s : subscribers) {
        if (s.kind != event.kind)
            continue;
        // One shared bit is enough: a mask of 0x6 takes events 0x2 and 0x4 but not 0x20.
        if (event.kind == HubProject && (static_cast<UInt32>(event.projectEvent) & s.mask) == 0)
            continue;
        try {
            if (s.fn)
                s.fn(event);
        } catch (...) {
            WriteEventLog("Hub: subscriber " + s.name + " threw; skipped");
            // A subscriber that threw is missing from the targets; the ones after it are still
            // called.
            continue;
        }
        targets += targets.empty() ? " -> " : ", ";
        targets += s.name;
    }

    // These lines are held back. A burst is written when a later event of its kind comes after the
    // gap, when an event of an unbundled kind arrives, or at Uninstall.
    if (event.kind == HubSelection || event.kind == HubNewElement) {
        const std::int64_t now = SteadyNs();
        Burst& b = gBursts[event.kind];
        if (b.count == 0) {
            b.first = now;
        } else if (now - b.last >= kBurstGapNs) {
            FlushBurst(event.kind);
            // Must follow the flush, which resets the very slot b refers to.
            b.first = now;
        }
        ++b.count;
        b.last = now;
        b.targets = targets;
    } else {
        // Open bursts go out first, so the log shows them ahead of the event that came after them.
        FlushAll();
        WriteEventLog(label + targets);
    }

    if (gAfterDispatch) {
        try {
            gAfterDispatch(event);
        } catch (...) {
            // Nothing may leave the host's notification callback, and the event's
            // line is already written: the palette's counters are refreshed again
            // at the next event.
        }
    }
}

GSErrCode OnProject(API_NotifyEventID notifID, Int32 param)
{
    HubEvent e;
    e.kind = HubProject;
    e.projectEvent = notifID;
    e.param = param;
    Dispatch(e);
    return NoError;
}

GSErrCode OnSelection(const API_Neig* neig)
{
    HubEvent e;
    e.kind = HubSelection;
    // Without a record the event is still dispatched, with the guid at its default.
    if (neig != nullptr)
        e.guid = neig->guid;
    Dispatch(e);
    return NoError;
}

GSErrCode OnNewElement(const API_NotifyElementType* record)
{
    HubEvent e;
    e.kind = HubNewElement;
    if (record != nullptr) {
        e.guid = record->elemHead.guid;
        e.notifId = record->notifID;
        e.elemType = record->elemHead.type.typeID;
    }
    Dispatch(e);
    return NoError;
}

GSErrCode OnViewOpened(const API_NotifyViewEventType* viewEvent)
{
    HubEvent e;
    e.kind = HubViewOpened;
    if (viewEvent != nullptr)
        e.guid = viewEvent->itemGuid;
    Dispatch(e);
    return NoError;
}

GSErrCode OnLockChange(const API_Guid& objectId, short onlineMemberId)
{
    HubEvent e;
    e.kind = HubLockChange;
    e.guid = objectId;
    e.lockValue = onlineMemberId;
    Dispatch(e);
    return NoError;
}

}  // namespace

void Install()
{
    // A failed registration does not stop the others; each result code is kept and appears in the
    // log line.
    gInstall[HubProject] = ACAPI_ProjectOperation_CatchProjectEvent(kProjectEventMask, OnProject);
    gInstall[HubSelection] = ACAPI_Notification_CatchSelectionChange(OnSelection);
    gInstall[HubNewElement] = ACAPI_Element_CatchNewElement(nullptr, OnNewElement);
    gInstall[HubViewOpened] = ACAPI_Notification_CatchViewEvent(kViewOpenedEvents, kViewMap, OnViewOpened);
    gInstall[HubLockChange] = ACAPI_Notification_CatchLockableReservationChange(OnLockChange);
    std::string line = "Hub installed:";
    for (int k = 0; k < 5; ++k)
        line += std::string(" ") + kKindNames[k] + "=" + std::to_string(gInstall[k]);
    WriteEventLog(line);
}

void Uninstall()
{
    // Done while the bursts are still held and before the callbacks go; passing null as handler
    // then removes each one.
    FlushAll();
    ACAPI_ProjectOperation_CatchProjectEvent(kProjectEventMask, nullptr);
    ACAPI_Notification_CatchSelectionChange(nullptr);
    ACAPI_Element_CatchNewElement(nullptr, nullptr);
    ACAPI_Notification_CatchViewEvent(kViewOpenedEvents, kViewMap, nullptr);
    ACAPI_Notification_CatchLockableReservationChange(nullptr);
    gSubscribers.clear();
    gAfterDispatch = nullptr;
}

Int32 Subscribe(HubKind kind, UInt32 mask, const char* name, HubFunction fn)
{
    const Int32 id = gNextId++;
    // There is no check for duplicates: a function subscribed twice is called twice, and each
    // entry has its own id.
    gSubscribers.push_back({id, kind, mask, name != nullptr ? name : "?", std::move(fn)});
    return id;
}

void Unsubscribe(Int32 id)
{
    for (auto it = gSubscribers.begin(); it != gSubscribers.end(); ++it)
        if (it->id == id) {
            gSubscribers.erase(it);
            // Leaves at once because erase has made the iterator invalid. An unknown id changes
            // nothing.
            return;
        }
}

void SetAfterDispatch(HubFunction hook) { gAfterDispatch = std::move(hook); }

const char* ProjectEventName(API_NotifyEventID event)
{
    // Matches whole values, not bits, so a value with several bits set is named "other".
    switch (static_cast<UInt32>(event)) {
    case 0x1:
        return "New";
    case 0x2:
        return "NewAndReset";
    case 0x4:
        return "Open";
    case 0x20:
        return "Close";
    case 0x40:
        return "Quit";
    case 0x10000:
        return "ReceiveChanges";
    case 0x80000:
        return "ChangeWindow";
    case 0x100000:
        return "ChangeFloor";
    default:
        return "other";
    }
}

}  // namespace Core::Hub
