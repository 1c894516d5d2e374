// The download decision, the download script run for real (sh, curl, shasum,
// the ditto and stat stand-ins) against a local server, and the staged copy.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <thread>

#include "ReleasePublisher.h"
#include "UpdaterFixture.h"
#include "app/Host.h"
#include "core/Installer.h"
#include "core/MakerServer.h"
#include "core/Messages.h"
#include "core/ShellQuote.h"
#include "core/UpdateCheck.h"
#include "core/UpdateDownload.h"
#include "core/UpdateKeys.h"
#include "core/Updater.h"
#include "seams/ProgramPaths.h"
#include "seams/Spawn.h"
#include "seams/TestKeys.h"
#include "support/FifoWatch.h"
#include "support/LinkedAddOn.h"

using namespace kxvtest;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace Download = Core::UpdateDownload;

namespace {

class DownloadTest : public testing::Test {
protected:
    UpdaterWorld world;
    // Signs the manifests; SetUp puts its public half in the test key table, which is why the
    // suite accepts them.
    SigningKey key;
    HttpTestServer server;
    TempDir sources;
    Release release;

    void SetUp() override
    {
        MakeSuite(world.ownBundle, "1.2.0.0");
        MakeSuite(sources / "KESTRIX-Vantor.bundle", "1.2.0.0");
        release = Package(sources / "KESTRIX-Vantor.bundle", "1.3.0.0");
        WriteAt(world.support + "/servers.json",
                "{\"downloadServer\": \"http://127.0.0.1:" + std::to_string(server.Port()) + "\"}");
        // Has to happen before any boot: start-up already applies a cached answer, and that answer
        // is signed with this key.
        Seams::SetTestKeys(Core::UpdateKeys::kTestTable, {{"r1", key.PublicBase64()}});
    }

    void TearDown() override
    {
        // The hook is global. Without the reset, a test that fakes the start of scripts would keep
        // the next one from starting its own.
        Seams::SetSpawnHook({});
        // Holds after failed downloads as well as after an install: whatever happened, exactly one
        // suite is left to load.
        EXPECT_EQ(world.LoadableSuites(), 1);
    }

    // A signed answer cached a minute ago: start-up applies it without the network.
    void CachedAnswer(const std::string& manifest) { CacheSignedAnswer(world.support, manifest, key, server); }

    // The update check's answer delivered, then the idle pump until the script ends.
    static int CheckAndDownload()
    {
        // The answer arrives through a request to the event loop. Without one in 30 seconds the
        // result is 90, not a state of the download.
        if (!HostApp::WaitForEventLoopRequests(1, 30s))
            return 90;
        // Delivers the answer on this thread, and a newer release starts its script here. If none
        // starts, the loop below is skipped and the current state is returned at once.
        HostApp::TurnEventLoop();
        const auto until = std::chrono::steady_clock::now() + 60s;
        // The state moves on only through Poll, so sleeping alone would never see the script's
        // result. The deadline turns a script that hangs into a wrong state instead of a test that
        // hangs.
        while (Download::Current().state == Download::Downloading && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(100ms);
            Download::Poll();
        }
        return Download::Current().state;
    }

    // The script start-up began (the answer cached), driven by the idle pump
    // until it ends; one still running then is stopped.
    static int UntilTheScriptEnds()
    {
        const auto until = std::chrono::steady_clock::now() + 90s;
        while (Download::Current().state == Download::Downloading && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(100ms);
            Download::Poll();
        }
        if (Download::Current().state == Download::Downloading) {
            // The process id is read from the log line of the start: in "… (pid 4242)" the search
            // finds "(pid ", five characters are skipped, and stoi stops at the closing bracket.
            const std::string started = EventLogTexts("Download: ").at(0);
            // A negative id signals the whole process group, so programs the script is running,
            // such as curl, end with it.
            kill(-std::stoi(started.substr(started.rfind("(pid ") + 5)), SIGKILL);
        }
        return Download::Current().state;
    }

    std::size_t ZipRequests() const
    {
        // Kept in a local so that begin and end belong to the same list.
        const std::vector<HttpRequest> requests = server.Requests();
        // Compares the whole target, so requests for the manifest or for another version's zip do
        // not count.
        return static_cast<std::size_t>(std::count_if(requests.begin(), requests.end(), [this](const HttpRequest& r) {
            return r.target == kDownloadFolder + release.zipPath;
        }));
    }

    std::string Cache() const { return world.support + "/Updates/cache"; }

