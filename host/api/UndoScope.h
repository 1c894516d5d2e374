#pragma once
// Stand-in internals for the calls that change the model inside an undoable
// command. Only host/ code includes this.
#include <functional>

namespace HostApp {

// Registers how to take back a change made by the running command, should the
// command fail.
void OnRollback(std::function<void()> undo);

}  // namespace HostApp
