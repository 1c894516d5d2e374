#pragma once
// Session steps of the update road: waiting for the update check's answer
// without waiting for a job that a fresh cached answer never posts.
#include "app/Session.h"

namespace HostApp {

// Turns the event loop until the add-on has logged the update check's answer
// of this start (cached or fetched, or the failure), at most 12 s.
void WaitForUpdateAnswer(SessionContext& context);

}  // namespace HostApp
