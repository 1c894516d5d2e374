#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "core/EventLog.h"
#include "core/SupportFolder.h"
#include "support/TempDir.h"

namespace {

std::string SuiteFolder()
{
    return std::string(std::getenv("HOME")) + "/Library/Application Support/KESTRIX/KESTRIX Vantor";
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
