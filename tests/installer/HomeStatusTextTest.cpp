// The text under the Home page's "Updates" title, from real states of the
// update check, the installer and the standalone Corvane.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "app/Host.h"
#include "core/Installer.h"
#include "core/Settings.h"
#include "core/UpdateCheck.h"
#include "core/Updater.h"
#include "seams/ApplicationsFolder.h"
#include "shell/HomePage.h"
#include "shell/VantorPalette.h"
#include "support/HttpTestServer.h"
#include "support/LinkedAddOn.h"
#include "support/TempDir.h"

using namespace std::chrono_literals;

namespace {

// Lays out made-up Archicads and the host's own folders in temporary directories, boots the host
// there and compares the Home page's whole status text after each change of state. Background
// answers reach the page only when the event loop turns, so a test reads the text once while work
// is pending and again after Deliver. The folders must exist before Boot, and Boot must come
// before Text.
const std::string kHead = "KESTRIX Vantor 1.2.0.0 · Archicad 30\n";
// Starts with a line feed while kHead ends with one, so the status sentence fits between them and
// either trailing piece can be left out.
const std::string kNotIn = "\nNot in Archicad 28 and 29 on this computer yet.";
const std::string k27 = "\nArchicad 27 needs Update 27.3.0 or newer for KESTRIX Vantor.";

class HomeStatusTextTest : public testing::Test {
protected:
    void SetUp() override
    {
        Seams::SetApplicationsFolder(apps_.Path());
        // Each literal becomes a std::string so that the pieces join with +; / binds tighter,
        // giving "Archicad 28/Archicad 28.app/Contents" under apps_.
        for (const std::string name : {"Archicad 28", "Archicad 29", "Archicad 27"}) {
            std::filesystem::create_directories(apps_ / name + "/" + name + ".app/Contents");
            std::filesystem::create_directories(apps_ / name + "/Add-Ons");
        }
        // Version 27.0.0.4100 is below 27.3.0, so Archicad 27 gets the k27 line instead of joining
        // 28 and 29 in kNotIn.
        kxvtest::WriteFile(apps_ / "Archicad 27/Archicad 27.app/Contents/Info.plist",
                           "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleVersion</key>"
                           "<string>27.0.0.4100</string></dict></plist>");
    }
    // Runs before apps_ is destroyed, so the seam stops naming that folder before it is deleted.
    void TearDown() override { Seams::SetApplicationsFolder(""); }

    void Boot(bool withCorvane = false)
    {
        HostApp::Config config = HostApp::LayOutApplication(root_.Path());
        config.resourcesDir = KXV_RESOURCES_DIR;
        if (withCorvane) {
            // The bundle is in place before the host boots; its identifier, not just its folder
            // name, is written too.
            std::filesystem::create_directories(root_ / "Add-Ons/KESTRIX Corvane.bundle/Contents");
            kxvtest::WriteFile(root_ / "Add-Ons/KESTRIX Corvane.bundle/Contents/Info.plist",
                               "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
                               "<string>com.kestrix.corvane</string></dict></plist>");
        }
        HostApp::Boot(kxvtest::LinkedEntries(), config);
        HostApp::ClickMenu(32500, 1);
    }

    static std::string Text()
    {
        auto* home = dynamic_cast<Shell::HomePage*>(Shell::VantorPalette::Instance()->PageAt(Shell::kHomePage));
        return home->UpdatesText().ToUtf8();
    }

    static void Deliver()
    {
        // A failed ASSERT leaves only this function, so the test goes on and compares text that
        // was never updated.
        ASSERT_TRUE(HostApp::WaitForEventLoopRequests(1, 30s));
        HostApp::TurnEventLoop();
    }

    kxvtest::TempDir apps_;
    kxvtest::TempDir root_;
};

}  // namespace

TEST_F(HomeStatusTextTest, CheckAndInstallerStates)
{
    Boot();
    // The start-up check runs; nothing answers at the built-in server.
    EXPECT_EQ(Text(), kHead + "Checking for updates…" + kNotIn + k27);
    Deliver();
    EXPECT_EQ(Text(), kHead + "Couldn’t check for updates." + kNotIn + k27);

    // No check has succeeded yet, so the install waits for a new one, and its line takes the place
    // of kNotIn meanwhile.
    Core::Installer::InstallAll();
    EXPECT_EQ(Text(), kHead +
                          "Checking for updates…\nLooking for the newest version to install in Archicad 28 and "
                          "29…" +
                          k27);
    Deliver();  // the update check's callback starts the waiting job, which is refused
    EXPECT_EQ(Text(), kHead +
                          "Couldn’t check for updates.\nCouldn’t install it in the other Archicads: KESTRIX "
                          "Vantor hasn’t reached its download server yet: click Refresh." +
                          kNotIn + k27);

    Core::Installer::UpdateAll();
    EXPECT_EQ(Text(), kHead + "Looking for the newest version…" + kNotIn + k27);
    Deliver();
    EXPECT_EQ(Text(), kHead +
                          "Couldn’t check for updates.\nThe update was not installed: every KESTRIX Vantor on "
                          "this computer has the newest version already." +
                          kNotIn + k27);
}

TEST_F(HomeStatusTextTest, UpToDateAndTheStandaloneCorvane)
{
    // With no other Archicad left, neither kNotIn nor k27 is expected below.
    std::filesystem::remove_all(apps_.Path());
    std::filesystem::create_directories(apps_.Path());
    Boot(true);
    // Takes the start-up check's answer first, so the later Deliver waits for the Refresh and not
    // for this one.
    Deliver();
    kxvtest::HttpTestServer server;
    kxvtest::HttpAnswer manifest;
    // The same version as in kHead, hence "Up to date."
    manifest.body = "{\"schema\": 1, \"latest\": \"1.2.0.0\", \"withdrawn\": []}";
    server.Answer("/download/vantor/manifest.json", manifest);
    ASSERT_TRUE(kxvtest::WriteFile(Core::Settings::VantorFolder() + "/servers.json",
                                   "{\"downloadServer\": \"http://127.0.0.1:" + std::to_string(server.Port()) + "\"}"));
    Core::UpdateCheck::CheckNow("Refresh");
    Deliver();
    EXPECT_EQ(Text(), kHead + "Up to date.\nThe standalone Corvane is still installed. KESTRIX Vantor replaces it.");
    // Changes the text at once, with no Deliver in between.
    Core::Updater::SetRetire(Core::LegacyTool::Corvane, true);
    EXPECT_EQ(Text(), kHead + "Up to date.\nThe standalone Corvane moves to KESTRIX/Retired when you quit Archicad.");
}
