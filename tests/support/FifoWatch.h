#pragma once
// Calls that must not wait on a FIFO planted under a file's name: a watchdog
// gives a waiting call the reader it waits for, so that a test fails instead
// of hanging.
#include <functional>
#include <string>
#include <vector>

namespace kxvtest {

// Runs `call` (which may run a session in a child process). When it has not
// returned after a few seconds, each FIFO is held open for reading until it
// returns. True when it returned without that help.
bool ReturnsWithoutAReader(const std::vector<std::string>& fifos, const std::function<void()>& call);

}  // namespace kxvtest
