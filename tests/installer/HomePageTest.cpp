// The Home page driven as a user drives it: which buttons show with which
// labels, where they sit, what their clicks do, and the updates text in the
// swap, download and Go Back states that real files and answers give.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>

#include "ReleasePublisher.h"
#include "UpdaterFixture.h"
#include "app/Host.h"
#include "core/Installer.h"
#include "core/LegacyDetector.h"
#include "core/UpdateDownload.h"
#include "core/UpdateKeys.h"
#include "dg/DGHost.h"
#include "gfx/TextEngine.h"
#include "macos/CFPreferences.h"
#include "seams/ApplicationsFolder.h"
#include "seams/Spawn.h"
#include "seams/TestKeys.h"
#include "shell/Art.h"
#include "shell/HomePage.h"
#include "shell/VantorPalette.h"
#include "support/LinkedAddOn.h"
#include "support/OtherUser.h"

using namespace kxvtest;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Shell::VantorPalette;

namespace {

using enum Shell::HomePage::Item;

const std::string kHead = "KESTRIX Vantor 1.2.0.0 · Archicad 30\n";
const std::string kDomain = "com.graphisoft.AC-ARM 30.0.0 R1";

// Public, so that the cases of a table can prepare their own files.
class HomePageTest : public testing::Test {
public:
    void SetUp() override
    {
        TE::TestHooks::SetFixedMetrics(true);
        MakeSuite(world.ownBundle, "1.2.0.0");
        MakeSuite(sources / "KESTRIX-Vantor.bundle", "1.2.0.0");
        release = Package(sources / "KESTRIX-Vantor.bundle", "1.3.0.0");
        WriteAt(world.support + "/servers.json",
                "{\"downloadServer\": \"http://127.0.0.1:" + std::to_string(server.Port()) + "\"}");
        Seams::SetTestKeys(Core::UpdateKeys::kTestTable, {{"r1", key.PublicBase64()}});
        Seams::SetApplicationsFolder(apps.Path());
    }

    void TearDown() override
    {
        Seams::SetSpawnHook({});
        setresuid(0, 0, 0);
        setresgid(0, 0, 0);
        Seams::SetApplicationsFolder("");
        TE::TestHooks::SetFixedMetrics(false);
    }

    // A signed answer cached a minute ago: start-up applies it without the network.
    void CachedAnswer(const std::string& manifest) { CacheSignedAnswer(world.support, manifest, key, server); }

    // The release's bundle, staged as the download script leaves it.
    void Stage()
    {
        WriteFile(sources / "release.zip", release.zip);
        ASSERT_EQ(Seams::SpawnAndWait({"/usr/bin/unzip", "-qq", sources / "release.zip", "-d", sources / "unzipped"}),
                  0);
        fs::create_directories(world.updates);
        fs::rename(sources / ("unzipped/" + release.bundlePath), world.staged);
    }

    void Open()
    {
        world.Boot();
        HostApp::ClickMenu(32500, 1);
    }

    // From here on an ordinary user: the own Add-Ons folder needs an administrator.
    static void BecomeUser()
    {
        GiveAway(std::getenv("HOME"));
        ASSERT_EQ(setresgid(kUnprivileged, kUnprivileged, 0), 0);
        ASSERT_EQ(setresuid(kUnprivileged, kUnprivileged, 0), 0);
        for (const Seams::Program program : {Seams::Program::Ditto, Seams::Program::Osascript})
            ASSERT_EQ(Unreachable(Seams::ProgramPath(program), X_OK), "");
        ASSERT_EQ(Unreachable(std::getenv("HOME"), W_OK | X_OK), "");
    }

