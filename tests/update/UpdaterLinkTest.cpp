// Symbolic links never become the suite: a staged copy, a retired copy or a
// Retired folder that is a link, or holds one where the executable lies, is
// refused at start-up, by Go Back and at quit, and the swap script moves only
// real folders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "UpdaterFixture.h"
#include "core/Updater.h"
#include "seams/Spawn.h"
#include "support/LinkedAddOn.h"

using namespace kxvtest;
namespace fs = std::filesystem;

namespace {

// Starts with a slash because it is appended to a bundle's path. It also serves as the `linked`
// argument of StageLinked, where the same form is needed.
const std::string kPayload = "/Contents/MacOS/KESTRIX-Vantor";

// The running copy is a real bundle of that version, no link anywhere on the
// way to its executable.
void ExpectRealRunningCopy(const UpdaterWorld& world, const std::string& version)
{
    // symlink_status does not follow the last name of a path but does follow the ones before it.
    // Each level is therefore checked by itself from the bundle down; a single look at the
    // executable would miss a linked Contents.
    for (const std::string& part : {std::string(), std::string("/Contents"), std::string("/Contents/MacOS")})
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(world.ownBundle + part))) << part;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(world.ownBundle + kPayload)));
    EXPECT_EQ(ReadFile(world.ownBundle + kPayload).substr(8), "build " + version);
    EXPECT_EQ(world.LoadableSuites(), 1);
}

// A staged copy of 1.2.0.0 whose bundle, Contents or executable is a link to
// the same thing outside; a Go Back to it is pending, so it would install
// without a signed answer.
void StageLinked(UpdaterWorld& world, const std::string& outside, const std::string& linked)
{
    MakeSuite(outside + "/KESTRIX-Vantor.bundle", "1.2.0.0");
    // An empty `linked` means the bundle itself. Nothing may exist at the staged path then, so
    // only the folder above it is made before the link.
    if (linked.empty()) {
        fs::create_directories(world.updates);
        fs::create_directory_symlink(outside + "/KESTRIX-Vantor.bundle", world.staged);
    } else {
        MakeSuite(world.staged, "1.2.0.0");
        // The real item has to go first, since a link cannot be created over an existing name.
        // remove_all takes a folder such as /Contents as well as a single file such as the
        // executable.
        fs::remove_all(world.staged + linked);
        fs::create_symlink(outside + "/KESTRIX-Vantor.bundle" + linked, world.staged + linked);
    }
    WriteAt(world.updates + "/go-back.txt", "1.2.0.0\n");
}

// A staged copy of 1.2.0.0 with a link at `inside` to a new file or folder
// outside, by an absolute or a relative path; a Go Back to it is pending.
void StageLinkedOut(UpdaterWorld& world, const std::string& outside, const std::string& inside, bool relative)
{
    MakeSuite(world.staged, "1.2.0.0");
    const fs::path target = outside + "/elsewhere";
    // The ending of `inside` decides what the link leads to: a file for a library, a folder for
    // anything else, such as /Contents/Resources.
    if (inside.ends_with(".dylib"))
        WriteAt(target, "a library");
    else
        fs::create_directories(target);
    const fs::path link = world.staged + inside;
    // The system resolves a relative link from the folder that holds it, so the path is worked out
    // from the link's parent and not from the link itself.
    fs::create_symlink(relative ? fs::relative(target, link.parent_path()) : target, link);
    WriteAt(world.updates + "/go-back.txt", "1.2.0.0\n");
}

// The bundle's Info.plist moved aside and linked by `text`, which leads back
// to it through the names above the bundle: true only where it lies now.
void ClimbOutAndBackIn(const std::string& bundle, const std::string& text)
{
    fs::rename(bundle + "/Contents/Info.plist", bundle + "/Contents/real.plist");
    // `text` is resolved from Contents, where the link lies: one ".." is the bundle, two are the
    // folder that holds it.
    fs::create_symlink(text, bundle + "/Contents/Info.plist");
    // Follows the link to show that it works at this place. Otherwise the copy could be refused
    // for a dangling link, and the case would prove nothing about climbing out. A failed ASSERT
    // here leaves only this helper, not the calling test.
    ASSERT_TRUE(fs::is_regular_file(bundle + "/Contents/Info.plist"));
}

