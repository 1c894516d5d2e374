#pragma once
// Starting programs: always by absolute path with an argument vector, never
// through a shell command line built from data. Tests can replace the start
// with a hook that records the vector and answers for the program.
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Seams {

struct SpawnOptions {
    std::string workingFolder;  // empty: the caller's
    // Standard input, output and error on /dev/null and a session of its own,
    // so that no prompt can wait for input from a terminal.
    bool quiet = false;
    std::vector<std::string> unsetVariables;  // left out of the environment
};

// Starts argv[0] (an absolute path) with the process's environment, waits for
// it and returns its exit status; -1 when it could not start, could not be
// waited for, or died of a signal.
int SpawnAndWait(const std::vector<std::string>& argv, const SpawnOptions& options = {});

// As SpawnAndWait, with the program's standard output on a pipe whose bytes go
// to `output` as they come; when `output` returns false the program is killed
// (and the result is -1).
int SpawnAndRead(const std::vector<std::string>& argv, const std::function<bool(const char*, std::size_t)>& output);

// Starts argv[0] in a session of its own and does not wait; the process id, or
// -1 when it could not start, with the error number in `error` when given.
pid_t SpawnDetached(const std::vector<std::string>& argv, int* error = nullptr);

// Every start goes to the hook first when one is set: a value is the answer
// (exit status for SpawnAndWait, pid for SpawnDetached) and nothing runs;
// no value lets the real start go ahead.
using SpawnHook = std::function<std::optional<int>(const std::vector<std::string>& argv, bool detached)>;
void SetSpawnHook(SpawnHook hook);

}  // namespace Seams
