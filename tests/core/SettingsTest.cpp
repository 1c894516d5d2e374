/*
 * Checks the settings folders and the text files kept in them: reading with a size limit, writing
 * by way of a temporary file and a rename, and the flush to disk. A failed read leaves the
 * caller's text alone and a failed write leaves the old file alone, so the tests start from known
 * text and compare it afterwards. Cases that could hang or that limit the process run in a child
 * through EXPECT_EXIT. Folder listings show whether a temporary was left behind.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <thread>
#include <vector>

#include "core/RegularFile.h"
#include "core/Settings.h"
#include "support/TempDir.h"

namespace {

// Builds the expected path as text and creates nothing; making the folder is left to VantorFolder.
std::string SuiteFolder()
{
    return std::string(std::getenv("HOME")) + "/Library/Application Support/KESTRIX/KESTRIX Vantor";
}

// Exits 0 when the write failed and left the old text in place.
void WriteWithFullDisk(const std::string& path)
{
    // Passing the file-size limit raises SIGXFSZ, which by default ends the process; ignored, it
    // lets the write fail with an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    // The 1 MiB text does not fit in 4096 bytes, so the write breaks off partway. The limit holds
    // for the whole process, which is why this function belongs in a child.
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool ok = Core::Settings::WriteTextAtomic(path, std::string(1 << 20, 'n'));
    // Exit code 1 means the write claimed success, 2 that the old text was lost.
    std::exit(ok ? 1 : (kxvtest::ReadFile(path) == "old" ? 0 : 2));
}

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order; sorting makes the list comparable.
    std::sort(names.begin(), names.end());
    return names;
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
    // A folder where the file should be cannot be read as one (and throws nothing).
    std::filesystem::create_directory(dir / "folder.json");
    EXPECT_FALSE(Core::Settings::ReadText(dir / "folder.json", out));
    EXPECT_EQ(out, "unchanged");
    std::filesystem::remove(dir / "folder.json");

    const std::string path = dir / "settings.json";
    // The length is given because the text holds a NUL: 15 bytes up to the closing brace, the NUL
    // and "tail" make 20. Without it the string would end at the brace.
    const std::string bytes("{\n  \"a\": \"\xC3\xA9\"\n}\0tail", 20);
    ASSERT_TRUE(Core::Settings::WriteTextAtomic(path, bytes));
    ASSERT_TRUE(Core::Settings::ReadText(path, out));
    EXPECT_EQ(out, bytes);
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"settings.json"});
    ASSERT_TRUE(Core::Settings::WriteTextAtomic(path, ""));
    ASSERT_TRUE(Core::Settings::ReadText(path, out));
    EXPECT_EQ(out, "");

    EXPECT_FALSE(Core::Settings::WriteTextAtomic(dir / "no/such/folder/x.json", "x"));
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

TEST(Settings, ReadingStopsAtTheSizeLimit)
{
    kxvtest::TempDir dir;
    const std::string path = dir / "messages-state.json";
    std::string out = "unchanged";
    // The limit is inclusive: a text of exactly kLargestText bytes is read, while one byte more is
    // refused and out keeps its value.
    ASSERT_TRUE(kxvtest::WriteFile(path, std::string(Core::Settings::kLargestText, '[')));
    ASSERT_TRUE(Core::Settings::ReadText(path, out));
    EXPECT_EQ(out.size(), Core::Settings::kLargestText);
    out = "unchanged";
    ASSERT_TRUE(kxvtest::WriteFile(path, std::string(Core::Settings::kLargestText + 1, '[')));
    EXPECT_FALSE(Core::Settings::ReadText(path, out));
    EXPECT_EQ(out, "unchanged");
    // 64 MiB, as a planted file may be: refused before anything is read.
    ASSERT_EQ(truncate(path.c_str(), 64 << 20), 0);
    EXPECT_FALSE(Core::Settings::ReadText(path, out));
    EXPECT_EQ(out, "unchanged");
}

TEST(Settings, OnlyRegularFilesAreReadAndNothingWaits)
{
    kxvtest::TempDir dir;
    const std::string fifo = dir / "settings.json";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO without a writer blocks an ordinary open for reading, and /dev/zero has no end. Exit
    // code 0 says that both were refused and out was left untouched.
    EXPECT_EXIT(
        {
            alarm(10);  // a reader waiting for a writer ends here
            std::string out = "unchanged";
            const bool read = Core::Settings::ReadText(fifo, out) || Core::Settings::ReadText("/dev/zero", out);
            std::exit(!read && out == "unchanged" ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(Settings, FailedWritesLeaveTheOldFileWhole)
{
    kxvtest::TempDir dir;
    const std::string path = dir / "state.json";
    ASSERT_TRUE(Core::Settings::WriteTextAtomic(path, "old"));

    // The target is a folder with content: the rename fails, the temporary goes.
    const std::string folder = dir / "taken";
    std::filesystem::create_directories(folder + "/inside");
    EXPECT_FALSE(Core::Settings::WriteTextAtomic(folder, "new"));
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"state.json", "taken"}));

    // The disk fills up halfway through the text (a file-size limit stands in).
    EXPECT_EXIT(WriteWithFullDisk(path), testing::ExitedWithCode(0), "");
}

// The flush the atomic writers make before they rename: a file's descriptor
// flushes; a pipe, where neither F_FULLFSYNC nor fsync can, and a closed
// descriptor do not.
TEST(Settings, FlushToDiskFlushesFilesOnly)
{
    kxvtest::TempDir dir;
    const std::string path = dir / "data";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "x", 1), 1);
    EXPECT_TRUE(Core::FlushToDisk(fd));
    close(fd);
    // Nothing is opened in between, so the number no longer names an open descriptor.
    EXPECT_FALSE(Core::FlushToDisk(fd));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    EXPECT_FALSE(Core::FlushToDisk(fds[1]));
    close(fds[0]);
    close(fds[1]);
}

TEST(Settings, AtomicWritesFollowNoPlantedLinkAndNeverMeetEachOther)
{
    kxvtest::TempDir dir;
    const std::string path = dir / "update-check.json";
    const std::string victim = dir / "victim";
    ASSERT_TRUE(kxvtest::WriteFile(victim, "victim"));
    // A writer using the fixed name path + ".tmp" would follow this link and overwrite victim.
    std::filesystem::create_symlink(victim, path + ".tmp");
    ASSERT_TRUE(Core::Settings::WriteTextAtomic(path, "new"));
    EXPECT_EQ(kxvtest::ReadFile(victim), "victim");
    EXPECT_EQ(kxvtest::ReadFile(path), "new");
    std::filesystem::remove(path + ".tmp");

    // Two writers and a reader: every read sees one writer's whole text.
    const std::string a(4096, 'a'), b(8192, 'b');
    std::atomic<bool> done{false};
    int bad = 0;
    std::thread reader([&] {
        std::string text;
        while (!done) {
            // "new" counts as whole because the reader may start before the first write lands.
            if (Core::Settings::ReadText(path, text) && text != a && text != b && text != "new")
                ++bad;
        }
    });
    std::thread first([&] {
        for (int i = 0; i < 300; ++i)
            Core::Settings::WriteTextAtomic(path, a);
    });
    std::thread second([&] {
        for (int i = 0; i < 300; ++i)
            Core::Settings::WriteTextAtomic(path, b);
    });
    first.join();
    second.join();
    // The reader runs until both writers have finished; after its join, bad can be read without a
    // lock.
    done = true;
    reader.join();
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"update-check.json", "victim"}));
}
