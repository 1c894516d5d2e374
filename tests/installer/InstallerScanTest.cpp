// The scan for other Archicad versions without the suite, the names of version
// lists, and the refusals and the fresh update check before a job.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "ReleaseSigner.h"
#include "app/Host.h"
#include "app/OpensslTools.h"
#include "core/Installer.h"
#include "core/Settings.h"
#include "core/UpdateCheck.h"
#include "core/Worker.h"
#include "macos/CFBundle.h"
#include "seams/ApplicationsFolder.h"
#include "seams/Spawn.h"
#include "seams/TestKeys.h"
#include "support/HttpTestServer.h"
#include "support/LinkedAddOn.h"
#include "support/TempDir.h"

using namespace std::chrono_literals;

namespace {

namespace Installer = Core::Installer;

// Every test gets its own temporary applications folder and builds the Archicads it needs there.
// The helpers below read the Installer's shared state and the event log, so their results depend
// on the scans and jobs the test has run so far.
class InstallerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The host is booted and the applications folder redirected before the test body runs, so
        // a scan searches the temporary tree, not the Archicads of the machine.
        HostApp::Boot({}, kxvtest::LinkedConfig());
        Seams::SetApplicationsFolder(apps_.Path());
    }
    void TearDown() override
    {
        // The callback goes first. A test may have set a lambda that refers to one of its own
        // locals, as the change counter below is, and that local is gone by now; nothing that
        // happens during the wait for the worker may call it.
        Installer::SetOnChange({});
        Core::Worker::WaitAtQuit();
        Seams::SetApplicationsFolder("");
    }

    // An Archicad folder with its application and Add-Ons folder.
    std::string Archicad(const std::string& relative, const std::string& bundleVersion = "")
    {
        const std::string folder = apps_ / relative;
        // The last part of the path names the application too: "Graphisoft/archicad 29" gives
        // "archicad 29.app". Without a slash, find_last_of returns npos, which plus 1 wraps to 0,
        // so the whole of "Archicad 28" is taken.
        const std::string name = relative.substr(relative.find_last_of('/') + 1);
        std::filesystem::create_directories(folder + "/Add-Ons");
        std::filesystem::create_directories(folder + "/" + name + ".app/Contents");
        // An empty version writes no Info.plist at all, which is how a test gets an application of
        // unknown version.
        if (!bundleVersion.empty())
            kxvtest::WriteFile(folder + "/" + name + ".app/Contents/Info.plist",
                               "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleVersion</key>"
                               "<string>" +
                                   bundleVersion + "</string></dict></plist>");
        return folder;
    }

    // The texts keep their "Installer: " prefix, so expected strings must include it. Comparing
    // the whole vector or its size also proves that no further line was logged.
    static std::vector<std::string> Lines() { return kxvtest::EventLogTexts("Installer: "); }

    // Reduces the targets to version and folder but keeps the order of Missing(), so a comparison
    // with a list checks the order by version as well.
    static std::vector<std::pair<int, std::string>> Found()
    {
        std::vector<std::pair<int, std::string>> found;
        for (const Installer::Target& t : Installer::Missing())
            found.emplace_back(t.version, t.archicadFolder);
        return found;
    }

    kxvtest::TempDir apps_;
};

}  // namespace

