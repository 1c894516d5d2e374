#include "core/Worker.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "core/EventLog.h"
#include "seams/Clock.h"

namespace Core::Worker {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kIdleFallbackAfter = std::chrono::milliseconds(2001);

struct Job {
    std::string name;
    std::function<void()> work;
    std::function<void()> done;
    Clock::time_point queuedAt;
    Clock::time_point finishedAt;
    std::int64_t runMs = 0;
    // Set by the worker thread when its event-loop request failed.
    std::shared_ptr<std::atomic<bool>> postFailed;
};

std::mutex gMutex;
std::condition_variable gWake;
std::deque<Job> gWaiting;   // guarded by gMutex
std::deque<Job> gFinished;  // guarded by gMutex
bool gRunning = false;      // guarded by gMutex
std::atomic<bool> gQuitting{false};
bool gDelivering = false;  // main thread only

// The thread, started by the first Post and joined by WaitAtQuit. Should the
// process end without WaitAtQuit, the thread is stopped and joined here
// rather than left running into static destruction.
struct WorkerThread {
    std::thread thread;
    ~WorkerThread()
    {
        if (!thread.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(gMutex);
            gQuitting.store(true);
        }
        gWake.notify_all();
        thread.join();
    }
};
WorkerThread gThread;

std::int64_t WholeMs(Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); }

void ThreadLoop()
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(gMutex);
            gWake.wait(lock, [] { return gQuitting.load() || !gWaiting.empty(); });
            if (gQuitting.load())
                return;
            job = std::move(gWaiting.front());
            gWaiting.pop_front();
            gRunning = true;
        }
        const Clock::time_point start = Seams::SteadyNow();
        try {
            if (job.work)
                job.work();
        } catch (...) {
            // An exception leaving the thread would end Archicad (std::terminate).
            // The job's done function still runs and sees what the work had set
            // before it threw.
        }
        job.finishedAt = Seams::SteadyNow();
        job.runMs = WholeMs(job.finishedAt - start);
        std::shared_ptr<std::atomic<bool>> postFailed = job.postFailed;
        {
            std::lock_guard<std::mutex> lock(gMutex);
            gFinished.push_back(std::move(job));
            gRunning = false;
        }
        if (!gQuitting.load()) {
            if (ACAPI_AddOnAddOnCommunication_CallFromEventLoop(&kOwnModulId, kResultCommand, kResultCommandVersion,
                                                                nullptr, true, nullptr) != NoError)
                postFailed->store(true);
        }
    }
}

void Deliver(const char* route)
{
    if (gDelivering || gQuitting.load())
        return;
    gDelivering = true;
    for (;;) {
        Job job;
        {
            std::lock_guard<std::mutex> lock(gMutex);
            if (gFinished.empty())
                break;
            job = std::move(gFinished.front());
            gFinished.pop_front();
        }
        WriteEventLog("Worker: " + job.name + " done in " + std::to_string(job.runMs) + " ms, back via " + route +
                      " after " + std::to_string(WholeMs(Seams::SteadyNow() - job.queuedAt)) + " ms");
        // Done functions catch their own failures; one that does not must
        // not keep later jobs from being delivered.
        try {
            if (job.done)
                job.done();
        } catch (...) {
            WriteEventLog("Worker: " + job.name + " failed in its done function");
        }
    }
    gDelivering = false;
}

GSErrCode ResultCommandHandler(GSHandle, GSPtr, bool)
{
    Deliver("event loop");
    return NoError;
}

}  // namespace

void RegisterInterface()
{
    ACAPI_AddOnAddOnCommunication_RegisterSupportedService(kResultCommand, kResultCommandVersion);
}

void Install()
{
    // A start after an earlier FreeData (the add-on loaded again in the same
    // process) begins with a worker of its own: the old quit mark would drop
    // every job of the new start without a word.
    if (!gThread.thread.joinable())
        gQuitting.store(false);
    const GSErrCode err =
        ACAPI_AddOnIntegration_InstallModulCommandHandler(kResultCommand, kResultCommandVersion, ResultCommandHandler);
    if (err != NoError)
        WriteEventLog("Worker: command handler not installed: " + std::to_string(err));
}

void Post(std::string name, std::function<void()> work, std::function<void()> done)
{
    if (gQuitting.load())
        return;
    if (!gThread.thread.joinable())
        gThread.thread = std::thread(ThreadLoop);
    {
        std::lock_guard<std::mutex> lock(gMutex);
        Job job;
        job.name = std::move(name);
        job.work = std::move(work);
        job.done = std::move(done);
        job.queuedAt = Seams::SteadyNow();
        job.postFailed = std::make_shared<std::atomic<bool>>(false);
        gWaiting.push_back(std::move(job));
    }
    gWake.notify_one();
}

bool IsBusy()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return !gWaiting.empty() || gRunning || !gFinished.empty();
}

void OnIdle()
{
    {
        std::lock_guard<std::mutex> lock(gMutex);
        if (gFinished.empty())
            return;
        const Job& oldest = gFinished.front();
        if (!oldest.postFailed->load() && Seams::SteadyNow() - oldest.finishedAt < kIdleFallbackAfter)
            return;
    }
    Deliver("idle (fallback)");
}

void MarkQuitting() { gQuitting.store(true); }

void WaitAtQuit()
{
    bool wasRunning = false;
    std::size_t dropped = 0;
    std::deque<Job> droppedJobs;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        gQuitting.store(true);
        wasRunning = gRunning;
        dropped = gWaiting.size();
        droppedJobs.swap(gWaiting);
    }
    droppedJobs.clear();  // their functions are destroyed outside the lock
    gWake.notify_all();
    if (!gThread.thread.joinable())
        return;
    const Clock::time_point start = Clock::now();
    gThread.thread.join();
    // Finished jobs are never delivered now; their done functions point into
    // what FreeData ends, so none may wait for a later start to deliver it.
    std::deque<Job> undelivered;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        undelivered.swap(gFinished);
    }
    undelivered.clear();
    const std::int64_t waited = WholeMs(Clock::now() - start);
    if (!wasRunning && dropped == 0)
        return;
    std::string line = "Worker: at quit, waited " + std::to_string(waited) + " ms for the running request";
    if (dropped > 0)
        line += ", dropped " + std::to_string(dropped) + " waiting";
    WriteEventLog(line);
}

}  // namespace Core::Worker
