// The feed service against a real TLS server on 127.0.0.1: start-up with the
// cache, the daily check on the worker, refusals, the user's marks, the files
// and the log lines.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>

#include "FeedFixture.h"
#include "app/Host.h"
#include "app/HttpsServer.h"
#include "app/OpensslTools.h"
#include "core/Messages.h"
#include "core/Settings.h"
#include "core/Worker.h"
#include "http/HostTrust.h"
#include "macos/CFPreferredLanguages.h"
#include "seams/Clock.h"
#include "support/LinkedAddOn.h"

using namespace std::chrono_literals;

namespace {

namespace Feed = Core::Messages;
using kxvtest::Document;
using kxvtest::Entry;

// Tests compare this with the requests the server saw, so it must equal the path the feed code
// adds to the host from servers.json.
const std::string kPath = "/download/vantor/messages.json";
constexpr int64_t kDay = 86400;

// Reads the clock through the seam, so after FreezeClocks the value stands still until MoveClocks
// and can be compared exactly with the times in files.
int64_t Now() { return static_cast<int64_t>(Seams::WallNow()); }

// Uses the add-on's own quoting, so the quotes inside an envelope are escaped in the expected text
// as they are in the written file.
std::string Quoted(const std::string& text) { return Core::MessagesModel::JsonQuote(text); }

kxvtest::EntryParts Extra(const std::string& members)
{
    kxvtest::EntryParts parts;
    parts.extra = members;
    return parts;
}

// The cache file's exact text.
std::string CacheOf(int64_t checkedAt, int64_t attemptAt, int64_t sequence, int64_t highest,
                    const std::string& envelope, const std::string& url)
{
    // Member order, spacing and the final newline matter, because tests compare the whole file.
    // The envelope is kept complete as a JSON string, signature included, which lets a cached feed
    // be checked again at start (see the UnknownKey case).
    return "{\n  \"checkedAt\": " + std::to_string(checkedAt) + ",\n  \"attemptAt\": " + std::to_string(attemptAt) +
           ",\n  \"feedUrl\": " + Quoted(url) + ",\n  \"sequence\": " + std::to_string(sequence) +
           ",\n  \"highestSequence\": " + std::to_string(highest) + ",\n  \"feed\": " + Quoted(envelope) + "\n}\n";
}

// Gives each test a certificate authority, an HTTPS server, a booted host and a frozen clock. A
// test calls Serve, then Start, then OnIdle or CheckNow, which hands a check to the worker, and
// Deliver, which lets the result arrive on the main thread. signer_ is built before SetUp runs, so
// its key is in place before the host boots.
class FeedServiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The authority comes first because it signs the server certificate, and its ca.pem is
        // what the client is told to trust. The certificate names an IP address since the tests
        // connect by address, not by host name.
        ASSERT_TRUE(HostApp::Openssl::MakeAuthority(certs_.Path()));
        ASSERT_TRUE(HostApp::Openssl::MakeServerCertificate(certs_.Path(), "local", "IP:127.0.0.1", false));
        HTTPClient::HostTrust::SetCAFile(certs_ / "ca.pem");
        server_ = std::make_unique<HostApp::HttpsServer>(certs_ / "local.pem", certs_ / "local.key");
        ASSERT_TRUE(server_->Running());
        HostApp::Boot({}, kxvtest::LinkedConfig());
        // With running clocks, a second passing between a check and its comparison would change
        // the expected cache and state texts.
        HostApp::FreezeClocks();
        HostLocale::SetPreferredLanguages({"en-US", "ro-RO"});
        Core::Worker::RegisterInterface();
        Core::Worker::Install();
        folder_ = Core::Settings::VantorFolder();
        ASSERT_FALSE(folder_.empty());
        // UseHost writes into folder_, so it can run only once the folder is known.
        UseHost(server_->Host());
        Feed::SetOnChange([this] {
            EXPECT_TRUE(HostApp::IsMainThread());
            ++changes_;
        });
    }
    void TearDown() override
    {
        // The callback captures this fixture, so it is removed before the worker is waited for and
        // the fixture is destroyed.
        Feed::SetOnChange({});
        Core::Worker::WaitAtQuit();
        HTTPClient::HostTrust::SetCAFile("");
    }

    void UseHost(const std::string& host)
    {
        ASSERT_TRUE(kxvtest::WriteFile(folder_ + "/servers.json", "{\"downloadServer\": \"https://" + host + "\"}"));
    }

    void Serve(const std::string& body, int status = 200) { server_->Answer(kPath, {status, body}); }

    // Waits for the posted check and delivers it on the main thread.
    void Deliver()
    {
        // Without a check under way nothing would be posted, and the wait below would use up its
        // 30 seconds. A failed ASSERT leaves only this helper, so callers still test the state
        // themselves.
        ASSERT_EQ(Feed::Current().state, Feed::kChecking);
        ASSERT_TRUE(HostApp::WaitForEventLoopRequests(1, 30s));
        // Exactly one request: a second would mean that another check or job had been posted as
        // well.
        EXPECT_EQ(HostApp::TurnEventLoop(), 1);
    }

    static std::vector<std::string> Lines() { return kxvtest::EventLogTexts("Messages: "); }

    std::string Cache() const { return kxvtest::ReadFile(folder_ + "/messages-cache.json"); }
    std::string StateFile() const { return kxvtest::ReadFile(folder_ + "/messages-state.json"); }

    std::string CacheText(int64_t checkedAt, int64_t attemptAt, int64_t sequence, int64_t highest,
                          const std::string& envelope) const
    {
        return CacheOf(checkedAt, attemptAt, sequence, highest, envelope, Feed::FeedUrl());
    }

    // Two live messages, one entry left out, one link refused.
    std::string LiveFeed(int64_t sequence) const
    {
        // The capital letter in "Bad" breaks the id rule, so that entry is dropped whole. The http
        // link costs "second" only its button. A feed from here therefore counts as 2 messages, 1
        // left out and 2 unread.
        const int64_t now = Now();
        return signer_.Envelope(
            Document(sequence,
                     {Entry("first", now - kDay, now + kDay), Entry("Bad", now, now + kDay),
                      Entry("second", now - 2 * kDay, now + kDay, Extra(", \"link\": \"http://insecure.example/\""))}));
    }

    kxvtest::TempDir certs_;
    std::unique_ptr<HostApp::HttpsServer> server_;
    kxvtest::FeedSigner signer_;
    std::string folder_;
    int changes_ = 0;
};

}  // namespace