// Two of these folders qualify and the others break some condition. The exact comparison of
// Found() therefore checks the exclusions together with the two hits.
TEST_F(InstallerTest, ScanFindsArchicadsWithoutTheSuite)
{
    const std::string a28 = Archicad("Archicad 28");
    const std::string a29 = Archicad("Graphisoft/archicad 29");  // one level down, lower case
    Archicad("Deep/Er/Archicad 27");                             // two levels down: not searched
    Archicad("Archicad 30");                                     // this build's own version
    // Ends in 28 but is not version 28: the number has to match as a whole, not by its last
    // digits.
    Archicad("Archicad 2028");
    Archicad("Archicad 28.app");
    std::filesystem::create_directories(apps_ / "Archicad 26/Add-Ons");  // no application
    std::filesystem::create_directories(apps_ / "Archicad 31/Add-Ons");
    const std::string own = Archicad("Own/Archicad 27");
    // Makes this Archicad the running one. It is complete, lacks the suite and lies within reach
    // of the scan, and no other 27 does, so a 27 in Found() would mean that the scan offered its
    // own host.
    HostCF::SetMainBundlePath(own + "/Archicad 27.app");
    const std::string holding = Archicad("Holding/Archicad 29");
    // An empty folder of the bundle's name is enough to take an Archicad off the missing list. It
    // does not make it updatable, as the check of Updatable() below shows.
    std::filesystem::create_directories(holding + "/Add-Ons/KESTRIX-Vantor.bundle");
    std::filesystem::remove_all(Archicad("NoAddOns/Archicad 29") + "/Add-Ons");

    Installer::Scan();
    EXPECT_EQ(Found(), (std::vector<std::pair<int, std::string>>{{28, a28}, {29, a29}}));
    EXPECT_EQ(Installer::Missing()[0].addOnsFolder, a28 + "/Add-Ons");
    EXPECT_EQ(Installer::Installable(), (std::vector<int>{28, 29}));
    EXPECT_TRUE(Installer::Updatable().empty());
    EXPECT_EQ(Lines(), std::vector<std::string>{"Installer: other Archicads without KESTRIX Vantor: Archicad 28 at " +
                                                a28 + ", Archicad 29 at " + a29});
    // The same targets again: no line; one moved: the whole list again; one
    // gone: the whole list again; none left: "none".
    Installer::Scan();
    EXPECT_EQ(Lines().size(), 1u);
    std::filesystem::create_directories(apps_ / "Moved");
    // Still one level down, so it stays a target of the same version. The changed path alone has
    // to bring a new line.
    std::filesystem::rename(a29, apps_ / "Moved/archicad 29");
    Installer::Scan();
    EXPECT_EQ(Lines().back(), "Installer: other Archicads without KESTRIX Vantor: Archicad 28 at " + a28 +
                                  ", Archicad 29 at " + (apps_ / "Moved/archicad 29"));
    std::filesystem::rename(apps_ / "Moved/archicad 29", a29);
    // Scanning after the move back makes that a change of its own. The next line then differs from
    // the one before only by the Archicad that has gained the bundle.
    Installer::Scan();
    std::filesystem::create_directories(a29 + "/Add-Ons/KESTRIX-Vantor.bundle");
    Installer::Scan();
    EXPECT_EQ(Lines().back(), "Installer: other Archicads without KESTRIX Vantor: Archicad 28 at " + a28);
    std::filesystem::remove_all(a28);
    Installer::Scan();
    EXPECT_EQ(Lines().back(), "Installer: other Archicads without KESTRIX Vantor: none");
}

// Covers two rules: several folders of one version give a single target, and an Archicad 27 older
// than 27.3 is listed as missing but not offered for installation.
TEST_F(InstallerTest, OneTargetPerVersionAndTheArchicad27BuildRule)
{
    Archicad("Archicad 28");
    Archicad("Nested/Archicad 28");
    const std::string old27 = Archicad("Archicad 27", "27.0.0.5999");
    Installer::Scan();
    ASSERT_EQ(Installer::Missing().size(), 2u);
    // Index 1 because targets are sorted by version and the 27 comes first. The folder is not
    // compared, since the order in which a directory lists its entries is not fixed.
    EXPECT_EQ(Installer::Missing()[1].version, 28);  // one of the two, whichever came first
    EXPECT_TRUE(Installer::Missing()[0].before2730);
    EXPECT_EQ(Installer::Installable(), std::vector<int>{28});
    // rfind with position 0 tests for a prefix. The rest of the line names the folder of the 28,
    // which may be either of the two.
    EXPECT_EQ(Lines().back().rfind(
                  "Installer: other Archicads without KESTRIX Vantor: Archicad 27 (before 27.3.0) at " + old27, 0),
              0u);

    struct Case {
        const char* bundleVersion;
        bool before;
    };
    // 27.0.x counts as older although its last part is no number, and 27.3.0.6000 is new enough.
    // Neither 2700 nor an application without Info.plist, which the empty string stands for, is
    // held to be older.
    const Case cases[] = {{"27.3.0.6000", false}, {"2700", false}, {"27.0.x", true}, {"", false}};
    for (const Case& c : cases) {
        // The folder is built afresh for each case. The helper writes no Info.plist for an empty
        // version, so without the removal the last case would still read 27.0.x from the case
        // before and come out as older.
        std::filesystem::remove_all(old27);
        Archicad("Archicad 27", c.bundleVersion);
        Installer::Scan();
        EXPECT_EQ(Installer::Missing()[0].before2730, c.before) << c.bundleVersion;
    }
}

