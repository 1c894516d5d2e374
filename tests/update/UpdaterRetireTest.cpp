// Retiring the standalone add-ons at quit and putting them back.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "UpdaterFixture.h"
#include "app/Host.h"
#include "core/LegacyDetector.h"
#include "core/Updater.h"
#include "support/LinkedAddOn.h"

using namespace kxvtest;
using Core::LegacyTool;
namespace fs = std::filesystem;

namespace {

// Lays out bundles in a throwaway world, lets a session choose what to retire, and checks the
// outcome through the log, the folder tree and what a later session detects. Choices made inside a
// session take effect when it quits, so the moves are checked after Session returns. The fixture
// ends each test by counting loadable suites, so a test has to create one itself. The age limit on
// what can be put back is tested by moving the host's clocks instead of ageing the folders.
constexpr auto kDay = std::chrono::hours(24);

class UpdaterRetire : public testing::Test {
protected:
    UpdaterWorld world;

    void TearDown() override { EXPECT_EQ(world.LoadableSuites(), 1); }

    void ThreeAddOns()
    {
        MakeSuite(world.ownBundle, "1.2.0.0");
        MakeAddOn(world.addOns + "/Terrivo.bundle", "com.kestrix.terrivo", "2.4.1");
        // Lumeno lies one folder down, so finding it shows that the search goes below the top of
        // the Add-Ons folder. It comes back directly in the Add-Ons folder, not in Tools.
        MakeAddOn(world.addOns + "/Tools/Lumeno.bundle", "com.graphisoft.lumeno", "1.1");
        MakeAddOn(world.addOns + "/Pavox.bundle", "com.kestrix.pavox", "3.0");
    }

