// The update road with real processes: the built vantor-host and bundle in a
// temporary application folder, the newer release the build makes beside it
// (the same code with the compiled version 1.3.0.0) signed with a key made for
// the test and served from 127.0.0.1, the download script (sh, curl, shasum,
// the ditto and stat stand-ins) and the swap at quit; then Go Back from the
// Home page. Each attack ends with exactly one loadable suite in the Add-Ons
// folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

#include "ReleasePublisher.h"
#include "UpdaterFixture.h"
#include "app/UpdateRoadSession.h"
#include "seams/Spawn.h"

using namespace kxvtest;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const std::string kBuiltBundle = KXV_BINARY_DIR "/Add-Ons/KESTRIX-Vantor.bundle";
const std::string kNextBundle = KXV_BINARY_DIR "/Release-1.3.0.0/KESTRIX-Vantor.bundle";

// One computer: a home folder and an Archicad with the built suite 1.2.0.0.
class Road {
public:
    explicit Road(const SigningKey& key) : world_(InHome(home_, app_.Path()))
    {
        fs::copy_file(KXV_BINARY_DIR "/vantor-host", app_ / "vantor-host");
        fs::copy(kBuiltBundle, world_.ownBundle, fs::copy_options::recursive);
        keys_ = "r1:" + key.PublicBase64();
    }

    // The swap helpers its sessions started end before its folders go: a
    // test leaves none running.
    ~Road()
    {
        const std::string log = Log();
        const std::string started = "] Updater: helper started (pid ";
        for (auto at = log.find(started); at != std::string::npos; at = log.find(started, at + 1)) {
            const pid_t helper = std::stoi(log.substr(at + started.size()));
            if (!HelperEnds(helper, 60s)) {
                ADD_FAILURE() << "the swap helper " << helper << " still runs";
                kill(-helper, SIGKILL);
            }
        }
    }

    UpdaterWorld& World() { return world_; }
    std::string Home() const { return home_.Path(); }
    std::string Support() const { return home_.Path() + "/Library/Application Support/KESTRIX/KESTRIX Vantor"; }
    std::string Updates() const { return Support() + "/Updates/Archicad 30"; }

    void UseServer(const HttpTestServer& server)
    {
        servers_ = "{\"downloadServer\": \"http://127.0.0.1:" + std::to_string(server.Port()) + "\"}";
        WriteAt(Support() + "/servers.json", servers_);
    }

    // One Archicad session of vantor-host (only the steps that begin with
    // `step`, when given); its printed output.
    std::string Run(bool mustLoad = true, const std::string& step = std::string())
    {
        Restore();
        const std::string out = app_ / ("run" + std::to_string(++runs_) + ".txt");
        std::vector<std::string> argv = {"/bin/sh", "-c",       kLine, "sh", Home(), keys_, app_ / "vantor-host",
                                         out,       tmp_.Path()};
        if (!step.empty())
            argv.insert(argv.end(), {"--step", step});
        const int status = Seams::SpawnAndWait(argv);
        const std::string printed = ReadFile(out);
        if (mustLoad) {
            EXPECT_EQ(status, 0) << printed;
        }
        return printed;
    }
    int Count(const std::string& text) const
    {
        const std::string log = Log();
        int n = 0;
        for (auto at = log.find("] " + text); at != std::string::npos; at = log.find("] " + text, at + 1))
            ++n;
        return n;
    }
    // A session started in a session of its own, not waited for.
    pid_t StartRun()
    {
        Restore();
        const std::string out = app_ / ("run" + std::to_string(++runs_) + ".txt");
        return Seams::SpawnDetached(
            {"/bin/sh", "-c", kLine, "sh", Home(), keys_, app_ / "vantor-host", out, tmp_.Path()});
    }

    std::string Log() const { return ReadFile(Support() + "/events.log"); }
    bool Logged(const std::string& text) const { return Log().find("] " + text) != std::string::npos; }
    bool WaitForLogged(const std::string& text, std::chrono::seconds timeout = 30s) const
    {
        for (const auto until = std::chrono::steady_clock::now() + timeout; !Logged(text);) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(100ms);
        }
        return true;
    }
    // The download script's line, wherever the add-on has put it by now.
    std::string WaitForResult(std::chrono::seconds timeout = 60s) const
    {
        const std::string fresh = Updates() + "/download-result.txt";
        const std::string shown = Updates() + "/download-result.shown.txt";
        for (const auto until = std::chrono::steady_clock::now() + timeout; std::chrono::steady_clock::now() < until;
             std::this_thread::sleep_for(100ms)) {
            for (const std::string& path : {fresh, shown}) {
                const std::string line = ReadFile(path);
                if (!line.empty())
                    return line;
            }
        }
        return std::string();
    }
    std::string InstalledVersion() const
    {
        const std::string plist = ReadFile(world_.ownBundle + "/Contents/Info.plist");
        const auto at = plist.find("<string>", plist.find("CFBundleShortVersionString"));
        return at == std::string::npos ? std::string() : plist.substr(at + 8, plist.find('<', at + 8) - at - 8);
    }