TEST_F(InstallerTest, OnlyFoldersOfArchicad27To29AreTargets)
{
    // This and the 31 have both application and Add-Ons folder, so nothing but the version keeps
    // them out.
    Archicad("Archicad 26");
    Archicad("Archicad 31");
    kxvtest::WriteFile(apps_ / "Archicad 28", "a file of an Archicad's name");
    const std::string addOnsAFile = Archicad("Archicad 29");
    std::filesystem::remove_all(addOnsAFile + "/Add-Ons");
    kxvtest::WriteFile(addOnsAFile + "/Add-Ons", "not a folder");
    // Add-Ons a link to a folder elsewhere: the suite would land there.
    const std::string addOnsALink = Archicad("Linked/Archicad 29");
    std::filesystem::remove_all(addOnsALink + "/Add-Ons");
    std::filesystem::create_directories(apps_ / "Linked/Elsewhere");
    std::filesystem::create_directory_symlink(apps_ / "Linked/Elsewhere", addOnsALink + "/Add-Ons");
    // The one valid target shows that the scan did search this tree; an empty result would also
    // fit a scan that found nothing for another reason.
    const std::string a27 = Archicad("Archicad 27");
    Installer::Scan();
    EXPECT_EQ(Found(), (std::vector<std::pair<int, std::string>>{{27, a27}}));
}

// "Add-Ons" is the volume's to compare: where case counts, "Add-ons" is
// another folder, and a link of the right name to it is still a link; where
// case does not count (a Mac's usual volume), "Add-ons" is the folder.
TEST_F(InstallerTest, TheAddOnsNameIsComparedAsTheVolumeDoes)
{
    const std::string linked = Archicad("Linked/Archicad 29");
    std::filesystem::remove_all(linked + "/Add-Ons");
    std::filesystem::create_directory(linked + "/Add-ons");
    // The link's target is relative and is resolved from the folder that holds the link, so it
    // leads to the Add-ons folder beside it.
    std::filesystem::create_directory_symlink("Add-ons", linked + "/Add-Ons");
    const std::string other = Archicad("Other/Archicad 28");
    // Here no link is involved: the folder has just the other spelling, which is not enough where
    // case counts.
    std::filesystem::rename(other + "/Add-Ons", other + "/Add-ons");
    Installer::Scan();
    EXPECT_TRUE(Found().empty());

    // A folder whose names ignore case, where this machine's volumes have one
    // (Linux's casefold flag, set on an empty folder).
    std::filesystem::create_directory(apps_ / "Casefold");
    // The flag must be set while the folder is still empty, hence before the Archicad is made.
    // Folders created inside inherit it. Where chattr fails the test is skipped from here on, but
    // the checks above have already counted.
    if (Seams::SpawnAndWait({"/usr/bin/chattr", "+F", apps_ / "Casefold"},
                            {.workingFolder = {}, .quiet = true, .unsetVariables = {}}) != 0)
        GTEST_SKIP() << "no volume here ignores case";
    const std::string folded = apps_ / "Casefold/Archicad 27";
    // Made by hand because the helper would create the folder as "Add-Ons", and the test needs the
    // other spelling on disk.
    std::filesystem::create_directories(folded + "/Add-ons");
    std::filesystem::create_directories(folded + "/Archicad 27.app/Contents");
    Installer::Scan();
    ASSERT_EQ(Found(), (std::vector<std::pair<int, std::string>>{{27, folded}}));
    // The target gives the path in the usual spelling, not as the folder is written on disk; on
    // this volume both lead to the same place.
    EXPECT_EQ(Installer::Missing()[0].addOnsFolder, folded + "/Add-Ons");
}