TEST_F(FeedServiceTest, FirstStartChecksAtTheFirstIdleTick)
{
    const std::string envelope = LiveFeed(4);
    Serve(envelope);
    Feed::Start();
    // Start writes these two lines in every run, which is why other tests look for their own first
    // line at index 2.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Messages: language en (Archicad INT; system en-US, ro-RO)",
                                                 "Messages: signature self-test passed"}));
    EXPECT_EQ(Feed::Current().state, Feed::kIdle);
    EXPECT_EQ(changes_, 0);
    EXPECT_TRUE(Feed::Shown().empty());
    EXPECT_EQ(Feed::Unread(), 0);

    Feed::OnIdle();
    // The first change is the move to kChecking; the second, expected below, comes with the
    // result.
    EXPECT_EQ(changes_, 1);
    Deliver();
    const Feed::Status& s = Feed::Current();
    EXPECT_EQ(s.state, Feed::kChecked);
    EXPECT_TRUE(s.hasFeed);
    EXPECT_EQ(s.checkedAt, Now());
    EXPECT_EQ(s.sequence, 4);
    EXPECT_EQ(changes_, 2);
    EXPECT_EQ(Feed::Unread(), 2);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2],
              "Messages: signed (m1), feed sequence 4, 2 messages, 1 left out; 2 for this computer, 2 unread");
    EXPECT_EQ(lines[3], "Messages: left out: Bad: id must be 1-40 of a-z, 0-9 and -");
    EXPECT_EQ(lines[4], "Messages: second: link refused, shown without a button");
    // After a success both times are equal, and both sequences are 4 because no higher one has
    // been seen.
    EXPECT_EQ(Cache(), CacheText(Now(), Now(), 4, 4, envelope));
    EXPECT_EQ(server_->Requests(), std::vector<std::string>{kPath});
    EXPECT_EQ(Feed::FeedUrl(), "https://" + server_->Host() + kPath);

    // One automatic check per run, however long it lasts.
    HostApp::MoveClocks(std::chrono::hours(49));
    // After 49 hours a check would be due by age alone, so only the limit of one per run can keep
    // the queue empty here.
    Feed::OnIdle();
    EXPECT_EQ(Feed::Current().state, Feed::kChecked);
    EXPECT_EQ(HostApp::PendingEventLoopRequests(), 0u);
}

