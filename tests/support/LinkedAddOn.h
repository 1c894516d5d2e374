#pragma once
// The add-on linked into the test program, started by the simulated host just
// as vantor-host starts the bundle.
#include <string>

#include "app/Host.h"

namespace kxvtest {

// The entry points of the linked add-on.
HostApp::AddOnEntries LinkedEntries();
// Config with the source tree's resources and a bundle path in the test's home.
HostApp::Config LinkedConfig();
// Boot (CheckEnvironment, RegisterInterface, Initialize) of the linked add-on.
HostApp::BootResult BootLinkedAddOn();

// The lines of the event log without their time stamps ("[AC30] " and after).
std::vector<std::string> EventLogLines();
// Those of them whose text begins with `prefix`, without "[AC30] ".
std::vector<std::string> EventLogTexts(const std::string& prefix);

}  // namespace kxvtest
