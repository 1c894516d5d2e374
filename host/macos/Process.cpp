/*
 * Starts other programs from an argument list, either waiting for the exit code or leaving the
 * child in a session of its own. SpawnAndWait and SpawnDetached both ask the hook first, and an
 * answer from it stands in for the process, so nothing is started. Otherwise both go through
 * Start, and -1 reports a failure.
 */
#include "macos/Process.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <mutex>

extern char** environ;

namespace MacOS {
namespace {

std::mutex gHookMutex;
SpawnHook gHook;  // set by tests through SetSpawnHook

std::optional<int> AskHook(const std::vector<std::string>& argv, bool detached)
{
    SpawnHook hook;
    {
        // Only the copy is made under the lock; the call comes after it, so a hook may itself call
        // SetSpawnHook or spawn without deadlocking.
        std::lock_guard<std::mutex> lock(gHookMutex);
        hook = gHook;
    }
    if (!hook)
        return std::nullopt;
    return hook(argv, detached);
}

pid_t Start(const std::vector<std::string>& argv, bool detached)
{
    // posix_spawn does not search PATH, so only an absolute path is accepted.
    if (argv.empty() || argv[0].empty() || argv[0][0] != '/')
        return -1;
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    if (detached)
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    const int err = posix_spawn(&pid, args[0], nullptr, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    return err == 0 ? pid : -1;
}

}  // namespace

int SpawnAndWait(const std::vector<std::string>& argv)
{
    if (auto answer = AskHook(argv, false))
        return *answer;
    const pid_t pid = Start(argv, false);
    if (pid < 0)
        return -1;
    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    // A child ended by a signal has no exit code and also gives -1.
    if (waited != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

pid_t SpawnDetached(const std::vector<std::string>& argv)
{
    if (auto answer = AskHook(argv, true))
        return static_cast<pid_t>(*answer);
    return Start(argv, true);
}

void SetSpawnHook(SpawnHook hook)
{
    std::lock_guard<std::mutex> lock(gHookMutex);
    gHook = std::move(hook);
}

}  // namespace MacOS