// No job has been asked for, so news from the update check must leave the Installer idle and the
// log as it was.
TEST_F(InstallerTest, AnAnswerAloneStartsNoJob)
{
    Archicad("Archicad 29");
    Installer::Scan();
    const std::size_t lines = Lines().size();
    Installer::OnUpdateCheckChanged();
    EXPECT_EQ(Installer::Current().state, Installer::kIdle);
    EXPECT_EQ(Lines().size(), lines);
}

// A plain TEST without the fixture: Names works from the given list alone and needs neither a
// booted host nor folders.
TEST(InstallerNames, Lists)
{
    EXPECT_EQ(Installer::Names({}), "");
    EXPECT_EQ(Installer::Names({29}), "Archicad 29");
    EXPECT_EQ(Installer::Names({27, 29}), "Archicad 27 and 29");
    EXPECT_EQ(Installer::Names({27, 28, 29}), "Archicad 27, 28 and 29");
}

TEST_F(InstallerTest, AJobWaitsForAFreshAnswerAndIsRefusedWithout)
{
    Core::Worker::RegisterInterface();
    Core::Worker::Install();
    Archicad("Archicad 29");
    Installer::Scan();
    // Counts state changes over the whole job: one when it turns busy, a second when it is
    // refused. The calls in between that do nothing must not add to it.
    int changes = 0;
    Installer::SetOnChange([&changes] { ++changes; });
    // No answer in this run: a fresh check first; nothing answers at the built-in server.
    Installer::InstallAll();
    EXPECT_EQ(Installer::Current().state, Installer::kBusy);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Lines().back(), "Installer: checking for the newest release first (last check never)");
    // ASSERT, because without a running check the wait for an event loop request below would have
    // nothing to wait for.
    ASSERT_EQ(Core::UpdateCheck::Current().state, Core::UpdateCheck::kChecking);
    Installer::InstallAll();            // busy: nothing
    Installer::OnUpdateCheckChanged();  // the check still runs: the job keeps waiting
    EXPECT_EQ(Installer::Current().state, Installer::kBusy);
    // The order matters: wait until the worker has posted its request, let the event loop run it
    // so that the check ends, and then tell the Installer. Told earlier, as just above, the job
    // goes on waiting.
    ASSERT_TRUE(HostApp::WaitForEventLoopRequests(1, 30s));
    HostApp::TurnEventLoop();
    Installer::OnUpdateCheckChanged();
    EXPECT_EQ(Installer::Current().state, Installer::kFailed);
    EXPECT_EQ(Installer::Current().kind, Installer::kInstall);
    EXPECT_EQ(Installer::Current().message, "KESTRIX Vantor hasn’t reached its download server yet: click Refresh");
    EXPECT_EQ(Lines().back(), "Installer: not now: KESTRIX Vantor hasn’t reached its download server yet: click "
                              "Refresh");
    EXPECT_EQ(changes, 2);
    // The waiting job has started: a later change of the update check starts none.
    const size_t lines = Lines().size();
    Installer::OnUpdateCheckChanged();
    EXPECT_EQ(Lines().size(), lines);
    EXPECT_EQ(changes, 2);

    // Install Now always ends in a refusal: no other copy of the suite to update.
    Installer::UpdateAll();
    // The check that failed left no answer that could count as fresh, so UpdateAll starts another
    // one. The server still can't be reached, yet the refusal is about the copies: having nothing
    // to update is judged before the missing answer.
    ASSERT_TRUE(HostApp::WaitForEventLoopRequests(1, 30s));
    HostApp::TurnEventLoop();
    Installer::OnUpdateCheckChanged();
    EXPECT_EQ(Installer::Current().state, Installer::kFailed);
    EXPECT_EQ(Installer::Current().kind, Installer::kUpdate);
    EXPECT_EQ(Installer::Current().label, "");
    EXPECT_EQ(Installer::Current().message, "every KESTRIX Vantor on this computer has the newest version already");
}