    // Lists hidden names too, so a leftover .download-lock or partial file makes a comparison
    // fail. A folder that does not exist gives an empty list, not an exception.
    std::vector<std::string> CacheEntries() const
    {
        std::vector<std::string> names;
        std::error_code ec;
        // The error code is looked at before each step, and a failed increment ends the loop with
        // the names found so far.
        for (fs::directory_iterator it(Cache(), ec), end; !ec && it != end; it.increment(ec))
            names.push_back(it->path().filename().string());
        // The order of a directory listing is unspecified; sorted names can be compared with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(DownloadTest, ANewerSignedReleaseIsDownloadedStagedCheckedAndInstalledAtQuit)
{
    Publish(server, release, 2, key);
    world.Boot();
    EXPECT_EQ(CheckAndDownload(), Download::Staged);
    EXPECT_EQ(Download::Current().version, "1.3.0.0");
    EXPECT_EQ(Download::Current().detail, "");
    EXPECT_FALSE(Download::OffersManualDownload());
    EXPECT_TRUE(Download::InstallsAtQuit());
    EXPECT_EQ(Download::StagedProblem(), "");
    const auto lines = EventLogTexts("Download: ");
    ASSERT_EQ(lines.size(), 2u);
    // Only the beginning is compared, because the process id that follows differs from run to run.
    EXPECT_EQ(lines[0].rfind("Download: 1.3.0.0 from " + server.Url(kDownloadFolder + release.zipPath) + " (pid ", 0),
              0u);
    EXPECT_EQ(lines[1], "Download: 1.3.0.0 staged and checked");
    // The first 15 characters are the outcome and the version with their separators (6 + 1 + 7 +
    // 1); the time after them varies. A result that was read is moved to this name, so the
    // original must be gone.
    EXPECT_EQ(ReadFile(world.updates + "/download-result.shown.txt").substr(0, 15), "staged|1.3.0.0|");
    EXPECT_FALSE(fs::exists(world.updates + "/download-result.txt"));
    // Only the release's zip stays in the cache: no partial file, no lock.
    EXPECT_EQ(CacheEntries(), std::vector<std::string>{"KESTRIX-Vantor-1.3.0.0-macOS.zip"});
    const std::string script = ReadFile(world.updates + "/download.sh");
    EXPECT_EQ(script.find("plans/"), std::string::npos);
    EXPECT_NE(script.find("\nPROTO=''\n"), std::string::npos);  // http: no protocol restriction

    // Considered again: nothing changes, no second script.
    Download::Consider();
    EXPECT_EQ(EventLogTexts("Download: ").size(), 2u);

    // The staged copy takes the installed one's place only here. The log line tells of the rename
    // and the plist shows that the new version really sits at the old path.
    HostApp::Quit();
    EXPECT_TRUE(Logged("Updater: installed 1.3.0.0 by rename at quit; 1.2.0.0 retired to " + world.retired +
                       "/KESTRIX-Vantor 1.2.0.0"));
    EXPECT_NE(ReadFile(world.ownBundle + "/Contents/Info.plist").find("1.3.0.0"), std::string::npos);
}

TEST_F(DownloadTest, WhatTheServerSendsWrongIsNeverStaged)
{
    // A change to the Release goes into the manifest before it is signed, while a change to the
    // HttpAnswer alters only what is sent. Either way the two disagree, and the reason tells which
    // check noticed.
    struct Case {
        const char* name;
        void (*spoil)(Release&, HttpAnswer&);
        std::string reason;
    };
    // The tampered zip has one bit flipped in its middle, so its size is still right and only the
    // checksum can give it away. The wrong size is made the other way round: the signed size grows
    // by one while the zip stays as it is.
    const Case cases[] = {
        {"a tampered zip", [](Release&, HttpAnswer& zip) { zip.body[zip.body.size() / 2] ^= 0x20; },
         "the zip does not match the signed manifest"},
        {"a wrong size", [](Release& r, HttpAnswer&) { r.zipSize += 1; }, "the zip has the wrong size"},
        // Far more than the signed size, said in advance or not.
        {"too long, and says so", [](Release&, HttpAnswer& zip) { zip.filler = 256u << 20; },
         "the zip has the wrong size"},
        {"too long, without saying",
         [](Release&, HttpAnswer& zip) {
             // 256 << 20 is 268,435,456 bytes, far beyond the signed size.
             zip.filler = 256u << 20;
             // No length is announced, so the excess shows only while the data is being read.
             zip.lengthless = true;
         },
         "the zip has the wrong size"},
        {"another executable", [](Release& r, HttpAnswer&) { r.binarySha256 = std::string(64, 'a'); },
         "the bundle does not match the signed manifest"},
        {"no zip on the server",
         [](Release&, HttpAnswer& zip) {
             zip.status = 404;
             zip.reason = "Not Found";
         },
         "the download failed (curl 22)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A matching zip left in the cache would be used without asking the server. The case with
        // another executable leaves just such a zip, and the 404 after it would then never be
        // seen.
        RemoveTree(world.support + "/Updates");
        fs::remove(world.support + "/update-check.json");  // each case asks the server
        // Spoiled as a copy, so that the next case starts from the intact release again.
        Release served = release;
        HttpAnswer zip;
        zip.body = release.zip;
        c.spoil(served, zip);
        Publish(server, served, 2, key);
        // Comes after Publish, which puts the intact zip at the same path; the other way round the
        // spoiled answer would be lost.
        server.Answer(kDownloadFolder + release.zipPath, zip);
        // The server counts over all cases, so each one looks at the difference.
        const std::uint64_t sentBefore = server.BodyBytesSent();
        // The session runs in a forked process and hands back only the function's return value.
        // Its download state is out of reach here, so the checks below go by the log and the
        // files.
        EXPECT_EQ(world.Session(CheckAndDownload, false), Download::Failed);
        // The script stops reading at the signed size.
        EXPECT_LT(server.BodyBytesSent() - sentBefore, (32u << 20));
        EXPECT_TRUE(Logged("Download: 1.3.0.0 failed: " + c.reason));
        EXPECT_FALSE(fs::exists(world.staged));
        // A zip is kept only when it matched the manifest; never a partial file or the lock.
        const bool zipMatched = c.reason == "the bundle does not match the signed manifest";
        EXPECT_EQ(CacheEntries(), zipMatched ? std::vector<std::string>{"KESTRIX-Vantor-1.3.0.0-macOS.zip"}
                                             : std::vector<std::string>{});
    }
}

TEST_F(DownloadTest, TheDecisionHoldsBackAndReadsResultsOnce)
{
    CachedAnswer(ManifestFor(release, 1));
    // The skipped version is the one the cached answer offers, which is why the boot below ends
    // held back instead of downloading.
    WriteAt(world.updates + "/skip.txt", "1.3.0.0\n");
    std::vector<std::vector<std::string>> started;
    // Stands in for starting the script: it records the command and returns a made-up process id.
    // The result lines further down are therefore written by the test itself.
    Seams::SetSpawnHook([&](const std::vector<std::string>& argv, bool) -> std::optional<int> {
        started.push_back(argv);
        return 4242;  // no script runs
    });
    world.Boot();
    EXPECT_EQ(Download::Current().state, Download::HeldBack);
    EXPECT_FALSE(Download::OffersManualDownload());

    // Results the script left: for another release, or malformed, are moved aside and ignored.
    const std::string result = world.updates + "/download-result.txt";
    // Lifts the hold, so that Consider decides anew and starts the release it held back.
    Core::Updater::SetSkip("");
    WriteAt(result, "");
    Download::Consider();
    EXPECT_EQ(started.size(), 1u);  // an empty result file is no result: the download starts
    EXPECT_EQ(Download::Current().state, Download::Downloading);
    EXPECT_FALSE(fs::exists(result));  // removed by the start
    const std::string script = ReadFile(world.updates + "/download.sh");
    EXPECT_NE(script.find("\nVERSION='1.3.0.0'\n"), std::string::npos);
    EXPECT_NE(script.find("\nSTAGED='" + world.staged + "'\n"), std::string::npos);

    // The script's "echo … >" makes the file before it writes the line: an
    // empty one is left for a later tick, not moved aside with the line to come.
    WriteAt(result, "");
    // Moves the host's clocks instead of sleeping, so that the next Poll is due.
    HostApp::MoveClocks(2s);
    Download::Poll();
    EXPECT_TRUE(fs::exists(result));
    EXPECT_FALSE(fs::exists(world.updates + "/download-result.shown.txt"));
    EXPECT_EQ(Download::Current().state, Download::Downloading);

    for (const char* line : {"staged|1.2.9.0|2026-03-01 18:00:05", "no separators"}) {
        WriteAt(result, std::string(line) + "\n");
        Download::Poll();
        HostApp::MoveClocks(2s);
        Download::Poll();
        EXPECT_TRUE(Logged(std::string("Download: ignored an old result: ") + line));
        // The ignored line is moved away whole, which keeps later polls from reading and logging
        // it again.
        EXPECT_EQ(ReadFile(world.updates + "/download-result.shown.txt"), std::string(line) + "\n");
        EXPECT_EQ(Download::Current().state, Download::Downloading);
    }
    // Three fields only: outcome, version and time. The reason that a failure carries before its
    // time is absent, so the detail becomes "unknown".
    WriteAt(result, "failed|1.3.0.0|2026-03-01 18:00:05\n");
    HostApp::MoveClocks(2s);
    Download::Poll();
    EXPECT_EQ(Download::Current().state, Download::Failed);
    EXPECT_EQ(Download::Current().detail, "unknown");
    // Unlike a release held back by choice, a failed one leaves the user with the manual way.
    EXPECT_TRUE(Download::OffersManualDownload());
}

TEST_F(DownloadTest, AResultIsReadBoundedAndLoggedQuoted)
{
    CachedAnswer(ManifestFor(release, 1));
    Seams::SetSpawnHook([](const std::vector<std::string>&, bool) -> std::optional<int> { return 4242; });
    world.Boot();
    ASSERT_EQ(Download::Current().state, Download::Downloading);
    const std::string result = world.updates + "/download-result.txt";
    // The UTF-8 bytes of the ellipsis character, which marks a text that was cut in the log.
    const std::string ellipsis = "\xE2\x80\xA6";

    // 64 MiB of separators with no line feed: the first few kilobytes are read.
    {
        // One mebibyte, written 64 times: 67,108,864 bytes without an end of line. A reader that
        // looked for the line feed would go through all of it.
        const std::string chunk(1 << 20, '|');
        std::FILE* file = std::fopen(result.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        for (int i = 0; i < 64; ++i)
            std::fwrite(chunk.data(), 1, chunk.size(), file);
        std::fclose(file);
    }
    // Measures real time on the steady clock. Moving the host's clocks by two seconds does not use
    // up the two seconds allowed below.
    const auto start = std::chrono::steady_clock::now();
    HostApp::MoveClocks(2s);
    Download::Poll();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_TRUE(Logged("Download: ignored an old result: " + std::string(200, '|') + ellipsis));
    // The file is moved as it is, at its full size; only the text that goes into the log is
    // shortened.
    EXPECT_EQ(fs::file_size(world.updates + "/download-result.shown.txt"), 64u << 20);

    // A failure's reason from the file forges no line and is cut.
    WriteAt(result, "failed|1.3.0.0|curl 22\r2099-01-01 00:00:00 [AC30] Download: forged\xC2\x85" +
                        std::string(300, 'r') + "|2026-03-01 18:00:05\n");
    HostApp::MoveClocks(2s);
    Download::Poll();
    EXPECT_EQ(Download::Current().state, Download::Failed);
    // The carriage return becomes one question mark, and so does the two-byte next-line control
    // character C2 85. Both could otherwise begin what looks like a new entry in the log.
    const std::string reason = "curl 22?2099-01-01 00:00:00 [AC30] Download: forged?" + std::string(300, 'r');
    // The text before the run of r's is 52 characters long, so 148 of the 300 r's are logged
    // before the ellipsis.
    EXPECT_TRUE(Logged("Download: 1.3.0.0 failed: " + reason.substr(0, 200) + ellipsis));
}

TEST_F(DownloadTest, AStagedCopyIsCheckedAgainstTheSignedManifest)
{
    CachedAnswer(ManifestFor(release, 1));
    // The release's own bundle, unpacked outside the Updates folder.
    WriteFile(sources / "release.zip", release.zip);
    // Runs the real unzip, before the hook further down replaces the starting of programs.
    ASSERT_EQ(Seams::SpawnAndWait({"/usr/bin/unzip", "-qq", sources / "release.zip", "-d", sources / "unzipped"}), 0);
    const std::string unpacked = sources / ("unzipped/" + release.bundlePath);
    const std::string payload = "/Contents/MacOS/KESTRIX-Vantor";
    struct Case {
        const char* name;
        // Puts the copy in place of what the script would have staged. Each case keeps the
        // release's own bytes, so it is the mark or the link that has to be refused, not a
        // checksum.
        std::function<void(const std::string& staged)> stage;
        std::string problem;
    };
    const Case cases[] = {
        {"a quarantine mark on its executable",
         [&](const std::string& staged) {
             // Links inside the bundle are copied as links, so the copy keeps the structure of the
             // release.
             fs::copy(unpacked, staged, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
             // Sets the attribute macOS uses for quarantine, on the executable alone. A failing
             // ASSERT leaves only this lambda; the test goes on and then fails on the missing
             // problem.
             ASSERT_EQ(setxattr((staged + payload).c_str(), "com.apple.quarantine", "0081;", 5, 0, 0), 0);
         },
         "the staged copy carries a quarantine mark"},
        // The release's very files, reached through a link.
        {"a link to the bundle", [&](const std::string& staged) { fs::create_directory_symlink(unpacked, staged); },
         "the staged copy is not a readable bundle"},
        {"its executable a link",
         [&](const std::string& staged) {
             fs::copy(unpacked, staged, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
             fs::remove(staged + payload);
             // The link leads to an executable with the right contents. A check that followed it
             // would find the expected checksum and accept a copy that depends on a file
             // elsewhere.
             fs::create_symlink(unpacked + payload, staged + payload);
         },
         "the staged copy is not a readable bundle"},
    };
    Seams::SetSpawnHook([](const std::vector<std::string>&, bool) -> std::optional<int> { return 4242; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(world.updates);
        c.stage(world.staged);
        // The line is there before the boot, as if the script had ended while no host was running.
        // Start-up reads it and checks the copy, so the copy must already be in place.
        WriteAt(world.updates + "/download-result.txt", "staged|1.3.0.0|2026-03-01 18:00:05\n");
        EXPECT_EQ(world.Session(
                      [&] {
                          // The state exists only in the session's process, so it is compared
                          // there and comes back as 0 or 1.
                          return Download::Current().state == Download::Failed &&
                                         Download::Current().detail == c.problem
                                     ? 0
                                     : 1;
                      },
                      false),
                  0);
        EXPECT_TRUE(Logged("Download: 1.3.0.0 staged, but " + c.problem + "; removed"));
        // Looks at the entry itself without following it, so a link left behind would count even
        // if its target were gone.
        EXPECT_FALSE(fs::exists(fs::symlink_status(world.staged)));
        EXPECT_TRUE(fs::exists(unpacked + payload));  // what a link led to stays untouched
    }
}

TEST_F(DownloadTest, AnUnsignedAnswerNeverStartsADownload)
{
    // A newer version known only from the unsigned manifest: a notice, nothing to fetch.
    WriteAt(world.support + "/update-check.json",
            "{\n  \"checkedAt\": " + std::to_string(std::time(nullptr)) + ",\n  \"manifestUrl\": \"" +
                Core::MakerServer::DownloadFolder() +
                "manifest.json\",\n  \"latest\": \"1.3.0.0\",\n  \"platformListed\": true\n}\n");
    std::vector<std::vector<std::string>> started;
    Seams::SetSpawnHook([&started](const std::vector<std::string>& argv, bool) -> std::optional<int> {
        started.push_back(argv);
        return 4242;
    });
    world.Boot();
    // Makes sure that a newer version is known and that the answer is unsigned. Without both,
    // NothingToDo below would prove nothing about signatures.
    ASSERT_TRUE(Core::UpdateCheck::UpdateAvailable());
    ASSERT_FALSE(Core::UpdateCheck::Current().isSigned);
    Download::Consider();
    EXPECT_EQ(Download::Current().state, Download::NothingToDo);
    // NothingToDo does not mean nothing to tell: the newer version can still be fetched by hand.
    EXPECT_TRUE(Download::OffersManualDownload());
    EXPECT_FALSE(fs::exists(world.updates + "/download.sh"));
    // Start-up may run other programs, so only commands that name download.sh count as a download.
    for (const std::vector<std::string>& argv : started)
        EXPECT_EQ(std::count(argv.begin(), argv.end(), world.updates + "/download.sh"), 0);
}

TEST_F(DownloadTest, ACopyThatCannotReplaceItselfOffersTheManualDownload)
{
    CachedAnswer(ManifestFor(release, 1));
    // The ordinary user has to be able to pass through the world's folder to reach what lies in
    // it.
    chmod(world.Path("").c_str(), 0755);
    GiveAway(std::getenv("HOME"));
    // Booted as root, whose start of the script fails here; then asked again as an ordinary user.
    Seams::SetSpawnHook([](const std::vector<std::string>&, bool) -> std::optional<int> { return -1; });
    // Consider is asked a second time because the decision depends on who is asking: the same
    // release that root tried to download is now refused for want of rights to the Add-Ons folder.
    EXPECT_EQ(world.UnprivilegedSession([] {
        Download::Consider();
        const Download::Status& s = Download::Current();
        // Returns 2 when the start as root was not tried and logged, which tells that apart from a
        // wrong state, returned as 1.
        if (!Logged("Download: could not start download.sh (0)"))
            return 2;
        return s.state == Download::CannotReplaceSelf && s.version == "1.3.0.0" &&
                       s.detail == "the Add-Ons folder needs an administrator" && Download::OffersManualDownload()
                   ? 0
                   : 1;
    }),
              0);
}

TEST_F(DownloadTest, AScriptNameHeldByAFifoOrLinkStartsNoDownloadAndHoldsNothingUp)
{
    CachedAnswer(ManifestFor(release, 1));
    int starts = 0;  // counted in the session's process
    // The count grows in the forked session's copy of the variable. The parent's stays at zero, so
    // the comparison has to be made inside the session.
    Seams::SetSpawnHook([&starts](const std::vector<std::string>&, bool) -> std::optional<int> {
        ++starts;
        return 4242;
    });
    TempDir outside;
    const std::string script = world.updates + "/download.sh";
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a link to a file");
        // Removes the entry itself from the round before, without following a link.
        fs::remove(script);
        fs::create_directories(world.updates);
        if (fifo) {
            // Opening a FIFO for writing normally blocks until someone reads from it. On the main
            // thread that would freeze the host.
            ASSERT_EQ(mkfifo(script.c_str(), 0600), 0);
        } else {
            // The target has contents of its own, so that writing through the link would show as a
            // changed file.
            WriteAt(outside / "download.sh", "kept\n");
            fs::create_symlink(outside / "download.sh", script);
        }
        // Start-up applies the cached answer and starts the script on the main thread.
        int status = -1;
        // The session must come back although nobody opens the FIFO for reading.
        EXPECT_TRUE(ReturnsWithoutAReader({script}, [&] {
            status = world.Session([&starts] {
                const Download::Status& s = Download::Current();
                return s.state == Download::Failed && s.detail == "the download could not start" && starts == 0 ? 0 : 1;
            });
        }));
        EXPECT_EQ(status, 0);
        // The planted entry must still be what it was: the start is given up, and the name is not
        // cleared to make room for the script.
        EXPECT_EQ(fs::is_fifo(fs::symlink_status(script)), fifo);
        EXPECT_EQ(fs::is_symlink(script), !fifo);
        if (!fifo) {
            EXPECT_EQ(ReadFile(outside / "download.sh"), "kept\n");
        }
    }
}

TEST_F(DownloadTest, TheScriptLosesALineWhoseFileIsAFifoOrLinkInsteadOfWaitingOrWritingThroughIt)
{
    Publish(server, release, 2, key);
    const std::string curlErrors = world.updates + "/download-curl.txt";
    const std::string result = world.updates + "/download-result.txt";
    TempDir outside;
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a link to no file yet");
        // Each time afresh: the check asks the server and the zip is fetched.
        fs::remove(world.support + "/update-check.json");
        // With the zip still cached curl would not run, and then nothing would plant the result
        // file.
        RemoveTree(Cache());
        RemoveTree(world.updates);
        fs::create_directories(world.updates);
        // curl's messages go to a file planted before the start; the result
        // file, which the start removes, is planted while curl runs.
        if (fifo) {
            ASSERT_EQ(mkfifo(curlErrors.c_str(), 0600), 0);
        } else {
            // The link's target does not exist. Writing through it would create a file in the
            // outside folder, which is checked to be empty at the end.
            fs::create_symlink(outside / "download-curl.txt", curlErrors);
        }
        const std::string plant =
            fifo ? "mkfifo " + Core::ShellQuote(result)
                 : "ln -s " + Core::ShellQuote(outside / "download-result.txt") + " " + Core::ShellQuote(result);
        WriteAt(sources / "curl", "#!/bin/sh\n" + plant + "\nexec " +
                                      Core::ShellQuote(Seams::ProgramPath(Seams::Program::Curl)) + " \"$@\"\n");
        fs::permissions(sources / "curl", fs::perms::owner_all);
        const std::string curl = Seams::ProgramPath(Seams::Program::Curl);
        Seams::SetProgramPath(Seams::Program::Curl, sources / "curl");
        int status = -1;
        EXPECT_TRUE(ReturnsWithoutAReader({curlErrors, result}, [&] {
            // The download itself works and the staged copy has no problem. With its result line
            // lost, though, the suite can only take the script for one that stopped.
            status = world.Session(
                [] {
                    // Staged, but its line lost: to the add-on the script ended without one.
                    return CheckAndDownload() == Download::Failed &&
                                   Download::Current().detail == "the download stopped" &&
                                   Download::StagedProblem().empty()
                               ? 0
                               : 1;
                },
                false);
        }));
        Seams::SetProgramPath(Seams::Program::Curl, curl);
        EXPECT_EQ(status, 0);
        for (const std::string& path : {curlErrors, result}) {
            EXPECT_EQ(fs::is_fifo(fs::symlink_status(path)), fifo) << path;
            EXPECT_EQ(fs::is_symlink(path), !fifo) << path;
        }
        EXPECT_TRUE(fs::is_empty(outside.Path()));
        // The script must not leave helper files either, named after the two targets with a
        // further suffix.
        for (const auto& entry : fs::directory_iterator(world.updates)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name.rfind("download-curl.txt.", 0) != 0 && name.rfind("download-result.txt.", 0) != 0) << name;
        }
    }
}

TEST_F(DownloadTest, TheScriptRemovesOnlyTheLockItMade)
{
    Publish(server, release, 2, key);
    // Another Archicad's script takes the lock while this one unpacks a zip
    // whose bundle then fails its check.
    const std::string cache = world.support + "/Updates/cache";
    // Makes the lock at the moment of unpacking and then becomes the real ditto. If the script
    // still held its own lock then, or removed the lock at its end without knowing whose it is, no
    // lock would be left for the check below.
    WriteAt(sources / "ditto", "#!/bin/sh\nmkdir \"" + cache + "/.download-lock\"\nexec '" +
                                   Seams::ProgramPath(Seams::Program::Ditto) + "' \"$@\"\n");
    fs::permissions(sources / "ditto", fs::perms::owner_all);
    Seams::SetProgramPath(Seams::Program::Ditto, sources / "ditto");
    Release served = release;
    // The zip itself stays valid, so the script gets as far as unpacking and then ends through a
    // failure, with its clean-up still to come.
    served.binarySha256 = std::string(64, 'b');
    Publish(server, served, 2, key);
    world.Boot();
    EXPECT_EQ(CheckAndDownload(), Download::Failed);
    EXPECT_EQ(Download::Current().detail, "the bundle does not match the signed manifest");
    EXPECT_TRUE(fs::is_directory(cache + "/.download-lock"));
    EXPECT_FALSE(fs::exists(world.staged));
}

TEST_F(DownloadTest, AScriptThatDiesWithoutALineIsReportedStopped)
{
    Publish(server, release, 2, key);
    HttpAnswer stalling;
    stalling.body = release.zip;
    // Keeps curl waiting for the zip, so that the script is still at work when it is killed and
    // has written no result.
    stalling.delay = 20s;
    server.Answer(kDownloadFolder + release.zipPath, stalling);
    world.Boot();
    ASSERT_TRUE(HostApp::WaitForEventLoopRequests(1, 30s));
    HostApp::TurnEventLoop();
    ASSERT_EQ(Download::Current().state, Download::Downloading);
    const std::string started = EventLogTexts("Download: ").at(0);
    // Taken from the log line of the start: the digits after "(pid ", up to the closing bracket.
    const pid_t pid = std::stoi(started.substr(started.rfind("(pid ") + 5));
    kill(-pid, SIGKILL);  // the script leads a session of its own
    // The end of the process is noticed by Poll, so the test keeps polling, for 20 seconds at
    // most.
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (Download::Current().state == Download::Downloading && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(100ms);
        Download::Poll();
    }
    EXPECT_EQ(Download::Current().state, Download::Failed);
    EXPECT_EQ(Download::Current().detail, "the download stopped");
    // The 9 is the number of SIGKILL, the signal that ended the script.
    EXPECT_TRUE(Logged("Download: download.sh ended without a result (9)"));
}

// A download that ends after FreeData, and checks or installs asked for then,
// reach none of the callbacks the suite gave its services: the palette they
// lead to is gone by then.
TEST_F(DownloadTest, NothingReachesTheSuiteAfterFreeData)
{
    CachedAnswer(ManifestFor(release, 1));
    Seams::SetSpawnHook([](const std::vector<std::string>&, bool) -> std::optional<int> { return 4242; });
    world.Boot();
    ASSERT_EQ(Download::Current().state, Download::Downloading);
    int calls = 0;
    const auto count = [&calls] { ++calls; };
    // Set after the boot, so that the counter takes the place of the callbacks the suite set for
    // itself.
    Core::UpdateCheck::SetOnChange(count);
    Download::SetOnChange(count);
    Core::Installer::SetOnChange(count);
    Core::Messages::SetOnChange(count);
    Core::Installer::UpdateAll();
    // One call while the suite is loaded shows that the counter is really connected; otherwise the
    // zero at the end would mean nothing.
    ASSERT_EQ(calls, 1);

    // Cleared before Quit, so that calls made while the suite shuts down count as well.
    calls = 0;
    HostApp::Quit();
    WriteAt(world.updates + "/download-result.txt", "failed|1.3.0.0|2026-03-01 18:00:05\n");
    HostApp::MoveClocks(2s);
    Download::Poll();  // the load has ended: its download is no longer followed
    EXPECT_EQ(Download::Current().state, Download::NothingToDo);
    // The services still work and change their states after the end, as the checks between these
    // calls show. Zero calls therefore means that the callbacks were dropped, not that nothing
    // happened.
    Core::UpdateCheck::CheckNow("late");
    EXPECT_EQ(Core::UpdateCheck::Current().state, Core::UpdateCheck::kChecking);
    Core::Messages::CheckNow("late");
    EXPECT_EQ(Core::Messages::Current().state, 1);
    Core::Installer::UpdateAll();
    EXPECT_EQ(Core::Installer::Current().state, 3);
    EXPECT_EQ(calls, 0);
}

TEST_F(DownloadTest, AZipInTheCacheIsUsedWithoutTheNetwork)
{
    Publish(server, release, 2, key);
    std::string damaged = release.zip;
    // One bit differs and the size is the same, so only the checksum can tell the damaged zip from
    // the right one.
    damaged[damaged.size() / 2] ^= 0x20;
    struct Case {
        const char* name;
        std::string cached;  // the zip of the release's name in the cache
        std::size_t requests;
    };
    // The intact zip needs no request. The damaged one is refused and fetched again, with one
    // request.
    const Case cases[] = {{"the release's zip", release.zip, 0}, {"a damaged zip of that name", damaged, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveTree(world.support + "/Updates");
        WriteAt(Cache() + "/KESTRIX-Vantor-1.3.0.0-macOS.zip", c.cached);
        // Must be gone at the end: a successful download leaves only its own release's zip in the
        // cache.
        WriteAt(Cache() + "/KESTRIX-Vantor-1.1.0.0-macOS.zip", "an older release's zip");
        CachedAnswer(ManifestFor(release, 1));
        // The server is shared by both cases and counts on, so only the difference belongs to this
        // one.
        const std::size_t before = ZipRequests();
        // The cached answer starts the script during the boot, so there is no event loop request
        // to wait for.
        EXPECT_EQ(world.Session(UntilTheScriptEnds, false), Download::Staged);
        EXPECT_EQ(EventLogTexts("Download: ").back(), "Download: 1.3.0.0 staged and checked");
        EXPECT_EQ(ZipRequests() - before, c.requests);
        // curl never ran when the cache served.
        EXPECT_EQ(fs::exists(world.updates + "/download-curl.txt"), c.requests > 0);
        EXPECT_EQ(CacheEntries(), std::vector<std::string>{"KESTRIX-Vantor-1.3.0.0-macOS.zip"});
        // In the second case this shows that the fetched zip replaced the damaged one under the
        // same name.
        EXPECT_EQ(ReadFile(Cache() + "/KESTRIX-Vantor-1.3.0.0-macOS.zip"), release.zip);
        EXPECT_NE(ReadFile(world.staged + "/Contents/Info.plist").find("1.3.0.0"), std::string::npos);
    }
}

TEST_F(DownloadTest, AnotherDownloadsLockIsWaitedForAndALeftOneTakenOver)
{
    Publish(server, release, 2, key);
    const std::string lock = Cache() + "/.download-lock";
    struct Case {
        const char* name;
        long age;    // of the lock, in seconds
        bool waits;  // the other download lets go of it after a few seconds
    };
    // The two ages lie on either side of the limit: at 960 seconds the lock counts as abandoned
    // and is taken over, at 840 seconds it still belongs to someone and is waited for.
    const Case cases[] = {{"a lock left 16 minutes ago", 16 * 60, false},
                          {"a lock taken 14 minutes ago", 14 * 60, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveTree(world.support + "/Updates");
        fs::create_directories(lock);
        SetAge(lock, c.age);
        CachedAnswer(ManifestFor(release, 1));
        // One flag holds what the other thread saw of the wait, the other says that the thread is
        // running. Both are shared between threads, hence atomic.
        std::atomic<bool> waiting{false}, watching{false};
        const std::size_t fetched = ZipRequests();
        // The other download is a thread of this process, which forks the
        // session: until the script appears it waits without allocating, so
        // that the fork never copies an allocator lock it holds.
        const std::string script = world.updates + "/download.sh";
        std::thread other;
        if (c.waits) {
            other = std::thread([&] {
                // Tells the main thread that this one has started and is about to enter its quiet
                // loop; only then may the session be forked.
                watching = true;
                const auto until = std::chrono::steady_clock::now() + 20s;
                while (access(script.c_str(), F_OK) != 0) {
                    // If the script never appears, the thread ends with the waiting flag still
                    // false, and the check after the session fails instead of hanging.
                    if (std::chrono::steady_clock::now() > until)
                        return;
                    // 50,000,000 nanoseconds, a twentieth of a second between two looks.
                    const timespec pause{0, 50'000'000};
                    nanosleep(&pause, nullptr);
                }
                // Gives the script time to meet the lock and to do something wrong, if it is going
                // to.
                std::this_thread::sleep_for(3s);
                // Still held, and this script has neither fetched nor given up.
                waiting = fs::is_directory(lock) && ZipRequests() == fetched &&
                          !fs::exists(world.updates + "/download-result.txt");
                // Lets go of the lock, after which the script can fetch and stage the release.
                fs::remove(lock);
            });
            // Holds back the fork below until the thread has finished starting up.
            while (!watching)
                std::this_thread::yield();
        }
        EXPECT_EQ(world.Session(UntilTheScriptEnds, false), Download::Staged);
        // The thread uses variables of this round, so it has to end before they do.
        if (other.joinable())
            other.join();
        // For the abandoned lock no thread was started, and the flag must have stayed false.
        EXPECT_EQ(waiting, c.waits);
        EXPECT_EQ(CacheEntries(), std::vector<std::string>{"KESTRIX-Vantor-1.3.0.0-macOS.zip"});
    }
}

TEST_F(DownloadTest, AnotherAnswerWhileTheScriptRunsStartsNoSecondOne)
{
    CachedAnswer(ManifestFor(release, 1));
    int started = 0;
    Seams::SetSpawnHook([&started](const std::vector<std::string>&, bool) -> std::optional<int> {
        ++started;
        return 4242;  // no script runs
    });
    world.Boot();
    ASSERT_EQ(Download::Current().state, Download::Downloading);
    ASSERT_EQ(started, 1);
    int changes = 0;
    // Set once the download is running, so that the change at its start is not counted.
    Download::SetOnChange([&changes] { ++changes; });
    // Asking again for the release already being fetched changes nothing, so there is neither a
    // second start nor a call to the callback.
    Download::Consider();
    EXPECT_EQ(started, 1);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(Download::Current().state, Download::Downloading);

    // The script's line: one change, told once.
    WriteAt(world.updates + "/download-result.txt", "failed|1.3.0.0|the zip has the wrong size|2026-03-01 18:00:05\n");
    HostApp::MoveClocks(2s);
    Download::Poll();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Download::Current().detail, "the zip has the wrong size");
    // The result was moved away when it was read, so another poll that is due finds nothing new to
    // report.
    HostApp::MoveClocks(2s);
    Download::Poll();
    EXPECT_EQ(changes, 1);

    // The next answer offers nothing newer: the failure is no longer what Home tells.
    Release same = release;
    // The same version as the installed one, with paths to match: a valid signed answer that
    // offers nothing newer.
    same.version = "1.2.0.0";
    same.zipPath = "releases/1.2.0.0/KESTRIX-Vantor-1.2.0.0-macOS.zip";
    same.bundlePath = "KESTRIX-Vantor-1.2.0.0-macOS/Archicad 30/KESTRIX-Vantor.bundle";
    Publish(server, same, 2, key);
    Core::UpdateCheck::CheckNow("Refresh");
    ASSERT_TRUE(HostApp::WaitForEventLoopRequests(1, 30s));
    HostApp::TurnEventLoop();
    ASSERT_TRUE(Core::UpdateCheck::Current().isSigned);
    EXPECT_EQ(Core::UpdateCheck::Current().latest, "1.2.0.0");
    // A new decision replaces the failure of the earlier one, and does so without starting a
    // script.
    EXPECT_EQ(Download::Current().state, Download::NothingToDo);
    EXPECT_EQ(started, 1);
}

TEST_F(DownloadTest, OnlyASignedNewerReleaseIsFetched)
{
    struct Case {
        const char* name;
        std::string latest;
        // Written into the manifest as JSON, so it includes the brackets.
        std::string withdrawn;
    };
    const Case cases[] = {
        {"the running version is the newest", "1.2.0.0", "[]"},
        {"the newest was withdrawn", "1.3.0.0", "[\"1.3.0.0\"]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Release offered = release;
        offered.version = c.latest;
        offered.zipPath = "releases/" + c.latest + "/KESTRIX-Vantor-" + c.latest + "-macOS.zip";
        offered.bundlePath = "KESTRIX-Vantor-" + c.latest + "-macOS/Archicad 30/KESTRIX-Vantor.bundle";
        std::string manifest = ManifestFor(offered, 1);
        // Replaces the 15 characters of the empty list, counted from the opening quote of the
        // name. This has to happen before CachedAnswer signs the text, as a later change would
        // break the signature.
        manifest.replace(manifest.find("\"withdrawn\": []"), 15, "\"withdrawn\": " + c.withdrawn);
        CachedAnswer(manifest);
        EXPECT_EQ(world.Session(
                      [] {
                          // The answer must count as signed, so that the refusal comes from the
                          // version or the withdrawal and not from a bad signature.
                          return Core::UpdateCheck::Current().isSigned &&
                                         Download::Current().state == Download::NothingToDo
                                     ? 0
                                     : 1;
                      },
                      false),
                  0);
        EXPECT_FALSE(fs::exists(world.updates + "/download.sh"));
        // The decision leaves no line in the log either, since no download was begun.
        EXPECT_TRUE(EventLogTexts("Download: ").empty());
    }
}

}  // namespace