TEST_F(FeedServiceTest, OnlyATrustedCertificateForTheAddressIsAccepted)
{
    ASSERT_TRUE(HostApp::Openssl::MakeServerCertificate(certs_.Path(), "other", "DNS:other.example", false));
    ASSERT_TRUE(HostApp::Openssl::MakeServerCertificate(certs_.Path(), "expired", "IP:127.0.0.1", true));
    kxvtest::TempDir stranger;
    ASSERT_TRUE(HostApp::Openssl::MakeAuthority(stranger.Path()));
    ASSERT_TRUE(HostApp::Openssl::MakeServerCertificate(stranger.Path(), "local", "IP:127.0.0.1", false));
    const std::string envelope = LiveFeed(4);
    Feed::Start();
    struct Case {
        const char* name;
        std::string certificate;
        std::string key;
    };
    // Each certificate differs from the good one in a single respect: name, validity or issuer.
    // The stranger's even names the right address, so only its unknown authority can make it fail.
    const Case cases[] = {
        {"another name", certs_ / "other.pem", certs_ / "other.key"},
        {"expired", certs_ / "expired.pem", certs_ / "expired.key"},
        {"another authority", stranger / "local.pem", stranger / "local.key"},
    };
    for (const Case& c : cases) {
        HostApp::HttpsServer server(c.certificate, c.key);
        ASSERT_TRUE(server.Running()) << c.name;
        server.Answer(kPath, {200, envelope});
        UseHost(server.Host());
        // Refresh is not bound by the one automatic check per run, so it can try one server after
        // another.
        Feed::CheckNow("Refresh");
        Deliver();
        EXPECT_EQ(Feed::Current().state, Feed::kFailed) << c.name;
        // The refusal has to come during the handshake: if the server had seen a request, the
        // client would have accepted the certificate first.
        EXPECT_TRUE(server.Requests().empty()) << c.name;
        // The server may still be reading the client's alert.
        for (int i = 0; i < 400 && server.FailedHandshakes() < 1; ++i)
            std::this_thread::sleep_for(10ms);
        EXPECT_GE(server.FailedHandshakes(), 1) << c.name;
    }
    // A plain HTTP server on the feed's address answers whatever comes first.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    // The port in addr is still 0, so the system picks a free one, and getsockname reads it back
    // for UseHost.
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &length), 0);
    // Sends a correctly signed envelope without TLS, so the signature cannot be the reason for the
    // failure. MSG_NOSIGNAL keeps a connection the client has already closed from ending the test
    // process with SIGPIPE.
    std::thread plain([listener, &envelope] {
        const int fd = accept(listener, nullptr, nullptr);
        char buffer[4096];
        if (fd >= 0 && recv(fd, buffer, sizeof buffer, 0) > 0) {
            const std::string reply =
                "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(envelope.size()) + "\r\n\r\n" + envelope;
            send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
        }
        if (fd >= 0)
            close(fd);
    });
    UseHost("127.0.0.1:" + std::to_string(ntohs(addr.sin_port)));
    Feed::CheckNow("Refresh");
    Deliver();
    // accept returns only when the check connects, so the join follows Deliver. The thread uses
    // listener and refers to envelope, so the socket is closed only after it has ended.
    plain.join();
    close(listener);
    EXPECT_EQ(Feed::Current().state, Feed::kFailed);
    EXPECT_FALSE(Feed::Current().hasFeed);
    const std::vector<std::string> lines = Lines();
    // Two lines from Start and one for each of the four failed checks: three certificates and the
    // plain server.
    ASSERT_EQ(lines.size(), 6u);
    for (size_t i = 2; i < 6; ++i)
        EXPECT_EQ(lines[i], "Messages: check failed: no answer; the next automatic check is in a day (Refresh "
                            "checks now)");

    // The trusted server at the same time works.
    Serve(envelope);
    UseHost(server_->Host());
    Feed::CheckNow("Refresh");
    Deliver();
    EXPECT_EQ(Feed::Current().state, Feed::kChecked);
}