namespace {

// A release manifest with a build for Archicad 30 only.
std::string Manifest()
{
    // The version is used for the zip's path, the zip's name and the folder inside it, which must
    // agree. The hashes have 64 hex digits, the length of a SHA-256.
    const std::string latest = "1.3.0.0";
    return "{\"schema\": 1, \"latest\": \"" + latest +
           "\", \"withdrawn\": [], \"sequence\": 3, \"platforms\": "
           "{\"macOS\": {\"zip\": \"releases/" +
           latest + "/KESTRIX-Vantor-" + latest +
           "-macOS.zip\", \"size\": "
           "2048, \"sha256\": \"" +
           std::string(64, 'c') + "\", \"archicad\": {\"30\": {\"path\": \"KESTRIX-Vantor-" + latest +
           "-macOS/Archicad 30/KESTRIX-Vantor.bundle\", \"binarySha256\": \"" + std::string(64, 'd') +
           "\", \"binarySize\": 512}}}}}";
}

}  // namespace

TEST_F(InstallerTest, RefusalsJudgeTheAnswerInForce)
{
    Core::Worker::RegisterInterface();
    Core::Worker::Install();
    kxvtest::TempDir keys;
    std::string point;
    ASSERT_TRUE(HostApp::Openssl::MakeSigningKey(keys.Path(), point));
    // The key is registered under the id "r1", and the envelope below has to name the same id for
    // its signature to be checked against it.
    Seams::SetTestKeys("release", {{"r1", HostApp::Openssl::Base64(point)}});
    kxvtest::HttpTestServer server;
    // Points the update check at the local server, whose port is known only at run time. It has to
    // be written before the first check.
    ASSERT_TRUE(kxvtest::WriteFile(Core::Settings::VantorFolder() + "/servers.json",
                                   "{\"downloadServer\": \"http://127.0.0.1:" + std::to_string(server.Port()) + "\"}"));
    kxvtest::HttpAnswer manifest;
    manifest.body = Manifest();
    server.Answer("/download/vantor/manifest.json", manifest);
    Archicad("Archicad 28");
    Archicad("Archicad 29");
    Installer::Scan();
    // Runs one update check to its end. A failed ASSERT leaves this lambda, not the test around
    // it.
    auto check = [] {
        Core::UpdateCheck::CheckNow("Refresh");
        ASSERT_TRUE(HostApp::WaitForEventLoopRequests(1, 30s));
        HostApp::TurnEventLoop();
        ASSERT_EQ(Core::UpdateCheck::Current().state, Core::UpdateCheck::kAnswered);
    };
    // Only the unsigned manifest answers: a notice, not a release to install.
    check();
    Installer::InstallAll();  // a fresh answer: no second check
    EXPECT_EQ(Installer::Current().message, "the list of releases couldn’t be checked: click Refresh");

    std::string signature;
    // The signature covers the exact bytes of the manifest, and the envelope carries the same
    // bytes in Base64. Manifest() returns the same text on every call, so the two match.
    ASSERT_TRUE(HostApp::Openssl::Sign(keys.Path(), Manifest(), signature));
    kxvtest::HttpAnswer envelope;
    envelope.body = "{\"keyId\": \"r1\", \"manifest\": \"" + HostApp::Openssl::Base64(Manifest()) +
                    "\", \"signature\": \"" + HostApp::Openssl::Base64(signature) + "\"}";
    server.Answer("/download/vantor/update.json", envelope);
    // The unsigned manifest is still being served, but now the signed one decides the answer, as
    // isSigned shows.
    check();
    ASSERT_TRUE(Core::UpdateCheck::Current().isSigned);
    Installer::InstallAll();
    EXPECT_EQ(Installer::Current().state, Installer::kFailed);
    // The manifest has a build for neither 28 nor 29; the refusal names the first version that
    // lacks one.
    EXPECT_EQ(Installer::Current().message, "the release has no build for Archicad 28");
}

