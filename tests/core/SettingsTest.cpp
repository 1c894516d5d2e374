#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "support/TempDir.h"
#include "core/Settings.h"

namespace {

std::string SuiteFolder() { return std::string(std::getenv("HOME")) + "/Library/Application Support/KESTRIX/KESTRIX Vantor"; }

// Exits 0 when the write failed and left the old text in place.
void WriteWithFullDisk(const std::string& path)
{
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool ok = Core::Settings::WriteTextAtomic(path, std::string(1 << 20, 'n'));
    std::exit(ok ? 1 : (kxvtest::ReadFile(path) == "old" ? 0 : 2));
}

}  // namespace

TEST(Settings, FoldersAreCreatedBesideEachOther)
{
    const std::string suite = Core::Settings::VantorFolder();
    EXPECT_EQ(suite, SuiteFolder());
    EXPECT_TRUE(std::filesystem::is_directory(suite));
    const std::string pavox = Core::Settings::ToolFolder(Core::Pavox);
    EXPECT_EQ(pavox, std::string(std::getenv("HOME")) + "/Library/Application Support/KESTRIX/Pavox");
    EXPECT_TRUE(std::filesystem::is_directory(pavox));

    // A file where the folder should be: no folder, an empty answer.
    const std::string home = std::getenv("HOME");
    std::filesystem::create_directories(home + "/Library/Application Support/KESTRIX");
    ASSERT_TRUE(kxvtest::WriteFile(home + "/Library/Application Support/KESTRIX/Lumeno", "not a folder"));
    EXPECT_EQ(Core::Settings::ToolFolder(Core::Lumeno), "");
}

TEST(Settings, ReadAndAtomicWrite)
{
    kxvtest::TempDir dir;
    std::string out = "unchanged";
    EXPECT_FALSE(Core::Settings::ReadText(dir / "missing.json", out));
    EXPECT_EQ(out, "unchanged");

    const std::string path = dir / "settings.json";
    const std::string bytes("{\n  \"a\": \"\xC3\xA9\"\n}\0tail", 20);
    ASSERT_TRUE(Core::Settings::WriteTextAtomic(path, bytes));
    ASSERT_TRUE(Core::Settings::ReadText(path, out));
    EXPECT_EQ(out, bytes);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    ASSERT_TRUE(Core::Settings::WriteTextAtomic(path, ""));
    ASSERT_TRUE(Core::Settings::ReadText(path, out));
    EXPECT_EQ(out, "");

    EXPECT_FALSE(Core::Settings::WriteTextAtomic(dir / "no/such/folder/x.json", "x"));
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

TEST(Settings, FailedWritesLeaveTheOldFileWhole)
{
    kxvtest::TempDir dir;
    const std::string path = dir / "state.json";
    ASSERT_TRUE(Core::Settings::WriteTextAtomic(path, "old"));

    // The temporary name is taken by a folder: nothing can be written.
    std::filesystem::create_directory(path + ".tmp");
    EXPECT_FALSE(Core::Settings::WriteTextAtomic(path, "new"));
    EXPECT_EQ(kxvtest::ReadFile(path), "old");
    std::filesystem::remove(path + ".tmp");

    // The target is a folder with content: the rename fails, the temporary goes.
    const std::string folder = dir / "taken";
    std::filesystem::create_directories(folder + "/inside");
    EXPECT_FALSE(Core::Settings::WriteTextAtomic(folder, "new"));
    EXPECT_FALSE(std::filesystem::exists(folder + ".tmp"));

    // The disk fills up halfway through the text (a file-size limit stands in).
    EXPECT_EXIT(WriteWithFullDisk(path), testing::ExitedWithCode(0), "");
}