TEST_F(FeedServiceTest, TheServersTextsReachTheLogQuotedAndShort)
{
    Feed::Start();
    const std::string tail = "; the next automatic check is in a day (Refresh checks now)";
    const std::string document = Document(3, {});
    // The signature is genuine for the document, so the key id is the only ground for refusing
    // these envelopes.
    const std::string signature = signer_.Sign(document);
    // A key id (JSON-escaped here) that would forge a line, then one of 90 KB.
    const std::string forged = "x\xF0\\n\\n\\n2099-01-01 00:00:00 [AC30] Messages: forged";
    // 90000 bytes keep the envelope below the 96 KB limit (98304 bytes), so it gets as far as the
    // key lookup instead of being refused for its size.
    const std::string big(90000, 'k');
    const struct {
        std::string keyId;
        std::string logged;
    } cases[] = {
        {forged, "x????2099-01-01 00:00:00 [AC30] Messages: forged"},
        {"m1\\r", "m1?"},
        {big, std::string(200, 'k') + "\xE2\x80\xA6"},
    };
    for (const auto& c : cases) {
        const std::string envelope = kxvtest::EnvelopeOf(c.keyId, document, signature);
        Serve(envelope);
        HostApp::MoveClocks(10s);
        Feed::CheckNow("Refresh");
        Deliver();
        EXPECT_EQ(Lines().back(), "Messages: check failed: refused: key \"" + c.logged +
                                      "\" is not one of this build's keys, " + std::to_string(envelope.size()) +
                                      " bytes" + tail);
    }
    // Covers the whole log, so the 90000-byte id may not slip through in some other line either.
    for (const std::string& line : kxvtest::EventLogLines())
        EXPECT_LT(line.size(), 600u);
    const std::vector<std::string> lines = Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Messages: forged"), 0);

    // 64 KB of empty entries: the twenty read are named one by one, the rest in one line.
    const size_t one = Document(4, {"{}"}).size();
    // Each further "{}" costs 4 bytes with its separator. A document with one entry has 81 bytes,
    // so n = (65536 - 81) / 4 + 1 = 16364, and the full document has 81 + 16363 * 4 = 65533 bytes.
    // One more entry would pass 64 KB.
    const size_t n = (65536 - one) / (Document(4, {"{}", "{}"}).size() - one) + 1;
    const std::vector<std::string> entries(n, "{}");
    ASSERT_LE(Document(4, entries).size(), 65536u);
    ASSERT_GT(n, 16000u);
    const size_t before = Lines().size();
    Serve(signer_.Envelope(Document(4, entries)));
    HostApp::MoveClocks(10s);
    Feed::CheckNow("Refresh");
    Deliver();
    ASSERT_EQ(Feed::Current().state, Feed::kChecked);
    const std::vector<std::string> after = Lines();
    // 22 lines: the summary, 20 entries named singly and one line for all the others.
    ASSERT_EQ(after.size(), before + 22);
    EXPECT_EQ(after[before], "Messages: signed (m1), feed sequence 4, 0 messages, " + std::to_string(n) +
                                 " left out; 0 for this computer, 0 unread");
    EXPECT_EQ(after[before + 1], "Messages: left out: message 1: no id");
    EXPECT_EQ(after[before + 20], "Messages: left out: message 20: no id");
    EXPECT_EQ(after.back(), "Messages: left out: messages 21 to " + std::to_string(n) + ": over 20 in the feed");
}

TEST_F(FeedServiceTest, FailedChecksKeepTheLastFeed)
{
    Feed::Start();
    Serve("gone", 404);
    Feed::CheckNow("Refresh");
    // A second check while one runs changes nothing.
    Feed::CheckNow("Refresh");
    // Only the first call moved the state to kChecking; the second neither reports a change nor
    // queues a job, so Deliver still finds one request.
    EXPECT_EQ(changes_, 1);
    Deliver();
    EXPECT_EQ(Feed::Current().state, Feed::kFailed);
    EXPECT_EQ(Lines().back(),
              "Messages: check failed: HTTP 404; the next automatic check is in a day (Refresh checks now)");
    // The attempt is stored without a feed.
    const int64_t firstAttempt = Now();
    // No feed has been accepted yet, so checkedAt and both sequences are 0 and the feed is empty.
    // Only attemptAt is set, and the next automatic check is timed from it.
    EXPECT_EQ(Cache(), CacheText(0, firstAttempt, 0, 0, ""));

    const std::string good = LiveFeed(6);
    Serve(good);
    HostApp::MoveClocks(10s);
    Feed::CheckNow("Refresh");
    Deliver();
    ASSERT_EQ(Feed::Current().state, Feed::kChecked);
    const int64_t checkedAt = Now();

    std::string tampered = good;
    // The search text is 9 characters long, so +30 lands on the 22nd character of the base64.
    // Swapping one base64 letter for another keeps the text decodable, so the refusal comes from
    // the signature and not from the decoding.
    char& changed = tampered[tampered.find("\"feed\": \"") + 30];
    changed = changed == 'A' ? 'B' : 'A';
    struct Case {
        std::string body;
        std::string error;
    };
    // All four run after sequence 6 was accepted, which is what makes 5 an older feed. 98305 is 96
    // * 1024 + 1, a single byte over the limit.
    const Case cases[] = {
        {tampered, "refused: the signature does not match (key m1), " + std::to_string(tampered.size()) + " bytes"},
        {LiveFeed(5),
         "refused: an older feed (sequence 5, already seen 6), " + std::to_string(LiveFeed(5).size()) + " bytes"},
        {"{}", "refused: not signed (no keyId), 2 bytes"},
        {std::string(98305, ' '), "refused: over 96 KB, 98305 bytes"},
    };
    for (const Case& c : cases) {
        Serve(c.body);
        HostApp::MoveClocks(10s);
        Feed::CheckNow("Refresh");
        Deliver();
        EXPECT_EQ(Feed::Current().state, Feed::kFailed);
        EXPECT_EQ(Lines().back(), "Messages: check failed: " + c.error +
                                      "; keeping the last feed; the next automatic check is in a day (Refresh "
                                      "checks now)");
        EXPECT_TRUE(Feed::Current().hasFeed);
        EXPECT_EQ(Feed::Current().checkedAt, checkedAt);
        EXPECT_EQ(Feed::Shown().size(), 2u);
        // Only attemptAt moves on with each failure. The other members still describe the accepted
        // feed, so a restart would find it with its true age.
        EXPECT_EQ(Cache(), CacheText(checkedAt, Now(), 6, 6, good));
    }
    // The same sequence again is accepted.
    Serve(LiveFeed(6));
    // Only a lower sequence is refused: 5 failed above against 6, while 6 against 6 passes, so a
    // server can go on serving an unchanged feed.
    Feed::CheckNow("Refresh");
    Deliver();
    EXPECT_EQ(Feed::Current().state, Feed::kChecked);
}

