#pragma once
// Runs the archive programs the document package needs. Programs are started
// with an argument vector (never through a shell), without a controlling
// terminal (so no password prompt can wait for input), with standard input,
// output and error on /dev/null, and without the variables through which
// the archive programs take extra options from the environment.
#include <string>
#include <vector>

namespace Pvx::ProcessRunner {

// Runs argv[0] (an absolute path) with the arguments, in `workingFolder`
// when it is not empty, and waits for it. Returns its exit status, or -1
// when it could not be started or did not exit normally.
int Run(const std::vector<std::string>& argv, const std::string& workingFolder = "");

}  // namespace Pvx::ProcessRunner
