/*
 * Starts programs with posix_spawn and then waits for the exit status, streams the output or
 * leaves them running. Each entry point asks the hook first; without an answer, Start builds the
 * argument and environment arrays and a SpawnSetup while gStartMutex is held. Reading and waiting
 * come after that lock is released, so a long-running program does not hold up other starts.
 */
#include "seams/Spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#if defined(__APPLE__)
#include <crt_externs.h>
#else
extern char** environ;
#endif

namespace Seams {
namespace {

std::mutex gHookMutex;
SpawnHook gHook;  // set by tests through SetSpawnHook
// Held by every start while its pipe is made and marked close-on-exec and
// the program starts: no start of another thread finds the pipe open.
std::mutex gStartMutex;

char** Environment()
{
#if defined(__APPLE__)
    return *_NSGetEnviron();  // a bundle has no environ of its own to link to
#else
    return environ;
#endif
}

std::optional<int> AskHook(const std::vector<std::string>& argv, bool detached)
{
    // Copied under the lock and called outside it, so a hook may itself call SetSpawnHook or start
    // a program without deadlock.
    SpawnHook hook;
    {
        std::lock_guard<std::mutex> lock(gHookMutex);
        hook = gHook;
    }
    if (!hook)
        return std::nullopt;
    return hook(argv, detached);
}

bool IsUnset(const char* entry, const std::vector<std::string>& names)
{
    const char* eq = std::strchr(entry, '=');
    // The length must match as well as the text: "PATH=/bin" has a name of 4 characters, so "PATH"
    // matches but "PAT" and "PATHS" do not. An entry without "=" is compared whole.
    const size_t length = eq ? static_cast<size_t>(eq - entry) : std::strlen(entry);
    for (const std::string& name : names) {
        if (name.size() == length && std::strncmp(entry, name.data(), length) == 0)
            return true;
    }
    return false;
}

// Owns the spawn attribute and file-action records for one start.
class SpawnSetup {
public:
    SpawnSetup()
    {
        ready_ = posix_spawn_file_actions_init(&actions_) == 0;
        // Undone here because the destructor acts only when both records were made.
        if (ready_ && posix_spawnattr_init(&attributes_) != 0) {
            posix_spawn_file_actions_destroy(&actions_);
            ready_ = false;
        }
    }
    ~SpawnSetup()
    {
        if (ready_) {
            posix_spawn_file_actions_destroy(&actions_);
            posix_spawnattr_destroy(&attributes_);
        }
    }
    // A copy would destroy the same records a second time.
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    bool Apply(const SpawnOptions& options, bool newSession)
    {
        if (!ready_)
            return false;
        if (options.quiet) {
            newSession = true;
            // Actions run in the order they are added, so descriptor 1 must be open on /dev/null
            // before 2 is duplicated from it.
            if (posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0) != 0 ||
                posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0) != 0 ||
                posix_spawn_file_actions_adddup2(&actions_, 1, 2) != 0)
                return false;
        }
        if (!options.workingFolder.empty() &&
            posix_spawn_file_actions_addchdir_np(&actions_, options.workingFolder.c_str()) != 0)
            return false;
        short flags = newSession ? POSIX_SPAWN_SETSID : 0;
#if defined(__APPLE__)
        // Only the descriptors the actions name reach the program, whatever
        // else the host has open without close-on-exec.
        flags |= POSIX_SPAWN_CLOEXEC_DEFAULT;
        // With quiet the actions above already provide 0 to 2, so the loop starts at 3 and does
        // nothing. Otherwise all three are named here, or the program would start without them.
        for (int fd = options.quiet ? 3 : 0; fd < 3; ++fd) {
            if (posix_spawn_file_actions_addinherit_np(&actions_, fd) != 0)
                return false;
        }
#endif
        return flags == 0 || posix_spawnattr_setflags(&attributes_, flags) == 0;
    }

    // Standard output on `fd`, which is closed in the child after that.
    bool Output(int fd)
    {
        // The duplicate must be made before fd is closed. It does not carry over close-on-exec, so
        // standard output survives into the program although the pipe end itself is marked.
        return posix_spawn_file_actions_adddup2(&actions_, fd, 1) == 0 &&
               posix_spawn_file_actions_addclose(&actions_, fd) == 0;
    }

    const posix_spawn_file_actions_t* Actions() const { return &actions_; }
    const posix_spawnattr_t* Attributes() const { return &attributes_; }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
    bool ready_ = false;
};