// Each case is a run of its own: the service's state lives for the process.
struct CacheCase {
    const char* name;
    // The cache file's text, from now, the served envelope and the fixture.
    std::function<std::string(int64_t, const std::string&, const std::string&)> cache;
    int state;            // after Start
    std::string logLine;  // the third "Messages: " line, empty for none
    bool checksAtFirstTick;
};

void PrintTo(const CacheCase& c, std::ostream* out) { *out << c.name; }

class FeedCacheTest : public FeedServiceTest, public testing::WithParamInterface<CacheCase> { };

// Writes a prepared cache file before Start, then follows the service through the first idle tick.
// The state, the log line and whether that tick posts a check together show how the file was
// judged.
TEST_P(FeedCacheTest, AtStart)
{
    const CacheCase& c = GetParam();
    const std::string envelope = LiveFeed(4);
    Serve(envelope);
    // The text is made here, not in the case table, because it needs this run's frozen time, its
    // freshly signed envelope and a URL with the server's port.
    std::string text = c.cache(Now(), envelope, Feed::FeedUrl());
    ASSERT_TRUE(kxvtest::WriteFile(folder_ + "/messages-cache.json", text));
    Feed::Start();
    EXPECT_EQ(Feed::Current().state, c.state);
    const std::vector<std::string> lines = Lines();
    // Start's own two lines, plus one when the case expects a word about the cache.
    ASSERT_EQ(lines.size(), c.logLine.empty() ? 2u : 3u);
    if (!c.logLine.empty()) {
        EXPECT_EQ(lines[2], c.logLine);
    }
    // kChecked straight after Start means the cached feed was taken over, with its two messages
    // unread; otherwise the service holds no feed at all.
    EXPECT_EQ(Feed::Current().hasFeed, c.state == Feed::kChecked);
    EXPECT_EQ(Feed::Unread(), c.state == Feed::kChecked ? 2 : 0);
    // Sequence 10 lies above the highest one in every case (9 in OlderThanSeen), so the check that
    // follows cannot be refused as older.
    Serve(LiveFeed(10));
    Feed::OnIdle();
    EXPECT_EQ(Feed::Current().state == Feed::kChecking, c.checksAtFirstTick);
    EXPECT_EQ(changes_, c.checksAtFirstTick ? 1 : 0);
    if (c.checksAtFirstTick) {
        Deliver();
        EXPECT_EQ(Feed::Current().state, Feed::kChecked);
    }
}

// Taking this from a positive time gives a result too large for int64_t, so the age in the
// SmallestTimes case must stop at the maximum. The log is expected to show that maximum divided by
// 60, and the check to be due.
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

