#pragma once
// The one background thread for network and slow file jobs: jobs run one at a
// time in the order posted; each job's done function runs later on the main
// thread, handed back through the host's event loop (command "KxNr" v1) or,
// when that fails or takes 2001 ms or more, by the palette's idle tick.
#include <functional>
#include <string>

#include "api/ACAPinc.h"
#include "core/MakerId.h"

namespace Core::Worker {

// The add-on's own module id; equal to the one in its registration resource
// ("mdid.json") so that the host's event-loop call reaches this add-on.
constexpr API_ModulID kOwnModulId{kMakerDeveloperId, 1449422932};
constexpr GSType kResultCommand = GSTypeFromChars("KxNr");
constexpr Int32 kResultCommandVersion = 1;

// Registers the "KxNr" service (RegisterInterface).
void RegisterInterface();
// Installs the "KxNr" command handler (Initialize). After a FreeData's
// WaitAtQuit it also clears the quit mark: a new start takes jobs again.
void Install();

// Main thread. `work` runs on the worker thread and may throw (the exception
// is dropped); `done` runs on the main thread and must not throw. Dropped
// without a trace once quitting.
void Post(std::string name, std::function<void()> work, std::function<void()> done);
// A job is waiting, running, or finished and not yet delivered.
bool IsBusy();
// The idle fallback; the palette's idle pump calls it on every tick.
void OnIdle();
// No new jobs, no deliveries from now on (the host's Quit event).
void MarkQuitting();
// FreeData: drops waiting jobs, waits for the running one and ends the thread;
// finished jobs not yet delivered are dropped, never delivered.
void WaitAtQuit();

}  // namespace Core::Worker
