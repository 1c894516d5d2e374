// The swap at quit deciding on a staged copy from what this run knows: the
// answer of the update check, Don't Install and the copy's own check. Each
// case is one whole Archicad session; what counts is where the copies are
// afterwards and what the log says.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "ReleasePublisher.h"
#include "UpdaterFixture.h"
#include "core/UpdateKeys.h"
#include "core/Updater.h"
#include "seams/Spawn.h"
#include "seams/TestKeys.h"
#include "support/LinkedAddOn.h"

using namespace kxvtest;
namespace fs = std::filesystem;

namespace {

enum class Answer { Signed, Unsigned };
enum class Outcome { Installed, Kept, Removed };

struct Case {
    const char* name;
    Answer answer;
    std::string latest;     // the release the answer offers
    std::string withdrawn;  // the manifest's withdrawn list, as JSON
    std::string staged;     // "release": the release's own bundle; else a copy of this version
    std::string skip;       // Don't Install up to this version
    Outcome outcome;
    std::string line;  // the updater's line at quit, after "Updater: "
};

class UpdaterQuit : public testing::Test {
protected:
    SigningKey key;
    HttpTestServer server;
    TempDir sources;
    std::map<std::string, Release> releases;

    void SetUp() override
    {
        MakeSuite(sources / "KESTRIX-Vantor.bundle", "1.2.0.0");
        for (const char* version : {"1.3.0.0", "1.4.0.0"})
            releases[version] = Package(sources / "KESTRIX-Vantor.bundle", version);
        WriteFile(sources / "release.zip", releases["1.3.0.0"].zip);
        ASSERT_EQ(Seams::SpawnAndWait({"/usr/bin/unzip", "-qq", sources / "release.zip", "-d", sources / "unzipped"}),
                  0);
        Seams::SetTestKeys(Core::UpdateKeys::kTestTable, {{"r1", key.PublicBase64()}});
        // No download starts and no swap script runs: the renames at quit are all there is.
        Seams::SetSpawnHook([](const std::vector<std::string>&, bool) -> std::optional<int> { return 4242; });
    }

    void TearDown() override { Seams::SetSpawnHook({}); }

    // The answer the update check cached a minute ago: start-up takes it without the network.
    void CacheAnswer(const UpdaterWorld& world, const Case& c)
    {
        WriteAt(world.support + "/servers.json",
                "{\"downloadServer\": \"http://127.0.0.1:" + std::to_string(server.Port()) + "\"}");
        std::string manifest = ManifestFor(releases.at(c.latest), 1);
        const std::string none = "\"withdrawn\": []";
        manifest.replace(manifest.find(none), none.size(), "\"withdrawn\": " + c.withdrawn);
        if (c.answer == Answer::Signed) {
            CacheSignedAnswer(world.support, manifest, key, server);
            return;
        }
        WriteAt(world.support + "/update-check.json",
                "{\n  \"checkedAt\": " + std::to_string(std::time(nullptr) - 60) + ",\n  \"manifestUrl\": \"" +
                    server.Url(std::string(kDownloadFolder) + "manifest.json") + "\",\n  \"latest\": \"" + c.latest +
                    "\",\n  \"platformListed\": true\n}\n");
    }

