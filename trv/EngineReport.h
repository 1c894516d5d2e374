#pragma once
// Where the survey engine's diagnostics go: the host's report window.
#include <string>

namespace Trv {

// One line in the report window, written with "%s" and without an alert.
void WriteEngineReport(const std::string& line);

}  // namespace Trv