INSTANTIATE_TEST_SUITE_P(
    Cases, FeedCacheTest,
    testing::Values(
        CacheCase{"Fresh",
                  [](int64_t now, const std::string& e, const std::string& u) {
                      // 5400 / 60 gives the 90 minutes in the log line; the next check is not due
                      // until a day has passed.
                      return CacheOf(now - 5400, now - 5400, 4, 4, e, u);
                  },
                  Feed::kChecked, "Messages: cached feed from 90 min ago: sequence 4, 2 messages", false},
        CacheCase{"ADayOld",
                  [](int64_t now, const std::string& e, const std::string& u) {
                      // Tests the boundary: an age of exactly 86400 seconds, or 1440 minutes,
                      // already makes a check due.
                      return CacheOf(now - kDay, now - kDay, 4, 4, e, u);
                  },
                  Feed::kChecked, "Messages: cached feed from 1440 min ago: sequence 4, 2 messages", true},
        CacheCase{"ClockSetBack",
                  [](int64_t now, const std::string& e, const std::string& u) {
                      // A cache time 600 seconds ahead gives an age of -10 minutes. The feed is
                      // still used, and a negative age does not count as due.
                      return CacheOf(now + 600, now + 600, 4, 4, e, u);
                  },
                  Feed::kChecked, "Messages: cached feed from -10 min ago: sequence 4, 2 messages", false},
        CacheCase{"AnotherAddress",
                  [](int64_t now, const std::string& e, const std::string&) {
                      // The envelope is fresh and correctly signed, but feedUrl differs from the
                      // current address, so the file is passed over without a log line.
                      return CacheOf(now, now, 4, 4, e, "https://elsewhere.example" + kPath);
                  },
                  Feed::kIdle, "", true},
        CacheCase{"NotJson", [](int64_t, const std::string&, const std::string&) { return "{\"checkedAt\": "; },
                  Feed::kIdle, "", true},
        // Beyond the nesting and the size every file reader allows.
        CacheCase{"TooDeep",
                  [](int64_t now, const std::string& e, const std::string& u) {
                      // Inserted right after the opening brace and with its brackets balanced, the
                      // padding leaves the JSON well formed, so the depth alone rules the file
                      // out.
                      std::string text = CacheOf(now, now, 4, 4, e, u);
                      return text.insert(1, "\"pad\": " + std::string(100000, '[') + std::string(100000, ']') + ",");
                  },
                  Feed::kIdle, "", true},
        CacheCase{"TooLarge",
                  [](int64_t now, const std::string& e, const std::string& u) {
                      // Here the padding is one flat string of 4 << 20 = 4194304 characters, so
                      // only the size is at fault.
                      std::string text = CacheOf(now, now, 4, 4, e, u);
                      return text.insert(1, "\"pad\": \"" + std::string(4 << 20, 'a') + "\",");
                  },
                  Feed::kIdle, "", true},
        CacheCase{"NoCheckedAt",
                  [](int64_t, const std::string& e, const std::string& u) {
                      // The envelope alone would pass; without its times the file counts as no
                      // cache, and a check is due at once.
                      return "{\"feedUrl\": " + Quoted(u) + ", \"feed\": " + Quoted(e) + "}";
                  },
                  Feed::kIdle, "", true},
        CacheCase{"UnknownKey",
                  [](int64_t now, const std::string& e, const std::string& u) {
                      std::string other = e;
                      // The signature covers the document and not the key id, so this change
                      // leaves a good signature under a name that is not among the keys.
                      other.replace(other.find("\"m1\""), 4, "\"m9\"");
                      return CacheOf(now, now, 4, 4, other, u);
                  },
                  Feed::kIdle,
                  "Messages: the cached feed is not used (key \"m9\" is not one of this build's keys); checking "
                  "again at once",
                  true},
        CacheCase{"OlderThanSeen",
                  [](int64_t now, const std::string& e, const std::string& u) { return CacheOf(now, now, 4, 9, e, u); },
                  Feed::kIdle,
                  "Messages: the cached feed is not used (an older feed (sequence 4, already seen 9)); checking "
                  "again at once",
                  true},
        // A failed check with no feed held leaves an empty feed: its attempt still counts.
        CacheCase{"EmptyFeedRecentAttempt",
                  [](int64_t now, const std::string&, const std::string& u) {
                      // The day is counted from the attempt 60 seconds ago, not from checkedAt,
                      // which is 0. Otherwise each restart after a failure would ask the server
                      // again.
                      return CacheOf(0, now - 60, 0, 0, "", u);
                  },
                  Feed::kIdle, "", false},
        CacheCase{"EmptyFeedOldAttempt",
                  [](int64_t now, const std::string&, const std::string& u) {
                      return CacheOf(0, now - kDay, 0, 0, "", u);
                  },
                  Feed::kIdle, "", true},
        CacheCase{"SmallestTimes",
                  [](int64_t, const std::string& e, const std::string& u) { return CacheOf(kMin, kMin, 4, 4, e, u); },
                  Feed::kChecked,
                  "Messages: cached feed from " + std::to_string(std::numeric_limits<int64_t>::max() / 60) +
                      " min ago: sequence 4, 2 messages",
                  true}),
    [](const testing::TestParamInfo<CacheCase>& info) { return std::string(info.param.name); });