private:
    // Whether the helper `pid` (a session of its own) has ended within the
    // time: no process of that id runs a swap helper any more (an ended one
    // not yet reaped shows no command line).
    static bool HelperEnds(pid_t pid, std::chrono::seconds timeout)
    {
        const std::string commandLine = "/proc/" + std::to_string(pid) + "/cmdline";
        for (const auto until = std::chrono::steady_clock::now() + timeout;; std::this_thread::sleep_for(50ms)) {
            if (ReadFile(commandLine).find("swap-helper.sh") == std::string::npos)
                return true;
            if (std::chrono::steady_clock::now() > until)
                return false;
        }
    }

    // vantor-host's session shows the feed from a server of its own and
    // leaves that in the setting: each start gets this road's server again.
    void Restore() const
    {
        if (!servers_.empty())
            WriteAt(Support() + "/servers.json", servers_);
    }

    // This process works in the road's home too (a Go Back is pressed here).
    static std::string InHome(const TempDir& home, const std::string& path)
    {
        setenv("HOME", home.Path().c_str(), 1);
        return path;
    }

    // The host's temporary files go to the road's own folder, so that what a
    // killed host could not remove goes with the road.
    static constexpr const char* kLine =
        "home=$1 keys=$2 host=$3 out=$4 tmp=$5; shift 5; HOME=\"$home\" TMPDIR=\"$tmp\" "
        "KXV_TEST_RELEASE_KEYS=\"$keys\" exec \"$host\" \"$@\" > \"$out\" 2>&1";
    TempDir tmp_;
    TempDir home_;
    TempDir app_;
    UpdaterWorld world_;
    std::string keys_;
    std::string servers_;
    int runs_ = 0;
};

class UpdateRoad : public testing::Test {
protected:
    SigningKey key;
    HttpTestServer server;
    Release next = Package(kNextBundle, "1.3.0.0");
};

// The lines a start of vantor-host printed that begin with `prefix`.
std::vector<std::string> Printed(const std::string& printed, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream in(printed);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(prefix))
            lines.push_back(line.substr(prefix.size()));
    return lines;
}