namespace {

// A release manifest for `latest`: its macOS entry when `listed`, a build for
// each Archicad version in `builds` (30 among them, or the signed answer is
// refused), and the withdrawn list as JSON.
std::string Offer(const std::string& latest, bool listed, const std::vector<int>& builds,
                  const std::string& withdrawn = "[]", int64_t sequence = 3)
{
    // Both the zip's name and the top folder of the paths inside it.
    const std::string top = "KESTRIX-Vantor-" + latest + "-macOS";
    std::string entries;
    // A comma goes before each entry but the first: {28, 30} becomes "28": {...}, "30": {...}. An
    // empty list leaves the archicad object empty.
    for (int v : builds)
        entries += std::string(entries.empty() ? "" : ", ") + "\"" + std::to_string(v) + "\": {\"path\": \"" + top +
                   "/Archicad " + std::to_string(v) + "/KESTRIX-Vantor.bundle\", \"binarySha256\": \"" +
                   std::string(64, 'd') + "\", \"binarySize\": 512}";
    const std::string platform = "\"macOS\": {\"zip\": \"releases/" + latest + "/" + top +
                                 ".zip\", \"size\": 2048, \"sha256\": \"" + std::string(64, 'c') +
                                 "\", \"archicad\": {" + entries + "}}";
    // When not listed, platforms is an empty object and the builds passed in have no effect.
    return "{\"schema\": 1, \"latest\": \"" + latest + "\", \"withdrawn\": " + withdrawn +
           ", \"sequence\": " + std::to_string(sequence) + ", \"platforms\": {" + (listed ? platform : "") + "}}";
}

// The signed manifest served, and the update check's answer taken from it.
class InstallerAnswerTest : public InstallerTest {
protected:
    void SetUp() override
    {
        // The base comes first: it boots the host, and what follows builds on that, such as the
        // worker and the settings folder that takes servers.json.
        InstallerTest::SetUp();
        Core::Worker::RegisterInterface();
        Core::Worker::Install();
        Seams::SetTestKeys("release", {{"r1", key_.PublicBase64()}});
        ASSERT_TRUE(
            kxvtest::WriteFile(Core::Settings::VantorFolder() + "/servers.json",
                               "{\"downloadServer\": \"http://127.0.0.1:" + std::to_string(server_.Port()) + "\"}"));
    }

    // Signs the text exactly as given, so a manifest must be in its final form when it is passed
    // in. A later call replaces what the server answers.
    void Serve(const std::string& manifest)
    {
        kxvtest::HttpAnswer envelope;
        envelope.body = kxvtest::Envelope("r1", manifest, key_.Sign(manifest));
        server_.Answer("/download/vantor/update.json", envelope);
    }

    // Needs a check that is already running, started by CheckNow or by a job that found its answer
    // too old. It does not tell the Installer; a test with a waiting job calls
    // OnUpdateCheckChanged itself afterwards.
    static void AwaitAnswer()
    {
        ASSERT_EQ(Core::UpdateCheck::Current().state, Core::UpdateCheck::kChecking);
        ASSERT_TRUE(HostApp::WaitForEventLoopRequests(1, 30s));
        HostApp::TurnEventLoop();
        ASSERT_EQ(Core::UpdateCheck::Current().state, Core::UpdateCheck::kAnswered);
        ASSERT_TRUE(Core::UpdateCheck::Current().isSigned);
    }

    static void Check()
    {
        Core::UpdateCheck::CheckNow("Refresh");
        AwaitAnswer();
    }

    // GoogleTest calls TearDown before it destroys the fixture, so the worker has been waited for
    // while the key and the server still exist.
    kxvtest::SigningKey key_;
    kxvtest::HttpTestServer server_;
};

}  // namespace

