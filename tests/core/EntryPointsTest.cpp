#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "api/ACAPinc.h"
#include "app/Host.h"
#include "core/Worker.h"
#include "seams/Spawn.h"
#include "support/LinkedAddOn.h"
#include "support/TempDir.h"

using kxvtest::EventLogLines;

TEST(EntryPoints, StartRegistersMenusServiceAndHub)
{
    const HostApp::BootResult boot = kxvtest::BootLinkedAddOn();
    EXPECT_EQ(boot.addOnType, APIAddon_Preload);
    EXPECT_EQ(boot.envir.addOnInfo.name.ToUtf8(), "KESTRIX Vantor");
    EXPECT_FALSE(boot.envir.addOnInfo.description.IsEmpty());
    EXPECT_EQ(boot.envir.addOnInfo.version.ToUtf8(), "1.2.0.0");
    EXPECT_EQ(boot.registerResult, NoError);
    EXPECT_EQ(boot.initializeResult, NoError);

    const auto journal = HostApp::Journal();
    auto at = [&](const std::string& line) {
        return std::find(journal.begin(), journal.end(), line) - journal.begin();
    };
    EXPECT_LT(at("ACAPI_MenuItem_RegisterMenu 32500 0 0 0"), at("ACAPI_MenuItem_RegisterMenu 32501 0 12 0"));
    EXPECT_LT(at("ACAPI_MenuItem_InstallMenuHandler 32500"), at("ACAPI_MenuItem_InstallMenuHandler 32501"));
    EXPECT_LT(at("ACAPI_MenuItem_InstallMenuHandler 32501"), static_cast<long>(journal.size()));
    EXPECT_TRUE(HostApp::HasCommandHandler(Core::Worker::kResultCommand, 1));
    for (GSResID menu : {32500, 32501})
        for (Int32 item : {2, 3, 7})  // 32500 item 2 runs the About dialog, which logs nothing
            EXPECT_EQ(HostApp::ClickMenu(menu, item), NoError);
    const auto lines = EventLogLines();
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "[AC30] --- KESTRIX Vantor started");
    EXPECT_EQ(lines[1].rfind("[AC30] Legacy scan: ", 0), 0u);
    EXPECT_EQ(lines[5], "[AC30] Legacy Pvx: not found; Test at start: not loaded (-2130312815)");
    EXPECT_EQ(lines[6], "[AC30] Hub installed: project=0 selection=0 new element=0 view opened=0 lock change=0");
    EXPECT_EQ(lines[7].rfind("[AC30] Updater: running ", 0), 0u);
    EXPECT_EQ(lines[8].rfind("[AC30] Messages: language ", 0), 0u);
    EXPECT_EQ(lines[9], "[AC30] Messages: signature self-test passed");
    EXPECT_TRUE(HostApp::DebugLines().empty());
}

TEST(EntryPoints, QuitStopsTheWorkerAndLogsTheStop)
{
    kxvtest::BootLinkedAddOn();
    std::promise<void> started, release;
    std::shared_future<void> released = release.get_future().share();
    Core::Worker::Post(
        "slow",
        [&started, released] {
            started.set_value();
            released.wait();
        },
        [] { ADD_FAILURE() << "delivered after quit"; });
    Core::Worker::Post(
        "waiting", [] {}, [] { ADD_FAILURE() << "delivered after quit"; });
    started.get_future().wait();
    // Still running when Archicad quits: FreeData waits for it.
    std::thread releaser([&release] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release.set_value();
    });
    EXPECT_EQ(HostApp::Quit(), NoError);
    releaser.join();
    const auto lines = EventLogLines();
    ASSERT_GE(lines.size(), 12u);
    EXPECT_EQ(lines[10], "[AC30] Hub: project Quit -> Pvx, Core");
    EXPECT_TRUE(lines[11].starts_with("[AC30] Worker: at quit, waited ")) << lines[11];
    EXPECT_TRUE(lines[11].ends_with(" ms for the running request, dropped 1 waiting")) << lines[11];
    EXPECT_EQ(lines.back(), "[AC30] --- KESTRIX Vantor stopped (FreeData)");
    EXPECT_FALSE(HostApp::RaiseProjectEvent(APINotify_Open));  // released by FreeData
}

TEST(EntryPoints, RegistrationFailuresGoToTheDebugOutput)
{
    HostApp::FailCall("ACAPI_MenuItem_RegisterMenu", APIERR_GENERAL, {.subject = "32500"});
    HostApp::BootResult boot = kxvtest::BootLinkedAddOn();
    EXPECT_EQ(boot.registerResult, APIERR_GENERAL);
    EXPECT_FALSE(HostApp::Menu(32501).has_value());
    EXPECT_FALSE(HostApp::HasSupportedService(Core::Worker::kResultCommand, 1));
    // The host then never calls Initialize: nothing starts.
    EXPECT_FALSE(boot.initialized);
    EXPECT_TRUE(EventLogLines().empty());
    EXPECT_EQ(HostApp::DebugLines(), (std::vector<std::string>{
                                         "KESTRIX Vantor:: RegisterInterface () KESTRIX menu failed: -2130313215",
                                     }));
    HostApp::Unload();
}

TEST(EntryPoints, PalettesMenuFailuresAreOnlyPrinted)
{
    HostApp::FailCall("ACAPI_MenuItem_RegisterMenu", APIERR_GENERAL, {.subject = "32501"});
    HostApp::BootResult boot = kxvtest::BootLinkedAddOn();
    EXPECT_EQ(boot.registerResult, NoError);
    EXPECT_EQ(boot.initializeResult, NoError);
    EXPECT_TRUE(HostApp::HasSupportedService(Core::Worker::kResultCommand, 1));
    EXPECT_EQ(HostApp::DebugLines(),
              (std::vector<std::string>{
                  "KESTRIX Vantor:: RegisterInterface () Window > Palettes menu failed: -2130313215",
                  "KESTRIX Vantor:: Initialize () Window > Palettes handler failed",
              }));
    HostApp::Unload();
    EXPECT_EQ(EventLogLines().back(), "[AC30] --- KESTRIX Vantor stopped (FreeData)");
}

TEST(EntryPoints, VantorHostLoadsTheBuiltBundle)
{
    kxvtest::TempDir home, out;
    // vantor-host's output goes to a file through a small shell step with fixed arguments.
    const std::string log = out / "stdout.txt";
    const std::string script = "HOME=\"$1\" \"$2\" --out \"$3\" > \"$4\" 2>&1";
    const int status = Seams::SpawnAndWait(
        {"/bin/sh", "-c", script, "sh", home.Path(), KXV_BINARY_DIR "/vantor-host", out.Path(), log});
    const std::string printed = kxvtest::ReadFile(log);
    EXPECT_EQ(status, 0) << printed;
    EXPECT_NE(printed.find("loaded KESTRIX Vantor 1.2.0.0 (type 2)"), std::string::npos) << printed;
    const std::string events =
        kxvtest::ReadFile(home.Path() + "/Library/Application Support/KESTRIX/KESTRIX Vantor/events.log");
    EXPECT_EQ(events.substr(19, events.find('\n') - 19), " [AC30] --- KESTRIX Vantor started") << events;
    EXPECT_TRUE(events.ends_with("[AC30] --- KESTRIX Vantor stopped (FreeData)\n")) << events;
    EXPECT_NE(events.find("] Hub: project Quit -> Pvx, Core\n"), std::string::npos);
    EXPECT_NE(printed.find("--- KESTRIX Vantor stopped (FreeData)"), std::string::npos);
}