// `outputFd`, when not -1, becomes the program's standard output. The caller
// holds gStartMutex.
pid_t Start(const std::vector<std::string>& argv, const SpawnOptions& options, bool detached, int& error,
            int outputFd = -1)
{
    // Stands for every refusal before posix_spawn, which returns its error number directly.
    error = EINVAL;
    if (argv.empty() || argv[0].empty() || argv[0][0] != '/')
        return -1;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The array points into argv's strings without copying them, so argv must stay unchanged until
    // the spawn returns. The cast only satisfies the parameter type.
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (char** e = Environment(); e && *e; ++e) {
        if (!IsUnset(*e, options.unsetVariables))
            env.push_back(*e);
    }
    env.push_back(nullptr);
    SpawnSetup setup;
    if (!setup.Apply(options, detached) || (outputFd >= 0 && !setup.Output(outputFd)))
        return -1;
    pid_t pid = -1;
    error = posix_spawn(&pid, args[0], setup.Actions(), setup.Attributes(), args.data(), env.data());
    return error == 0 ? pid : -1;
}

// Collects the child and turns its end into a number: the exit status for a normal exit, -1 for
// anything else, such as death by a signal.
int Wait(pid_t pid)
{
    int status = 0;
    pid_t waited;
    do {
        // A signal handler can interrupt the wait. Giving up then would lose the status and leave
        // the child uncollected.
        waited = waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

}  // namespace

int SpawnAndWait(const std::vector<std::string>& argv, const SpawnOptions& options)
{
    if (auto answer = AskHook(argv, false))
        return *answer;
    int error = 0;
    pid_t pid = -1;
    {
        std::lock_guard<std::mutex> lock(gStartMutex);
        pid = Start(argv, options, false, error);
    }
    if (pid < 0)
        return -1;
    return Wait(pid);
}

int SpawnAndRead(const std::vector<std::string>& argv, const std::function<bool(const char*, std::size_t)>& output)
{
    if (auto answer = AskHook(argv, false))
        return *answer;
    int pipeFds[2];
    pid_t pid = -1;
    {
        // Closed on exec before any other start: neither end may reach a
        // program another thread starts meanwhile, or the read below waits
        // for that program.
        std::lock_guard<std::mutex> lock(gStartMutex);
        if (pipe(pipeFds) != 0)
            return -1;
        int error = 0;
        // An unmarked pipe is not used: pid stays -1 and the failure path below closes the read
        // end.
        if (fcntl(pipeFds[0], F_SETFD, FD_CLOEXEC) == 0 && fcntl(pipeFds[1], F_SETFD, FD_CLOEXEC) == 0)
            pid = Start(argv, SpawnOptions(), false, error, pipeFds[1]);
        // The parent must drop its write end, or the read loop would never see end of file after
        // the program finishes.
        close(pipeFds[1]);
    }
    if (pid < 0) {
        close(pipeFds[0]);
        return -1;
    }
    std::vector<char> chunk(65536);
    bool stopped = false;
    for (;;) {
        const ssize_t n = read(pipeFds[0], chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        // 0 is end of file. Any other read error also ends the loop, and the child is still waited
        // for.
        if (n <= 0)
            break;
        if (!output(chunk.data(), static_cast<std::size_t>(n))) {
            stopped = true;
            // Killing does not collect the child, so control still goes on to Wait; stopped then
            // forces the result to -1.
            kill(pid, SIGKILL);
            break;
        }
    }
    // Closed before waiting: after a read error, a program still writing would otherwise block on
    // a full pipe and the wait would not end.
    close(pipeFds[0]);
    const int status = Wait(pid);
    return stopped ? -1 : status;
}

pid_t SpawnDetached(const std::vector<std::string>& argv, int* error)
{
    int startError = 0;
    pid_t pid = -1;
    if (auto answer = AskHook(argv, true))
        pid = static_cast<pid_t>(*answer);
    else {
        std::lock_guard<std::mutex> lock(gStartMutex);
        // The true asks for a new session. No wait follows, so collecting the exit status is left
        // to the caller.
        pid = Start(argv, SpawnOptions(), true, startError);
    }
    if (error != nullptr)
        *error = pid < 0 ? startError : 0;
    return pid;
}

void SetSpawnHook(SpawnHook hook)
{
    std::lock_guard<std::mutex> lock(gHookMutex);
    // An empty hook removes the current one, and starts are real again.
    gHook = std::move(hook);
}

}  // namespace Seams
