/*
 * Boots the add-on in a simulated host and checks which host events reach the Pvx page. Each test
 * prepares its files, project and settings first, boots, then raises project or lock events and
 * reads the outcome from the shared `Pvx::State()`, the page's fields or its drawn texts. Planted
 * values serve as markers: one that survives an event shows that the event was not handled.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "Drawn.h"
#include "api/ACAPinc.h"
#include "app/Host.h"
#include "pvx/Settings.h"
#include "pvx/ui/PageState.h"
#include "pvx/ui/PvxPage.h"
#include "shell/Module.h"
#include "shell/VantorPalette.h"
#include "support/LinkedAddOn.h"
#include "support/TempDir.h"

namespace {

// Compares whole lines, so a longer line containing the text does not count, and expecting 1 also
// fails when the line is logged twice.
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
    // The bundle has to be in place before `Boot`, and its Info.plist with the identifier is all
    // it holds.
    std::filesystem::create_directories(root / "Add-Ons/Pavox.bundle/Contents");
    kxvtest::WriteFile(root / "Add-Ons/Pavox.bundle/Contents/Info.plist",
                       "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
                       "<string>com.kestrix.pavox</string></dict></plist>");
    HostApp::Boot(kxvtest::LinkedEntries(), config);
    EXPECT_TRUE(Pvx::GetModule()->IsPaused());
    EXPECT_EQ(Count("Pvx: paused, the standalone Pavox is active"), 1u);
    // No hub events reach it.
    Pvx::State().projectOpen = true;
    // A delivered close would set `projectOpen` to false, so the true planted above must survive.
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

    // A chosen column must not outlive the project: opening one puts the 2 back to -1, no choice.
    Pvx::State().column = 2;
    HostApp::RaiseProjectEvent(APINotify_Open);
    EXPECT_EQ(Pvx::State().column, -1);

    // Another lockable object's change does not touch the page.
    page->project.reservation = Pvx::OpenProject::kServerUnavailable;
    // Reading the reservation again would replace the planted `kServerUnavailable` with
    // `kNotShared`, as the matching lockable set does next.
    HostApp::RaiseLockChange(APIGuidFromString("11111111-2222-3333-4444-555555555555"), 0);
    EXPECT_EQ(page->project.reservation, Pvx::OpenProject::kServerUnavailable);
    HostApp::RaiseLockChange(HostApp::ProjectInfoLockableSet(), 0);
    EXPECT_EQ(page->project.reservation, Pvx::OpenProject::kNotShared);

    // Forgetting another page leaves the registration.
    Pvx::ForgetPage(reinterpret_cast<Pvx::PvxPage*>(&module));
    EXPECT_EQ(Pvx::CurrentPage(), page);
    int ran = 0;
    // Adds 1 only if the command receives the current page, so a total of 1 also shows that the
    // null command added nothing.
    Pvx::RunCommand([&](Pvx::PvxPage& p) { ran += &p == page; });
    Pvx::RunCommand(nullptr);
    EXPECT_EQ(ran, 1);

    module.Stop();
    module.Stop();  // nothing left to unsubscribe
    // The open event above left `projectOpen` true; it stays so because the stopped module no
    // longer hears the close.
    HostApp::RaiseProjectEvent(APINotify_Close);
    EXPECT_TRUE(Pvx::State().projectOpen);
}

// The page hears of a closed project also while another tool's page shows,
// and of reservation changes only while a project is open.
TEST(PvxModule, ACloseReachesTheHiddenPage)
{
    HostApp::SetProject({true, false, true, "/Team/Barn.pln", ""});
    HostApp::SetProjectInfoReservation({true, APILockableStatus_Free, {}, {}});
    HostApp::SetProjectInfoValue("Project Number", "BL-2025-07");
    kxvtest::TempDir letters;
    Pvx::Settings& s = Pvx::Settings::Get();
    s.workbooks = {(std::string(KXV_RESOURCES_DIR) + "/pavox/sample-workbook.xlsx").c_str()};
    // The key is "number:" plus the Project Number set above; with another number the page would
    // not find this record and its 3 documents.
    Pvx::Settings::ProjectRecord& record = s.Project("number:BL-2025-07");
    record.hasDocument = true;
    record.documentMade = 3;
    record.documentPath = letters.Path().c_str();
    s.Save();
    kxvtest::BootLinkedAddOn();
    Shell::VantorPalette::ShowTool(Core::Pavox);
    Pvx::PvxPage& page = *Pvx::CurrentPage();
    EXPECT_EQ(kxvtest::DrawnTexts(page, Pvx::PvxPage::ResultLine)[0], "3 documents");
    EXPECT_TRUE(page.FindItem(Pvx::PvxPage::ShowButton)->enabled);
    EXPECT_EQ(kxvtest::DrawnTexts(page, Pvx::PvxPage::ProjectBar)[0], "Not reserved");

    // Showing another tool hides the page but does not destroy it, so the `page` reference stays
    // usable below.
    Shell::VantorPalette::ShowTool(Core::Lumeno);
    ASSERT_FALSE(page.IsShowing());
    HostApp::RaiseProjectEvent(APINotify_Close);
    Shell::VantorPalette::ShowTool(Core::Pavox);
    EXPECT_EQ(kxvtest::DrawnTexts(page, Pvx::PvxPage::Card)[0], "No project open");
    EXPECT_EQ(kxvtest::DrawnTexts(page, Pvx::PvxPage::ResultLine)[0], "No documents yet");
    EXPECT_FALSE(page.FindItem(Pvx::PvxPage::ShowButton)->enabled);
    // The whole list is compared, so a leftover "Not reserved" before the title would fail.
    EXPECT_EQ(kxvtest::DrawnTexts(page, Pvx::PvxPage::ProjectBar), std::vector<std::string>{"Project Info"});

    // With no project open, a reservation change is not read.
    HostApp::RaiseLockChange(HostApp::ProjectInfoLockableSet(), 0);
    EXPECT_EQ(kxvtest::DrawnTexts(page, Pvx::PvxPage::ProjectBar), std::vector<std::string>{"Project Info"});
}
