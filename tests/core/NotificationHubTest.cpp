/*
 * Drives the notification hub through a simulated host and checks what subscribers receive and
 * what the event log says. The fixture boots the host, freezes its clocks and installs the hub;
 * the tests then raise host events and read the lines back. Project, view-opened and lock-change
 * events are logged once dispatched, while selection and new-element events are gathered into runs
 * whose summary is written later. Uninstalling writes the pending runs and drops the subscribers,
 * so tests use it as a flush as well as a teardown.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "api/ACAPinc.h"
#include "app/Host.h"
#include "core/NotificationHub.h"
#include "support/LinkedAddOn.h"

using namespace std::chrono_literals;
using kxvtest::EventLogLines;

namespace {

// The hub's lines after "Hub installed:".
std::vector<std::string> HubLines()
{
    std::vector<std::string> out = kxvtest::EventLogTexts("Hub");
    // Each install writes a line of its own, from SetUp or from a test that installs again;
    // dropping it leaves the lines about events.
    std::erase_if(out, [](const std::string& line) { return line.starts_with("Hub installed"); });
    return out;
}

class HubTest : public testing::Test {
protected:
    void SetUp() override
    {
        HostApp::Boot({}, kxvtest::LinkedConfig());
        // With the clocks frozen, time moves by MoveClocks, so the millisecond figures in the
        // summaries can be compared exactly.
        HostApp::FreezeClocks();
        Core::Hub::Install();
    }
    void TearDown() override { Core::Hub::Uninstall(); }

    void Select(const API_Neig* neig = nullptr) { HostApp::RaiseSelectionChange(neig); }
    void NewElement()
    {
        API_NotifyElementType record;
        record.notifID = APINotifyElement_Copy;
        record.elemHead.type = API_MeshID;
        record.elemHead.guid = APIGuidFromString("11111111-2222-3333-4444-555555555555");
        HostApp::RaiseNewElement(record);
    }
};

}  // namespace

TEST_F(HubTest, InstallCatchesFiveKindsAndReportsEachResult)
{
    // SetUp has already installed the hub, so it is taken out and installed again with one
    // registration made to fail. The failure appears as its code in the log line, and the other
    // four kinds still report 0.
    Core::Hub::Uninstall();
    HostApp::FailCall("ACAPI_Notification_CatchViewEvent", APIERR_GENERAL);
    Core::Hub::Install();
    const auto lines = EventLogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "[AC30] Hub installed: project=0 selection=0 new element=0 view opened=-2130313215 "
                            "lock change=0");
    // Only the mask's project events reach the hub.
    EXPECT_TRUE(HostApp::RaiseProjectEvent(APINotify_ChangeFloor));
    EXPECT_FALSE(HostApp::RaiseProjectEvent(APINotify_Save));
    EXPECT_FALSE(HostApp::RaiseViewEvent(APINotifyView_Opened, API_PublicViewMap, APINULLGuid));
}

TEST_F(HubTest, ProjectEventsReachMatchingMasksInOrder)
{
    std::vector<std::string> calls;
    // The mask is a set of project event bits: Open | Close matches Open but not ChangeWindow, and
    // 0 matches no project event. The full mask does not bring project events to the selection
    // subscriber, as the kind must match too.
    Core::Hub::Subscribe(Core::HubProject, APINotify_Open | APINotify_Close, "Pvx",
                         [&](const Core::HubEvent& e) { calls.push_back("Pvx " + std::to_string(e.param)); });
    Core::Hub::Subscribe(Core::HubProject, 0, "Never", [&](const Core::HubEvent&) { calls.push_back("Never"); });
    Core::Hub::Subscribe(Core::HubSelection, 0xFFFFFFFF, "Sel", [&](const Core::HubEvent&) { calls.push_back("Sel"); });
    Core::Hub::Subscribe(Core::HubProject, 0x00190067, "Trv", [&](const Core::HubEvent& e) {
        calls.push_back(std::string("Trv ") + Core::Hub::ProjectEventName(e.projectEvent));
    });
    std::vector<Core::HubKind> hooked;
    Core::Hub::SetAfterDispatch([&](const Core::HubEvent& e) { hooked.push_back(e.kind); });

    HostApp::RaiseProjectEvent(APINotify_Open, 42);
    HostApp::RaiseProjectEvent(APINotify_ChangeWindow);
    HostApp::RaiseViewEvent(APINotifyView_Opened, API_PublicViewMap, APINULLGuid);
    EXPECT_EQ(calls, (std::vector<std::string>{"Pvx 42", "Trv Open", "Trv ChangeWindow"}));
    // The hook runs after each dispatch, even for the view event that has no subscriber; that
    // event is logged without an arrow.
    EXPECT_EQ(hooked, (std::vector<Core::HubKind>{Core::HubProject, Core::HubProject, Core::HubViewOpened}));
    EXPECT_EQ(HubLines(), (std::vector<std::string>{"Hub: project Open -> Pvx, Trv", "Hub: project ChangeWindow -> Trv",
                                                    "Hub: view opened"}));
    for (auto [event, name] :
         {std::pair{0x2u, "NewAndReset"}, {0x10000u, "ReceiveChanges"}, {0x41u, "other"}, {0x8u, "other"}})
        EXPECT_STREQ(Core::Hub::ProjectEventName(static_cast<API_NotifyEventID>(event)), name);
}

TEST_F(HubTest, EventRecordsCarryTheHostsValues)
{
    std::vector<Core::HubEvent> seen;
    auto keep = [&](const Core::HubEvent& e) { seen.push_back(e); };
    // For these kinds a mask of 0 still receives the events, unlike for project events.
    for (auto kind : {Core::HubSelection, Core::HubNewElement, Core::HubViewOpened, Core::HubLockChange})
        Core::Hub::Subscribe(kind, 0, "T", keep);
    API_Neig neig;
    neig.guid = APIGuidFromString("AAAAAAAA-0000-0000-0000-000000000001");
    Select(&neig);
    Select(nullptr);
    NewElement();
    HostApp::RaiseViewEvent(APINotifyView_Opened, API_PublicViewMap,
                            APIGuidFromString("BBBBBBBB-0000-0000-0000-000000000002"));
    HostApp::RaiseLockChange(APIGuidFromString("CCCCCCCC-0000-0000-0000-000000000003"), -7);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].guid, neig.guid);
    EXPECT_TRUE(IsNullGuid(seen[1].guid));
    // projectEvent holds APINotify_New in a selection record too, so a handler shared between
    // kinds must look at kind first.
    EXPECT_EQ(seen[1].projectEvent, APINotify_New);
    EXPECT_EQ(seen[2].notifId, APINotifyElement_Copy);
    EXPECT_EQ(seen[2].elemType, API_MeshID);
    EXPECT_EQ(APIGuidToString(seen[2].guid).ToUtf8(), "11111111-2222-3333-4444-555555555555");
    EXPECT_EQ(APIGuidToString(seen[3].guid).ToUtf8(), "BBBBBBBB-0000-0000-0000-000000000002");
    EXPECT_EQ(seen[4].lockValue, -7);
    EXPECT_EQ(seen[4].kind, Core::HubLockChange);
}

TEST_F(HubTest, BurstsAreSummarisedPerKind)
{
    Core::Hub::Subscribe(Core::HubSelection, 0, "Lmn", [](const Core::HubEvent&) {});
    Core::Hub::Subscribe(Core::HubSelection, 0, "Shell", [](const Core::HubEvent&) {});
    Select();
    HostApp::MoveClocks(1500ms);
    NewElement();
    HostApp::MoveClocks(500ms);
    Select();  // 2000 ms after the first: the same run
    EXPECT_TRUE(HubLines().empty());
    HostApp::MoveClocks(2001ms);
    Select();  // 2001 ms later: a new run
    HostApp::MoveClocks(10ms);
    HostApp::RaiseProjectEvent(APINotify_Open);
    // The first run spans 0 to 2000 ms and the second starts at 4001. The project event at 4011
    // writes what is pending before its own line, selection ahead of new elements although the new
    // element came at 1500.
    EXPECT_EQ(HubLines(), (std::vector<std::string>{
                              "Hub: 2 selection events in 2000 ms -> Lmn, Shell",
                              "Hub: 1 selection event in 0 ms -> Lmn, Shell",
                              "Hub: 1 new element event in 0 ms",
                              "Hub: project Open",
                          }));

    // The gap counts from the run's latest event, so a steady trickle is one run.
    for (int i = 0; i < 4; ++i) {
        // Selections fall at 0, 1500, 3000 and 4500 ms from the first. Each gap is under the limit
        // of 2000, so the run may last 4500.
        Select();
        HostApp::MoveClocks(1500ms);
    }
    HostApp::RaiseProjectEvent(APINotify_Close);
    EXPECT_EQ(HubLines().end()[-2], "Hub: 4 selection events in 4500 ms -> Lmn, Shell");
}

TEST_F(HubTest, AThrowingSubscriberIsLoggedAndSkipped)
{
    std::vector<std::string> calls;
    Core::Hub::Subscribe(Core::HubSelection, 0, "Bad", [](const Core::HubEvent&) { throw std::runtime_error("x"); });
    Core::Hub::Subscribe(Core::HubSelection, 0, "Good", [&](const Core::HubEvent&) { calls.push_back("Good"); });
    // The hook throws a plain int and Bad a runtime_error: neither may stop later dispatches, and
    // the hook's throw leaves no log line.
    Core::Hub::SetAfterDispatch([&](const Core::HubEvent&) {
        calls.push_back("hook");
        throw 42;
    });
    Select();
    Select();
    Core::Hub::Uninstall();  // writes the pending run
    EXPECT_EQ(calls, (std::vector<std::string>{"Good", "hook", "Good", "hook"}));
    EXPECT_EQ(HubLines(),
              (std::vector<std::string>{"Hub: subscriber Bad threw; skipped", "Hub: subscriber Bad threw; skipped",
                                        "Hub: 2 selection events in 0 ms -> Good"}));
}

TEST_F(HubTest, AllSubscribersThrowingLeavesABareSummary)
{
    // The event still counts although no subscriber completed; with no names to list, the arrow
    // goes as well.
    Core::Hub::Subscribe(Core::HubNewElement, 0, "Bad", [](const Core::HubEvent&) { throw 1; });
    NewElement();
    Core::Hub::Uninstall();
    EXPECT_EQ(HubLines().back(), "Hub: 1 new element event in 0 ms");
}

TEST_F(HubTest, SubscriptionIdsAndChangesDuringDispatch)
{
    std::vector<std::string> calls;
    const Int32 a =
        Core::Hub::Subscribe(Core::HubLockChange, 0, "A", [&](const Core::HubEvent&) { calls.push_back("A"); });
    Int32 late = 0;
    // A null name is allowed and is logged as "?".
    const Int32 b = Core::Hub::Subscribe(Core::HubLockChange, 0, nullptr, [&](const Core::HubEvent&) {
        calls.push_back("B");
        Core::Hub::Unsubscribe(a);  // A already ran; the removal shows next time
        if (late == 0)
            late = Core::Hub::Subscribe(Core::HubLockChange, 0, "Late",
                                        [&](const Core::HubEvent&) { calls.push_back("Late"); });
    });
    // Ids count on through the process (earlier tests took some), never reused.
    EXPECT_EQ(b, a + 1);
    // The first change runs A and B; B removes A and adds Late, which waits for the next dispatch.
    // The second runs B and Late, and as late is no longer 0 nothing more is added.
    HostApp::RaiseLockChange(APINULLGuid, 0);
    HostApp::RaiseLockChange(APINULLGuid, 0);
    EXPECT_EQ(late, a + 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "B", "B", "Late"}));
    EXPECT_EQ(HubLines(), (std::vector<std::string>{"Hub: lock change -> A, ?", "Hub: lock change -> ?, Late"}));
    Core::Hub::Unsubscribe(99);
    Core::Hub::Unsubscribe(late);
    EXPECT_EQ(Core::Hub::Subscribe(Core::HubLockChange, 0, "D", nullptr), a + 3);
    Core::Hub::Uninstall();
    Core::Hub::Install();
    EXPECT_EQ(Core::Hub::Subscribe(Core::HubLockChange, 0, "E", nullptr), a + 4);  // never reused
}

TEST_F(HubTest, NestedDispatchCompletesFirst)
{
    // Outer raises ChangeWindow from inside its handler. The hub writes a project line after the
    // subscribers return, so the inner line is in the log first.
    Core::Hub::Subscribe(Core::HubProject, APINotify_Open, "Outer",
                         [](const Core::HubEvent&) { HostApp::RaiseProjectEvent(APINotify_ChangeWindow); });
    Core::Hub::Subscribe(Core::HubProject, APINotify_ChangeWindow, "Inner", [](const Core::HubEvent&) {});
    HostApp::RaiseProjectEvent(APINotify_Open);
    EXPECT_EQ(HubLines(),
              (std::vector<std::string>{"Hub: project ChangeWindow -> Inner", "Hub: project Open -> Outer"}));
}

TEST_F(HubTest, UninstallReleasesTheNotifications)
{
    int calls = 0;
    Core::Hub::Subscribe(Core::HubSelection, 0, "S", [&](const Core::HubEvent&) { ++calls; });
    Core::Hub::Uninstall();
    EXPECT_FALSE(HostApp::RaiseSelectionChange(nullptr));
    EXPECT_FALSE(HostApp::RaiseProjectEvent(APINotify_Open));
    // Installing again registers with the host but does not bring S back; a subscriber has to
    // subscribe anew after each install.
    Core::Hub::Install();
    Select();
    EXPECT_EQ(calls, 0);  // subscribers went with the uninstall
}