    static Shell::HomePage& Page()
    {
        return *dynamic_cast<Shell::HomePage*>(VantorPalette::Instance()->PageAt(Shell::kHomePage));
    }
    static bool Visible(short item) { return DG::Button(Page(), item).IsVisible(); }
    static std::string Caption(short item) { return DG::Button(Page(), item).GetText().ToUtf8(); }
    static short Top(short item) { return DG::Button(Page(), item).GetRect().GetTop(); }
    static std::string Text() { return DG::LeftText(Page(), kUpdatesText).GetText().ToUtf8(); }
    static void Click(short item) { DG::Host::Apply(Page(), DG::Host::Click(item)); }
    // The shown buttons, top to bottom, by caption.
    static std::vector<std::string> Buttons()
    {
        std::vector<std::pair<short, std::string>> shown;
        for (short item = kDownload; item <= kRefresh; ++item)
            if (Visible(item))
                shown.emplace_back(Top(item), Caption(item));
        std::sort(shown.begin(), shown.end());
        std::vector<std::string> captions;
        for (const auto& [top, caption] : shown)
            captions.push_back(caption);
        return captions;
    }
    // The texts a drawn item draws, in order.
    static std::vector<std::string> Drawn(short item)
    {
        std::vector<std::string> texts;
        const NewDisplay::NativeContext ctx = DG::Host::DrawUserItem(Page(), item);
        for (const NewDisplay::Op* op : ctx.OpsOf(NewDisplay::OpKind::Text))
            texts.push_back(op->text);
        return texts;
    }
    static void Deliver()
    {
        ASSERT_TRUE(HostApp::WaitForEventLoopRequests(1, 30s));
        HostApp::TurnEventLoop();
    }
    static std::vector<std::string> HomeLines() { return EventLogTexts("Palette: Home: "); }
    // The mark on the rail's Home tile, as the rail draws it now.
    static bool HomeDot()
    {
        const VantorPalette& palette = *VantorPalette::Instance();
        const Gfx::Color accent = Shell::Art::CurrentTheme(palette).accent;
        for (const auto& polygon : DG::Host::DrawUserItem(*VantorPalette::Instance(), 1).Polygons()) {
            double x = 0, y = 0;
            for (const auto& p : polygon.points) {
                x += p.x;
                y += p.y;
            }
            const double n = static_cast<double>(polygon.points.size());
            if (n > 0 && polygon.fill.GetStartColor() == accent && std::fabs(x / n - 37) < 0.6 &&
                std::fabs(y / n - 9) < 0.6)
                return true;
        }
        return false;
    }
    static int RailRedraws() { return VantorPalette::Instance()->FindItem(1)->redraws; }

    ReachablePrograms programs;
    UpdaterWorld world;
    SigningKey key;
    HttpTestServer server;
    TempDir sources;
    TempDir apps;
    Release release;
};

}  // namespace