TEST(UpdaterLinks, NoLinkIsInstalledAtQuitOrStagedByGoBack)
{
    struct Case {
        const char* name;
        std::function<void(UpdaterWorld&, const std::string& outside)> prepare;
        // Empty when the session is not to call Go Back at all.
        std::string goBack;  // what Go Back answers in the session
        // Empty when no line is checked.
        std::string logged;  // the updater's line at quit
    };
    const std::string unreadable = "Updater: staged  removed: not a readable bundle";
    const Case cases[] = {
        {"a staged bundle that is a link",
         [](UpdaterWorld& w, const std::string& outside) { StageLinked(w, outside, ""); }, "", unreadable},
        {"staged Contents that are a link",
         [](UpdaterWorld& w, const std::string& outside) { StageLinked(w, outside, "/Contents"); }, "", unreadable},
        {"a staged executable that is a link",
         [](UpdaterWorld& w, const std::string& outside) { StageLinked(w, outside, kPayload); }, "", unreadable},
        {"a staged Info.plist that is a link",
         [](UpdaterWorld& w, const std::string& outside) { StageLinked(w, outside, "/Contents/Info.plist"); }, "",
         unreadable},
        {"staged Resources that lead out by a relative link",
         [](UpdaterWorld& w, const std::string& outside) { StageLinkedOut(w, outside, "/Contents/Resources", true); },
         "", unreadable},
        {"a further staged library that is a link",
         [](UpdaterWorld& w, const std::string& outside) {
             // The executable and Info.plist stay real here, so looking at those two alone would
             // not find this link.
             StageLinkedOut(w, outside, "/Contents/MacOS/libextra.dylib", false);
         },
         "", unreadable},
        {"a staged link within that steps out with \"..\"",
         [](UpdaterWorld& w, const std::string&) {
             MakeSuite(w.staged, "1.2.0.0");
             // From Contents the first ".." is the bundle and the second the folder around it, so
             // this link ends one level outside although it names nothing absolute.
             fs::create_directory_symlink("../..", w.staged + "/Contents/Resources");
             WriteAt(w.updates + "/go-back.txt", "1.2.0.0\n");
         },
         "", unreadable},
        {"a staged link within by an absolute path, which a move would leave behind",
         [](UpdaterWorld& w, const std::string&) {
             MakeSuite(w.staged, "1.2.0.0");
             // The target lies inside the bundle today, but the link spells out the staged place.
             // Once the bundle is moved, it would still name the old path.
             fs::create_directory_symlink(w.staged + "/Contents/MacOS", w.staged + "/Contents/Resources");
             WriteAt(w.updates + "/go-back.txt", "1.2.0.0\n");
         },
         "", unreadable},
        {"a retired copy whose Resources are a link",
         [](UpdaterWorld& w, const std::string& outside) {
             WriteAt(w.updates + "/last-swap.shown.txt", "rename|1.2.0.0|1.3.0.0|2026-03-01 18:00:05\n");
             const std::string copy = w.retired + "/KESTRIX-Vantor 1.2.0.0/KESTRIX-Vantor.bundle";
             MakeSuite(copy, "1.2.0.0");
             fs::create_directories(outside + "/Resources");
             fs::create_directory_symlink(outside + "/Resources", copy + "/Contents/Resources");
         },
         "Go Back: nothing to go back to", ""},
        {"a retired copy whose Info.plist climbs out of it and back in",
         [](UpdaterWorld& w, const std::string&) {
             WriteAt(w.updates + "/last-swap.shown.txt", "rename|1.2.0.0|1.3.0.0|2026-03-01 18:00:05\n");
             const std::string copy = w.retired + "/KESTRIX-Vantor 1.2.0.0/KESTRIX-Vantor.bundle";
             MakeSuite(copy, "1.2.0.0");
             // Three steps up from Contents lead to the Retired folder, and the rest of the path
             // comes down again into this same copy. The end point is inside; only the way there
             // leaves the bundle.
             ClimbOutAndBackIn(copy, "../../../KESTRIX-Vantor 1.2.0.0/KESTRIX-Vantor.bundle/Contents/real.plist");
         },
         "Go Back: nothing to go back to", ""},
        {"a staged Info.plist that climbs out of it and back in",
         [](UpdaterWorld& w, const std::string&) {
             MakeSuite(w.staged, "1.2.0.0");
             ClimbOutAndBackIn(w.staged, "../../KESTRIX-Vantor.bundle/Contents/real.plist");
             WriteAt(w.updates + "/go-back.txt", "1.2.0.0\n");
         },
         "", unreadable},
        {"a staged Info.plist that climbs out through a link within",
         [](UpdaterWorld& w, const std::string&) {
             MakeSuite(w.staged, "1.2.0.0");
             fs::create_directory_symlink("..", w.staged + "/Contents/Top");
             // Top is the bundle itself, so on disk "Top/.." is the folder around it. Shortened as
             // mere text, "Top/.." would vanish and the path would seem to stay in Contents; the
             // links have to be followed step by step to see the climb.
             ClimbOutAndBackIn(w.staged, "Top/../KESTRIX-Vantor.bundle/Contents/real.plist");
             WriteAt(w.updates + "/go-back.txt", "1.2.0.0\n");
         },
         "", unreadable},
        {"a staged copy whose links within lead round in a loop",
         [](UpdaterWorld& w, const std::string&) {
             MakeSuite(w.staged, "1.2.0.0");
             // Round leads to Loop and Loop back to Round, so following either never arrives. A
             // link may be made before its target exists, which is why the first call works.
             fs::create_symlink("Loop", w.staged + "/Contents/Round");
             fs::create_symlink("Round", w.staged + "/Contents/Loop");
             WriteAt(w.updates + "/go-back.txt", "1.2.0.0\n");
         },
         "", unreadable},
        {"a retired copy that is a link",
         [](UpdaterWorld& w, const std::string& outside) {
             WriteAt(w.updates + "/last-swap.shown.txt", "rename|1.2.0.0|1.3.0.0|2026-03-01 18:00:05\n");
             MakeSuite(outside + "/KESTRIX-Vantor.bundle", "1.2.0.0");
             fs::create_directories(w.retired + "/KESTRIX-Vantor 1.2.0.0");
             fs::create_directory_symlink(outside + "/KESTRIX-Vantor.bundle",
                                          w.retired + "/KESTRIX-Vantor 1.2.0.0/KESTRIX-Vantor.bundle");
         },
         "Go Back: nothing to go back to", ""},
        {"a Retired folder that is a link",
         [](UpdaterWorld& w, const std::string& outside) {
             // The staged copy is sound in this case; what is refused is the place for the running
             // copy. So it is kept, not removed.
             MakeSuite(w.staged, "1.2.0.0");
             WriteAt(w.updates + "/go-back.txt", "1.2.0.0\n");
             fs::create_directories(fs::path(w.retired).parent_path());
             fs::create_directory_symlink(outside, w.retired);
         },
         "", "Updater: staged 1.2.0.0 kept, not installed: no folder for the running copy in "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedHome home;
        UpdaterWorld world;
        TempDir outside;
        MakeSuite(world.ownBundle, "1.3.0.0");
        c.prepare(world, outside.Path());
        const auto before = [&outside] {
            std::vector<std::string> entries;
            // The iterator lists links to folders but does not enter them, and its order is
            // unspecified, hence the sort. Only paths are compared, not contents.
            for (const auto& e : fs::recursive_directory_iterator(outside.Path()))
                entries.push_back(e.path().string());
            std::sort(entries.begin(), entries.end());
            return entries;
        };
        // Taken after `prepare`, so that what the case itself put outside counts as already there.
        const std::vector<std::string> outsideBefore = before();
        EXPECT_EQ(world.Session([&] {
            if (c.goBack.empty())
                return 0;
            // Both must hold: no version is offered, and a call made all the same answers with the
            // refusal.
            return Core::Updater::GoBackVersion().empty() && Core::Updater::GoBack() == c.goBack ? 0 : 1;
        }),
                  0);
        ExpectRealRunningCopy(world, "1.3.0.0");
        EXPECT_EQ(before(), outsideBefore);  // nothing went to, or came from, where a link led
        if (!c.logged.empty()) {
            // The line about the Retired folder ends in its path, which is known only once the
            // world exists, so it is added here.
            EXPECT_TRUE(Logged(c.logged + (c.logged == unreadable ? "" : world.retired))) << c.logged;
        }
        EXPECT_FALSE(fs::exists(world.updates + "/swap-helper.sh"));
    }
}

// A framework's links point within it: such a copy installs, by Go Back as
// staged copy, with its links as they were.
TEST(UpdaterLinks, LinksWithinTheBundleStay)
{
    UpdaterWorld world;
    MakeSuite(world.ownBundle, "1.3.0.0");
    WriteAt(world.updates + "/last-swap.shown.txt", "rename|1.2.0.0|1.3.0.0|2026-03-01 18:00:05\n");
    const std::string copy = world.retired + "/KESTRIX-Vantor 1.2.0.0/KESTRIX-Vantor.bundle";
    MakeSuite(copy, "1.2.0.0");
    const std::string framework = copy + "/Contents/Frameworks/Kit.framework";
    WriteAt(framework + "/Versions/A/Kit", "a library");
    fs::create_directory_symlink("A", framework + "/Versions/Current");
    fs::create_symlink("Versions/Current/Kit", framework + "/Kit");
    // From MacOS, ".." is Contents, so the link stays in the bundle. Reading it passes through
    // three links: this one, the framework's Kit and Versions/Current, which leads to A.
    fs::create_symlink("../Frameworks/Kit.framework/Kit", copy + "/Contents/MacOS/Kit");
    EXPECT_EQ(world.Session(
                  [] { return Core::Updater::GoBack() == "Go Back: 1.2.0.0 installs when you quit" ? 0 : 1; }),
              0);
    ExpectRealRunningCopy(world, "1.2.0.0");
    // read_symlink returns the stored text, so a link replaced by a folder or rewritten to an
    // absolute path would not pass.
    EXPECT_EQ(fs::read_symlink(world.ownBundle + "/Contents/Frameworks/Kit.framework/Versions/Current"), "A");
    EXPECT_EQ(ReadFile(world.ownBundle + "/Contents/MacOS/Kit"), "a library");
}

// The swap script run again by hand after a first run, with a link put where
// it would move a folder from or to.
TEST(UpdaterLinks, TheScriptMovesOnlyRealFolders)
{
    struct Case {
        const char* name;
        std::function<void(UpdaterWorld&, const std::string& outside)> prepare;
        std::string reason;  // in the failed line of "last-swap.txt"
    };
    const Case cases[] = {
        {"a new copy that is a link",
         [](UpdaterWorld& w, const std::string& outside) {
             RemoveTree(w.staged);
             MakeSuite(outside + "/KESTRIX-Vantor.bundle", "1.2.0.0");
             fs::create_directory_symlink(outside + "/KESTRIX-Vantor.bundle", w.staged);
         },
         "the new copy could not be moved in"},
        {"a Retired folder that is a link",
         [](UpdaterWorld& w, const std::string& outside) {
             RemoveTree(w.retired);
             fs::create_directory_symlink(outside, w.retired);
         },
         "the running copy could not be moved out"},
        {"a link where the running copy would be put back",
         [](UpdaterWorld& w, const std::string& outside) {
             // With no bundle at its own place, the copy under Retired is the one that would be
             // put back, and here that is a link.
             RemoveTree(w.ownBundle);
             MakeSuite(outside + "/KESTRIX-Vantor.bundle", "1.3.0.0");
             fs::create_directories(w.retired + "/KESTRIX-Vantor 1.3.0.0");
             fs::create_directory_symlink(outside + "/KESTRIX-Vantor.bundle",
                                          w.retired + "/KESTRIX-Vantor 1.3.0.0/KESTRIX-Vantor.bundle");
         },
         "the running copy could not be moved out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedHome home;
        TempDir shm("/dev/shm");
        TempDir dir;
        TempDir outside;
        UpdaterWorld world(dir / "Archicad");
        MakeSuite(world.ownBundle, "1.3.0.0");
        // The staged copy lies on another device, so that the swap falls to the script.
        fs::create_directories(fs::path(world.updates).parent_path());
        // The link must be in place before anything is staged, so that the files written under the
        // updates path land on the other device.
        fs::create_directory_symlink(shm.Path(), world.updates);
        MakeSuite(world.staged, "1.2.0.0");
        WriteAt(world.updates + "/go-back.txt", "1.2.0.0\n");
        EXPECT_EQ(world.Session(nullptr), 0);
        // The script finishes after the session has returned, so the test waits for its log line.
        // The steps below reuse the script and the folders, which is why a failure ends the test.
        ASSERT_TRUE(WaitForLog("Helper: installed 1.2.0.0, 1.3.0.0 retired"));

        // As before the first run: 1.3.0.0 running, 1.2.0.0 staged, nothing retired.
        RemoveTree(world.ownBundle);
        MakeSuite(world.ownBundle, "1.3.0.0");
        MakeSuite(world.staged, "1.2.0.0");
        RemoveTree(world.retired);
        // Without this, the result of the first run could be read as that of the second.
        fs::remove(world.updates + "/last-swap.txt");
        c.prepare(world, outside.Path());
        // The script ends with 0 even when it refuses a move; the outcome is in "last-swap.txt".
        ASSERT_EQ(Seams::SpawnAndWait({"/bin/sh", world.updates + "/swap-helper.sh"}), 0);
        const std::string result = ReadFile(world.updates + "/last-swap.txt");
        // 22 characters cover "failed" and the two versions with their separators: 6 + 1 + 7 + 1 +
        // 7. The running version comes first, then the new one.
        EXPECT_EQ(result.substr(0, 22), "failed|1.3.0.0|1.2.0.0") << result;
        // Compares the end of the line, with one character more for the line break, so whatever
        // stands between the versions and the reason is left open.
        EXPECT_EQ(result.substr(result.size() - c.reason.size() - 1), c.reason + "\n") << result;
        EXPECT_FALSE(fs::is_symlink(world.ownBundle));
        // Had the script followed a linked Retired folder, the running copy would have ended up in
        // this folder outside.
        EXPECT_FALSE(fs::exists(outside / "KESTRIX-Vantor 1.3.0.0"));
    }
}

}  // namespace
