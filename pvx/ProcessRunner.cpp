#include "pvx/ProcessRunner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace Pvx::ProcessRunner {

namespace {

// Info-ZIP's zip and unzip read extra command-line options from these.
constexpr const char* kDroppedVariables[] = {"UNZIP", "UNZIPOPT", "ZIP", "ZIPOPT"};

bool IsDropped(const char* entry)
{
    const char* eq = std::strchr(entry, '=');
    const size_t length = eq ? static_cast<size_t>(eq - entry) : std::strlen(entry);
    for (const char* name : kDroppedVariables) {
        if (std::strlen(name) == length && std::strncmp(entry, name, length) == 0) return true;
    }
    return false;
}

}  // namespace

int Run(const std::vector<std::string>& argv, const std::string& workingFolder)
{
    if (argv.empty()) return -1;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (char** e = environ; e && *e; ++e) {
        if (!IsDropped(*e)) env.push_back(*e);
    }
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    bool ready = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
                 posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0) == 0 &&
                 posix_spawn_file_actions_adddup2(&actions, 1, 2) == 0;
    if (ready && !workingFolder.empty())
        ready = posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str()) == 0;
    if (ready) ready = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID) == 0;
    pid_t pid = -1;
    const int spawned = ready ? posix_spawn(&pid, args[0], &actions, &attributes, args.data(), env.data()) : -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace Pvx::ProcessRunner