TEST_F(HomePageTest, ButtonsFollowTheServicesAndTheirClicksDriveThem)
{
    // 1.2.0.0 runs after an update from 1.1.0.0, whose copy was kept.
    WriteAt(world.updates + "/last-swap.shown.txt", "rename|1.1.0.0|1.2.0.0|2026-03-01 18:00:05\n");
    MakeSuite(world.retired + "/KESTRIX-Vantor 1.1.0.0/KESTRIX-Vantor.bundle", "1.1.0.0");
    MakeAddOn(world.retired + "/Pavox 3.0/Pavox.bundle", "com.kestrix.pavox", "3.0");
    MakeAddOn(world.retired + "/Lumeno 1.1/Lumeno.bundle", "com.graphisoft.lumeno", "1.1");
    MakeAddOn(world.retired + "/Skribo 2.0/Skribo.bundle", "com.kestrix.skribo", "2.0");
    MakeAddOn(world.addOns + "/KESTRIX Corvane.bundle", "com.kestrix.corvane", "2.1");
    fs::create_directories(apps / "Archicad 28/Archicad 28.app");
    fs::create_directories(apps / "Archicad 28/Add-Ons");
    Open();
    EXPECT_EQ(Buttons(),
              (std::vector<std::string>{"Go Back to 1.1.0.0", "Install in Archicad 28", "Retire Corvane When I Quit",
                                        "Put Back Retired Add-Ons (3)", "Refresh"}));
    // The sections and rows at their places; the buttons one below the other under the text.
    const short offset = static_cast<short>(DG::UserItem(Page(), kToolsTitle).GetRect().GetTop() - 64);
    for (short i = 0; i < 4; ++i)
        EXPECT_EQ(DG::UserItem(Page(), static_cast<short>(kFirstRow + i)).GetRect().GetTop(), offset + 90 + 42 * i);
    EXPECT_EQ(DG::UserItem(Page(), kUpdatesTitle).GetRect().GetTop(), offset + 308);
    const DG::Rect text = DG::LeftText(Page(), kUpdatesText).GetRect();
    EXPECT_EQ(text.GetTop(), offset + 336);
    EXPECT_EQ(Top(kGoBack), text.GetBottom() + 8);
    EXPECT_EQ(Top(kInstallIn), Top(kGoBack) + 32);
    EXPECT_EQ(Top(kRefresh), Top(kPutBack) + 32);
    EXPECT_EQ(Page().WantedHeight(), Top(kRefresh) - offset + 36);
    EXPECT_EQ(Text(), kHead + "Checking for updates…\nNot in Archicad 28 on this computer yet.\nThe standalone "
                              "Corvane is still installed. KESTRIX Vantor replaces it.");

    Click(kCorvane);
    EXPECT_EQ(Caption(kCorvane), "Keep Corvane");
    EXPECT_NE(Text().find("\nThe standalone Corvane moves to KESTRIX/Retired when you quit Archicad."),
              std::string::npos);
    Click(kGoBack);
    EXPECT_EQ(Caption(kGoBack), "Cancel Go Back");
    EXPECT_EQ(Text().rfind(kHead + "Version 1.1.0.0 comes back when you quit Archicad.\n", 0), 0u);
    Click(kGoBack);
    EXPECT_EQ(Caption(kGoBack), "Go Back to 1.1.0.0");
    EXPECT_EQ(Text().find("comes back"), std::string::npos);
    Click(kCorvane);
    Click(kPutBack);
    EXPECT_FALSE(Visible(kPutBack));
    EXPECT_EQ(Caption(kPutBack), "Put Back Retired Add-Ons (3)");  // hidden, its label kept
    // Put Back's message takes the Corvane line's place for the life of the page.
    EXPECT_EQ(Text().substr(Text().rfind('\n') + 1), "Put back 3 add-on(s); they load at the next start");
    const std::vector<std::string> expected{"Palette: Home: Corvane will be retired when Archicad quits",
                                            "Palette: Home: Go Back to 1.1.0.0", "Palette: Home: Cancel Go Back",
                                            "Palette: Home: Corvane kept"};
    EXPECT_EQ(HomeLines(), expected);

    // A tool row opens its page; Skribo's is page 4.
    DG::Host::Apply(Page(), DG::Host::Click(kFirstRow + 3));
    EXPECT_EQ(VantorPalette::Instance()->Selected(), 4);
}

// Selections, new elements, opened views and lock changes come often: they
// leave Home as it is. A project event lays it out and draws it again.
TEST_F(HomePageTest, OnlyProjectEventsRefreshHome)
{
    Open();
    ASSERT_EQ(Buttons(), std::vector<std::string>{"Refresh"});
    // Something Home shows changes behind its back.
    MakeAddOn(world.retired + "/Pavox 3.0/Pavox.bundle", "com.kestrix.pavox", "3.0");
    std::vector<int> redraws;
    for (short item = kToolsTitle; item <= kUpdatesTitle; ++item)
        redraws.push_back(Page().FindItem(item)->redraws);
    const auto redrawn = [&redraws] {
        int more = 0;
        for (short item = kToolsTitle; item <= kUpdatesTitle; ++item)
            more += Page().FindItem(item)->redraws > redraws[item - kToolsTitle] ? 1 : 0;
        return more;
    };

    API_Neig neig{};
    neig.guid = APIGuidFromString("AAAAAAAA-0000-0000-0000-000000000001");
    HostApp::RaiseSelectionChange(&neig);
    API_NotifyElementType record{};
    record.notifID = APINotifyElement_New;
    record.elemHead.type = API_MeshID;
    HostApp::RaiseNewElement(record);
    HostApp::RaiseViewEvent(APINotifyView_Opened, API_PublicViewMap, APINULLGuid);
    HostApp::RaiseLockChange(APINULLGuid, 0);
    EXPECT_EQ(Buttons(), std::vector<std::string>{"Refresh"});
    EXPECT_EQ(redrawn(), 0);

    HostApp::RaiseProjectEvent(APINotify_ChangeFloor);
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"Put Back Retired Add-Ons (1)", "Refresh"}));
    EXPECT_EQ(redrawn(), kUpdatesTitle - kToolsTitle + 1);
}

