// The updater's start-up: its folders, the last swap's report, the choices that
// outlive a run, the staged copy's inspection and the clean-up of old copies.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>

#include "UpdaterFixture.h"
#include "app/Host.h"
#include "core/Updater.h"
#include "support/LinkedAddOn.h"

using namespace kxvtest;
namespace fs = std::filesystem;

namespace {

// `bytes` copies of `c`, written a mebibyte at a time.
void WriteRepeated(const std::string& path, char c, std::size_t bytes)
{
    // One small buffer is reused for the whole file, so that writing 64 MiB does not itself raise
    // the peak memory the caller measures afterwards.
    const std::string chunk(1 << 20, c);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // A fatal assertion leaves only this helper, not the test that called it, and needs a function
    // that returns void.
    ASSERT_NE(file, nullptr);
    // Subtracting the smaller of the two sizes ends the unsigned counter at exactly 0 instead of
    // letting it wrap when the last chunk is a short one.
    for (std::size_t left = bytes; left > 0; left -= std::min(left, chunk.size()))
        std::fwrite(chunk.data(), 1, std::min(left, chunk.size()), file);
    std::fclose(file);
}

// The process's highest resident memory so far, in kilobytes on Linux. It never falls, so the
// difference of two readings shows only growth beyond the earlier peak.
long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

class UpdaterStart : public testing::Test {
protected:
    UpdaterWorld world;

    // Staged and retired copies must not count as loadable, so the answer stays 1 however many of
    // them a test makes.
    void TearDown() override { EXPECT_EQ(world.LoadableSuites(), 1); }

    // The line each start logs, built here so that the tests spell out only what follows "staged
    // ": the staged version with its verdict, then any pending choices.
    std::string Summary(const std::string& version, const std::string& rest) const
    {
        return "Updater: running " + version + " from " + world.ownBundle + "; staged " + rest;
    }
};

TEST_F(UpdaterStart, FirstStartFindsNothingAndSaysSo)
{
    MakeSuite(world.ownBundle, "1.2.0.0");
    world.Boot();
    EXPECT_TRUE(Logged(Summary("1.2.0.0", "none")));
    EXPECT_EQ(Core::Updater::UpdatesFolder(), world.updates);
    EXPECT_EQ(Core::Updater::StagedBundlePath(), world.staged);
    EXPECT_EQ(Core::Updater::AddOnsFolder(), world.addOns);
    EXPECT_EQ(Core::Updater::InstalledVersion(), "1.2.0.0");
    const Core::Updater::SwapReport& swap = Core::Updater::LastSwap();
    // With no swap on record the report is all false and empty, so ok being false does not by
    // itself mean that a swap failed.
    EXPECT_FALSE(swap.fresh);
    EXPECT_FALSE(swap.ok);
    EXPECT_EQ(swap.from + swap.to + swap.reason, "");
    // Starts out filled to show that a positive answer clears the reason, not merely leaves it
    // alone.
    std::string reason = "x";
    EXPECT_TRUE(Core::Updater::CanReplaceSelf(reason));
    EXPECT_EQ(reason, "");
}

TEST_F(UpdaterStart, TheLastSwapIsReportedFreshOnceThenReadFromTheShownFile)
{
    MakeSuite(world.ownBundle, "1.3.0.0");
    world.Boot();
    struct Case {
        std::string line;
        bool ok;
        std::string from, to, reason;
    };
    // The first field decides ok: "rename" and "helper" are successes, "failed" is not. A line
    // needs at least four fields, otherwise no part of it is used; the fifth, the reason, may be
    // absent.
    const Case cases[] = {
        {"rename|1.2.0.0|1.3.0.0|2026-03-01 18:00:05", true, "1.2.0.0", "1.3.0.0", ""},
        {"helper|1.2.0.0|1.3.0.0|2026-03-01 18:00:05", true, "1.2.0.0", "1.3.0.0", ""},
        {"failed|1.2.0.0|1.3.0.0|2026-03-01 18:00:05|the new copy could not be moved in", false, "1.2.0.0", "1.3.0.0",
         "the new copy could not be moved in"},
        {"rename|1.2.0.0|1.3.0.0", false, "", "", ""},
        {"rename|1.2.0.0|1.3.0.0|", false, "", "", ""},  // a "|" at the end adds no field
        {"rename||1.3.0.0|x", true, "", "1.3.0.0", ""},  // an empty field between two counts
    };
    const std::string result = world.updates + "/last-swap.txt";
    const std::string shown = world.updates + "/last-swap.shown.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        WriteAt(result, c.line + "\n");
        Core::Updater::Init();
        // The first pass checks the start that found the new line, and the Init at its end makes
        // the second pass see a later start. That one must give the same fields from the shown
        // file, only no longer fresh. Even a line with too few fields is fresh once.
        for (const bool fresh : {true, false}) {
            const Core::Updater::SwapReport& swap = Core::Updater::LastSwap();
            EXPECT_EQ(swap.fresh, fresh);
            EXPECT_EQ(swap.ok, c.ok);
            EXPECT_EQ(swap.from, c.from);
            EXPECT_EQ(swap.to, c.to);
            EXPECT_EQ(swap.reason, c.reason);
            EXPECT_FALSE(fs::exists(result));
            EXPECT_EQ(ReadFile(shown), c.line + "\n");
            Core::Updater::Init();
        }
        const auto lines = UpdaterLog();
        // Three starts have run for this line by now, but only the one that found it fresh may log
        // it. Whole lines are compared, so a short case is not counted inside a longer one.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Updater: last swap " + c.line), 1);
    }
}

