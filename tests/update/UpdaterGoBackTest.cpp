// Go Back to the copy the last update replaced, Cancel Go Back and Don't Install.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>

#include "UpdaterFixture.h"
#include "core/MakerServer.h"
#include "core/Updater.h"
#include "support/LinkedAddOn.h"

using namespace kxvtest;
namespace fs = std::filesystem;

namespace {

class UpdaterGoBack : public testing::Test {
protected:
    UpdaterWorld world;

    void TearDown() override { EXPECT_EQ(world.LoadableSuites(), 1); }

    std::string Retired(const std::string& name) const { return world.retired + "/" + name; }

    // 1.3.0.0 runs after an update from 1.2.0.0, whose copy was kept twice
    // (the newer one marked), beside an older 1.1.0.0.
    void AfterAnUpdate()
    {
        MakeSuite(world.ownBundle, "1.3.0.0");
        WriteAt(world.updates + "/last-swap.shown.txt", "rename|1.2.0.0|1.3.0.0|2026-03-01 18:00:05\n");
        const std::pair<const char*, long> copies[] = {{"KESTRIX-Vantor 1.2.0.0", 100},
                                                       {"KESTRIX-Vantor 1.2.0.0 (2)", 5000},
                                                       {"KESTRIX-Vantor 1.1.0.0", 9000}};
        for (const auto& [name, age] : copies) {
            MakeSuite(Retired(name) + "/KESTRIX-Vantor.bundle", std::string(name).substr(15, 7));
            SetAge(Retired(name), age);
        }
        WriteAt(Retired("KESTRIX-Vantor 1.2.0.0") + "/KESTRIX-Vantor.bundle/newest", "");
        SetAge(Retired("KESTRIX-Vantor 1.2.0.0"), 100);
    }

