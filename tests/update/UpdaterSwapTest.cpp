// The swap at quit when renames fail: the swap script started in a session of
// its own finishes, or reports, after its Archicad process has gone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "UpdaterFixture.h"
#include "core/Updater.h"
#include "seams/Spawn.h"
#include "support/LinkedAddOn.h"

using namespace kxvtest;
using Core::LegacyTool;
namespace fs = std::filesystem;

namespace {

// A place whose name the shell would read as several words and expansions.
const std::string kAwkwardName = "Plans'24 $HOME `x`";

struct Case {
    const char* name;
    const char* folder;  // where the application lies: "/dev/shm", or "" for TMPDIR
    std::function<void(UpdaterWorld&)> prepare;
    bool unprivileged;
    std::string atQuit;  // the updater's line at quit
    std::string after;   // the swap script's line, or the start of "last-swap.txt"
};

std::string EventLogPathOf(const UpdaterWorld& world) { return world.support + "/events.log"; }

// The application's folder readable by all, its Add-Ons folder writable only
// by root, and the home handed to the unprivileged user.
void ReadOnlyAddOns(UpdaterWorld& world)
{
    WriteAt(EventLogPathOf(world), "");
    GiveAway(std::getenv("HOME"));
    chmod(world.Path("").c_str(), 0755);
}

void FileInTheWay(UpdaterWorld& world) { WriteAt(world.retired, "not a folder"); }

TEST(UpdaterSwap, ARetireThatCannotRenameIsLeftToTheScript)
{
    const Case cases[] = {
        {"another device", "/dev/shm", nullptr, false, "(Invalid cross-device link); the helper does it",
         "Helper: retired Trv 2.4.1"},
        {"a read-only folder", "", ReadOnlyAddOns, true, "(Permission denied); the helper does it",
         "Helper: FAILED to retire Trv 2.4.1"},
        {"a file in the way", "", FileInTheWay, false, "(Not a directory); the helper does it",
         "Helper: FAILED to retire Trv 2.4.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedHome home;
        TempDir place(*c.folder ? c.folder : fs::temp_directory_path().string());
        UpdaterWorld world(place / kAwkwardName);
        MakeSuite(world.ownBundle, "1.2.0.0");
        MakeAddOn(world.addOns + "/Terrivo.bundle", "com.kestrix.terrivo", "2.4.1");
        if (c.prepare)
            c.prepare(world);
        const auto retire = [] {
            Core::Updater::SetRetire(LegacyTool::Terrivo, true);
            return 0;
        };
        EXPECT_EQ(c.unprivileged ? world.UnprivilegedSession(retire) : world.Session(retire), 0);
        EXPECT_TRUE(Logged("Updater: rename failed for Trv 2.4.1 " + c.atQuit));
        ASSERT_TRUE(WaitForLog(c.after));
        const bool retired = c.after == "Helper: retired Trv 2.4.1";
        EXPECT_EQ(fs::exists(world.addOns + "/Terrivo.bundle"), !retired);
        EXPECT_EQ(fs::exists(world.retired + "/Terrivo 2.4.1/Terrivo.bundle/Contents/Info.plist"), retired);
        EXPECT_EQ(world.LoadableSuites(), 1);
    }
}

// A standalone add-on's version is text its maker wrote: the script's log
// line prints it as it is and runs nothing in it.
TEST(UpdaterSwap, AVersionTextIsLoggedAsItIs)
{
    const std::string version = "2.4.1 $(echo ran) `echo ran` \"$HOME\"";
    TempDir place("/dev/shm");
    UpdaterWorld world(place / kAwkwardName);
    MakeSuite(world.ownBundle, "1.2.0.0");
    MakeAddOn(world.addOns + "/Terrivo.bundle", "com.kestrix.terrivo", version);
    EXPECT_EQ(world.Session([] {
        Core::Updater::SetRetire(LegacyTool::Terrivo, true);
        return 0;
    }),
              0);
    EXPECT_TRUE(WaitForLog("Helper: retired Trv " + version));
    EXPECT_TRUE(fs::exists(world.retired + "/Terrivo " + version + "/Terrivo.bundle"));
}

TEST(UpdaterSwap, AnInstallThatCannotRenameIsLeftToTheScript)
{
    const auto stagedOnAnotherDevice = [](UpdaterWorld& world) {
        static TempDir shm("/dev/shm");
        RemoveTree(shm / "Updates");
        fs::create_directories(shm / "Updates");
        fs::create_directories(fs::path(world.updates).parent_path());
        fs::create_directory_symlink(shm / "Updates", world.updates);
    };
    const Case cases[] = {
        {"a file in the way", "", FileInTheWay, false,
         "Updater: moving the running copy out failed (Not a directory); the helper tries", "failed|1.3.0.0|1.2.0.0|"},
        {"a read-only folder", "", ReadOnlyAddOns, true,
         "Updater: moving the running copy out failed (Permission denied); the helper tries",
         "failed|1.3.0.0|1.2.0.0|"},
        {"the staged copy on another device", "", stagedOnAnotherDevice, false,
         "Updater: moving the new copy in failed (Invalid cross-device link); old copy put back; the helper tries",
         "helper|1.3.0.0|1.2.0.0|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedHome home;
        TempDir place(*c.folder ? c.folder : fs::temp_directory_path().string());
        UpdaterWorld world(place / kAwkwardName);
        MakeSuite(world.ownBundle, "1.3.0.0");
        if (c.prepare)
            c.prepare(world);
        // A Go Back staged in an earlier session installs at this quit.
        MakeSuite(world.staged, "1.2.0.0");
        WriteAt(world.updates + "/go-back.txt", "1.2.0.0\n");
        if (c.unprivileged)
            GiveAway(std::getenv("HOME"));

        EXPECT_EQ(c.unprivileged ? world.UnprivilegedSession(nullptr) : world.Session(nullptr), 0);
        EXPECT_TRUE(Logged(c.atQuit));
        ASSERT_TRUE(WaitForLine(world.updates + "/last-swap.txt"));
        const std::string result = ReadFile(world.updates + "/last-swap.txt");
        EXPECT_EQ(result.substr(0, c.after.size()), c.after) << result;
        const bool installed = c.after.rfind("helper|", 0) == 0;
        if (installed) {
            EXPECT_TRUE(WaitForLog("Helper: installed 1.2.0.0, 1.3.0.0 retired"));
            EXPECT_TRUE(fs::exists(world.retired + "/KESTRIX-Vantor 1.3.0.0/KESTRIX-Vantor.bundle"));
        } else {
            EXPECT_EQ(result.substr(result.size() - 41), "|the running copy could not be moved out\n");
            EXPECT_TRUE(fs::exists(world.staged));
        }
        EXPECT_EQ(ReadFile(world.ownBundle + "/Contents/MacOS/KESTRIX-Vantor").substr(8),
                  installed ? "build 1.2.0.0" : "build 1.3.0.0");
        EXPECT_EQ(world.LoadableSuites(), 1);
    }
}

TEST(UpdaterSwap, WhatTheStagedCopySaysOfItselfIsQuotedAtQuit)
{
    const std::string ellipsis = "\xE2\x80\xA6";
    SuiteBundle other;
    other.version = "1.3.0.0";
    other.identifier = "com.example." + std::string(300, 'x');
    SuiteBundle odd;
    odd.version = "1." + std::string(300, '9');
    const std::pair<SuiteBundle, std::string> cases[] = {
        {other,
         "Updater: staged 1.3.0.0 removed: " + ("another add-on (" + other.identifier).substr(0, 200) + ellipsis},
        {odd, "Updater: staged 1." + std::string(198, '9') + ellipsis +
                  " kept, not installed (no signed answer to check it against)"},
    };
    UpdaterWorld world;
    MakeSuite(world.ownBundle, "1.2.0.0");
    world.Boot();
    for (const auto& [bundle, line] : cases) {
        RemoveTree(world.staged);
        MakeSuite(world.staged, bundle);
        Core::Updater::Init();
        Core::Updater::MarkQuitting();
        Core::Updater::SwapAtQuit();
        EXPECT_TRUE(Logged(line)) << line;
        EXPECT_EQ(world.LoadableSuites(), 1);
    }
}

TEST(UpdaterSwap, UnloadingWithoutQuitMovesNothing)
{
    UpdaterWorld world;
    MakeSuite(world.ownBundle, "1.3.0.0");
    MakeAddOn(world.addOns + "/Terrivo.bundle", "com.kestrix.terrivo", "2.4.1");
    MakeSuite(world.staged, "1.2.0.0");
    WriteAt(world.updates + "/go-back.txt", "1.2.0.0\n");
    const std::vector<std::string> before = world.Copies();
    EXPECT_EQ(world.Session(
                  [] {
                      Core::Updater::SetRetire(LegacyTool::Terrivo, true);
                      return 0;
                  },
                  false),
              0);
    EXPECT_EQ(world.Copies(), before);
    const auto lines = UpdaterLog();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Updater: FreeData without a Quit event: nothing swapped");
    EXPECT_FALSE(fs::exists(world.updates + "/swap-helper.sh"));
}

TEST(UpdaterSwap, AQuitWithNothingToMoveStartsNoHelper)
{
    UpdaterWorld world;
    MakeSuite(world.ownBundle, "1.3.0.0");
    const std::vector<std::string> before = world.Copies();
    EXPECT_EQ(world.Session([] { return 0; }), 0);
    EXPECT_EQ(world.Copies(), before);
    EXPECT_FALSE(fs::exists(world.updates + "/swap-helper.sh"));
}

// 1.3.0.0 runs and a Go Back to 1.2.0.0 is staged on another device (`shm`):
// the new copy cannot be renamed in, so the swap falls to the script.
void GoBackStagedOnAnotherDevice(UpdaterWorld& place, const TempDir& shm)
{
    MakeSuite(place.ownBundle, "1.3.0.0");
    fs::create_directories(fs::path(place.updates).parent_path());
    fs::create_directory_symlink(shm.Path(), place.updates);
    MakeSuite(place.staged, "1.2.0.0");
    WriteAt(place.updates + "/go-back.txt", "1.2.0.0\n");
}

TEST(UpdaterSwap, TheScriptFirstPutsBackARunningCopyLeftInRetired)
{
    TempDir shm("/dev/shm");
    TempDir dir;
    UpdaterWorld place(dir / kAwkwardName);
    GoBackStagedOnAnotherDevice(place, shm);
    EXPECT_EQ(place.Session(nullptr), 0);
    ASSERT_TRUE(WaitForLog("Helper: installed 1.2.0.0, 1.3.0.0 retired"));

    // The same script, found again where Archicad was left without the suite:
    // the running copy in the Retired folder and nothing at its place.
    const std::string retiredCopy = place.retired + "/KESTRIX-Vantor 1.3.0.0/KESTRIX-Vantor.bundle";
    RemoveTree(place.ownBundle);
    MakeSuite(place.staged, "1.2.0.0");
    fs::remove(place.updates + "/last-swap.txt");
    ASSERT_EQ(Seams::SpawnAndWait({"/bin/sh", place.updates + "/swap-helper.sh"}), 0);
    EXPECT_TRUE(Logged("Helper: put back 1.3.0.0"));
    EXPECT_EQ(ReadFile(place.updates + "/last-swap.txt").substr(0, 23), "helper|1.3.0.0|1.2.0.0|");
    EXPECT_TRUE(fs::exists(retiredCopy));
    EXPECT_EQ(place.LoadableSuites(), 1);
}

// The copy of the new copy across volumes is the one step that takes time: a
// second Archicad started meanwhile must find no staged copy to judge (it
// would remove a half-moved one) and the running copy still at its name, and
// a copy that stops half way leaves no half suite in the Add-Ons folder. `mv` is wrapped to see and to stop it.
TEST(UpdaterSwap, TheCopyAcrossVolumesLandsWholeOrNotAtAll)
{
    Seams::SetSpawnHook([](const std::vector<std::string>&, bool detached) -> std::optional<int> {
        return detached ? std::optional<int>(4242) : std::nullopt;
    });
    for (const bool copyFails : {false, true}) {
        SCOPED_TRACE(copyFails ? "the copy stops half way" : "the copy succeeds");
        ScopedHome home;
        TempDir shm("/dev/shm");
        TempDir dir;
        TempDir wrap;
        UpdaterWorld place(dir / kAwkwardName);
        GoBackStagedOnAnotherDevice(place, shm);
        ASSERT_EQ(place.Session(nullptr), 0);

        // The wrapper notes what a second Archicad would find during the copy
        // into the Add-Ons folder, and may stop that copy half way.
        WriteAt(wrap / "mv", "#!/bin/sh\n"
                             "case \"$1\" in \"$STAGED\"*) case \"$2\" in \"$STAGED\"*) ;; *)\n"
                             "  { [ -e \"$STAGED\" ] && echo staged; [ -e \"$OWN\" ] && echo running; } > \"$SEEN\"\n"
                             "  if [ \"$FAIL\" = 1 ]; then mkdir -p \"$2/Contents\"; exit 1; fi;;\n"
                             "esac;; esac\n"
                             "exec /bin/mv \"$@\"\n");
        ASSERT_EQ(chmod((wrap / "mv").c_str(), 0755), 0);
        const std::string seen = wrap / "seen.txt";
        ASSERT_EQ(Seams::SpawnAndWait({"/usr/bin/env", "PATH=" + wrap.Path() + ":" + std::getenv("PATH"),
                                       "STAGED=" + place.staged, "OWN=" + place.ownBundle, "SEEN=" + seen,
                                       std::string("FAIL=") + (copyFails ? "1" : "0"), "/bin/sh",
                                       place.updates + "/swap-helper.sh"}),
                  0);
        // No staged copy to judge, and the running copy whole at its name.
        EXPECT_EQ(ReadFile(seen), "running\n");
        const std::string result = ReadFile(place.updates + "/last-swap.txt");
        EXPECT_EQ(result.substr(0, 23), copyFails ? "failed|1.3.0.0|1.2.0.0|" : "helper|1.3.0.0|1.2.0.0|");
        EXPECT_EQ(ReadFile(place.ownBundle + "/Contents/MacOS/KESTRIX-Vantor").substr(8),
                  copyFails ? "build 1.3.0.0" : "build 1.2.0.0");
        // A failed copy leaves the staged copy for the next quit, and nothing half made.
        EXPECT_EQ(fs::exists(place.staged + "/Contents/MacOS/KESTRIX-Vantor"), copyFails);
        EXPECT_EQ(place.LoadableSuites(), 1);
        std::vector<std::string> left;
        for (const std::string& folder : {place.addOns, place.updates})
            for (const auto& entry : fs::directory_iterator(folder))
                if (entry.path().filename() != "KESTRIX-Vantor.bundle" && entry.path().extension() != ".txt" &&
                    entry.path().extension() != ".sh" && entry.path().filename() != "cache")
                    left.push_back(entry.path().filename());
        EXPECT_EQ(left, std::vector<std::string>{});
    }
    Seams::SetSpawnHook({});
}

}  // namespace
