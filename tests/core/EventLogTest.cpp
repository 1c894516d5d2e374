#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/EventLog.h"
#include "core/SupportFolder.h"
#include "support/FifoWatch.h"
#include "support/TempDir.h"

namespace {

std::string SuiteFolder()
{
    return std::string(std::getenv("HOME")) + "/Library/Application Support/KESTRIX/KESTRIX Vantor";
}

// Core::HomeFolder() without HOME, in a child that sees `passwd` as the user
// database (bound over /etc/passwd in a mount namespace of its own) and runs
// as user 4242. Empty optional when this machine gives no mount namespace.
std::optional<std::string> HomeWithUserDatabase(const std::string& passwd)
{
    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        // Private propagation first: the bind must never reach the machine's own namespace.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            _exit(3);
        if (mount(passwd.c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0 || setresgid(4242, 4242, 4242) != 0 ||
            setresuid(4242, 4242, 4242) != 0)
            _exit(4);
        unsetenv("HOME");
        const std::string home = "[" + Core::HomeFolder() + "]";
        _exit(write(out[1], home.data(), home.size()) == static_cast<ssize_t>(home.size()) ? 0 : 5);
    }
    close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
        return std::nullopt;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return text.size() >= 2 ? text.substr(1, text.size() - 2) : text;
}

}  // namespace

TEST(EventLog, LinesCarryLocalTimeAndHostVersion)
{
    Core::WriteEventLog("Hub: project Open");
    Core::WriteEventLog("Worker: ümlaut — ok");
    const std::string log = kxvtest::ReadFile(Core::EventLogPath());
    // "2024-03-05 14:07:09 [AC30] " then the text.
    const std::string line1 = log.substr(0, log.find('\n') + 1);
    const std::string line2 = log.substr(line1.size());
    for (const std::string& line : {line1, line2}) {
        ASSERT_GT(line.size(), 27u) << log;
        for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u, 11u, 12u, 14u, 15u, 17u, 18u})
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(line[i]))) << line;
        EXPECT_EQ(line.substr(4, 1) + line.substr(7, 1) + line.substr(10, 1) + line.substr(13, 1) + line.substr(16, 1),
                  "-- ::");
        EXPECT_EQ(line.substr(19, 7), " [AC30]");
    }
    EXPECT_EQ(line1.substr(26), " Hub: project Open\n");
    EXPECT_EQ(line2.substr(26), " Worker: ümlaut — ok\n");
}

TEST(EventLog, ATextWithLineBreaksStaysOneLine)
{
    Core::WriteEventLog("Trv: dialog opened with /Users/a/x\n2099-01-01 00:00:00 [AC30] forged\r.dxf");
    const std::string log = kxvtest::ReadFile(Core::EventLogPath());
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_TRUE(log.ends_with("] Trv: dialog opened with /Users/a/x?2099-01-01 00:00:00 [AC30] forged?.dxf\n")) << log;
}

TEST(EventLog, RotatesOnlyPastTwoMebibytes)
{
    std::filesystem::create_directories(SuiteFolder());
    const std::string log = SuiteFolder() + "/events.log";
    const std::string old = SuiteFolder() + "/events.old.log";
    ASSERT_TRUE(kxvtest::WriteFile(log, std::string(2097152, 'x')));
    Core::WriteEventLog("kept");
    EXPECT_FALSE(std::filesystem::exists(old));
    EXPECT_GT(std::filesystem::file_size(log), 2097152u);

    ASSERT_TRUE(kxvtest::WriteFile(old, "older"));
    Core::WriteEventLog("fresh");
    const std::string moved = kxvtest::ReadFile(old);  // replaced "older"
    EXPECT_EQ(moved.substr(0, 2097152), std::string(2097152, 'x'));
    EXPECT_TRUE(moved.ends_with("kept\n"));
    const std::string fresh = kxvtest::ReadFile(log);
    EXPECT_EQ(fresh.substr(fresh.find("] ") + 2), "fresh\n");
}