TEST_F(UpdateRoad, DownloadSwapAtQuitNextStartAndGoBack)
{
    Road road(key);
    road.UseServer(server);
    Publish(server, next, 2, key);

    const std::string first = road.Run(true, HostApp::kRoadHomeStep);
    EXPECT_NE(first.find("loaded KESTRIX Vantor 1.2.0.0"), std::string::npos) << first;
    EXPECT_TRUE(road.Logged("Updates: signed manifest (sequence 2): newer version available (latest 1.3.0.0); "
                            "running 1.2.0.0"));
    EXPECT_TRUE(road.Logged("Download: 1.3.0.0 from " + server.Url(kDownloadFolder + next.zipPath) + " (pid "));
    // The script outlives the session that started it.
    EXPECT_EQ(road.WaitForResult().substr(0, 15), "staged|1.3.0.0|");

    // The copy is installed at the first quit that finds it staged and checked:
    // the first start's, when the script was quicker than that session, or this one's.
    road.Run(true, HostApp::kRoadHomeStep);
    EXPECT_TRUE(road.Logged("Updater: installed 1.3.0.0 by rename at quit; 1.2.0.0 retired to " + road.World().retired +
                            "/KESTRIX-Vantor 1.2.0.0"));
    EXPECT_EQ(road.InstalledVersion(), "1.3.0.0");

    // 1.3.0.0 runs, finds nothing newer and goes back from its Home page.
    const std::string third = road.Run(true, "update road");
    EXPECT_NE(third.find("loaded KESTRIX Vantor 1.3.0.0 (type 2), RegisterInterface 0, Initialize 0; bundle version "
                         "1.3.0.0\n"),
              std::string::npos)
        << third;
    EXPECT_TRUE(road.Logged("Updater: last swap rename|1.2.0.0|1.3.0.0|"));
    EXPECT_TRUE(road.Logged("Updater: running 1.3.0.0 from " + road.World().ownBundle));
    EXPECT_NE(road.Log().find("; can go back to 1.2.0.0"), std::string::npos);
    // Its check reads the answer the first start cached.
    EXPECT_NE(road.Log().find(": up to date (latest 1.3.0.0), signed\n"), std::string::npos) << road.Log();
    const std::vector<std::string> home = Printed(third, "vantor-host: Home: ");
    ASSERT_FALSE(home.empty()) << third;
    EXPECT_EQ(home[0], "KESTRIX Vantor 1.3.0.0 · Archicad 30");
    EXPECT_EQ(Printed(third, "vantor-host: Home buttons: "),
              (std::vector<std::string>{"Go Back to 1.2.0.0 | Refresh", "Cancel Go Back | Refresh"}));
    EXPECT_EQ(road.Count("Download: 1.3.0.0 from "), 1) << road.Log();
    EXPECT_EQ(road.InstalledVersion(), "1.2.0.0");
    EXPECT_EQ(road.World().LoadableSuites(), 1);

    const std::string fourth = road.Run(true, HostApp::kRoadHomeStep);
    EXPECT_NE(fourth.find("loaded KESTRIX Vantor 1.2.0.0 (type 2), RegisterInterface 0, Initialize 0; bundle version "
                          "1.2.0.0\n"),
              std::string::npos)
        << fourth;
    EXPECT_TRUE(road.Logged("Updater: last swap rename|1.3.0.0|1.2.0.0|"));
    const std::string log = road.Log();
    const auto running = log.find("] Updater: running 1.2.0.0 from " + road.World().ownBundle + "; ",
                                  log.find("Updater: last swap rename|1.3.0.0|1.2.0.0|"));
    ASSERT_NE(running, std::string::npos) << log;
    EXPECT_NE(log.substr(running, log.find('\n', running) - running).find("; Don't Install up to 1.3.0.0"),
              std::string::npos);
    // Don't Install keeps 1.3.0.0 from coming back by itself.
    EXPECT_EQ(road.Count("Download: 1.3.0.0 from "), 1) << log;
    EXPECT_EQ(road.InstalledVersion(), "1.2.0.0");
    EXPECT_EQ(road.World().LoadableSuites(), 1);
}