TEST_F(FeedServiceTest, DueCheckWaitsForABusyWorker)
{
    Serve(LiveFeed(4));
    Feed::Start();
    // Another service's job holds the worker.
    std::mutex mutex;
    std::condition_variable release;
    bool released = false;
    bool otherDone = false;
    // This job keeps the worker busy until released is set. Its lambdas refer to locals of the
    // test, so both have to run before the test returns.
    Core::Worker::Post(
        "update check (daily)",
        [&] {
            std::unique_lock<std::mutex> lock(mutex);
            release.wait(lock, [&] { return released; });
        },
        [&] { otherDone = true; });
    // Two ticks show that a busy worker only puts the daily check off: it is neither queued behind
    // the job nor used up.
    Feed::OnIdle();
    EXPECT_EQ(Feed::Current().state, Feed::kIdle);
    Feed::OnIdle();
    EXPECT_EQ(Feed::Current().state, Feed::kIdle);
    // Refresh runs its own check in between.
    Feed::CheckNow("Refresh");
    // Unlike the daily check, Refresh is queued behind the running job.
    EXPECT_EQ(Feed::Current().state, Feed::kChecking);
    {
        // Setting the flag under the mutex the job waits with means the job either sees it before
        // sleeping or is woken by notify_all.
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
    }
    release.notify_all();
    ASSERT_TRUE(HostApp::WaitForEventLoopRequests(2, 30s));
    // Two completions arrive together: that of the blocking job and that of the Refresh check.
    EXPECT_EQ(HostApp::TurnEventLoop(), 2);
    EXPECT_TRUE(otherDone);
    EXPECT_EQ(Feed::Current().state, Feed::kChecked);
    // The pending daily check still starts once the worker is idle.
    Feed::OnIdle();
    Deliver();
    // One request from Refresh and one from the daily check: a Refresh does not take the daily
    // check's place.
    EXPECT_EQ(server_->Requests().size(), 2u);
    // With the daily check now spent, a further tick starts nothing.
    Feed::OnIdle();
    EXPECT_EQ(Feed::Current().state, Feed::kChecked);
}

TEST_F(FeedServiceTest, MarksAreMergedWithOtherInstancesAndWritten)
{
    Serve(LiveFeed(4));
    Feed::Start();
    Feed::OnIdle();
    Deliver();
    // Drops the changes counted during start-up and the first check, so the numbers below belong
    // to the marks alone.
    changes_ = 0;
    const size_t before = Lines().size();
    const int64_t t0 = Now();

    Feed::MarkRead({"first"});
    Feed::MarkRead({"first"});  // read already: nothing
    HostApp::MoveClocks(5s);
    Feed::MarkRead({"first", "second"});
    // One change for each call that altered something: the call with both ids counts once,
    // although only "second" was new in it.
    EXPECT_EQ(changes_, 2);
    EXPECT_EQ(Feed::Unread(), 0);
    // Another Archicad dismissed a message and hid offers later than this one.
    ASSERT_TRUE(kxvtest::WriteFile(folder_ + "/messages-state.json",
                                   "{\"read\": {\"first\": " + std::to_string(t0 - 100) +
                                       ", \"elsewhere\": 1}, \"dismissed\": {\"second\": " + std::to_string(t0) +
                                       "}, \"showOffers\": false, \"offersAt\": " + std::to_string(t0) + "}"));
    Feed::ReloadState();
    // The reload takes over the dismissal of "second" from the file, which leaves only "first" to
    // show.
    EXPECT_EQ(Feed::Shown().size(), 1u);
    EXPECT_FALSE(Feed::ShowOffers());
    // Reloading only reads: the outdated mark stays in the file until the next write.
    EXPECT_EQ(kxvtest::ReadFile(folder_ + "/messages-state.json").find("elsewhere") != std::string::npos, true);

    Feed::Dismiss("first");
    Feed::Dismiss("first");      // dismissed already: nothing
    Feed::SetShowOffers(false);  // unchanged: nothing
    HostApp::MoveClocks(5s);
    Feed::SetShowOffers(true);
    // Adds the dismissal and the offers choice to the two reads; neither ReloadState nor the
    // repeated calls report a change.
    EXPECT_EQ(changes_, 4);
    EXPECT_TRUE(Feed::Shown().empty());
    const std::vector<std::string> lines = Lines();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(before), lines.end()),
              (std::vector<std::string>{"Messages: read first", "Messages: read second", "Messages: dismissed first",
                                        "Messages: offers shown"}));
    // The earliest read time of each id wins; "elsewhere" is a year older than now and pruned.
    EXPECT_EQ(StateFile(), "{\n  \"read\": {\n    \"first\": " + std::to_string(t0 - 100) +
                               ",\n    \"second\": " + std::to_string(t0 + 5) +
                               "\n  },\n  \"dismissed\": {\n    \"first\": " + std::to_string(t0 + 5) +
                               ",\n    \"second\": " + std::to_string(t0) +
                               "\n  },\n  \"showOffers\": true,\n  \"offersAt\": " + std::to_string(t0 + 10) + "\n}\n");
}