// What stands under the log's name and is no regular file of its own keeps
// its place: the line is lost, not waited for and not led elsewhere.
TEST(EventLog, AFifoOrLinkInTheLogsPlaceLosesTheLine)
{
    namespace fs = std::filesystem;
    const std::string log = SuiteFolder() + "/events.log";
    const std::string outside = std::string(std::getenv("HOME")) + "/outside.txt";
    const struct {
        const char* name;
        std::function<void()> plant;
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(log.c_str(), 0600), 0); }},
        {"a link to a file",
         [&] {
             ASSERT_TRUE(kxvtest::WriteFile(outside, "kept\n"));
             fs::create_symlink(outside, log);
         }},
        {"a link to no file yet", [&] { fs::create_symlink(outside, log); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(SuiteFolder());
        fs::remove(outside);
        c.plant();
        const bool linked = fs::is_symlink(log);
        const bool outsideBefore = fs::exists(outside);
        EXPECT_TRUE(kxvtest::ReturnsWithoutAReader({log}, [] { Core::WriteEventLog("Hub: lost"); }));
        EXPECT_EQ(fs::is_symlink(log), linked);
        EXPECT_EQ(fs::is_fifo(log), !linked);
        EXPECT_EQ(fs::exists(outside), outsideBefore);
        if (outsideBefore) {
            EXPECT_EQ(kxvtest::ReadFile(outside), "kept\n");
        }
        fs::remove(log);
    }
    // A FIFO that some program reads opens at once, and is still no log.
    ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
    const int reader = open(log.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(kxvtest::ReturnsWithoutAReader({log}, [] { Core::WriteEventLog("Hub: lost"); }));
    char byte = 0;
    EXPECT_LE(read(reader, &byte, 1), 0);
    close(reader);
    fs::remove(log);

    // Once the name is free again, the log is made anew.
    Core::WriteEventLog("Hub: written");
    const std::string text = kxvtest::ReadFile(log);
    EXPECT_TRUE(text.ends_with("] Hub: written\n")) << text;
    EXPECT_EQ(text.find("lost"), std::string::npos);
}

TEST(EventLog, WithoutHomeUsesTheUserDatabaseNeverTmp)
{
    const std::string saved = std::getenv("HOME");
    unsetenv("HOME");
    const std::string home = Core::HomeFolder();
    const std::string support = Core::SupportFolder();
    setenv("HOME", saved.c_str(), 1);
    // Nothing is written here: the user database's folder is the real home.
    ASSERT_FALSE(home.empty());
    EXPECT_EQ(home[0], '/');
    EXPECT_NE(home, "/tmp");
    EXPECT_EQ(support, home + "/Library/Application Support/KESTRIX/KESTRIX Vantor");
}

TEST(EventLog, WithoutHomeOnlyAnAbsoluteFolderFromTheUserDatabase)
{
    const std::string passwd = std::string(std::getenv("HOME")) + "/passwd";
    const std::pair<std::string, std::string> cases[] = {
        {"kxv:x:4242:4242::/Users/kxv:/bin/sh\n", "/Users/kxv"},
        {"kxv:x:4242:4242::Users/kxv:/bin/sh\n", ""},       // relative: it would follow the working folder
        {"kxv:x:4242:4242:::/bin/sh\n", ""},                // none
        {"other:x:4243:4243::/Users/other:/bin/sh\n", ""},  // no entry for this user
    };
    for (const auto& [entry, home] : cases) {
        ASSERT_TRUE(kxvtest::WriteFile(passwd, entry));
        const std::optional<std::string> found = HomeWithUserDatabase(passwd);
        if (!found)
            GTEST_SKIP() << "no mount namespace of its own here";
        EXPECT_EQ(*found, home) << entry;
    }
}

TEST(EventLog, OutsideTextIsQuotedOnOneShortLine)
{
    EXPECT_EQ(Core::LogQuote("ok \xC3\xA9"), "ok \xC3\xA9");
    EXPECT_EQ(Core::LogQuote("a\nb\rc\td\x7F"
                             "e\xC2\x85"
                             "f\x1B"),
              "a?b?c?d?e?f?");
    // Cut at 200 bytes, never inside a character: "é" is two bytes.
    const std::string accents = "x" + [] {
        std::string s;
        for (int i = 0; i < 150; ++i)
            s += "\xC3\xA9";
        return s;
    }();
    const std::string cut = Core::LogQuote(accents);
    EXPECT_EQ(cut, accents.substr(0, 199) + "\xE2\x80\xA6");
    EXPECT_EQ(Core::LogQuote(std::string(200, 'k')), std::string(200, 'k'));
    EXPECT_EQ(Core::LogQuote(std::string(201, 'k')), std::string(200, 'k') + "\xE2\x80\xA6");
}

// Every byte sequence that is not well-formed UTF-8 is one "?": a lead byte
// never carries the bytes after it into the line unchecked.
TEST(EventLog, QuotingReadsUtf8WholeOrReplacesIt)
{
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"x\xF0\n\n\n2099-01-01 forged", "x????2099-01-01 forged"},  // a lead byte swallowing line feeds
        {"x\xE2\n\n", "x???"},
        {"x\xC2\n", "x??"},
        {"\xF0\x9F\x98\x80 \xE2\x82\xAC \xC3\xA9 \xF4\x8F\xBF\xBF",
         "\xF0\x9F\x98\x80 \xE2\x82\xAC \xC3\xA9 \xF4\x8F\xBF\xBF"},
        {"\xC2\xA0\xC2\x9F\xC2\x80", "\xC2\xA0??"},  // C1 controls, not the no-break space
        {"a\xE2\x80\xA8"
         "b\xE2\x80\xA9"
         "c\xE2\x80\xA6",
         "a?b?c\xE2\x80\xA6"},                        // line and paragraph separators
        {"\x80\xBF", "??"},                           // stray continuation bytes
        {"\xC0\xAF\xC1\xBF", "????"},                 // overlong two-byte forms
        {"\xE0\x80\xAF", "???"},                      // overlong three-byte form
        {"\xF0\x80\x80\xAF", "????"},                 // overlong four-byte form
        {"\xED\xA0\x80\xED\xBF\xBF", "??????"},       // surrogates
        {"\xF4\x90\x80\x80\xF5\x80\xFF", "???????"},  // above U+10FFFF
        {"\xE2\x82"
         "A\xF0\x9F\x98"
         "B",
         "?A?B"},                 // a cut sequence is one "?"
        {"end\xE2\x82", "end?"},  // cut at the end of the text
        {"end\xF0", "end?"},
    };
    for (const auto& c : cases) {
        const std::string quoted = Core::LogQuote(c.in);
        EXPECT_EQ(quoted, c.out) << testing::PrintToString(c.in);
        EXPECT_EQ(quoted.find_first_of("\n\r"), std::string::npos);
    }
}
