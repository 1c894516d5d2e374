#include "app/UpdateSession.h"

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>

#include "app/Host.h"
#include "app/OpensslTools.h"

namespace HostApp {

namespace {

constexpr long kDayMinutes = 1440;

// Whether the event log's lines since the add-on's last start hold an answer
// of the update check. The host reads only the log the add-on writes.
bool AnswerLogged()
{
    const char* home = std::getenv("HOME");
    std::string log;
    Openssl::ReadWholeFile(std::string(home ? home : "") +
                               "/Library/Application Support/KESTRIX/KESTRIX Vantor/events.log",
                           log);
    std::istringstream in(log);
    bool answered = false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.find("] --- KESTRIX Vantor started") != std::string::npos)
            answered = false;
        for (const char* text : {"] Updates: signed manifest ", "] Updates: update.json ", "] Updates: check failed"})
            if (line.find(text) != std::string::npos)
                answered = true;
        // A cached answer a day old is followed by a fetch: that one is waited for.
        const std::string cached = "] Updates: cached answer from ";
        const auto at = line.find(cached);
        if (at != std::string::npos && std::atol(line.c_str() + at + cached.size()) < kDayMinutes)
            answered = true;
    }
    return answered;
}

}  // namespace

void WaitForUpdateAnswer(SessionContext&)
{
    // As long as the check's two fetches may take (10 s each), so that a busy
    // machine does not quit before the answer; an answer ends the wait.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(25);
    // A fetched answer is logged when its job is delivered through the event loop.
    while (!AnswerLogged() && std::chrono::steady_clock::now() < until) {
        WaitForEventLoopRequests(PendingEventLoopRequests() + 1, std::chrono::milliseconds(100));
        TurnEventLoop();
    }
}

}  // namespace HostApp