    void Stage(const UpdaterWorld& world, const Case& c)
    {
        fs::create_directories(world.updates);
        if (c.staged == "release")
            fs::copy(sources / ("unzipped/" + releases.at("1.3.0.0").bundlePath), world.staged,
                     fs::copy_options::recursive);
        else
            MakeSuite(world.staged, c.staged);  // its executable is no release's
    }
};

std::string VersionAt(const std::string& bundle)
{
    const std::string plist = ReadFile(bundle + "/Contents/Info.plist");
    const std::string key = "<key>CFBundleShortVersionString</key><string>";
    const auto at = plist.find(key);
    return at == std::string::npos ? std::string() : plist.substr(at + key.size(), 7);
}

TEST_F(UpdaterQuit, AStagedCopyIsInstalledKeptOrRemovedAsThisRunKnows)
{
    const Case cases[] = {
        {"the signed answer offers it", Answer::Signed, "1.3.0.0", "[]", "release", "", Outcome::Installed, ""},
        {"Don't Install up to it", Answer::Signed, "1.3.0.0", "[]", "release", "1.3.0.0", Outcome::Kept,
         "staged 1.3.0.0 kept, not installed (Don't Install)"},
        {"Don't Install up to an older one", Answer::Signed, "1.3.0.0", "[]", "release", "1.2.5.0", Outcome::Installed,
         ""},
        {"Don't Install, but the running version was withdrawn", Answer::Signed, "1.3.0.0", "[\"1.2.0.0\"]", "release",
         "1.3.0.0", Outcome::Installed, ""},
        {"only an unsigned answer", Answer::Unsigned, "1.3.0.0", "[]", "release", "", Outcome::Kept,
         "staged 1.3.0.0 kept, not installed (no signed answer to check it against)"},
        {"the answer now offers a newer release", Answer::Signed, "1.4.0.0", "[]", "release", "", Outcome::Removed,
         "staged 1.3.0.0 removed: the staged copy is 1.3.0.0, not 1.4.0.0"},
        {"the release it is was withdrawn", Answer::Signed, "1.3.0.0", "[\"1.3.0.0\"]", "release", "", Outcome::Removed,
         "staged 1.3.0.0 removed: not the release the signed manifest offers now"},
        {"an executable the manifest does not name", Answer::Signed, "1.3.0.0", "[]", "1.3.0.0", "", Outcome::Removed,
         "staged 1.3.0.0 removed: the staged binary does not match the signed manifest"},
        {"the running version again", Answer::Signed, "1.3.0.0", "[]", "1.2.0.0", "", Outcome::Removed,
         "staged 1.2.0.0 removed: same version as the running one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedHome home;
        UpdaterWorld world;
        MakeSuite(world.ownBundle, "1.2.0.0");
        CacheAnswer(world, c);
        Stage(world, c);
        if (!c.skip.empty())
            WriteAt(world.updates + "/skip.txt", c.skip + "\n");

        EXPECT_EQ(world.Session(nullptr), 0);
        const std::string retiredCopy = world.retired + "/KESTRIX-Vantor 1.2.0.0/KESTRIX-Vantor.bundle";
        std::vector<std::string> copies{world.ownBundle};
        if (c.outcome == Outcome::Installed)
            copies.push_back(retiredCopy);
        if (c.outcome == Outcome::Kept)
            copies.push_back(world.staged);
        std::sort(copies.begin(), copies.end());
        EXPECT_EQ(world.Copies(), copies);
        EXPECT_EQ(VersionAt(world.ownBundle), c.outcome == Outcome::Installed ? "1.3.0.0" : "1.2.0.0");
        EXPECT_EQ(world.LoadableSuites(), 1);
        if (c.outcome == Outcome::Installed) {
            EXPECT_TRUE(Logged("Updater: installed 1.3.0.0 by rename at quit; 1.2.0.0 retired to " +
                               fs::path(retiredCopy).parent_path().string()));
            EXPECT_EQ(ReadFile(world.updates + "/last-swap.txt").substr(0, 23), "rename|1.2.0.0|1.3.0.0|");
        } else {
            EXPECT_EQ(UpdaterLog().back(), "Updater: " + c.line);
            EXPECT_FALSE(fs::exists(world.updates + "/last-swap.txt"));
        }
        EXPECT_FALSE(fs::exists(world.updates + "/swap-helper.sh"));
    }
}

// A standalone add-on on another device than the Retired folder is retired by
// the swap script, whatever becomes of the staged copy.
TEST_F(UpdaterQuit, ARetireLeftToTheScriptRunsWhenTheStagedCopyStaysOrGoes)
{
    Seams::SetSpawnHook({});
    const Case cases[] = {
        {"kept", Answer::Unsigned, "1.3.0.0", "[]", "release", "", Outcome::Kept,
         "staged 1.3.0.0 kept, not installed (no signed answer to check it against)"},
        {"removed", Answer::Signed, "1.4.0.0", "[]", "release", "", Outcome::Removed,
         "staged 1.3.0.0 removed: the staged copy is 1.3.0.0, not 1.4.0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedHome home;
        TempDir place("/dev/shm");
        UpdaterWorld world(place / "Archicad");
        MakeSuite(world.ownBundle, "1.2.0.0");
        MakeAddOn(world.addOns + "/Terrivo.bundle", "com.kestrix.terrivo", "2.4.1");
        CacheAnswer(world, c);
        Stage(world, c);
        EXPECT_EQ(world.Session([] {
            Core::Updater::SetRetire(Core::LegacyTool::Terrivo, true);
            return 0;
        }),
                  0);
        EXPECT_TRUE(Logged("Updater: " + c.line));
        EXPECT_TRUE(Logged("Updater: rename failed for Trv 2.4.1 (Invalid cross-device link); the helper does it"));
        ASSERT_TRUE(WaitForLog("Helper: retired Trv 2.4.1"));
        EXPECT_TRUE(fs::exists(world.retired + "/Terrivo 2.4.1/Terrivo.bundle/Contents/Info.plist"));
        EXPECT_FALSE(fs::exists(world.addOns + "/Terrivo.bundle"));
        EXPECT_EQ(fs::exists(world.staged), c.outcome == Outcome::Kept);
        EXPECT_EQ(world.LoadableSuites(), 1);
    }
}

// A standalone add-on whose retire cannot rename (every name for it in the
// Retired folder taken) goes to the script whatever the swap at quit did
// with the staged copy: installed it by renames, removed it as unusable,
// kept it, or left the swap to the script too when a rename failed. The
// script holds the retire, and the swap only when the swap is left to it;
// an add-on found but not flagged stays where it is.
TEST_F(UpdaterQuit, ARetireLeftToTheScriptAfterTheStagedCopyWasDealtWith)
{
    const Case cases[] = {
        {"installed by renames", Answer::Signed, "1.3.0.0", "[]", "release", "", Outcome::Installed, ""},
        {"unusable, removed", Answer::Signed, "1.3.0.0", "[]", "built for 29", "", Outcome::Removed,
         "staged 1.3.0.0 removed: built for Archicad 29"},
        {"kept", Answer::Unsigned, "1.3.0.0", "[]", "release", "", Outcome::Kept,
         "staged 1.3.0.0 kept, not installed (no signed answer to check it against)"},
        {"left to the script", Answer::Signed, "1.3.0.0", "[]", "release on another device", "", Outcome::Kept,
         "moving the new copy in failed (Invalid cross-device link); old copy put back; the helper tries"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedHome home;
        UpdaterWorld world;
        TempDir shm("/dev/shm");
        if (c.staged == "release on another device") {
            fs::create_directories(fs::path(world.updates).parent_path());
            fs::create_directory_symlink(shm.Path(), world.updates);
        }
        MakeSuite(world.ownBundle, "1.2.0.0");
        MakeAddOn(world.addOns + "/Terrivo.bundle", "com.kestrix.terrivo", "2.4.1");
        MakeAddOn(world.addOns + "/Pavox.bundle", "com.kestrix.pavox", "3.0");
        WriteAt(world.retired + "/Terrivo 2.4.1", "taken");
        for (int n = 2; n <= 99; ++n)
            WriteAt(world.retired + "/Terrivo 2.4.1 (" + std::to_string(n) + ")", "taken");
        CacheAnswer(world, c);
        if (c.staged == "built for 29") {
            SuiteBundle older;
            older.version = "1.3.0.0";
            older.product = "29";
            MakeSuite(world.staged, older);
        } else {
            Stage(world, {c.name, c.answer, c.latest, c.withdrawn, "release", c.skip, c.outcome, c.line});
        }
        EXPECT_EQ(world.Session([] {
            Core::Updater::SetRetire(Core::LegacyTool::Terrivo, true);
            return 0;
        }),
                  0);
        EXPECT_TRUE(Logged("Updater: rename failed for Trv 2.4.1 (Not a directory); the helper does it"));
        if (c.outcome == Outcome::Installed)
            EXPECT_TRUE(Logged("Updater: installed 1.3.0.0 by rename at quit; 1.2.0.0 retired to " + world.retired +
                               "/KESTRIX-Vantor 1.2.0.0"));
        else
            EXPECT_TRUE(Logged("Updater: " + c.line));
        EXPECT_TRUE(Logged("Updater: helper started (pid 4242), script " + world.updates + "/swap-helper.sh"));
        const std::string script = ReadFile(world.updates + "/swap-helper.sh");
        EXPECT_NE(script.find("FAILED to retire Trv 2.4.1"), std::string::npos);
        EXPECT_EQ(script.find("LOCK=") != std::string::npos, c.staged == "release on another device");
        EXPECT_EQ(script.find("Pavox"), std::string::npos);
        EXPECT_TRUE(fs::exists(world.addOns + "/Pavox.bundle"));
        EXPECT_EQ(VersionAt(world.ownBundle), c.outcome == Outcome::Installed ? "1.3.0.0" : "1.2.0.0");
        EXPECT_EQ(world.LoadableSuites(), 1);
    }
}

}  // namespace
