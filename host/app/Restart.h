#pragma once
// Between two tests of one program the simulated host starts again as a new
// process would find it. Each stand-in that keeps file-scope state registers
// how to put it back, beside that state, during static start-up. The seams
// are the Mac's code and include nothing of the stand-in application: the
// host (app/Host.cpp) registers theirs.
namespace HostApp {

// Registers `reset`; returns true so that a file can register from a
// namespace-scope initialiser.
bool AtRestart(void (*reset)());
// Runs every registered reset, in the order registered. The add-on must be
// unloaded first (Unload): its registrations go with the host's state.
void Restart();

}  // namespace HostApp
