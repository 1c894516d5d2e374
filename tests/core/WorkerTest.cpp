/*
 * Drives the background worker against the simulated host: Post queues a job whose first function
 * runs on a worker thread and whose second, the done function, runs on the main thread. A finished
 * job comes back by TurnEventLoop, or by OnIdle when the event loop does not deliver it. The
 * fixture boots the host, freezes its clocks and installs the worker, so the milliseconds in the
 * log lines are exact. Tests wait for the worker's event loop requests before they turn the loop,
 * because the thread itself runs in real time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

#include "api/ACAPinc.h"
#include "app/Host.h"
#include "core/Worker.h"
#include "support/LinkedAddOn.h"

using namespace std::chrono_literals;

namespace {

// The texts keep their "Worker: " prefix, so the expected strings below carry it too.
std::vector<std::string> WorkerLines() { return kxvtest::EventLogTexts("Worker: "); }

class WorkerTest : public testing::Test {
protected:
    // The order counts: the host is booted before anything asks it, and the clocks stand still
    // before the first job can be timed. A failed ASSERT here skips the test body, but TearDown
    // still runs.
    void SetUp() override
    {
        HostApp::Boot({}, kxvtest::LinkedConfig());
        ASSERT_EQ(HostApp::OwnModulID(), Core::Worker::kOwnModulId);  // the resource and the code agree
        HostApp::FreezeClocks();
        Core::Worker::RegisterInterface();
        Core::Worker::Install();
    }
    // The posted functions hold a pointer to this fixture, so the worker has to be finished before
    // log_ is destroyed.
    void TearDown() override { Core::Worker::WaitAtQuit(); }

    // n counts the requests not yet turned: after a turn that took two, the next single job is
    // waited for with 1. The ASSERT leaves only this helper, so the test goes on after a timeout.
    void WaitForRequests(std::size_t n) { ASSERT_TRUE(HostApp::WaitForEventLoopRequests(n, 20s)); }

    std::vector<std::string> log_;
    // The thread is asked when the function runs, not when Note is called. log_ has no lock, so
    // entries made on the worker thread are read only after a wait for the requests or for the
    // worker's end.
    std::function<void()> Note(std::string what)
    {
        return [this, what] { log_.push_back(what + (HostApp::IsMainThread() ? " (main)" : " (worker)")); };
    }
};

}  // namespace

TEST_F(WorkerTest, JobsRunInOrderAndComeBackThroughTheEventLoop)
{
    EXPECT_FALSE(Core::Worker::IsBusy());
    Core::Worker::Post("update check", Note("work 1"), Note("done 1"));
    Core::Worker::Post("feed check", Note("work 2"), Note("done 2"));
    EXPECT_TRUE(Core::Worker::IsBusy());
    WaitForRequests(2);
    EXPECT_EQ(log_, (std::vector<std::string>{"work 1 (worker)", "work 2 (worker)"}));
    EXPECT_EQ(HostApp::TurnEventLoop(), 2);  // the first call delivers both, the second finds nothing
    EXPECT_EQ(log_, (std::vector<std::string>{"work 1 (worker)", "work 2 (worker)", "done 1 (main)", "done 2 (main)"}));
    // Busy lasts until delivery: both work functions had already returned when the requests
    // arrived, yet their done functions were still owed.
    EXPECT_FALSE(Core::Worker::IsBusy());
    EXPECT_EQ(WorkerLines(), (std::vector<std::string>{
                                 "Worker: update check done in 0 ms, back via event loop after 0 ms",
                                 "Worker: feed check done in 0 ms, back via event loop after 0 ms",
                             }));
}

// The limit counts from the end of the job, not from Post. The job itself moves the clock by 40
// ms, so at the second OnIdle 2040 ms have passed since Post but only 2000 since the end, and
// nothing comes. One more millisecond delivers it, and the log gives the time since Post: 40 +
// 2001 = 2041.
TEST_F(WorkerTest, IdleFallbackAfter2001MsNot2000)
{
    Core::Worker::Post(
        "installer", [] { HostApp::MoveClocks(40ms); }, Note("done"));
    WaitForRequests(1);
    Core::Worker::OnIdle();
    HostApp::MoveClocks(2000ms);
    Core::Worker::OnIdle();
    EXPECT_TRUE(log_.empty());
    HostApp::MoveClocks(1ms);
    Core::Worker::OnIdle();
    EXPECT_EQ(log_, (std::vector<std::string>{"done (main)"}));
    HostApp::TurnEventLoop();  // the late request finds nothing left
    EXPECT_EQ(WorkerLines(),
              (std::vector<std::string>{"Worker: installer done in 40 ms, back via idle (fallback) after 2041 ms"}));
}

TEST_F(WorkerTest, AFailedRequestIsDeliveredAtTheNextIdleTick)
{
    // Set before Post, since the worker thread may make its request as soon as the job is queued.
    HostApp::FailCall("ACAPI_AddOnAddOnCommunication_CallFromEventLoop", APIERR_GENERAL);
    Core::Worker::Post("feed check", nullptr, Note("done"));
    // The deadline uses the real clock, because the host's clocks are frozen and would not end the
    // loop.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (log_.empty() && std::chrono::steady_clock::now() < deadline) {
        Core::Worker::OnIdle();  // the clock stands still: only the failed request lets it through
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(log_, (std::vector<std::string>{"done (main)"}));
    EXPECT_EQ(WorkerLines().back(), "Worker: feed check done in 0 ms, back via idle (fallback) after 0 ms");
}

// Does without the fixture, whose SetUp would install the handler before the failure could be
// arranged: FailCall has to stand between Boot and Install.
TEST(WorkerInstall, WithoutItsCommandHandlerOnlyIdleDelivers)
{
    HostApp::Boot({}, kxvtest::LinkedConfig());
    HostApp::FreezeClocks();
    Core::Worker::RegisterInterface();
    HostApp::FailCall("ACAPI_AddOnIntegration_InstallModulCommandHandler", APIERR_MODULCMDNOTSUPPORTED);
    Core::Worker::Install();
    bool done = false;
    Core::Worker::Post("update check", nullptr, [&] { done = true; });
    ASSERT_TRUE(HostApp::WaitForEventLoopRequests(1, 20s));
    // The request did arrive, but with no handler installed the turn reaches nobody and returns 0.
    EXPECT_EQ(HostApp::TurnEventLoop(), 0);
    HostApp::MoveClocks(2001ms);
    Core::Worker::OnIdle();
    EXPECT_TRUE(done);
    Core::Worker::WaitAtQuit();
    EXPECT_EQ(WorkerLines(),
              (std::vector<std::string>{"Worker: command handler not installed: -2130312813",
                                        "Worker: update check done in 0 ms, back via idle (fallback) after 2001 ms"}));
}

// An exception that left a thread's function would end the whole process, so the worker has to
// catch it. The done function takes no argument and runs just as after a job that succeeded.
TEST_F(WorkerTest, AThrowingJobIsStillDelivered)
{
    Core::Worker::Post(
        "bad", [] { throw std::runtime_error("network"); }, Note("done"));
    WaitForRequests(1);
    HostApp::TurnEventLoop();
    EXPECT_EQ(log_, (std::vector<std::string>{"done (main)"}));
}

// The throw neither stops "second", delivered in the same turn, nor leaves the worker marked as
// delivering, which would hold back "third" in the next one.
TEST_F(WorkerTest, AThrowingDoneFunctionDoesNotBlockLaterDeliveries)
{
    Core::Worker::Post("first", nullptr, [] { throw std::runtime_error("done"); });
    Core::Worker::Post("second", nullptr, Note("done 2"));
    WaitForRequests(2);
    HostApp::TurnEventLoop();
    Core::Worker::Post("third", nullptr, Note("done 3"));
    WaitForRequests(1);
    HostApp::TurnEventLoop();
    EXPECT_EQ(log_, (std::vector<std::string>{"done 2 (main)", "done 3 (main)"}));
    EXPECT_EQ(WorkerLines()[1], "Worker: first failed in its done function");
}

TEST_F(WorkerTest, DoneFunctionsMayPostAndDoNotReenterDelivery)
{
    std::promise<void> release;
    // Shared, because the functions handed to Post are kept in copyable std::function objects and
    // a plain future can only be moved.
    std::shared_future<void> released = release.get_future().share();
    // If the nested turn delivered, "done two" would stand before "busy 1". Job "three" waits on
    // released, so it cannot finish in time to join this delivery and the log does not depend on
    // thread timing.
    Core::Worker::Post("one", nullptr, [this, released] {
        log_.push_back("done one");
        HostApp::TurnEventLoop();  // the host calls again while one is delivered: returns at once
        Core::Worker::Post(
            "three", [released] { released.wait(); }, [this] { log_.push_back("done three"); });
        log_.push_back("busy " + std::to_string(Core::Worker::IsBusy()));
    });
    Core::Worker::Post("two", nullptr, [this] { log_.push_back("done two"); });
    WaitForRequests(2);
    HostApp::TurnEventLoop();
    EXPECT_EQ(log_, (std::vector<std::string>{"done one", "busy 1", "done two"}));
    release.set_value();
    WaitForRequests(1);
    HostApp::TurnEventLoop();
    EXPECT_EQ(log_.back(), "done three");
}

TEST_F(WorkerTest, NothingAfterTheQuitEvent)
{
    Core::Worker::Post("before", nullptr, Note("done before"));
    WaitForRequests(1);
    // "before" has already finished here but is not delivered. From now on both ways back, event
    // loop and idle, are shut, and a new Post does not even run its work function.
    Core::Worker::MarkQuitting();
    Core::Worker::Post("after", Note("work after"), Note("done after"));
    HostApp::TurnEventLoop();
    Core::Worker::OnIdle();
    EXPECT_TRUE(log_.empty());
    EXPECT_TRUE(Core::Worker::IsBusy());  // the finished job stays undelivered
}

TEST_F(WorkerTest, WaitAtQuitWaitsForTheRunningJobAndDropsTheWaiting)
{
    std::promise<void> started, release;
    auto releaseFuture = release.get_future().share();
    Core::Worker::Post(
        "update check",
        [&] {
            started.set_value();
            releaseFuture.wait();
        },
        Note("done running"));
    // WaitAtQuit drops the waiting jobs before it waits: the end of this
    // one's function lets the running job go, so it ends only once waited for.
    std::shared_ptr<void> letGo(nullptr, [&release](void*) { release.set_value(); });
    // The letGo pointer is moved, not copied: a copy left in the test would keep the deleter from
    // running, and WaitAtQuit would wait for ever. The deleter runs although the pointer is null.
    Core::Worker::Post(
        "feed check", [letGo = std::move(letGo), note = Note("work 2")] { note(); }, Note("done 2"));
    Core::Worker::Post("installer", Note("work 3"), Note("done 3"));
    // Without this wait the first job might still be queued at quit and be dropped with the
    // others, giving 3 instead of 2.
    started.get_future().wait();
    Core::Worker::WaitAtQuit();
    HostApp::TurnEventLoop();
    Core::Worker::OnIdle();
    EXPECT_TRUE(log_.empty());
    const auto lines = WorkerLines();
    // The job that was waited for gets no line of its own. The waiting time is real and differs
    // from run to run, so only the text around it is compared.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("Worker: at quit, waited ")) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(" ms for the running request, dropped 2 waiting")) << lines[0];
}

// No host is booted and nothing installed. A Post after WaitAtQuit is dropped, so the worker is
// not busy afterwards.
TEST(WorkerQuit, AnUnusedWorkerQuitsSilently)
{
    Core::Worker::WaitAtQuit();
    Core::Worker::Post(
        "late", [] {}, [] {});
    EXPECT_FALSE(Core::Worker::IsBusy());
    EXPECT_TRUE(kxvtest::EventLogLines().empty());
}