TEST_F(UpdaterStart, TheSwapLineIsReadBoundedAndLoggedQuoted)
{
    MakeSuite(world.ownBundle, "1.3.0.0");
    world.Boot();
    const std::string result = world.updates + "/last-swap.txt";
    const std::string shown = world.updates + "/last-swap.shown.txt";
    const std::string ellipsis = "\xE2\x80\xA6";
    fs::create_directories(world.updates);

    // 64 MiB with no line feed: only the first few kilobytes are read.
    for (const char c : {'|', 'a'}) {
        SCOPED_TRACE(c);
        WriteRepeated(result, c, 64u << 20);
        // Read after the file is written, so that only what Init needs counts as growth.
        const long peak = PeakKilobytes();
        const auto start = std::chrono::steady_clock::now();
        Core::Updater::Init();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        // 16 * 1024 kilobytes is 16 MiB, a quarter of the file: reading it whole into memory would
        // go past this.
        EXPECT_LT(PeakKilobytes() - peak, 16 * 1024);
        const Core::Updater::SwapReport& swap = Core::Updater::LastSwap();
        EXPECT_TRUE(swap.fresh);
        EXPECT_FALSE(swap.ok);
        EXPECT_LE(swap.reason.size(), 4096u);
        // The log takes the first 200 characters of the line and marks the cut with an ellipsis.
        EXPECT_TRUE(Logged("Updater: last swap " + std::string(200, c) + ellipsis));
        EXPECT_TRUE(fs::exists(shown));
    }

    // A carriage return or a bad lead byte in the line forges no line of its own.
    WriteAt(result, "failed|1.2.0.0|1.3.0.0|2026-03-01 18:00:05|x\r2099-01-01 00:00:00 [AC30] Updater: forged\xF0\n");
    Core::Updater::Init();
    EXPECT_EQ(Core::Updater::LastSwap().from, "1.2.0.0");
    // The carriage return and the stray byte each come out as a question mark, so what follows the
    // carriage return stays inside this one log line.
    EXPECT_TRUE(Logged("Updater: last swap failed|1.2.0.0|1.3.0.0|2026-03-01 18:00:05|x?2099-01-01 00:00:00 [AC30] "
                       "Updater: forged?"));
    EXPECT_FALSE(Logged("Updater: forged"));

    // A FIFO in the file's place is no line and holds nothing up.
    fs::remove(result);
    // Opening a FIFO for reading normally blocks until a writer comes, and here none does.
    ASSERT_EQ(mkfifo(result.c_str(), 0600), 0);
    // Start-up runs on the main thread; a watchdog lets a blocked reader go.
    std::promise<void> done;
    // Waits up to five seconds for Init to return. The result says whether the reader had to be
    // freed: false means that Init came back by itself.
    std::future<bool> helped = std::async(std::launch::async, [&result, finished = done.get_future()] {
        if (finished.wait_for(std::chrono::seconds(5)) == std::future_status::ready)
            return false;
        // Opening the write end releases a reader blocked in open. O_NONBLOCK makes this call fail
        // at once when there is no reader, so the watchdog cannot get stuck itself.
        const int fd = open(result.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            close(fd);
        return true;
    });
    Core::Updater::Init();
    // Must come before get(), or the watchdog would wait out its five seconds and report that it
    // had helped.
    done.set_value();
    EXPECT_FALSE(helped.get());
    EXPECT_FALSE(Core::Updater::LastSwap().fresh);
    EXPECT_EQ(Core::Updater::LastSwap().from, "1.2.0.0");  // from the shown file
    EXPECT_TRUE(fs::is_fifo(result));
}

TEST_F(UpdaterStart, ChoicesAreReadAsWrittenAndGoBackLastsOnlyWithItsStagedCopy)
{
    MakeSuite(world.ownBundle, "1.2.0.0");
    world.Boot();
    // Only the text before the first line feed is the value; the second line must not reach it.
    WriteAt(world.updates + "/skip.txt", "1.3.0.0\r\nignored\n");
    struct Case {
        const char* goBack;
        const char* staged;  // nullptr: nothing staged
        bool kept;
    };
    const Case cases[] = {
        {"1.1.0.0", "1.3.0.0", false},  // another version is staged
        {"1.1.0.0", nullptr, false},    // nothing staged
        {"1.2.0.0", "1.2.0.0", false},  // the running version
        {"1.1.0.0", "1.1.0.0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goBack + std::string(" / ") + (c.staged ? c.staged : "none"));
        // Each case starts with nothing staged, or the copy from the case before would stand in
        // for the missing one.
        RemoveTree(world.staged);
        if (c.staged)
            MakeSuite(world.staged, c.staged);
        WriteAt(world.updates + "/go-back.txt", std::string(c.goBack) + "\n");
        Core::Updater::Init();
        EXPECT_EQ(Core::Updater::PendingGoBack(), c.kept ? c.goBack : "");
        // A choice that no longer holds is dropped from disk too, so that it cannot come back at a
        // later start.
        EXPECT_EQ(fs::exists(world.updates + "/go-back.txt"), c.kept);
    }
    // Nothing is trimmed: the carriage return stays part of the value, and the log quotes it.
    EXPECT_EQ(Core::Updater::SkipVersion(), "1.3.0.0\r");
    // This is the summary of the last case, the only one that keeps its Go Back. The question mark
    // at its end is the quoted carriage return.
    EXPECT_TRUE(
        Logged(Summary("1.2.0.0", "1.1.0.0 (usable); Go Back to 1.1.0.0 at quit; Don't Install up to 1.3.0.0?")));
}

TEST_F(UpdaterStart, TheStagedCopyIsInspected)
{
    MakeSuite(world.ownBundle, "1.2.0.0");
    world.Boot();
    // Each of these bundles has one thing wrong and a version other than the running one, so that
    // the verdict can come only from that one thing.
    SuiteBundle other;
    other.version = "1.3.0.0";
    other.identifier = "com.example.other";
    SuiteBundle older;
    older.version = "1.3.0.0";
    older.product = "29";
    SuiteBundle intel;
    intel.version = "1.3.0.0";
    intel.arm64 = false;
    // What a bundle says about itself is quoted and cut in the log.
    const std::string ellipsis = "\xE2\x80\xA6";
    SuiteBundle longName = other;
    longName.identifier = "com.example." + std::string(300, 'x');
    SuiteBundle longVersion;
    longVersion.version = "1." + std::string(300, '9');
    // The version and the verdict are cut separately, each at 200 characters. For the long
    // identifier the cut takes the inner closing parenthesis, and the outer one is added after the
    // ellipsis. The long version keeps "1." and 198 nines, and is still usable.
    const std::pair<SuiteBundle, std::string> cases[] = {
        {other, "1.3.0.0 (another add-on (com.example.other))"},
        {longName, "1.3.0.0 (" + ("another add-on (" + longName.identifier).substr(0, 200) + ellipsis + ")"},
        {longVersion, "1." + std::string(198, '9') + ellipsis + " (usable)"},
        {older, "1.3.0.0 (built for Archicad 29)"},
        {intel, "1.3.0.0 (not Apple silicon)"},
        {SuiteBundle(), "1.2.0.0 (same version as the running one)"},
        {SuiteBundle{"1.3.0.0"}, "1.3.0.0 (usable)"},
    };
    for (const auto& [bundle, text] : cases) {
        RemoveTree(world.staged);
        MakeSuite(world.staged, bundle);
        Core::Updater::Init();
        EXPECT_TRUE(Logged(Summary("1.2.0.0", text))) << text;
    }
    RemoveTree(world.staged);
    // A bundle folder without an Info.plist has no version to show, which is why the expected text
    // begins with a space.
    fs::create_directories(world.staged + "/Contents");
    Core::Updater::Init();
    EXPECT_TRUE(Logged(Summary("1.2.0.0", " (not a readable bundle)")));
}

TEST_F(UpdaterStart, AFreshSwapKeepsTheTwoNewestRetiredCopiesAndFollowsNoLinkOut)
{
    MakeSuite(world.ownBundle, "1.5.0.0");
    TempDir outside;
    MakeSuite(outside / "Elsewhere/KESTRIX-Vantor.bundle", "1.0.0.0");
    MakeSuite(outside / "Linked.bundle", "0.9.0.0");
    const std::pair<const char*, long> copies[] = {{"1.1.0.0", 4000},
                                                   {"1.2.0.0", 3000},
                                                   {"1.3.0.0", 2000},
                                                   {"1.4.0.0", 1000}};
    for (const auto& [version, age] : copies) {
        MakeSuite(world.retired + "/KESTRIX-Vantor " + version + "/KESTRIX-Vantor.bundle", version);
        // The age is set after the bundle is made, because adding an entry to a folder renews its
        // modification time.
        SetAge(world.retired + "/KESTRIX-Vantor " + version, age);
    }
    // The oldest copy is only a link to a bundle elsewhere; another entry is a link to a folder elsewhere.
    fs::create_directories(world.retired + "/KESTRIX-Vantor 0.9.0.0");
    fs::create_directory_symlink(outside / "Linked.bundle",
                                 world.retired + "/KESTRIX-Vantor 0.9.0.0/KESTRIX-Vantor.bundle");
    SetAge(world.retired + "/KESTRIX-Vantor 0.9.0.0", 5000);
    fs::create_directory_symlink(outside / "Elsewhere", world.retired + "/KESTRIX-Vantor 1.0.0.0");
    // The clean-up needs a fresh, successful swap whose new version is the running one, here
    // 1.5.0.0.
    WriteAt(world.updates + "/last-swap.txt", "rename|1.4.0.0|1.5.0.0|2026-03-01 18:00:05\n");

    world.Boot();
    for (const char* gone : {"0.9.0.0", "1.1.0.0", "1.2.0.0"}) {
        EXPECT_FALSE(fs::exists(world.retired + "/KESTRIX-Vantor " + gone)) << gone;
        EXPECT_TRUE(Logged(std::string("Updater: removed the old retired copy KESTRIX-Vantor ") + gone)) << gone;
    }
    for (const char* kept : {"1.3.0.0", "1.4.0.0"})
        EXPECT_TRUE(fs::exists(world.retired + "/KESTRIX-Vantor " + kept + "/KESTRIX-Vantor.bundle")) << kept;
    // Removing the retired folder took away the link in it, not the bundle the link leads to.
    EXPECT_TRUE(fs::exists(outside / "Linked.bundle/Contents/Info.plist"));
    EXPECT_TRUE(fs::exists(outside / "Elsewhere/KESTRIX-Vantor.bundle/Contents/Info.plist"));
    EXPECT_TRUE(fs::is_symlink(world.retired + "/KESTRIX-Vantor 1.0.0.0"));
    EXPECT_TRUE(Logged(Summary("1.5.0.0", "none; can go back to 1.4.0.0")));

    // A start that is not the first after the swap removes nothing.
    MakeSuite(world.retired + "/KESTRIX-Vantor 1.0.5.0/KESTRIX-Vantor.bundle", "1.0.5.0");
    // Older than the copies still there and a third beside the two kept, so any clean-up would
    // take this one.
    SetAge(world.retired + "/KESTRIX-Vantor 1.0.5.0", 9000);
    Core::Updater::Init();
    EXPECT_TRUE(fs::exists(world.retired + "/KESTRIX-Vantor 1.0.5.0"));
    // Nor does the first start after a swap that failed, or after one that
    // installed another version than this one.
    for (const char* line : {"failed|1.4.0.0|1.5.0.0|2026-03-02 18:00:05|the new copy could not be moved in\n",
                             "rename|1.5.0.0|1.6.0.0|2026-03-02 18:00:05\n"}) {
        WriteAt(world.updates + "/last-swap.txt", line);
        Core::Updater::Init();
        EXPECT_TRUE(fs::exists(world.retired + "/KESTRIX-Vantor 1.0.5.0")) << line;
    }
}

TEST_F(UpdaterStart, CanReplaceSelfAsksWhetherThisUserMayWriteTheFolderAndTheBundle)
{
    MakeSuite(world.ownBundle, "1.2.0.0");
    // The child runs as another user, who has to be able to pass through this folder to reach the
    // bundles.
    chmod(world.Path("").c_str(), 0755);
    // Turns the answer into the int a session can return: 0 for yes, 1 for the folder, 2 for the
    // bundle, 8 for an unexpected reason. 9 means that the answer, the reason and ByItself do not
    // agree.
    const auto reasonCode = [] {
        std::string reason;
        const bool can = Core::Updater::CanReplaceSelf(reason);
        if (can != reason.empty() || can != Core::Updater::ByItself())
            return 9;
        if (reason == "the Add-Ons folder needs an administrator")
            return 1;
        if (reason == "it was installed by an administrator")
            return 2;
        return can ? 0 : 8;
    };
    // Root may write anything: the tests run as an ordinary user in a child.
    EXPECT_EQ(world.UnprivilegedSession(reasonCode, false), 1);
    // Ownership is handed over one step at a time. With the folder writable the bundle becomes the
    // obstacle, so the code goes from 1 to 2, and to 0 once the bundle is handed over too.
    chown(world.addOns.c_str(), kUnprivileged, kUnprivileged);
    EXPECT_EQ(world.UnprivilegedSession(reasonCode, false), 2);
    chown(world.ownBundle.c_str(), kUnprivileged, kUnprivileged);
    EXPECT_EQ(world.UnprivilegedSession(reasonCode, false), 0);
}

TEST_F(UpdaterStart, WithoutItsOwnPathNothingIsReplacedOrPutBack)
{
    MakeSuite(world.ownBundle, "1.2.0.0");
    MakeAddOn(world.retired + "/Terrivo 2.4.1/Terrivo.bundle", "com.kestrix.terrivo", "2.4.1");
    // Set before Boot, so that start-up already runs without knowing where the add-on lies.
    HostApp::FailCall("ACAPI_GetOwnLocation", -1, {.subject = std::string(), .skip = 0, .times = -1});
    world.Boot();
    std::string reason;
    EXPECT_FALSE(Core::Updater::CanReplaceSelf(reason));
    EXPECT_EQ(reason, "its own folder is unknown");
    EXPECT_EQ(Core::Updater::AddOnsFolder(), "");
    // Counting needs only the Retired folder, so the copy is still offered. Putting it back needs
    // the Add-Ons folder, so it is skipped and stays where it is.
    EXPECT_EQ(Core::Updater::RetiredAddOnCount(), 1u);
    EXPECT_EQ(Core::Updater::RestoreRetired(), "Put back 0 add-on(s), skipped 1; they load at the next start");
    EXPECT_TRUE(fs::exists(world.retired + "/Terrivo 2.4.1/Terrivo.bundle"));
    // With no folder to go to, the bundle must not end up under its bare name in the working
    // directory.
    EXPECT_FALSE(fs::exists("Terrivo.bundle"));
}

}  // namespace
