#pragma once
// Where the survey engine's diagnostics go: the host's report window.
#include <string>

namespace Trv {

// One line in the report window, written with "%s" and without an alert.
void WriteEngineReport(const std::string& line);
// Fixed-point text with the point as separator, whatever the process locale.
std::string Fixed(double value, int decimals);

}  // namespace Trv