    // A cached unsigned answer of the update check, applied at start-up.
    void CachedAnswer(const std::string& latest, const std::string& withdrawn)
    {
        WriteAt(world.support + "/update-check.json",
                "{\n  \"checkedAt\": " + std::to_string(std::time(nullptr)) + ",\n  \"manifestUrl\": \"" +
                    Core::MakerServer::DownloadFolder() + "manifest.json\",\n  \"latest\": \"" + latest +
                    "\",\n  \"withdrawn\": [" + withdrawn + "],\n  \"platformListed\": true\n}\n");
    }
};

TEST_F(UpdaterGoBack, GoBackStagesTheNewestRetiredCopyAndCancelPutsItBack)
{
    AfterAnUpdate();
    MakeSuite(world.staged, "1.4.0.0");  // a newer release downloaded since: given up for the older copy
    world.Boot();
    EXPECT_EQ(Core::Updater::GoBackVersion(), "1.2.0.0");

    EXPECT_EQ(Core::Updater::GoBack(), "Go Back: 1.2.0.0 installs when you quit");
    EXPECT_TRUE(fs::exists(world.staged + "/newest"));
    EXPECT_FALSE(fs::exists(Retired("KESTRIX-Vantor 1.2.0.0")));
    EXPECT_EQ(ReadFile(world.updates + "/go-back.txt"), "1.2.0.0\n");
    EXPECT_EQ(ReadFile(world.updates + "/skip.txt"), "1.3.0.0\n");  // no answer yet: the running version
    EXPECT_EQ(Core::Updater::PendingGoBack(), "1.2.0.0");
    EXPECT_EQ(Core::Updater::GoBackVersion(), "");
    EXPECT_EQ(Core::Updater::GoBack(), "Go Back: nothing to go back to");
    EXPECT_TRUE(Logged("Updater: Go Back staged 1.2.0.0 from " + Retired("KESTRIX-Vantor 1.2.0.0") +
                       "; Don't Install up to 1.3.0.0"));

    EXPECT_EQ(Core::Updater::CancelGoBack(), "Go Back cancelled");
    EXPECT_TRUE(fs::exists(Retired("KESTRIX-Vantor 1.2.0.0/KESTRIX-Vantor.bundle/newest")));
    EXPECT_FALSE(fs::exists(world.staged));
    EXPECT_FALSE(fs::exists(world.updates + "/go-back.txt"));
    EXPECT_FALSE(fs::exists(world.updates + "/skip.txt"));
    EXPECT_EQ(Core::Updater::SkipVersion(), "");
    EXPECT_EQ(Core::Updater::GoBackVersion(), "1.2.0.0");
    EXPECT_TRUE(Logged("Updater: Go Back cancelled; 1.2.0.0 back in " + Retired("KESTRIX-Vantor 1.2.0.0")));
    EXPECT_TRUE(Logged("Updater: Don't Install cleared"));
    EXPECT_EQ(Core::Updater::CancelGoBack(), "Cancel Go Back: none staged");
}

TEST_F(UpdaterGoBack, TheGoBackInstallsAtQuitAndTheNextStartReportsIt)
{
    AfterAnUpdate();
    EXPECT_EQ(world.Session(
                  [] { return Core::Updater::GoBack() == "Go Back: 1.2.0.0 installs when you quit" ? 0 : 1; }),
              0);
    EXPECT_TRUE(fs::exists(world.ownBundle + "/newest"));
    EXPECT_TRUE(Logged("Updater: installed 1.2.0.0 by rename at quit; 1.3.0.0 retired to " +
                       Retired("KESTRIX-Vantor 1.3.0.0")));
    EXPECT_EQ(ReadFile(world.updates + "/last-swap.txt").substr(0, 24), "rename|1.3.0.0|1.2.0.0|2");

    world.Boot();
    const Core::Updater::SwapReport& swap = Core::Updater::LastSwap();
    EXPECT_TRUE(swap.fresh && swap.ok);
    EXPECT_EQ(swap.from, "1.3.0.0");
    EXPECT_EQ(swap.to, "1.2.0.0");
    EXPECT_EQ(Core::Updater::InstalledVersion(), "1.2.0.0");
    EXPECT_EQ(Core::Updater::PendingGoBack(), "");
    // The newer release stays held back, and a Go Back to it is not offered.
    EXPECT_EQ(Core::Updater::SkipVersion(), "1.3.0.0");
    EXPECT_EQ(Core::Updater::GoBackVersion(), "");
    EXPECT_TRUE(
        Logged("Updater: running 1.2.0.0 from " + world.ownBundle + "; staged none; Don't Install up to 1.3.0.0"));
}

TEST_F(UpdaterGoBack, DontInstallGoesUpToTheNewestRelease)
{
    AfterAnUpdate();
    CachedAnswer("1.4.0.0", "");
    world.Boot();
    EXPECT_EQ(Core::Updater::GoBack(), "Go Back: 1.2.0.0 installs when you quit");
    EXPECT_EQ(Core::Updater::SkipVersion(), "1.4.0.0");
    EXPECT_EQ(Core::Updater::CancelGoBack(), "Go Back cancelled");

    const auto count = [] { return UpdaterLog().size(); };
    Core::Updater::SetSkip("1.3.0.0");
    const auto lines = count();
    Core::Updater::SetSkip("1.3.0.0");  // unchanged: no file access, no log line
    EXPECT_EQ(count(), lines);
    EXPECT_EQ(ReadFile(world.updates + "/skip.txt"), "1.3.0.0\n");
    EXPECT_TRUE(Logged("Updater: Don't Install up to 1.3.0.0"));
}

TEST_F(UpdaterGoBack, DontInstallNeverStopsBelowTheVersionLeft)
{
    AfterAnUpdate();
    CachedAnswer("1.2.5.0", "");  // the server's newest is older than the running 1.3.0.0
    world.Boot();
    EXPECT_EQ(Core::Updater::GoBack(), "Go Back: 1.2.0.0 installs when you quit");
    EXPECT_EQ(ReadFile(world.updates + "/skip.txt"), "1.3.0.0\n");
    EXPECT_TRUE(Logged("Updater: Go Back staged 1.2.0.0 from " + Retired("KESTRIX-Vantor 1.2.0.0") +
                       "; Don't Install up to 1.3.0.0"));
}

TEST_F(UpdaterGoBack, DontInstallChosenBeforeAnyDownloadLastsForTheNextStart)
{
    MakeSuite(world.ownBundle, "1.2.0.0");
    ASSERT_FALSE(fs::exists(world.updates));
    // Chosen for one release, then for the next in a later session: the
    // second choice replaces the first.
    for (const std::string version : {"1.3.0.0", "1.4.0.0"}) {
        EXPECT_EQ(world.Session([&version] {
            Core::Updater::SetSkip(version);
            return 0;
        }),
                  0);
        EXPECT_EQ(ReadFile(world.updates + "/skip.txt"), version + "\n");
    }
    world.Boot();
    EXPECT_EQ(Core::Updater::SkipVersion(), "1.4.0.0");
    EXPECT_TRUE(
        Logged("Updater: running 1.2.0.0 from " + world.ownBundle + "; staged none; Don't Install up to 1.4.0.0"));
}

TEST_F(UpdaterGoBack, OnlyAUsableRetiredCopyOfTheReplacedVersionIsOffered)
{
    MakeSuite(world.ownBundle, "1.3.0.0");
    WriteAt(world.updates + "/last-swap.shown.txt", "rename|1.2.0.0|1.3.0.0|2026-03-01 18:00:05\n");
    world.Boot();
    SuiteBundle forOther{"1.2.0.0"};
    forOther.product = "29";
    SuiteBundle foreign{"1.2.0.0"};
    foreign.identifier = "com.example.other";
    for (const SuiteBundle& bundle : {forOther, foreign}) {
        RemoveTree(world.retired);
        MakeSuite(Retired("KESTRIX-Vantor 1.2.0.0/KESTRIX-Vantor.bundle"), bundle);
        Core::Updater::Init();
        EXPECT_EQ(Core::Updater::GoBackVersion(), "") << bundle.product << " " << bundle.identifier;
    }
    RemoveTree(world.retired);
    MakeSuite(Retired("KESTRIX-Vantor 1.2.0.0/KESTRIX-Vantor.bundle"), "1.2.0.0");
    // The last swap was itself a Go Back: the replaced version is newer.
    WriteAt(world.updates + "/last-swap.shown.txt", "rename|1.4.0.0|1.3.0.0|2026-03-01 18:00:05\n");
    MakeSuite(Retired("KESTRIX-Vantor 1.4.0.0/KESTRIX-Vantor.bundle"), "1.4.0.0");
    Core::Updater::Init();
    EXPECT_EQ(Core::Updater::GoBackVersion(), "");

    // A copy that vanished after start-up ends the offer.
    WriteAt(world.updates + "/last-swap.shown.txt", "rename|1.2.0.0|1.3.0.0|2026-03-01 18:00:05\n");
    Core::Updater::Init();
    ASSERT_EQ(Core::Updater::GoBackVersion(), "1.2.0.0");
    RemoveTree(Retired("KESTRIX-Vantor 1.2.0.0"));
    EXPECT_EQ(Core::Updater::GoBack(), "Go Back: 1.2.0.0 is no longer in " + world.retired);
    EXPECT_EQ(Core::Updater::GoBackVersion(), "");
}

TEST_F(UpdaterGoBack, AWithdrawnVersionIsNeverOffered)
{
    AfterAnUpdate();
    CachedAnswer("1.3.0.0", "\"1.2.0.0\"");
    world.Boot();
    EXPECT_EQ(Core::Updater::GoBackVersion(), "");
    EXPECT_EQ(Core::Updater::GoBack(), "Go Back: nothing to go back to");
    EXPECT_FALSE(fs::exists(world.staged));
}

TEST_F(UpdaterGoBack, AFailedMoveLeavesEveryCopyWhereItWas)
{
    TempDir shm("/dev/shm");
    struct Case {
        const char* name;
        std::function<void()> prepare;
        bool unprivileged;
        std::string (*action)();
        std::string message;
    };
    const Case cases[] = {
        {"a file in the way",
         [&] {
             MakeSuite(world.staged, "1.2.0.0");
             WriteAt(world.updates + "/go-back.txt", "1.2.0.0\n");
             RemoveTree(world.retired);
             WriteAt(world.retired, "not a folder");
         },
         false, Core::Updater::CancelGoBack, "Cancel Go Back FAILED: Not a directory"},
        {"another device",
         [&] {
             // The Retired folder lies on a tmpfs, the staged place on the home's disk.
             RemoveTree(world.retired);
             fs::create_directories(shm / "Retired");
             fs::create_directory_symlink(shm / "Retired", world.retired);
             AfterAnUpdate();
         },
         false, Core::Updater::GoBack, "Go Back FAILED: Invalid cross-device link"},
        {"a read-only folder",
         [&] {
             GiveAway(std::getenv("HOME"));
             chmod(Retired("KESTRIX-Vantor 1.2.0.0").c_str(), 0555);
         },
         true, Core::Updater::GoBack, "Go Back FAILED: Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveTree(world.support);
        RemoveTree(world.retired);
        RemoveTree(shm / "Retired");
        AfterAnUpdate();
        c.prepare();
        const std::vector<std::string> before = world.Copies();
        ASSERT_GE(before.size(), 2u);  // the running copy and the one to move
        const std::string skip = ReadFile(world.updates + "/skip.txt");
        const std::string goBack = ReadFile(world.updates + "/go-back.txt");
        const auto act = [&] { return c.action() == c.message ? 0 : 1; };
        EXPECT_EQ(c.unprivileged ? world.UnprivilegedSession(act, false) : world.Session(act, false), 0);
        EXPECT_EQ(world.Copies(), before);
        EXPECT_EQ(ReadFile(world.updates + "/skip.txt"), skip);
        EXPECT_EQ(ReadFile(world.updates + "/go-back.txt"), goBack);
    }
    RemoveTree(world.retired);
}

}  // namespace