TEST_F(HomePageTest, AStagedReleaseOffersDontInstallOrInstallNow)
{
    CachedAnswer(ManifestFor(release, 1));
    Stage();
    Publish(server, release, 2, key);
    Open();
    ASSERT_TRUE(Core::UpdateDownload::InstallsAtQuit());
    const std::string staged = kHead + "Version 1.3.0.0 installs when you quit Archicad.";
    EXPECT_EQ(Text(), staged);
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"Don’t Install", "Refresh"}));
    EXPECT_TRUE(HomeDot());  // the rail's Home tile carries the mark
    const int redraws = RailRedraws();
    Click(kInstall);
    EXPECT_EQ(Text(), kHead + "Version 1.3.0.0 is available. You chose not to install it.");
    EXPECT_FALSE(HomeDot());
    EXPECT_GT(RailRedraws(), redraws);  // the mark goes at once
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"Install When I Quit", "Refresh"}));
    Click(kInstall);
    EXPECT_EQ(Text(), staged);
    EXPECT_EQ(HomeLines(), (std::vector<std::string>{"Palette: Home: Don't Install 1.3.0.0",
                                                     "Palette: Home: Install 1.3.0.0 When I Quit"}));

    // This copy cannot replace itself: Install Now hands it to the installer,
    // which waits for a fresh answer first and then finds nothing to update.
    ASSERT_NO_FATAL_FAILURE(BecomeUser());
    Page().RefreshCounters();
    EXPECT_EQ(Text(), kHead + "Version 1.3.0.0 is ready. Installing it needs an administrator’s permission.");
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"Install Now", "Refresh"}));
    HostApp::MoveClocks(601s);
    Click(kInstall);
    EXPECT_EQ(HomeLines().back(), "Palette: Home: Install Now (1.3.0.0)");
    EXPECT_EQ(Text(), kHead + "Looking for the newest version…");
    EXPECT_EQ(Buttons(), std::vector<std::string>{"Refresh"});
    Deliver();
    EXPECT_EQ(Text(), kHead + "Version 1.3.0.0 is ready. Installing it needs an administrator’s permission.\nThe "
                              "update was not installed: every KESTRIX Vantor on this computer has the newest "
                              "version already.");
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"Download KESTRIX Vantor 1.3.0.0…", "Install Now", "Refresh"}));
    std::vector<std::string> opened;
    Seams::SetSpawnHook([&opened](const std::vector<std::string>& argv, bool) -> std::optional<int> {
        opened = argv;
        return 0;
    });
    Click(kDownload);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], server.Url(std::string(kDownloadFolder) + "macos"));
}

