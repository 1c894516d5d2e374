/*
 * Sends requests to a small local HTTP server and checks what GetURL hands back. A status from the
 * server, a redirect or a 404 included, comes through as it is. A failed exchange gives status 0
 * and an empty body, so a caller can tell the two apart by the status.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "core/WebGet.h"
#include "support/HttpTestServer.h"

using kxvtest::HttpAnswer;

// 1 MiB, far more than the small bodies here need; the limit itself is tested with 1000 below.
constexpr std::size_t kLimit = 1 << 20;

TEST(WebGet, BinaryBodyAndTheExactUserAgent)
{
    kxvtest::HttpTestServer server;
    HttpAnswer answer;
    // The explicit length of 10 keeps the leading NUL, which would otherwise end the string at
    // once.
    answer.body = std::string("\x00\x01\xFF\r\n\x7F zip", 10);
    server.Answer("/manifest.json", answer);
    const HttpResponse r = GetURL(GS::UniString(server.Url("/manifest.json?x=1")), 5000, kLimit);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, answer.body);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].method, "GET");
    EXPECT_EQ(server.Requests()[0].target, "/manifest.json?x=1");
    EXPECT_EQ(server.Requests()[0].Header("User-Agent"), "KESTRIX-Vantor/1.2.0.0 (Archicad 30; macOS)");
}

TEST(WebGet, RedirectsAndErrorsComeBackAsTheyAre)
{
    kxvtest::HttpTestServer server;
    for (int status : {301, 302}) {
        HttpAnswer redirect;
        redirect.status = status;
        redirect.reason = "Moved";
        redirect.headers = {{"Location", server.Url("/elsewhere")}};
        redirect.body = "moved away";
        server.Answer("/r", redirect);
        const HttpResponse r = GetURL(GS::UniString(server.Url("/r")), 5000, kLimit);
        EXPECT_EQ(r.status, status);
        EXPECT_EQ(r.body, "moved away");
    }
    EXPECT_EQ(server.Requests().size(), 2u);  // /elsewhere never asked for
    const HttpResponse missing = GetURL(GS::UniString(server.Url("/missing")), 5000, kLimit);
    EXPECT_EQ(missing.status, 404);
}

TEST(WebGet, TransportFailuresGiveStatusZeroAndNoBody)
{
    kxvtest::HttpTestServer server;
    HttpAnswer closing;
    closing.closeWithoutAnswer = true;
    server.Answer("/close", closing);
    HttpAnswer slow;
    slow.delay = std::chrono::seconds(60);  // far past the bound below, however loaded the machine
    slow.body = "late";
    server.Answer("/slow", slow);

    // The request is allowed 300 ms; the 20 s bound leaves room for a slow machine yet stays well
    // under the server's 60 s delay.
    const auto start = std::chrono::steady_clock::now();
    const HttpResponse timedOut = GetURL(GS::UniString(server.Url("/slow")), 300, kLimit);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // Six causes share one result: a closed connection, a timeout, text that is no address,
    // another scheme, a refused port and empty text.
    for (const HttpResponse& r : {GetURL(GS::UniString(server.Url("/close")), 5000, kLimit), timedOut,
                                  GetURL("not an address", 1000, kLimit), GetURL("ftp://127.0.0.1/x", 1000, kLimit),
                                  GetURL("http://127.0.0.1:1/refused", 1000, kLimit), GetURL("", 1000, kLimit)}) {
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.body, "");
    }
}

TEST(WebGet, ABodyOverTheLimitIsAFailedRequest)
{
    kxvtest::HttpTestServer server;
    HttpAnswer fits, over;
    // The limit is inclusive: 1000 bytes pass with a limit of 1000, and 1001 are refused whole
    // rather than cut off.
    fits.body = std::string(1000, 'a');
    over.body = std::string(1001, 'b');
    server.Answer("/fits", fits);
    server.Answer("/over", over);
    const HttpResponse ok = GetURL(GS::UniString(server.Url("/fits")), 5000, 1000);
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, fits.body);
    const HttpResponse refused = GetURL(GS::UniString(server.Url("/over")), 5000, 1000);
    EXPECT_EQ(refused.status, 0);
    EXPECT_EQ(refused.body, "");
}