TEST_F(UpdateRoad, AttacksOnTheDownloadChangeNothing)
{
    SigningKey stranger;
    struct Case {
        const char* name;
        std::function<void(HttpTestServer&)> publish;
        std::string logged;
        bool downloads;
    };
    const Case cases[] = {
        {"a tampered zip",
         [&](HttpTestServer& s) {
             Publish(s, next, 2, key);
             HttpAnswer zip;
             zip.body = next.zip;
             zip.body[zip.body.size() / 3] ^= 0x01;
             s.Answer(kDownloadFolder + next.zipPath, zip);
         },
         "Download: 1.3.0.0 failed: the zip does not match the signed manifest", true},
        {"a wrong size",
         [&](HttpTestServer& s) {
             Release r = next;
             r.zipSize -= 1;
             Publish(s, r, 2, key);
         },
         "Download: 1.3.0.0 failed: the zip has the wrong size", true},
        {"a manifest signed by an unknown key", [&](HttpTestServer& s) { Publish(s, next, 2, stranger); },
         "Updates: update.json the signature does not match (key r1); manifest.json, unsigned (notice only): newer "
         "version available (latest 1.3.0.0); running 1.2.0.0",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpTestServer s;
        Road road(key);
        road.UseServer(s);
        c.publish(s);
        road.Run();
        if (c.downloads) {
            EXPECT_EQ(road.WaitForResult().substr(0, 15), "failed|1.3.0.0|");
        }
        road.Run();
        EXPECT_TRUE(road.Logged(c.logged)) << road.Log();
        EXPECT_EQ(road.Logged("Download: 1.3.0.0 from "), c.downloads);
        EXPECT_EQ(road.InstalledVersion(), "1.2.0.0");
        EXPECT_FALSE(fs::exists(road.Updates() + "/KESTRIX-Vantor.bundle"));
        EXPECT_EQ(road.World().LoadableSuites(), 1);
    }
}

TEST_F(UpdateRoad, AnOlderSequenceIsRefused)
{
    Road road(key);
    road.UseServer(server);
    Publish(server, Package(kBuiltBundle, "1.2.0.0"), 5, key);
    road.Run();
    EXPECT_TRUE(road.Logged("Updates: signed manifest (sequence 5): up to date (latest 1.2.0.0); running 1.2.0.0"));
    // A day later the server offers a newer release under an older sequence.
    const std::string cache = road.Support() + "/update-check.json";
    std::string text = ReadFile(cache);
    const auto at = text.find("\"checkedAt\": ") + 13;
    text.replace(at, text.find(',', at) - at, std::to_string(std::time(nullptr) - 90000));
    WriteFile(cache, text);
    Publish(server, next, 3, key);
    road.Run();
    EXPECT_TRUE(road.Logged("Updates: update.json an older manifest (sequence 3, already seen 5); manifest.json, "
                            "unsigned (notice only): newer version available (latest 1.3.0.0); running 1.2.0.0"));
    EXPECT_FALSE(road.Logged("Download: "));
    EXPECT_EQ(road.World().LoadableSuites(), 1);
}

TEST_F(UpdateRoad, AStallingServerHoldsUpNeitherQuitNorTheSuite)
{
    Road road(key);
    road.UseServer(server);
    Publish(server, next, 2, key);
    HttpAnswer stalling;
    stalling.body = next.zip;
    stalling.delay = 600s;  // ends when the server does
    server.Answer(kDownloadFolder + next.zipPath, stalling);
    const auto started = std::chrono::steady_clock::now();
    road.Run();
    // Well short of the stall, with room for a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 300s);
    const std::string log = road.Log();
    const auto at = log.find("(pid ", log.find("Download: 1.3.0.0 from "));
    ASSERT_NE(at, std::string::npos) << log;
    const pid_t script = std::stoi(log.substr(at + 5));
    EXPECT_EQ(kill(script, 0), 0);  // still waiting for the server, after Archicad has gone
    kill(-script, SIGKILL);
    EXPECT_EQ(road.InstalledVersion(), "1.2.0.0");
    EXPECT_EQ(road.World().LoadableSuites(), 1);
}

TEST_F(UpdateRoad, TheDownloadOutlivesAKilledHost)
{
    Road road(key);
    road.UseServer(server);
    Publish(server, next, 2, key);
    HttpAnswer slow;
    slow.body = next.zip;
    slow.delay = 3s;
    server.Answer(kDownloadFolder + next.zipPath, slow);
    const pid_t host = road.StartRun();
    ASSERT_GT(host, 0);
    ASSERT_TRUE(road.WaitForLogged("Download: 1.3.0.0 from "));
    kill(host, SIGKILL);
    waitpid(host, nullptr, 0);
    EXPECT_EQ(road.WaitForResult().substr(0, 15), "staged|1.3.0.0|");
    road.Run();
    EXPECT_EQ(road.InstalledVersion(), "1.3.0.0");
    EXPECT_EQ(road.World().LoadableSuites(), 1);
}

TEST_F(UpdateRoad, ASecondArchicadDuringTheSwapScript)
{
    TempDir shm("/dev/shm");
    Road road(key);
    road.UseServer(server);
    Publish(server, next, 2, key);
    // The staged copy waits on another device, so the swap falls to the script.
    fs::create_directories(fs::path(road.Updates()).parent_path());
    fs::create_directory_symlink(shm.Path(), road.Updates());
    road.Run();
    EXPECT_EQ(road.WaitForResult().substr(0, 15), "staged|1.3.0.0|");
    if (!road.Logged("Updater: moving the new copy in failed"))
        road.Run();
    EXPECT_TRUE(road.Logged("Updater: moving the new copy in failed (Invalid cross-device link); old copy put back; "
                            "the helper tries"));
    // Archicad starts again while the script waits for the last one to end and moves.
    // It may find the suite moved out for a moment (there is no other lock
    // between two Archicads); what counts is where the script leaves it.
    road.Run(false);
    ASSERT_TRUE(WaitForFile(road.Updates() + "/last-swap.txt", 30s) ||
                fs::exists(road.Updates() + "/last-swap.shown.txt"));
    // What the helpers and both sessions did, should the line not come.
    EXPECT_TRUE(road.WaitForLogged("Helper: installed 1.3.0.0, 1.2.0.0 retired"))
        << road.Log() << "last-swap.txt: " << ReadFile(road.Updates() + "/last-swap.txt")
        << "\nlast-swap.shown.txt: " << ReadFile(road.Updates() + "/last-swap.shown.txt");
    EXPECT_EQ(road.InstalledVersion(), "1.3.0.0");
    EXPECT_EQ(road.World().LoadableSuites(), 1);
}

}  // namespace
