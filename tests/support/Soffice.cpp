/*
 * Runs soffice as a child process with a profile, home and temporary folder of its own, and turns
 * the outcome into a gtest result. RunSoffice finds the program and calls StartOnce, which spawns
 * it, waits for it under a time limit and collects what it printed. A second start follows only
 * when the first failed and none of the expected files exists. Describe puts each failed start
 * into the message.
 */
#include "support/Soffice.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include "support/TempDir.h"

namespace kxvtest {

namespace {

// The limit a conversion of the whole workbook corpus stays well within.
constexpr std::chrono::seconds kTimeLimit{240};

// What one start left behind. When the program cannot be spawned, only the command and status are
// filled in and exitedZero stays false.
struct Start {
    std::string command;
    std::string status;
    bool exitedZero = false;
    double seconds = 0;
    std::string output;
};

// For messages only: the program gets its arguments as an array, without a shell.
std::string Quoted(const std::vector<std::string>& argv)
{
    std::string line;
    for (const std::string& a : argv)
        line += (line.empty() ? "" : " ") + ("'" + a + "'");
    return line;
}

// One start in a fresh profile. Output and errors go to a file of the
// profile's folder; soffice's own children share its process group, so a
// start that outlives the limit is stopped whole.
Start StartOnce(const std::string& soffice, const std::vector<std::string>& args)
{
    // Removed with all its contents when this function returns, so the output has to be read
    // before then.
    TempDir own;
    const std::string home = own / "home", tmp = own / "tmp", log = own / "output.txt";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(tmp);
    std::vector<std::string> argv = {soffice, "-env:UserInstallation=file://" + own.Path() + "/profile", "--headless",
                                     "--norestore", "--nologo"};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::vector<std::string> env = {"HOME=" + home, "TMPDIR=" + tmp, "PATH=/usr/bin:/bin", "LANG=en_US.UTF-8",
                                          "LC_ALL=en_US.UTF-8"};
    Start start;
    start.command = Quoted(argv);
    // These arrays point into the strings of argv and env, so neither vector may change until the
    // spawn is done. Each ends with the null pointer posix_spawn expects.
    std::vector<char*> cargv, cenv;
    for (const std::string& a : argv)
        cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    for (const std::string& e : env)
        cenv.push_back(const_cast<char*>(e.c_str()));
    cenv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Must follow the opening of descriptor 1: errors then share its file and offset, and both
    // streams appear in the order written.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // Relative paths in the arguments would be resolved in this folder, while RunSoffice looks for
    // the outputs from the test's own working folder; callers should therefore pass absolute
    // paths.
    posix_spawn_file_actions_addchdir_np(&actions, own.Path().c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group numbered like the child's pid. That is why kill(-pid) reaches
    // soffice and its children but not the test program.
    posix_spawnattr_setpgroup(&attributes, 0);
    const auto began = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, cargv[0], &actions, &attributes, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns the error number itself, so strerror takes that value and not errno.
    if (spawned != 0) {
        start.status = "could not start: " + std::string(strerror(spawned));
        return start;
    }

    std::mutex mutex;
    std::condition_variable ended;
    bool done = false, stopped = false;
    // waitpid below has no time limit, so this thread keeps it. If `done` is not set in time, it
    // kills the group, which lets waitpid return.
    std::thread watch([&] {
        std::unique_lock lock(mutex);
        if (!ended.wait_for(lock, kTimeLimit, [&] { return done; })) {
            stopped = true;
            kill(-pid, SIGKILL);
        }
    });
    int status = 0;
    // A signal arriving in the test program may interrupt the wait; only then is it repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    {
        // Set under the lock, so that the watching thread cannot miss the change between testing
        // `done` and going to sleep.
        std::lock_guard lock(mutex);
        done = true;
    }
    ended.notify_one();
    // After the join nobody else writes `stopped`, so it is read below without the lock.
    watch.join();
    // Whatever it left running in its group goes with it.
    kill(-pid, SIGKILL);
    start.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // Tested first, because a start killed at the limit would otherwise be reported as killed by
    // signal 9.
    if (stopped)
        start.status = "stopped after " + std::to_string(kTimeLimit.count()) + " s";
    else if (WIFEXITED(status))
        start.status = "exit status " + std::to_string(WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
        start.status = "killed by signal " + std::to_string(WTERMSIG(status));
    start.exitedZero = !stopped && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    start.output = ReadFile(log);
    return start;
}

std::string Describe(const Start& start)
{
    std::ostringstream text;
    text.precision(2);
    text << std::fixed << start.command << "\n"
         << start.status << " after " << start.seconds << " s; output:\n"
         << (start.output.empty() ? "(none)\n" : start.output);
    return text.str();
}

}  // namespace

std::string FindSoffice()
{
    for (const char* candidate : {"/usr/bin/soffice", "/usr/lib/libreoffice/program/soffice"})
        if (access(candidate, X_OK) == 0)
            return candidate;
    return "";
}

testing::AssertionResult RunSoffice(const std::vector<std::string>& args, const std::vector<std::string>& outputs)
{
    const std::string soffice = FindSoffice();
    if (soffice.empty())
        return testing::AssertionFailure() << "LibreOffice is not installed";
    // Lists the absent files, each on an indented line of its own; an empty string means that all
    // exist. Only existence is tested, so a file left from before the start counts as written.
    auto missing = [&] {
        std::string names;
        for (const std::string& path : outputs)
            if (!std::filesystem::exists(path))
                names += "\n  " + path;
        return names;
    };
    // Also true when `outputs` is empty, so a failed start without expected files is tried again
    // too.
    auto wroteNone = [&] {
        for (const std::string& path : outputs)
            if (std::filesystem::exists(path))
                return false;
        return true;
    };
    std::string earlier;
    Start start = StartOnce(soffice, args);
    // Exit status 0 with files missing counts as a failure. If one of two files exists, there is
    // no second start and the failure is reported as it stands.
    if ((!start.exitedZero || !missing().empty()) && wroteNone()) {
        earlier = "First start:\n" + Describe(start);
        std::cout << "soffice failed without writing a file; starting it once more with a fresh profile.\n"
                  << earlier << std::flush;
        start = StartOnce(soffice, args);
        // Heads the description of the second start, which is appended only if that one fails as
        // well.
        earlier += "Second start, in a fresh profile:\n";
    }
    // Looked up again here, since a second start may have written the files.
    const std::string absent = missing();
    if (start.exitedZero && absent.empty())
        return testing::AssertionSuccess();
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << "soffice failed.\n" << earlier << Describe(start);
    if (!absent.empty())
        failure << "Files it did not write:" << absent;
    return failure;
}

}  // namespace kxvtest
