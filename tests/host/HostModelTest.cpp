/*
 * Plays the add-on against the simulated host: makes the ACAPI calls an add-on makes, then uses
 * HostApp to click menus, raise events, turn the event loop and inject failures, and checks what
 * came back. Most tests begin with Boot and the settings from TestConfig. The handlers record into
 * gCalls, which the tests share, so a test that installs them clears it first. The last two tests
 * cover what a restart undoes and the rule that host calls belong to the main thread.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "api/ACAPinc.h"
#include "app/Host.h"
#include "app/Restart.h"
#include "seams/ApplicationsFolder.h"
#include "seams/Clock.h"
#include "seams/FileFlags.h"
#include "seams/ProgramPaths.h"
#include "seams/Spawn.h"
#include "seams/TestKeys.h"

namespace {

// The bundle path is the one ACAPI_GetOwnLocation must give back, closing slash included.
HostApp::Config TestConfig()
{
    HostApp::Config config;
    config.bundlePath = "/Applications/Archicad 30/Add-Ons/KESTRIX-Vantor.bundle/";
    config.resourcesDir = KXV_RESOURCES_DIR;
    return config;
}

// What the handlers below were called with; each test that installs them
// starts from none, so that a repeated run counts only its own calls.
struct Calls {
    int menus = 0;
    API_MenuItemRef lastMenu{};
    int commands = 0;
    std::vector<API_NotifyEventID> projectEvents;
} gCalls;

// Copies the item reference out of the parameters, so the test can look at it after the click has
// returned.
GSErrCode OnMenu(const API_MenuParams* params)
{
    ++gCalls.menus;
    gCalls.lastMenu = params->menuItemRef;
    return NoError;
}

// Only the count matters here: the event loop test tells by it which of its requests were
// delivered.
GSErrCode OnCommand(GSHandle, GSPtr, bool)
{
    ++gCalls.commands;
    return NoError;
}

// Keeps the events in the order they came, which the test compares along with their kinds.
GSErrCode OnProject(API_NotifyEventID id, Int32)
{
    gCalls.projectEvents.push_back(id);
    return NoError;
}

}  // namespace

TEST(HostModel, ResourcesIdentityAndReports)
{
    HostApp::Boot({}, TestConfig());
    // Filled by the first lookup; the two failing ones after it, a missing index and a missing
    // list, must leave that text alone.
    GS::UniString name("unchanged");
    EXPECT_TRUE(RSGetIndString(&name, 32000, 1, ACAPI_GetOwnResModule()));
    EXPECT_EQ(name.ToUtf8(), "KESTRIX Vantor");
    EXPECT_FALSE(RSGetIndString(&name, 32000, 3, ACAPI_GetOwnResModule()));
    EXPECT_FALSE(RSGetIndString(&name, 31999, 1, ACAPI_GetOwnResModule()));
    EXPECT_EQ(name.ToUtf8(), "KESTRIX Vantor");

    IO::Location own;
    ASSERT_EQ(ACAPI_GetOwnLocation(&own), NoError);
    GS::UniString path;
    own.ToPath(&path);
    EXPECT_EQ(path.ToUtf8(), "/Applications/Archicad 30/Add-Ons/KESTRIX-Vantor.bundle/");
    // Without further options a forced failure is used up by a single call.
    HostApp::FailCall("ACAPI_GetOwnLocation", APIERR_GENERAL);
    EXPECT_EQ(ACAPI_GetOwnLocation(&own), APIERR_GENERAL);
    EXPECT_EQ(ACAPI_GetOwnLocation(&own), NoError);  // one failure only

    ACAPI_WriteReport("Terrivo: %s", false, "3 points");
    ACAPI_WriteReport("Pvx: %d of %d", true, 2, 5);
    // Debug output is gathered into lines at each line break, not at each call: these three calls
    // make two lines, the second joined from "part " and "two".
    DBPrintf("KESTRIX Vantor: %s\n", "first");
    DBPrintf("part ");
    DBPrintf("two\n");
    ASSERT_EQ(HostApp::ReportLines().size(), 2u);
    EXPECT_EQ(HostApp::ReportLines()[0].text, "Terrivo: 3 points");
    EXPECT_TRUE(HostApp::ReportLines()[1].alert);
    EXPECT_EQ(HostApp::DebugLines(), (std::vector<std::string>{"KESTRIX Vantor: first", "part two"}));
    EXPECT_STREQ(ErrID_To_Name(APIERR_MODULCMDNOTSUPPORTED), "APIERR_MODULCMDNOTSUPPORTED");
    EXPECT_STREQ(ErrID_To_Name(12345), "Unknown Error");
}

TEST(HostModel, MenusAndInjectedFailures)
{
    gCalls = {};
    HostApp::Boot({}, TestConfig());
    // The subject limits the failure to menu 32501, so 32500 still registers; times of -1 keeps it
    // failing call after call, which the repeated registration shows.
    HostApp::FailCall("ACAPI_MenuItem_RegisterMenu", APIERR_GENERAL, {.subject = "32501", .skip = 0, .times = -1});
    EXPECT_EQ(ACAPI_MenuItem_RegisterMenu(32500, 0, MenuCode_UserDef, 0), NoError);
    EXPECT_EQ(ACAPI_MenuItem_RegisterMenu(32501, 0, MenuCode_Palettes, 0), APIERR_GENERAL);
    EXPECT_EQ(ACAPI_MenuItem_RegisterMenu(32501, 0, MenuCode_Palettes, 0), APIERR_GENERAL);
    // No failure is injected for this ID: the host itself refuses it.
    EXPECT_EQ(ACAPI_MenuItem_RegisterMenu(31999, 0, MenuCode_UserDef, 0), APIERR_BADID);

    EXPECT_EQ(HostApp::ClickMenu(32500, 1), APIERR_BADID);  // no handler yet
    ASSERT_EQ(ACAPI_MenuItem_InstallMenuHandler(32500, OnMenu), NoError);
    // The click passes on the item number it was given; the handler must see 4, not a number
    // counted from zero.
    EXPECT_EQ(HostApp::ClickMenu(32500, 4), NoError);
    EXPECT_EQ(gCalls.menus, 1);
    EXPECT_EQ(gCalls.lastMenu.menuResID, 32500);
    EXPECT_EQ(gCalls.lastMenu.itemIndex, 4);

    // Items count from 1, while itemTexts counts from 0: changing item 1 shows up in itemTexts[0].
    API_MenuItemRef item{32500, 1};
    EXPECT_EQ(ACAPI_MenuItem_SetMenuItemText(&item, "Hide KESTRIX Vantor"), NoError);
    GSFlags flags = API_MenuItemChecked;
    EXPECT_EQ(ACAPI_MenuItem_SetMenuItemFlags(&item, &flags), NoError);
    // Cleared so that the checked flag can only come from the host's answer, not from the value
    // set above.
    flags = 0;
    EXPECT_EQ(ACAPI_MenuItem_GetMenuItemFlags(&item, &flags), NoError);
    EXPECT_EQ(flags, API_MenuItemChecked);
    EXPECT_EQ(HostApp::Menu(32500)->itemTexts[0].ToUtf8(), "Hide KESTRIX Vantor");
    EXPECT_EQ(HostApp::Menu(32500)->itemTexts.size(), 6u);
    // The menu has six items, so 7 is the first number past the end.
    item.itemIndex = 7;
    EXPECT_EQ(ACAPI_MenuItem_SetMenuItemText(&item, "x"), APIERR_BADINDEX);

    // With skip 1 and times 1 the first report passes, the second fails and the third passes
    // again.
    HostApp::FailCall("ACAPI_WriteReport", APIERR_MEMFULL, {.subject = "", .skip = 1, .times = 1});
    EXPECT_EQ(ACAPI_WriteReport("one", false), NoError);
    EXPECT_EQ(ACAPI_WriteReport("two", false), APIERR_MEMFULL);
    EXPECT_EQ(ACAPI_WriteReport("three", false), NoError);
}

TEST(HostModel, ProjectEventsOnlyInsideTheMask)
{
    gCalls = {};
    HostApp::Boot({}, TestConfig());
    // Before a handler is installed an event reaches nobody, and the host says so by returning
    // false.
    EXPECT_FALSE(HostApp::RaiseProjectEvent(APINotify_Open));
    ACAPI_ProjectOperation_CatchProjectEvent(APINotify_Open | APINotify_Quit, OnProject);
    EXPECT_TRUE(HostApp::RaiseProjectEvent(APINotify_Open));
    EXPECT_FALSE(HostApp::RaiseProjectEvent(APINotify_Save));
    EXPECT_TRUE(HostApp::RaiseProjectEvent(APINotify_Quit));
    // A null handler ends the catching, even for an event that is in the mask.
    ACAPI_ProjectOperation_CatchProjectEvent(APINotify_Open, nullptr);
    EXPECT_FALSE(HostApp::RaiseProjectEvent(APINotify_Open));
    EXPECT_EQ(gCalls.projectEvents, (std::vector<API_NotifyEventID>{APINotify_Open, APINotify_Quit}));
}

TEST(HostModel, EventLoopDeliversOnlyTheOwnModulesCommands)
{
    gCalls = {};
    HostApp::Boot({}, TestConfig());
    const GSType cmd = GSTypeFromChars("KxNr");
    // The service must be registered before its handler can be installed; the same call succeeds
    // once that is done.
    EXPECT_EQ(ACAPI_AddOnIntegration_InstallModulCommandHandler(cmd, 1, OnCommand), APIERR_MODULCMDNOTSUPPORTED);
    ASSERT_EQ(ACAPI_AddOnAddOnCommunication_RegisterSupportedService(cmd, 1), NoError);
    ASSERT_EQ(ACAPI_AddOnIntegration_InstallModulCommandHandler(cmd, 1, OnCommand), NoError);

    const API_ModulID own = HostApp::OwnModulID();
    EXPECT_NE(own.developerID, 0u);
    // Differs from the own module in the local ID alone, so both halves of the ID have to be
    // compared.
    const API_ModulID other{own.developerID, own.localID + 1};
    // Requests may come from a worker thread. Only the first fits the module, command and version:
    // the second names another module, the third version 2.
    std::thread worker([&] {
        ACAPI_AddOnAddOnCommunication_CallFromEventLoop(&own, cmd, 1, nullptr, true, nullptr);
        ACAPI_AddOnAddOnCommunication_CallFromEventLoop(&other, cmd, 1, nullptr, true, nullptr);
        ACAPI_AddOnAddOnCommunication_CallFromEventLoop(&own, cmd, 2, nullptr, true, nullptr);
    });
    // Waits until all three are queued, so that the count of 0 below shows waiting requests and
    // not a slow thread.
    ASSERT_TRUE(HostApp::WaitForEventLoopRequests(3, std::chrono::seconds(10)));
    worker.join();
    EXPECT_EQ(gCalls.commands, 0);  // nothing happens before the loop turns
    // One turn empties the queue: one request is delivered and counted, the two that do not fit
    // are dropped without reaching the handler.
    EXPECT_EQ(HostApp::TurnEventLoop(), 1);
    EXPECT_EQ(gCalls.commands, 1);
    EXPECT_EQ(HostApp::PendingEventLoopRequests(), 0u);

    // The three refusals differ by what is missing: the version of a known command, the command of
    // a known module, or the module itself.
    HostApp::AddForeignModule({7, 8}, GSTypeFromChars("KxVt"), 1);
    const API_ModulID foreign{7, 8}, absent{7, 9};
    EXPECT_EQ(ACAPI_AddOnAddOnCommunication_Test(&foreign, GSTypeFromChars("KxVt"), 1), NoError);
    EXPECT_EQ(ACAPI_AddOnAddOnCommunication_Test(&foreign, GSTypeFromChars("KxVt"), 2),
              APIERR_MODULCMDVERSNOTSUPPORTED);
    EXPECT_EQ(ACAPI_AddOnAddOnCommunication_Test(&foreign, GSTypeFromChars("Xxxx"), 1), APIERR_MODULCMDNOTSUPPORTED);
    EXPECT_EQ(ACAPI_AddOnAddOnCommunication_Test(&absent, GSTypeFromChars("KxVt"), 1), APIERR_MODULNOTINSTALLED);
}

// The seams register nothing themselves (they are the Mac's code): the host
// puts back what a test set through them before the next test starts.
TEST(HostModel, ARestartPutsEverySeamBack)
{
    // Read before it is replaced, so the test needs no fixed path to compare with.
    const std::string ditto = Seams::ProgramPath(Seams::Program::Ditto);
    Seams::SetProgramPath(Seams::Program::Ditto, "/elsewhere/ditto");
    Seams::SetFileFlags("/", Seams::kDatalessFlag);
    Seams::SetTestKeys("releases", {{"r1", "a key"}});
    Seams::SetApplicationsFolder("/elsewhere/Applications");
    Seams::SetSpawnHook([](const std::vector<std::string>&, bool) { return std::optional<int>(7); });
    Seams::FreezeClocks();
    // Two days, twice the one-day margin allowed below, so a move left in place would be noticed.
    Seams::MoveClocks(std::chrono::hours(48));

    HostApp::Restart();
    EXPECT_EQ(Seams::ProgramPath(Seams::Program::Ditto), ditto);
    // Starts at 1 so that the 0 expected below must have been written by StatFlags.
    std::uint32_t flags = 1;
    ASSERT_TRUE(Seams::StatFlags("/", &flags));
    EXPECT_EQ(flags, 0u);
    const std::string* key = nullptr;
    EXPECT_FALSE(Seams::FindTestKey("releases", "r1", key));
    EXPECT_EQ(Seams::ApplicationsFolder(), "/Applications");
    // With the hook still set this would give 7 without running anything.
    EXPECT_EQ(Seams::SpawnAndWait({"/bin/true"}), 0);
    // Real time again: a day is far more than the test takes.
    EXPECT_LT(std::abs(Seams::WallNow() - std::time(nullptr)), 86400);
    const auto steady = Seams::SteadyNow();
    EXPECT_LT(steady - std::chrono::steady_clock::now(), std::chrono::hours(24));
}

// GoogleTest runs suites whose names end in DeathTest before the others, which suits a test that
// forks the process.
TEST(HostModelDeathTest, HostCallsFromOtherThreadsEndTheProcess)
{
    // The thread is made inside the statement, so it lives and dies in the child process and the
    // test run goes on.
    EXPECT_DEATH(
        {
            std::thread t([] { ACAPI_WriteReport("from a worker", false); });
            t.join();
        },
        "ACAPI_WriteReport was called from a thread other than the main thread");
}