    // Which of the three the detection finds in a fresh session, one bit each.
    int FoundInANewSession()
    {
        return world.Session(
            [] {
                // The bits add up to the one int a session returns: 1 + 2 + 4 = 7 when all are
                // found, 0 when none is.
                return (Core::Legacy(LegacyTool::Terrivo).found ? 1 : 0) |
                       (Core::Legacy(LegacyTool::Lumeno).found ? 2 : 0) |
                       (Core::Legacy(LegacyTool::Pavox).found ? 4 : 0);
            },
            false);
    }
};

TEST_F(UpdaterRetire, TheThreeAddOnsAreRetiredAtQuitAndPutBack)
{
    ThreeAddOns();
    EXPECT_EQ(FoundInANewSession(), 7);
    EXPECT_EQ(world.Session([] {
        Core::Updater::SetRetire(LegacyTool::Terrivo, true);
        Core::Updater::SetRetire(LegacyTool::Lumeno, true);
        Core::Updater::SetRetire(LegacyTool::Pavox, true);
        // On, off and on again: the last choice wins, yet each change is logged, so the log holds
        // two retire lines for Pavox and a keep line.
        Core::Updater::SetRetire(LegacyTool::Pavox, false);
        Core::Updater::SetRetire(LegacyTool::Pavox, true);
        return Core::Updater::IsRetiring(LegacyTool::Pavox) && !Core::Updater::IsRetiring(LegacyTool::Corvane) ? 0 : 1;
    }),
              0);
    for (const char* line : {"Updater: will retire Trv at quit", "Updater: keeps Pvx at quit"})
        EXPECT_TRUE(Logged(line)) << line;
    const auto lines = UpdaterLog();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Updater: will retire Pvx at quit"), 2);
    EXPECT_TRUE(Logged("Updater: retired Trv 2.4.1 to " + world.retired + "/Terrivo 2.4.1 (rename at quit)"));
    EXPECT_TRUE(Logged("Updater: retired Lmn 1.1 to " + world.retired + "/Lumeno 1.1 (rename at quit)"));
    EXPECT_TRUE(fs::exists(world.retired + "/Pavox 3.0/Pavox.bundle/Contents/Info.plist"));
    EXPECT_EQ(FoundInANewSession(), 0);

    EXPECT_EQ(world.Session([] {
        // The count has to come before the restore, which moves the copies out of the Retired
        // folder; && keeps that order.
        return Core::Updater::RetiredAddOnCount() == 3 &&
                       Core::Updater::RestoreRetired() == "Put back 3 add-on(s); they load at the next start"
                   ? 0
                   : 1;
    }),
              0);
    // Put back beside the suite, emptied folders removed.
    EXPECT_TRUE(Logged("Updater: put back " + world.addOns + "/Lumeno.bundle"));
    EXPECT_FALSE(fs::exists(world.retired + "/Terrivo 2.4.1"));
    EXPECT_EQ(FoundInANewSession(), 7);
}

TEST_F(UpdaterRetire, OnlyFoldersRetiredLessThanThirtyDaysAgoAreOffered)
{
    MakeSuite(world.ownBundle, "1.2.0.0");
    MakeAddOn(world.retired + "/Terrivo 2.4.1/Terrivo.bundle", "com.kestrix.terrivo", "2.4.1");
    WriteAt(world.retired + "/Terrivo 2.4.1/notes.txt", "kept");
    MakeAddOn(world.retired + "/Pavox 3.0/Pavox.bundle", "com.kestrix.pavox", "3.0");
    // Two versions of Pavox compete for the one name Pavox.bundle, so only one of them can go
    // back.
    MakeAddOn(world.retired + "/Pavox 2.0/Pavox.bundle", "com.kestrix.pavox", "2.0");
    MakeAddOn(world.retired + "/Lumeno 1.1/Lumeno.bundle", "com.graphisoft.lumeno", "1.1");
    MakeAddOn(world.addOns + "/Lumeno.bundle", "com.graphisoft.lumeno", "1.2");  // installed again since
    // Neither the suite's own retired copy nor the plain file with a bundle's extension may count
    // as an add-on to put back.
    MakeSuite(world.retired + "/KESTRIX-Vantor 1.1.0.0/KESTRIX-Vantor.bundle", "1.1.0.0");
    WriteAt(world.retired + "/readme.bundle", "a plain file");
    world.Boot();
    HostApp::FreezeClocks();

    HostApp::MoveClocks(29 * kDay);
    // Terrivo, Lumeno and both Pavox copies make four, and 29 days is still inside the limit.
    EXPECT_EQ(Core::Updater::RetiredAddOnCount(), 4u);
    // At 29 + 2 = 31 days nothing is offered. Expired copies do not show up as skipped either, and
    // they stay on disk.
    HostApp::MoveClocks(2 * kDay);
    EXPECT_EQ(Core::Updater::RetiredAddOnCount(), 0u);
    EXPECT_EQ(Core::Updater::RestoreRetired(), "Put back 0 add-on(s); they load at the next start");
    EXPECT_TRUE(fs::exists(world.retired + "/Terrivo 2.4.1/Terrivo.bundle"));

    // Back at 31 - 2 = 29 days the four are offered again: Terrivo and one Pavox go back, Lumeno
    // and the other Pavox are skipped.
    HostApp::MoveClocks(-2 * kDay);
    EXPECT_EQ(Core::Updater::RestoreRetired(), "Put back 2 add-on(s), skipped 2; they load at the next start");
    EXPECT_TRUE(fs::exists(world.addOns + "/Terrivo.bundle"));
    EXPECT_TRUE(fs::exists(world.retired + "/Terrivo 2.4.1/notes.txt"));   // not empty, so it stays
    EXPECT_TRUE(fs::exists(world.retired + "/Lumeno 1.1/Lumeno.bundle"));  // its place was taken
    EXPECT_EQ(ReadFile(world.addOns + "/Lumeno.bundle/Contents/Info.plist").find("1.1"), std::string::npos);
    // One Pavox went back; the other stays, its name being taken now.
    EXPECT_TRUE(fs::exists(world.addOns + "/Pavox.bundle"));
    // Which Pavox goes back is left open; unequal answers mean that exactly one of the two folders
    // is gone.
    EXPECT_NE(fs::exists(world.retired + "/Pavox 3.0"), fs::exists(world.retired + "/Pavox 2.0"));
    EXPECT_TRUE(fs::exists(world.retired + "/KESTRIX-Vantor 1.1.0.0/KESTRIX-Vantor.bundle"));
    // Left are Lumeno 1.1 and one Pavox. The Terrivo folder holds only its notes now and no longer
    // counts.
    EXPECT_EQ(Core::Updater::RetiredAddOnCount(), 2u);
}

TEST_F(UpdaterRetire, ARetiredFolderIsNamedFromAPlainVersionInsideTheRetiredFolder)
{
    MakeSuite(world.ownBundle, "1.2.0.0");
    // The version is the bundle's own text and becomes part of a folder name. Its five slashes and
    // the tab each turn into an underscore while the dots stay, so no part of it works as a path
    // step.
    MakeAddOn(world.addOns + "/Pavox.bundle", "com.kestrix.pavox", "3.0/../../../../Escaped\t1");
    // The cleaned name is taken beforehand, so the retired copy has to get the suffix (2) instead
    // of landing in this folder.
    MakeAddOn(world.retired + "/Pavox 3.0_.._.._.._.._Escaped_1/Pavox.bundle", "com.kestrix.pavox", "taken");
    EXPECT_EQ(world.Session([] {
        Core::Updater::SetRetire(LegacyTool::Pavox, true);
        return 0;
    }),
              0);
    EXPECT_TRUE(fs::exists(world.retired + "/Pavox 3.0_.._.._.._.._Escaped_1 (2)/Pavox.bundle"));
    EXPECT_FALSE(fs::exists(world.addOns + "/Pavox.bundle"));
    EXPECT_FALSE(fs::exists(fs::path(world.retired).parent_path().parent_path() / "Escaped\t1"));
}

}  // namespace
