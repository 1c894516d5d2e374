#pragma once
// Runs the archive programs the document package needs, through the suite's
// one spawn function. Programs get an argument vector (never a shell), no
// controlling terminal (so no password prompt can wait for input), standard
// input, output and error on /dev/null, and an environment without the
// variables through which the archive programs take extra options.
#include <string>
#include <vector>

namespace Pvx::ProcessRunner {

// Runs argv[0] (an absolute path) with the arguments, in `workingFolder`
// when it is not empty, and waits for it. Returns its exit status, or -1
// when it could not be started or did not exit normally.
int Run(const std::vector<std::string>& argv, const std::string& workingFolder = "");

}  // namespace Pvx::ProcessRunner