TEST_F(InstallerAnswerTest, AnAnswerStaysFreshForTenMinutes)
{
    // No build for Archicad 29: a job that starts is refused at once.
    Serve(Offer("1.3.0.0", true, {30}));
    Archicad("Archicad 29");
    Installer::Scan();
    // With the clocks standing still, an answer's age is exactly what MoveClocks adds. Otherwise
    // the time the test takes could push 600 seconds over the limit.
    HostApp::FreezeClocks();
    const std::string refusal = "the release has no build for Archicad 29";
    struct Case {
        int age;            // seconds since the last answer
        std::string since;  // the wait's line names it; empty: no wait
    };
    // 600 seconds is still fresh, 601 is not. The age is given in whole minutes, rounded down: 601
    // / 60 gives 10, and 1199 / 60 gives 19, one second short of 20.
    const Case cases[] = {{600, ""}, {601, "10 min ago"}, {1199, "19 min ago"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        // Renews the answer, so the age starts from zero in each case and does not add up over the
        // loop.
        Check();
        HostApp::MoveClocks(std::chrono::seconds(c.age));
        const std::size_t before = Lines().size();
        Installer::InstallAll();
        if (!c.since.empty()) {
            EXPECT_EQ(Lines().back(), "Installer: checking for the newest release first (last check " + c.since + ")");
            EXPECT_EQ(Installer::Current().state, Installer::kBusy);
            // The job has started the check itself, so this only waits for it; calling Check()
            // would ask for a second one.
            AwaitAnswer();
            Installer::OnUpdateCheckChanged();
        }
        // The job is judged by the answer in force: the fresh one after a wait.
        EXPECT_EQ(Lines().size(), before + (c.since.empty() ? 1u : 2u));
        EXPECT_EQ(Lines().back(), "Installer: not now: " + refusal);
        EXPECT_EQ(Installer::Current().state, Installer::kFailed);
        EXPECT_EQ(Installer::Current().message, refusal);
    }
}

TEST_F(InstallerAnswerTest, ASignedAnswerWithoutAReleaseToInstallRefusesTheJob)
{
    Archicad("Archicad 28");
    Archicad("Archicad 29");
    Installer::Scan();
    struct Case {
        const char* name;
        std::string manifest;
        std::string reason;
    };
    const std::string noRelease = "there is no release for this platform yet";
    const std::string withdrawn = "the newest release was withdrawn";
    const Case cases[] = {
        {"no macOS entry", Offer("1.3.0.0", false, {}), noRelease},
        {"no newest version", Offer("", false, {}), noRelease},
        {"no newest version, its macOS entry there", Offer("", true, {28, 29, 30}), noRelease},
        {"no macOS entry, and the newest withdrawn", Offer("1.3.0.0", false, {}, "[\"1.3.0.0\"]"), noRelease},
        {"the newest withdrawn", Offer("1.3.0.0", true, {27, 28, 29, 30}, "[\"1.3.0.0\"]"), withdrawn},
        {"an older one withdrawn", Offer("1.3.0.0", true, {28, 30}, "[\"1.2.0.0\"]"),
         "the release has no build for Archicad 29"},
        {"every build there", Offer("1.3.0.0", true, {28, 29, 30}), ""},
    };
    int64_t sequence = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string manifest = c.manifest;
        const std::string older = "\"sequence\": 3";
        // Raises the number from 4 in the first case to 10 in the seventh, so each manifest is
        // newer than the one before. The search text must match what Offer writes for its default
        // of 3; if it were not found, replace would throw.
        manifest.replace(manifest.find(older), older.size(), "\"sequence\": " + std::to_string(++sequence));
        Serve(manifest);
        Check();
        Installer::InstallAll();
        // This case has to stay last: it leaves the Installer busy, and InstallAll does nothing
        // while a job is under way.
        if (c.reason.empty()) {
            // Nothing stands in the way: the job is posted.
            EXPECT_EQ(Installer::Current().state, Installer::kBusy);
            EXPECT_EQ(Installer::Current().label, "1.3.0.0");
            EXPECT_EQ(Lines().back().rfind("Installer: installing 1.3.0.0 in Archicad 28 and 29 from ", 0), 0u);
            continue;
        }
        EXPECT_EQ(Installer::Current().state, Installer::kFailed);
        EXPECT_EQ(Installer::Current().kind, Installer::kInstall);
        // A refused job carries no version, while a started one has the release's version as its
        // label.
        EXPECT_EQ(Installer::Current().label, "");
        EXPECT_EQ(Installer::Current().message, c.reason);
        EXPECT_EQ(Lines().back(), "Installer: not now: " + c.reason);
    }
}