TEST_F(HomePageTest, TheUpdatesTextInEachSwapAndDownloadState)
{
    struct Case {
        const char* name;
        std::function<void(HomePageTest&)> prepare;
        std::string text;
        std::vector<std::string> buttons;
        bool dot = false;  // on the rail's Home tile
    };
    const std::string available = "Version 1.3.0.0 is available.";
    const std::vector<std::string> download{"Download KESTRIX Vantor 1.3.0.0…", "Refresh"};
    const Case cases[] = {
        {"updated",
         [](HomePageTest& t) {
             WriteAt(t.world.updates + "/last-swap.txt", "rename|1.1.0.0|1.2.0.0|2026-03-01 18:00:05\n");
         },
         "Updated to 1.2.0.0 (from 1.1.0.0).\nChecking for updates…",
         {"Refresh"},
         false},
        {"went back",
         [](HomePageTest& t) {
             WriteAt(t.world.updates + "/last-swap.txt", "helper|1.3.0.0|1.2.0.0|2026-03-01 18:00:05\n");
         },
         "Went back to 1.2.0.0 (from 1.3.0.0).\nChecking for updates…",
         {"Refresh"},
         false},
        {"swap failed",
         [](HomePageTest& t) {
             WriteAt(t.world.updates + "/last-swap.txt",
                     "failed|1.2.0.0|1.3.0.0|2026-03-01 18:00:05|the staged copy was gone\n");
         },
         "Version 1.3.0.0 could not be installed: the staged copy was gone.\nChecking for updates…",
         {"Refresh"},
         true},
        {"swap undone",
         [](HomePageTest& t) {
             WriteAt(t.world.updates + "/last-swap.txt", "rename|1.2.0.0|1.3.0.0|2026-03-01 18:00:05\n");
         },
         "Checking for updates…",
         {"Refresh"},
         false},
        {"downloading",
         [](HomePageTest& t) {
             t.CachedAnswer(ManifestFor(t.release, 1));
             Seams::SetSpawnHook([](const std::vector<std::string>&, bool) -> std::optional<int> { return 4242; });
         },
         "Downloading version 1.3.0.0…",
         {"Refresh"},
         false},
        {"download failed",
         [](HomePageTest& t) {
             t.CachedAnswer(ManifestFor(t.release, 1));
             WriteAt(t.world.updates + "/download-result.txt",
                     "failed|1.3.0.0|the zip has the wrong size|2026-03-01 18:00:05\n");
         },
         available + " Its download failed: the zip has the wrong size. It tries again at the next check.", download,
         true},
        {"withdrawn",
         [](HomePageTest& t) {
             std::string manifest = ManifestFor(t.release, 1);
             manifest.replace(manifest.find("[]"), 2, "[\"1.2.0.0\"]");
             t.CachedAnswer(manifest);
             t.Stage();
         },
         "Version 1.3.0.0 installs when you quit Archicad. The version you have (1.2.0.0) was withdrawn, so this "
         "update can’t be skipped.",
         {"Refresh"},
         true},
        {"pending go back",
         [](HomePageTest& t) {
             // Go Back staged the retired 1.1.0.0; the answer offers 1.3.0.0.
             MakeSuite(t.world.staged, "1.1.0.0");
             WriteAt(t.world.updates + "/go-back.txt", "1.1.0.0\n");
             t.CachedAnswer(ManifestFor(t.release, 1));
         },
         "Version 1.1.0.0 comes back when you quit Archicad.",
         {"Cancel Go Back", "Refresh"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare(*this);
        const int failed = world.Session(
            [&] {
                HostApp::ClickMenu(32500, 1);
                EXPECT_EQ(Text(), kHead + c.text);
                EXPECT_EQ(Buttons(), c.buttons);
                EXPECT_EQ(HomeDot(), c.dot);
                return testing::Test::HasFailure() ? 1 : 0;
            },
            false);
        EXPECT_EQ(failed, 0);
        // Each case starts from an empty Updates folder and no answer.
        fs::remove_all(world.updates);
        fs::remove_all(world.retired);
        fs::remove(world.support + "/update-check.json");
        Seams::SetSpawnHook({});
    }
}

TEST_F(HomePageTest, TheToolRowsAndTheUpdatesNoteAsDrawn)
{
    // A standalone Terrivo in the Add-Ons folder, switched off in the Add-On
    // Manager at start: the suite's Terrivo runs. Switched on, it waits for a restart.
    MakeAddOn(world.addOns + "/Terrivo.bundle", "com.kestrix.terrivo", "2.0");
    ASSERT_TRUE(HostCF::WriteAddOnManagerPreferences(kDomain, {}, {"file://" + world.addOns}, false));
    const int failed = world.Session(
        [] {
            HostApp::ClickMenu(32500, 1);
            EXPECT_EQ(Drawn(kFirstRow), (std::vector<std::string>{"Terrivo", "Ready", " · survey to mesh"}));
            EXPECT_TRUE(HostCF::WriteAddOnManagerPreferences(kDomain, {}, {}, true));
            Click(kRefresh);
            EXPECT_EQ(Drawn(kFirstRow), (std::vector<std::string>{"Terrivo", "Standalone on", " · restart Archicad"}));
            return testing::Test::HasFailure() ? 1 : 0;
        },
        false);
    EXPECT_EQ(failed, 0);

    // Switched on at start, it pauses the suite's Terrivo.
    ASSERT_TRUE(HostCF::WriteAddOnManagerPreferences(kDomain, {}, {}, false));
    // The answer in the cache was checked on 3 March: start-up checks again.
    std::tm march{};
    march.tm_year = 2026 - 1900;
    march.tm_mon = 2;
    march.tm_mday = 3;
    march.tm_hour = 10;
    march.tm_isdst = -1;
    CacheSignedAnswer(world.support, ManifestFor(release, 1), key, server, static_cast<int64_t>(std::mktime(&march)));
    Seams::SetSpawnHook([](const std::vector<std::string>&, bool detached) -> std::optional<int> {
        return detached ? std::optional<int>(4242) : std::nullopt;  // no download script
    });
    Open();
    EXPECT_EQ(Drawn(kUpdatesTitle), (std::vector<std::string>{"Updates", "checking…"}));
    EXPECT_EQ(Drawn(kFirstRow), (std::vector<std::string>{"Terrivo", "Standalone installed", " · paused"}));
    EXPECT_EQ(Drawn(kFirstRow + 1), (std::vector<std::string>{"Lumeno", "Ready", " · draw order"}));
    Deliver();  // nothing answers: the last answer stays in force
    EXPECT_EQ(Drawn(kUpdatesTitle), (std::vector<std::string>{"Updates", "checked 3 Mar"}));

    // The user switches the standalone Terrivo off; Refresh sees it.
    Publish(server, release, 2, key);
    ASSERT_TRUE(HostCF::WriteAddOnManagerPreferences(kDomain, {}, {"file://" + world.addOns}, true));
    Click(kRefresh);
    EXPECT_EQ(Drawn(kUpdatesTitle), (std::vector<std::string>{"Updates", "checking…"}));
    EXPECT_EQ(Drawn(kFirstRow), (std::vector<std::string>{"Terrivo", "Standalone off", " · restart Archicad"}));
    const auto today = [] {
        char text[32];
        const std::time_t now = std::time(nullptr);
        std::strftime(text, sizeof text, "checked %H:%M", std::localtime(&now));
        return std::string(text);
    };
    const std::string before = today();
    Deliver();
    const std::string note = Drawn(kUpdatesTitle)[1];
    EXPECT_TRUE(note == before || note == today()) << note;  // the time of day, not a date
}

// This copy may not write its own Add-Ons folder and its version was
// withdrawn: the text says why it cannot update itself and asks for the
// update; the manual download is offered.
TEST_F(HomePageTest, ACopyThatCannotReplaceItselfAsksForTheUpdate)
{
    std::string manifest = ManifestFor(release, 1);
    manifest.replace(manifest.find("[]"), 2, "[\"1.2.0.0\"]");
    CachedAnswer(manifest);
    // Started as root, the download script does not start.
    Seams::SetSpawnHook([](const std::vector<std::string>&, bool) -> std::optional<int> { return -1; });
    Open();
    ASSERT_NO_FATAL_FAILURE(BecomeUser());
    Click(kRefresh);
    Deliver();  // nothing answers: the cached answer stays in force and the download is decided again
    EXPECT_EQ(Text(), kHead + "Version 1.3.0.0 is available. KESTRIX Vantor can’t update itself here: the Add-Ons "
                              "folder needs an administrator. The version you have (1.2.0.0) was withdrawn: please "
                              "install this update.");
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"Download KESTRIX Vantor 1.3.0.0…", "Refresh"}));
    EXPECT_TRUE(HomeDot());
}