// A state file left by a clock set years ahead: the user's choice of showing
// offers is taken and written, not overwritten by the file's future date.
TEST_F(FeedServiceTest, AFutureOffersChoiceInTheFileYieldsToTheUser)
{
    const int64_t t0 = Now();
    // 31622400 seconds are 366 days, so the stored choice is dated about ten years ahead and would
    // win any plain comparison by latest time.
    ASSERT_TRUE(kxvtest::WriteFile(folder_ + "/messages-state.json",
                                   "{\"read\": {}, \"dismissed\": {}, \"showOffers\": false, \"offersAt\": " +
                                       std::to_string(t0 + 10 * 31622400) + "}"));
    Feed::Start();
    EXPECT_FALSE(Feed::ShowOffers());
    Feed::SetShowOffers(true);
    EXPECT_TRUE(Feed::ShowOffers());
    EXPECT_EQ(StateFile(), "{\n  \"read\": {},\n  \"dismissed\": {},\n  \"showOffers\": true,\n  \"offersAt\": " +
                               std::to_string(t0) + "\n}\n");
    // The file now holds the user's choice dated t0, so reading it back must not bring the old one
    // back.
    Feed::ReloadState();
    EXPECT_TRUE(Feed::ShowOffers());
}

TEST_F(FeedServiceTest, AnUnreadableMarkInTheStateFileLosesNoOtherMark)
{
    const int64_t t0 = Now();
    // 1e400 is well-formed JSON but beyond the range of a double, which ends near 1.8e308.
    ASSERT_TRUE(
        kxvtest::WriteFile(folder_ + "/messages-state.json",
                           "{\"read\": {\"first\": " + std::to_string(t0 - 100) +
                               ", \"huge\": 1e400}, \"dismissed\": {}, \"showOffers\": true, \"offersAt\": 0}"));
    Serve(LiveFeed(4));
    Feed::Start();
    Feed::OnIdle();
    Deliver();
    // "first" is read according to the file, so only "second" is left. If the bad number had
    // spoiled the whole file, both would be unread.
    EXPECT_EQ(Feed::Unread(), 1);
    Feed::MarkRead({"second"});
    // The rewritten file drops "huge" but keeps the old time of "first". offersAt stays 0, because
    // marking a message read does not touch the offers choice.
    EXPECT_EQ(StateFile(), "{\n  \"read\": {\n    \"first\": " + std::to_string(t0 - 100) +
                               ",\n    \"second\": " + std::to_string(t0) +
                               "\n  },\n  \"dismissed\": {},\n  \"showOffers\": true,\n  \"offersAt\": 0\n}\n");
}

TEST_F(FeedServiceTest, LanguageFromTheHostAndTheSystem)
{
    // With no system languages set, the release code has to decide alone; the log shows "?" for
    // the empty list.
    HostApp::SetReleaseLanguage("HUN");
    HostLocale::SetPreferredLanguages({});
    Feed::Start();
    EXPECT_EQ(Lines()[0], "Messages: language hu (Archicad HUN; system ?)");
}

TEST_F(FeedServiceTest, LanguageWhenTheHostGivesNoCode)
{
    // The failing call leaves the code blank in the log line, so the language comes from the first
    // system preference, hu-HU, and not from en-US after it.
    HostApp::FailCall("ACAPI_GetReleaseNumber", APIERR_GENERAL);
    HostLocale::SetPreferredLanguages({"hu-HU", "en-US"});
    Feed::Start();
    EXPECT_EQ(Lines()[0], "Messages: language hu (Archicad ; system hu-HU, en-US)");
}
