/*
 * Runs the update check against a local HTTP server and judges it by its status, its change calls,
 * its event log lines and its cache file. A test sets the answers for update.json (the signed
 * envelope) and manifest.json (the plain fallback), or writes a cache file, then begins with
 * Start, which looks at the cache first, or CheckNow, which goes to the server. The fetch runs on
 * the worker, and nothing is settled until Deliver turns the main thread's event loop. A good
 * envelope gives a full manifest, the fallback only a notice, and a failure keeps the answer held
 * before.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include <rapidjson/document.h>

#include "ReleaseSigner.h"
#include "app/Host.h"
#include "core/Settings.h"
#include "core/UpdateCheck.h"
#include "core/UpdateKeys.h"
#include "core/UpdateManifest.h"
#include "core/Worker.h"
#include "seams/Clock.h"
#include "seams/TestKeys.h"
#include "support/HttpTestServer.h"
#include "support/LinkedAddOn.h"

using namespace std::chrono_literals;

namespace {

namespace Check = Core::UpdateCheck;

const std::string kFolder = "/download/vantor/";
// Hex texts of the length a SHA-256 has. No test here fetches a zip, so they need not match any
// bytes.
const std::string kZipSha(64, 'c');
const std::string kBinarySha(64, 'd');

std::string Manifest(int sequence, const std::string& latest = "1.3.0.0")
{
    return "{\"schema\": 1, \"latest\": \"" + latest +
           "\", \"withdrawn\": [\"1.0.0.0\"], \"sequence\": " + std::to_string(sequence) +
           ", \"platforms\": {\"macOS\": {\"zip\": \"releases/" + latest + "/KESTRIX-Vantor-" + latest +
           "-macOS.zip\", \"size\": 2048, \"sha256\": \"" + kZipSha +
           "\", \"archicad\": {\"30\": {\"path\": \"KESTRIX-Vantor-" + latest +
           "-macOS/Archicad 30/KESTRIX-Vantor.bundle\", \"binarySha256\": \"" + kBinarySha +
           "\", \"binarySize\": 512}}}}}";
}

kxvtest::HttpAnswer Ok(const std::string& body)
{
    kxvtest::HttpAnswer answer;
    answer.body = body;
    return answer;
}

// The body's length shows up in the log: for "Not Found" it is 6 + 9 + 7 = 22 bytes, which the
// failed-check test expects word for word.
kxvtest::HttpAnswer Failure(int status, const std::string& reason)
{
    kxvtest::HttpAnswer answer;
    answer.status = status;
    answer.reason = reason;
    answer.body = "<html>" + reason + "</html>";
    return answer;
}

// Boots the host with two known keys and a servers.json that points at the local server. Tests
// begin with no cache file, so one that needs a cached answer writes it or runs a check first.
class UpdateCheckTest : public testing::Test {
protected:
    void SetUp() override
    {
        HostApp::Boot({}, kxvtest::LinkedConfig());
        // With the clocks standing still, checkedAt can be compared with Now() exactly and the
        // ages in the log come out to the minute.
        HostApp::FreezeClocks();
        Core::Worker::RegisterInterface();
        Core::Worker::Install();
        // Both keys are known to the check. An envelope under "r2" signed by first_ therefore
        // fails on its signature, while one under "r7" fails because the key is unknown.
        Seams::SetTestKeys(Core::UpdateKeys::kTestTable,
                           {{"r1", first_.PublicBase64()}, {"r2", second_.PublicBase64()}});
        folder_ = Core::Settings::VantorFolder();
        ASSERT_FALSE(folder_.empty());
        UseServer("http://127.0.0.1:" + std::to_string(server_.Port()));
        // Counts the change calls and checks that they come on the main thread, although the fetch
        // itself runs on the worker.
        Check::SetOnChange([this] {
            EXPECT_TRUE(HostApp::IsMainThread());
            ++changes_;
        });
    }
    void TearDown() override
    {
        // The callback holds this fixture's address, so it is taken out before the fixture goes
        // and before the worker is waited for.
        Check::SetOnChange({});
        Core::Worker::WaitAtQuit();
    }

    void UseServer(const std::string& origin)
    {
        ASSERT_TRUE(kxvtest::WriteFile(folder_ + "/servers.json", "{\"downloadServer\": \"" + origin + "\"}"));
    }

    // Signs with first_ whatever keyId says, so another id gives an envelope whose name and
    // signature disagree.
    std::string Signed(const std::string& manifest, const std::string& keyId = "r1") const
    {
        return kxvtest::Envelope(keyId, manifest, first_.Sign(manifest));
    }

    void Serve(const kxvtest::HttpAnswer& envelope, const kxvtest::HttpAnswer& manifest)
    {
        server_.Answer(kFolder + "update.json", envelope);
        server_.Answer(kFolder + "manifest.json", manifest);
    }

    // Waits for the posted check and delivers it on the main thread.
    void Deliver()
    {
        // Without a running check no request would be posted, and the wait below would use up its
        // 30 seconds.
        ASSERT_EQ(Check::Current().state, Check::kChecking);
        ASSERT_TRUE(HostApp::WaitForEventLoopRequests(1, 30s));
        // Exactly one event is handled: a check posts its result once.
        EXPECT_EQ(HostApp::TurnEventLoop(), 1);
    }

    // The "Updates: " lines of the event log.
    static std::vector<std::string> UpdateLines()
    {
        std::vector<std::string> out;
        for (const std::string& line : kxvtest::EventLogLines()) {
            // The first 7 characters, "[AC30] ", are cut off, so the texts compared begin with
            // "Updates: ".
            if (line.rfind("[AC30] Updates: ", 0) == 0)
                out.push_back(line.substr(7));
        }
        return out;
    }

    std::string CachePath() const { return folder_ + "/update-check.json"; }
    std::string CacheText() const { return kxvtest::ReadFile(CachePath()); }

    void WriteCache(int64_t checkedAt, const std::string& envelope, int64_t highest = 0,
                    const std::string& manifestUrl = "")
    {
        std::string url = manifestUrl.empty() ? Check::ManifestUrl() : manifestUrl;
        std::string quoted;
        for (char c : envelope) {
            // The envelope is JSON itself and is stored as a JSON string, so its quotes and
            // backslashes need escaping.
            if (c == '"' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        ASSERT_TRUE(kxvtest::WriteFile(CachePath(),
                                       "{\n  \"checkedAt\": " + std::to_string(checkedAt) + ",\n  \"manifestUrl\": \"" +
                                           url +
                                           "\",\n  \"latest\": \"1.2.5.0\",\n  \"withdrawn\": [\"1.1.0.0\", 7],\n"
                                           "  \"platformListed\": true,\n  \"highestSequence\": " +
                                           std::to_string(highest) + ",\n  \"signedUpdate\": \"" + quoted + "\"\n}\n"));
    }

    static int64_t Now() { return static_cast<int64_t>(Seams::WallNow()); }

    kxvtest::SigningKey first_, second_;
    kxvtest::HttpTestServer server_;
    std::string folder_;
    // Calls of the change callback so far; a check that runs to its end adds two, one when it
    // starts and one when it ends.
    int changes_ = 0;
};

TEST_F(UpdateCheckTest, SignedManifestDrivesTheStatusThroughCheckingToItsAnswer)
{
    const std::string envelope = Signed(Manifest(5));
    Serve(Ok(envelope), Ok("{}"));

    Check::Start();
    EXPECT_EQ(Check::Current().state, Check::kChecking);
    // There is no cache, so Start turns to the server at once. This is the first of the two change
    // calls, and the log stays empty until the answer is delivered.
    EXPECT_EQ(changes_, 1);
    EXPECT_TRUE(UpdateLines().empty());
    Deliver();

    const Check::Status& s = Check::Current();
    EXPECT_EQ(s.state, Check::kAnswered);
    // Decision 2 is the one that goes with "newer version available" in the log.
    EXPECT_EQ(s.decision, 2);
    EXPECT_EQ(s.latest, "1.3.0.0");
    EXPECT_TRUE(s.available);
    EXPECT_TRUE(s.isSigned);
    EXPECT_EQ(s.checkedAt, Now());
    EXPECT_TRUE(Check::UpdateAvailable());
    EXPECT_EQ(changes_, 2);
    EXPECT_EQ(Check::LastManifest().zipSize, 2048);
    EXPECT_EQ(Check::LastManifest().bundlePath, "KESTRIX-Vantor-1.3.0.0-macOS/Archicad 30/KESTRIX-Vantor.bundle");
    EXPECT_EQ(UpdateLines(), std::vector<std::string>{"Updates: signed manifest (sequence 5): newer version "
                                                      "available (latest 1.3.0.0); running 1.2.0.0"});
    // Only the envelope was asked for, with the suite's User-Agent.
    auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, kFolder + "update.json");
    EXPECT_EQ(requests[0].Header("User-Agent"), "KESTRIX-Vantor/1.2.0.0 (Archicad 30; macOS)");

    // Only quotes are escaped here, because the envelope's Base64 and key id hold no backslash.
    std::string quoted;
    for (char c : envelope)
        quoted += (c == '"' ? "\\\"" : std::string(1, c));
    // The whole file is compared, so the order of the fields and the spacing count too.
    // manifestUrl names manifest.json although only update.json was fetched: it marks which server
    // the answer belongs to, and Start ignores a cache whose address differs.
    EXPECT_EQ(CacheText(), "{\n"
                           "  \"checkedAt\": " +
                               std::to_string(Now()) +
                               ",\n"
                               "  \"manifestUrl\": \"" +
                               server_.Url(kFolder + "manifest.json") +
                               "\",\n"
                               "  \"latest\": \"1.3.0.0\",\n"
                               "  \"withdrawn\": [\"1.0.0.0\"],\n"
                               "  \"platformListed\": true,\n"
                               "  \"highestSequence\": 5,\n"
                               "  \"signedUpdate\": \"" +
                               quoted +
                               "\"\n"
                               "}\n");
    EXPECT_EQ(Check::DownloadUrl(), server_.Url(kFolder + "macos"));
}

TEST_F(UpdateCheckTest, RefusedEnvelopesFallBackToTheUnsignedNotice)
{
    std::string tampered = Signed(Manifest(5));
    // The text searched for is 13 characters long, so 20 lands on the eighth Base64 character,
    // which holds the low six bits of the manifest's sixth byte. The e of "schema" turns into @,
    // yet the reason expected is the signature: it is checked before the content matters.
    char& changed = tampered[tampered.find("\"manifest\": \"") + 20];
    changed = changed == 'A' ? 'B' : 'A';  // still Base64, other bytes
    struct Case {
        const char* name;
        kxvtest::HttpAnswer envelope;
        std::string reason;
    };
    const Case cases[] = {
        {"tampered", Ok(tampered), "the signature does not match (key r1)"},
        {"wrong key id", Ok(kxvtest::Envelope("r2", Manifest(5), first_.Sign(Manifest(5)))),
         "the signature does not match (key r2)"},
        {"unknown key id", Ok(Signed(Manifest(5), "r7")), "key \"r7\" is not one of this build's keys"},
        {"404", Failure(404, "Not Found"), "HTTP 404"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Serve(c.envelope, Ok(Manifest(9, "1.4.0.0")));
        Check::CheckNow("Refresh");
        Deliver();
        EXPECT_EQ(Check::Current().state, Check::kAnswered);
        EXPECT_FALSE(Check::Current().isSigned);
        EXPECT_EQ(Check::Current().decision, 2);
        EXPECT_TRUE(Check::UpdateAvailable());
        // A notice only: nothing to download or install.
        const Core::UpdateModel::Manifest& m = Check::LastManifest();
        EXPECT_EQ(m.latest, "1.4.0.0");
        EXPECT_EQ(m.sequence, 0);
        EXPECT_EQ(m.zipPath, "");
        EXPECT_EQ(m.zipSize, 0);
        EXPECT_EQ(m.bundlePath, "");
        EXPECT_TRUE(m.bundles.empty());
        EXPECT_EQ(UpdateLines().back(), "Updates: update.json " + c.reason +
                                            "; manifest.json, unsigned (notice only): newer version available "
                                            "(latest 1.4.0.0); running 1.2.0.0");
        // The sequence 9 of the unsigned manifest is not remembered. If it were, an unsigned file
        // could make later signed manifests count as older than one seen.
        EXPECT_NE(CacheText().find("  \"highestSequence\": 0,\n  \"signedUpdate\": \"\"\n}\n"), std::string::npos);
    }
}

TEST_F(UpdateCheckTest, OlderSequenceThanOneSeenIsRefused)
{
    Serve(Ok(Signed(Manifest(7))), Ok("{}"));
    Check::CheckNow("Refresh");
    Deliver();
    ASSERT_TRUE(Check::Current().isSigned);

    Serve(Ok(Signed(Manifest(6, "1.3.5.0"))), Ok(Manifest(6, "1.3.5.0")));
    Check::CheckNow("Refresh");
    Deliver();
    EXPECT_FALSE(Check::Current().isSigned);
    EXPECT_EQ(UpdateLines().back(), "Updates: update.json an older manifest (sequence 6, already seen 7); "
                                    "manifest.json, unsigned (notice only): newer version available (latest "
                                    "1.3.5.0); running 1.2.0.0");
    // The highest sequence seen survives an unsigned answer.
    EXPECT_NE(CacheText().find("\"highestSequence\": 7,"), std::string::npos);
}

TEST_F(UpdateCheckTest, FailedChecksKeepTheStatusAndLeaveTheCache)
{
    auto slow = Ok(Signed(Manifest(5)));
    slow.delay = 1500ms;
    auto hangUp = Ok("");
    hangUp.closeWithoutAnswer = true;
    struct Case {
        const char* name;
        kxvtest::HttpAnswer envelope;
        kxvtest::HttpAnswer manifest;
        std::string line;
    };
    // The line gives the status for both files and the body's size for manifest.json. A manifest
    // with schema 2 fails the check in spite of its HTTP 200; its text is 13 bytes long.
    const Case cases[] = {
        {"404", Failure(404, "Not Found"), Failure(404, "Not Found"),
         "Updates: check failed: update.json HTTP 404; manifest.json HTTP 404, 22 bytes"},
        {"broken manifest", Failure(500, "Oops"), Ok("{\"schema\": 2}"),
         "Updates: check failed: update.json HTTP 500; manifest.json HTTP 200, 13 bytes"},
        {"slow past the time-out", slow, slow, "Updates: check failed: update.json no answer; manifest.json no answer"},
        {"closed without answer", hangUp, hangUp,
         "Updates: check failed: update.json no answer; manifest.json no answer"},
    };
    // Well below the slow answer's delay of 1500 ms, so both of its fetches give up before the
    // server replies.
    Core::UpdateCheckTestHooks::SetFetchTimeout(500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Serve(c.envelope, c.manifest);
        int before = changes_;
        Check::CheckNow("Refresh");
        Deliver();
        EXPECT_EQ(Check::Current().state, Check::kFailed);
        EXPECT_FALSE(Check::Current().available);
        // A failed check also makes two change calls, one on starting and one on failing, so a
        // listener is never left at "checking".
        EXPECT_EQ(changes_, before + 2);
        EXPECT_EQ(UpdateLines().back(), c.line);
        EXPECT_FALSE(std::filesystem::exists(CachePath()));
    }
}

TEST_F(UpdateCheckTest, RefusedConnectionAfterAnAnswerKeepsTheLastAnswer)
{
    Serve(Ok(Signed(Manifest(5))), Ok("{}"));
    Check::CheckNow("Refresh");
    Deliver();
    const std::string cache = CacheText();

    // A port nobody listens on: take the server's port after it stopped.
    int closedPort = 0;
    {
        // The inner block ends the server and frees its port before the address is used.
        kxvtest::HttpTestServer gone;
        closedPort = gone.Port();
    }
    UseServer("http://127.0.0.1:" + std::to_string(closedPort));
    Check::CheckNow("Refresh");
    Deliver();
    EXPECT_EQ(Check::Current().state, Check::kFailed);
    // The state tells how the last check went, while decision, isSigned and the rest still
    // describe the last good answer. A failure therefore does not take an offered update away.
    EXPECT_EQ(Check::Current().decision, 2);
    EXPECT_TRUE(Check::Current().isSigned);
    EXPECT_TRUE(Check::UpdateAvailable());
    EXPECT_EQ(UpdateLines().back(), "Updates: check failed: update.json no answer; manifest.json no answer; "
                                    "keeping the last answer");
    EXPECT_EQ(CacheText(), cache);
}

TEST_F(UpdateCheckTest, AFailingChangeCallbackEndsTheCheckInItsOwnDoneFunction)
{
    Serve(Ok(Signed(Manifest(5))), Ok("{}"));
    Check::CheckNow("Refresh");
    // Set only after CheckNow, whose own change call would otherwise throw here in the test
    // instead of during delivery.
    Check::SetOnChange([] { throw std::runtime_error("page gone"); });
    Deliver();
    EXPECT_NE(Check::Current().state, Check::kChecking);
    EXPECT_EQ(UpdateLines().back(), "Updates: check failed: page gone");
    // The worker must not see the exception: the check catches it itself and logs it as a failed
    // check.
    for (const std::string& line : kxvtest::EventLogLines())
        EXPECT_EQ(line.find("failed in its done function"), std::string::npos) << line;

    // The next check has to run to its end, which shows that the failed one did not leave the
    // check marked as running.
    Check::SetOnChange({});
    Check::CheckNow("Refresh");
    Deliver();
    EXPECT_EQ(Check::Current().state, Check::kAnswered);
}

TEST_F(UpdateCheckTest, SecondCheckWhileOneRunsLeavesNoTrace)
{
    Serve(Ok(Signed(Manifest(5))), Ok("{}"));
    Check::CheckNow("Refresh");
    // The second call returns without a change call, a request or a log line of its own; the
    // counts below are those of a single check.
    Check::CheckNow("Refresh");
    EXPECT_EQ(changes_, 1);
    Deliver();
    EXPECT_EQ(changes_, 2);
    EXPECT_EQ(server_.Requests().size(), 1u);
    EXPECT_FALSE(Core::Worker::IsBusy());
    EXPECT_EQ(UpdateLines().size(), 1u);
}

TEST_F(UpdateCheckTest, FreshCachedSignedAnswerIsUsedWithoutNetwork)
{
    // 600 seconds give the "10 min ago" of the log line. The answer keeps the cache's time and
    // does not take the present one.
    WriteCache(Now() - 600, Signed(Manifest(5)), 5);
    Check::Start();
    const Check::Status& s = Check::Current();
    EXPECT_EQ(s.state, Check::kAnswered);
    EXPECT_TRUE(s.isSigned);
    EXPECT_EQ(s.decision, 2);
    EXPECT_EQ(s.checkedAt, Now() - 600);
    EXPECT_EQ(Check::LastManifest().zipSize, 2048);
    // Start has applied the cache by the time it returns and does not call the change callback for
    // it, so a caller reads Current() afterwards.
    EXPECT_EQ(changes_, 0);
    EXPECT_FALSE(Core::Worker::IsBusy());
    EXPECT_EQ(UpdateLines(), std::vector<std::string>{"Updates: cached answer from 10 min ago: newer version "
                                                      "available (latest 1.3.0.0), signed"});
}

TEST_F(UpdateCheckTest, CachedAnswersByAge)
{
    struct Case {
        const char* name;
        int64_t checkedAt;
        const char* minutes;
        bool checks;
    };
    // Minutes are cut toward zero: 86399 / 60 gives 1439 and -150 / 60 gives -2. A new check is
    // due from exactly 86400 seconds on, and a time in the future counts as fresh.
    const Case cases[] = {
        {"a day old", Now() - 86400, "1440", true},
        {"just under a day", Now() - 86399, "1439", false},
        {"in the future", Now() + 150, "-2", false},
        // The age does not overflow; it stays the largest there is.
        {"at the smallest time there is", INT64_MIN, "153722867280912930", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteCache(c.checkedAt, "", 0);
        Check::Start();
        EXPECT_EQ(UpdateLines().back(), std::string("Updates: cached answer from ") + c.minutes +
                                            " min ago: newer version available (latest 1.2.5.0), unsigned");
        // An old answer is still applied and logged first; the check then starts on top of it.
        EXPECT_EQ(Check::Current().state, c.checks ? Check::kChecking : Check::kAnswered);
        EXPECT_FALSE(Check::Current().isSigned);
        if (c.checks) {
            Serve(Failure(404, "Not Found"), Failure(404, "Not Found"));
            Deliver();
            auto lines = kxvtest::EventLogLines();
            // The worker's own line comes second to last, with one line after it. A check begun by
            // Start is called "daily" there.
            EXPECT_EQ(lines[lines.size() - 2].rfind("[AC30] Worker: update check (daily) done in ", 0), 0u);
        }
    }
}

TEST_F(UpdateCheckTest, CacheOfAnotherAddressIsIgnoredSilently)
{
    // The envelope is well signed and a minute old, so the address alone makes the cache unusable.
    WriteCache(Now() - 60, Signed(Manifest(5)), 5, "https://elsewhere.example/download/vantor/manifest.json");
    Serve(Failure(404, "Not Found"), Failure(404, "Not Found"));
    Check::Start();
    EXPECT_EQ(Check::Current().state, Check::kChecking);
    EXPECT_EQ(changes_, 1);
    EXPECT_TRUE(UpdateLines().empty());
    Deliver();
    EXPECT_FALSE(Check::Current().available);
}

// A cache without a whole number for its time is no answer: the check runs.
TEST_F(UpdateCheckTest, CacheWithoutAWholeTimeIsIgnored)
{
    // The time is missing, a text, a fraction and null in turn. The other fields would make a
    // usable answer, so the time alone decides.
    for (const std::string checkedAt :
         {"", "\"checkedAt\": \"1700000000\", ", "\"checkedAt\": 1.5, ", "\"checkedAt\": null, "}) {
        SCOPED_TRACE(checkedAt);
        ASSERT_TRUE(kxvtest::WriteFile(CachePath(), "{" + checkedAt + "\"manifestUrl\": \"" + Check::ManifestUrl() +
                                                        "\", \"latest\": \"1.2.5.0\", \"platformListed\": true}"));
        Serve(Failure(404, "Not Found"), Failure(404, "Not Found"));
        Check::Start();
        EXPECT_EQ(Check::Current().state, Check::kChecking);
        Deliver();
        EXPECT_FALSE(Check::Current().available);
    }
    for (const std::string& line : UpdateLines())
        EXPECT_EQ(line.find("cached answer"), std::string::npos) << line;
}

TEST_F(UpdateCheckTest, CachedEnvelopeOlderThanOneSeenFallsBackToTheCachedFields)
{
    // The signature is good, but sequence 4 is below the 5 the cache itself records as seen.
    WriteCache(Now() - 60, Signed(Manifest(4)), 5);
    Check::Start();
    EXPECT_EQ(UpdateLines(),
              (std::vector<std::string>{
                  "Updates: the cached update.json is not used (older than one seen)",
                  "Updates: cached answer from 1 min ago: newer version available (latest 1.2.5.0), unsigned",
              }));
    EXPECT_EQ(Check::Current().state, Check::kAnswered);
    EXPECT_FALSE(Check::Current().isSigned);
    EXPECT_EQ(Check::LastManifest().withdrawn, std::vector<std::string>{"1.1.0.0"});
    EXPECT_EQ(Check::LastManifest().zipSize, 0);
    EXPECT_EQ(Check::LastManifest().bundlePath, "");

    // A tampered cached envelope is named by its refusal.
    WriteCache(Now() - 60, kxvtest::Envelope("r1", Manifest(5), second_.Sign(Manifest(5))), 0);
    Check::Start();
    // The first Start wrote two lines, so the refusal from the second is at index 2.
    EXPECT_EQ(UpdateLines()[2], "Updates: the cached update.json is not used (the signature does not match (key r1))");
}

TEST_F(UpdateCheckTest, EnvelopeWithLineBreaksIsStoredWithoutThemAndStillVerifies)
{
    std::string envelope = Signed(Manifest(5));
    // The breaks go just inside the outer braces, between JSON tokens. The signature covers the
    // decoded manifest and not the envelope's text, so removing them does no harm.
    envelope.insert(1, "\n\t");
    envelope.insert(envelope.size() - 1, "\r\n");
    Serve(Ok(envelope), Ok("{}"));
    Check::CheckNow("Refresh");
    Deliver();

    rapidjson::Document doc;
    std::string text = CacheText();
    doc.Parse(text.c_str());
    ASSERT_TRUE(doc.IsObject());
    std::string stored = doc["signedUpdate"].GetString();
    EXPECT_EQ(stored.find_first_of("\n\r\t"), std::string::npos);
    Core::UpdateModel::Manifest m;
    // Sequence 5 passes against 5 already seen, as only a lower one is refused. Otherwise a stored
    // answer would be turned down by its own record.
    EXPECT_EQ(Check::CheckSigned(stored, 5, m), "");
}

}  // namespace