// Install in: the job's progress and outcome under the Updates title, for
// every other Archicad and for some of them only.
TEST_F(HomePageTest, InstallInTheOtherArchicads)
{
    // The running version is the newest; its release has builds for Archicad 28 and 29 too.
    std::vector<std::pair<int, std::string>> builds;
    for (int archicad : {30, 28, 29}) {
        SuiteBundle bundle;
        bundle.product = std::to_string(archicad);
        const std::string path = sources / ("for " + bundle.product + "/KESTRIX-Vantor.bundle");
        MakeSuite(path, bundle);
        builds.emplace_back(archicad, path);
    }
    const Release current = Package(builds, "1.2.0.0");
    Publish(server, current, 2, key);
    CachedAnswer(ManifestFor(current, 2));
    chmod(apps.Path().c_str(), 0755);
    std::map<int, std::string> addOns;
    for (int archicad : {28, 29}) {
        const std::string name = "Archicad " + std::to_string(archicad);
        fs::create_directories(apps / (name + "/" + name + ".app/Contents"));
        addOns[archicad] = apps / (name + "/Add-Ons");
        fs::create_directories(addOns[archicad]);
        chmod((apps / name).c_str(), 0755);
    }
    const auto installIn = [this] {
        Click(kInstallIn);
        const std::string text = Text();
        const std::vector<std::string> buttons = Buttons();
        // The job ends on the worker; its outcome comes back through the event loop.
        EXPECT_TRUE(HostApp::WaitForEventLoopRequests(1, 60s));
        HostApp::TurnEventLoop();
        return std::pair{text, buttons};
    };
    Open();
    EXPECT_EQ(Text(), kHead + "Up to date.\nNot in Archicad 28 and 29 on this computer yet.");
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"Install in Archicad 28 and 29", "Refresh"}));
    const auto [busyText, busyButtons] = installIn();
    EXPECT_EQ(HomeLines().back(), "Palette: Home: Install in Archicad 28 and 29");
    EXPECT_EQ(busyText, kHead + "Up to date.\nInstalling version 1.2.0.0 in Archicad 28 and 29…");
    EXPECT_EQ(busyButtons, std::vector<std::string>{"Refresh"});
    EXPECT_EQ(Text(), kHead + "Up to date.\nInstalled in Archicad 28 and 29: it loads when you start them.");
    EXPECT_EQ(Buttons(), std::vector<std::string>{"Refresh"});

    // Again as an ordinary user for whom Archicad 29's folder needs an
    // administrator, and the password is not given: Archicad 28 only.
    for (const auto& [archicad, folder] : addOns)
        fs::remove_all(folder + "/KESTRIX-Vantor.bundle");
    chown(addOns[28].c_str(), kUnprivileged, kUnprivileged);
    setenv("KXV_OSASCRIPT_PASSWORD", "cancelled", 1);
    ASSERT_NO_FATAL_FAILURE(BecomeUser());
    Click(kRefresh);
    Deliver();
    ASSERT_EQ(Buttons(), (std::vector<std::string>{"Install in Archicad 28 and 29", "Refresh"}));
    installIn();
    unsetenv("KXV_OSASCRIPT_PASSWORD");
    EXPECT_EQ(Text(), kHead + "Up to date.\nInstalled in Archicad 28: it loads when you start it. Not everywhere: the "
                              "administrator password was not given (or the copy failed).\nNot in Archicad 29 on this "
                              "computer yet.");
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"Install in Archicad 29", "Refresh"}));
}

// A standalone Corvane switched off in the Add-On Manager: nothing to retire, and Home says nothing of it.
TEST_F(HomePageTest, ASwitchedOffCorvaneIsLeftAlone)
{
    MakeAddOn(world.addOns + "/KESTRIX Corvane.bundle", "com.kestrix.corvane", "2.1");
    ASSERT_TRUE(HostCF::WriteAddOnManagerPreferences(kDomain, {}, {"file://" + world.addOns}, false));
    Open();
    ASSERT_TRUE(Core::Legacy(Core::LegacyTool::Corvane).found);
    EXPECT_EQ(Text(), kHead + "Checking for updates…");
    EXPECT_EQ(Buttons(), std::vector<std::string>{"Refresh"});
}
