// The files the updater writes in the Updates folder are written only as
// regular files of their own: a FIFO planted under a name holds up neither a
// choice nor the quit, and a link under it leads nothing elsewhere. The
// line is lost instead.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <utility>

#include "UpdaterFixture.h"
#include "core/Updater.h"
#include "core/UpdaterFiles.h"
#include "seams/Spawn.h"
#include "support/FifoWatch.h"

using namespace kxvtest;
namespace fs = std::filesystem;

namespace {

struct Plant {
    const char* name;
    bool fifo;
    std::function<void(const std::string& path, const std::string& outside)> make;
};

// A link to a file outside that does not exist yet: start-up reads no line
// from it, so the road is the same as with nothing there.
const Plant kPlants[] = {
    {"a FIFO", true, [](const std::string& path, const std::string&) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
    {"a link to no file yet", false,
     [](const std::string& path, const std::string& outside) { fs::create_symlink(outside, path); }},
};

// The plant is still there as it was, and nothing was made where a link led.
void ExpectUntouched(const std::string& path, const std::string& outside, bool fifo)
{
    EXPECT_EQ(fs::is_fifo(fs::symlink_status(path)), fifo) << path;
    EXPECT_EQ(fs::is_symlink(path), !fifo) << path;
    EXPECT_FALSE(fs::exists(fs::symlink_status(outside))) << outside;
}

TEST(UpdaterStateFiles, GoBackDontInstallAndTheSwapResultLoseTheirLineInsteadOfWaiting)
{
    const char* const names[] = {"go-back.txt", "skip.txt", "last-swap.txt"};
    for (const Plant& plant : kPlants) {
        SCOPED_TRACE(plant.name);
        ScopedHome home;
        UpdaterWorld world;
        TempDir outside;
        // 1.3.0.0 runs after an update from 1.2.0.0, whose copy was kept.
        MakeSuite(world.ownBundle, "1.3.0.0");
        WriteAt(world.updates + "/last-swap.shown.txt", "rename|1.2.0.0|1.3.0.0|2026-03-01 18:00:05\n");
        MakeSuite(world.retired + "/KESTRIX-Vantor 1.2.0.0/KESTRIX-Vantor.bundle", "1.2.0.0");
        for (const char* name : names)
            plant.make(world.updates + "/" + name, outside / name);

        // Go Back writes "go-back.txt" and, by Don't Install, "skip.txt"; the
        // install at quit writes "last-swap.txt".
        int status = -1;
        EXPECT_TRUE(ReturnsWithoutAReader(
            {world.updates + "/go-back.txt", world.updates + "/skip.txt", world.updates + "/last-swap.txt"}, [&] {
                status = world.Session([] {
                    return Core::Updater::GoBack() == "Go Back: 1.2.0.0 installs when you quit" &&
                                   Core::Updater::SkipVersion() == "1.3.0.0"
                               ? 0
                               : 1;
                });
            }));
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(Logged("Updater: installed 1.2.0.0 by rename at quit; 1.3.0.0 retired to " + world.retired +
                           "/KESTRIX-Vantor 1.3.0.0"));
        EXPECT_EQ(ReadFile(world.ownBundle + "/Contents/MacOS/KESTRIX-Vantor").substr(8), "build 1.2.0.0");
        for (const char* name : names)
            ExpectUntouched(world.updates + "/" + name, outside / name, plant.fifo);
    }
}

// 1.3.0.0 runs and a Go Back to 1.2.0.0 is staged on another device (`shm`),
// so that the swap at quit falls to the script.
void GoBackLeftToTheScript(UpdaterWorld& world, const TempDir& shm)
{
    MakeSuite(world.ownBundle, "1.3.0.0");
    fs::create_directories(fs::path(world.updates).parent_path());
    fs::create_directory_symlink(shm.Path(), world.updates);
    MakeSuite(world.staged, "1.2.0.0");
    WriteAt(world.updates + "/go-back.txt", "1.2.0.0\n");
}

// Each plant in turn, with `hook` answering the session's starts, in the
// world above.
void ForEachPlantWithTheSwapLeftToTheScript(
    Seams::SpawnHook hook, const std::function<void(const Plant&, UpdaterWorld&, const TempDir& outside)>& test)
{
    Seams::SetSpawnHook(std::move(hook));
    for (const Plant& plant : kPlants) {
        SCOPED_TRACE(plant.name);
        ScopedHome home;
        TempDir shm("/dev/shm");
        UpdaterWorld world;
        TempDir outside;
        GoBackLeftToTheScript(world, shm);
        test(plant, world, outside);
    }
    Seams::SetSpawnHook({});
}

TEST(UpdaterStateFiles, TheSwapScriptIsNotWrittenThroughAFifoOrLink)
{
    // Started all the same, as after any failed write; here nothing runs.
    ForEachPlantWithTheSwapLeftToTheScript(
        [](const std::vector<std::string>&, bool) -> std::optional<int> { return 4242; },
        [](const Plant& plant, UpdaterWorld& world, const TempDir& outside) {
            const std::string script = world.updates + "/swap-helper.sh";
            plant.make(script, outside / "swap-helper.sh");

            int status = -1;
            EXPECT_TRUE(ReturnsWithoutAReader({script}, [&] { status = world.Session(nullptr); }));
            EXPECT_EQ(status, 0);
            EXPECT_TRUE(Logged("Updater: helper started (pid 4242), script " + script));
            ExpectUntouched(script, outside / "swap-helper.sh", plant.fifo);
        });
}

TEST(UpdaterStateFiles, TheSwapScriptLosesItsLinesInsteadOfWaitingOrWritingThroughALink)
{
    // The session leaves the script; the test runs it, its Archicad gone.
    ForEachPlantWithTheSwapLeftToTheScript(
        [](const std::vector<std::string>&, bool detached) -> std::optional<int> {
            return detached ? std::optional<int>(4242) : std::nullopt;
        },
        [](const Plant& plant, UpdaterWorld& world, const TempDir& outside) {
            ASSERT_EQ(world.Session(nullptr), 0);
            const std::string log = world.support + "/events.log";
            const std::string result = world.updates + "/last-swap.txt";
            fs::remove(log);
            plant.make(log, outside / "events.log");
            plant.make(result, outside / "last-swap.txt");

            int status = -1;
            EXPECT_TRUE(ReturnsWithoutAReader({log, result}, [&] {
                status = Seams::SpawnAndWait({"/bin/sh", world.updates + "/swap-helper.sh"});
            }));
            EXPECT_EQ(status, 0);
            EXPECT_EQ(ReadFile(world.ownBundle + "/Contents/MacOS/KESTRIX-Vantor").substr(8), "build 1.2.0.0");
            EXPECT_TRUE(fs::exists(world.retired + "/KESTRIX-Vantor 1.3.0.0/KESTRIX-Vantor.bundle"));
            ExpectUntouched(log, outside / "events.log", plant.fifo);
            ExpectUntouched(result, outside / "last-swap.txt", plant.fifo);
            for (const auto& entry : fs::directory_iterator(world.updates))
                EXPECT_EQ(entry.path().filename().string().rfind("last-swap.txt.", 0), std::string::npos)
                    << entry.path();
        });
}

// /proc's view of this process's memory is a regular file whose every read
// at its start fails: such a read is not tried again for ever.
TEST(UpdaterStateFiles, AFirstLineThatCannotBeReadIsNoLine)
{
    const pid_t child = fork();
    if (child == 0) {
        alarm(5);  // a read tried again and again ends here, failing the test
        std::string line = "left";
        const bool read = Core::Updater::Detail::ReadFirstLine("/proc/self/mem", line);
        std::_Exit(!read && line.empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A second Archicad quits while the first one's swap script still runs: a
// shell reads its script as it goes, so the new script is a new file and
// the running one keeps its text.
TEST(UpdaterStateFiles, ASecondSwapScriptLeavesTheRunningOneItsText)
{
    Seams::SetSpawnHook([](const std::vector<std::string>&, bool) -> std::optional<int> { return 4242; });
    ScopedHome home;
    TempDir shm("/dev/shm");
    UpdaterWorld world;
    GoBackLeftToTheScript(world, shm);
    const std::string script = world.updates + "/swap-helper.sh";
    ASSERT_EQ(world.Session(nullptr), 0);
    const std::string first = ReadFile(script);
    const int running = open(script.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(running, 0);
    ASSERT_EQ(world.Session(nullptr), 0);
    std::string kept(first.size() + 1, '\0');
    kept.resize(static_cast<std::size_t>(std::max<ssize_t>(0, pread(running, kept.data(), kept.size(), 0))));
    close(running);
    EXPECT_EQ(kept, first);
    const std::string second = ReadFile(script);
    EXPECT_NE(second, first);  // the second session's own (its process id)
    EXPECT_NE(second.find("mv "), std::string::npos);
    for (const auto& entry : fs::directory_iterator(world.updates))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    Seams::SetSpawnHook({});
}

}  // namespace
