#include <filesystem>

#include <gtest/gtest.h>

#include "api/ACAPinc.h"
#include "app/Host.h"
#include "pvx/PageState.h"
#include "pvx/PvxPage.h"
#include "shell/Module.h"
#include "shell/VantorPalette.h"
#include "support/LinkedAddOn.h"
#include "support/TempDir.h"

namespace {

size_t Count(const std::string& text)
{
    const auto lines = kxvtest::EventLogTexts("");
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), text));
}

}  // namespace

TEST(PvxModule, PausedBesideAnActiveStandaloneEdition)
{
    kxvtest::TempDir root;
    HostApp::Config config = HostApp::LayOutApplication(root.Path());
    config.resourcesDir = KXV_RESOURCES_DIR;
    std::filesystem::create_directories(root / "Add-Ons/Pavox.bundle/Contents");
    kxvtest::WriteFile(root / "Add-Ons/Pavox.bundle/Contents/Info.plist",
                       "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
                       "<string>com.kestrix.pavox</string></dict></plist>");
    HostApp::Boot(kxvtest::LinkedEntries(), config);
    EXPECT_TRUE(Pvx::GetModule()->IsPaused());
    EXPECT_EQ(Count("Pvx: paused, the standalone Pavox is active"), 1u);
    // No hub events reach it.
    Pvx::State().projectOpen = true;
    HostApp::RaiseProjectEvent(APINotify_Close);
    EXPECT_TRUE(Pvx::State().projectOpen);
}

TEST(PvxModule, HubEventsReachThePageOnlyAsTheyShould)
{
    kxvtest::BootLinkedAddOn();
    Shell::Module& module = *Pvx::GetModule();
    EXPECT_FALSE(module.IsPaused());
    Shell::VantorPalette::ShowTool(Core::Pavox);
    Pvx::PvxPage* page = Pvx::CurrentPage();
    ASSERT_NE(page, nullptr);

    Pvx::State().column = 2;
    HostApp::RaiseProjectEvent(APINotify_Open);
    EXPECT_EQ(Pvx::State().column, -1);

    // Another lockable object's change does not touch the page.
    page->project.reservation = Pvx::OpenProject::kServerUnavailable;
    HostApp::RaiseLockChange(APIGuidFromString("11111111-2222-3333-4444-555555555555"), 0);
    EXPECT_EQ(page->project.reservation, Pvx::OpenProject::kServerUnavailable);
    HostApp::RaiseLockChange(HostApp::ProjectInfoLockableSet(), 0);
    EXPECT_EQ(page->project.reservation, Pvx::OpenProject::kNotShared);

    // Forgetting another page leaves the registration.
    Pvx::ForgetPage(reinterpret_cast<Pvx::PvxPage*>(&module));
    EXPECT_EQ(Pvx::CurrentPage(), page);
    int ran = 0;
    Pvx::RunCommand([&](Pvx::PvxPage& p) { ran += &p == page; });
    Pvx::RunCommand(nullptr);
    EXPECT_EQ(ran, 1);

    module.Stop();
    module.Stop();  // nothing left to unsubscribe
    HostApp::RaiseProjectEvent(APINotify_Close);
    EXPECT_TRUE(Pvx::State().projectOpen);
}
