#pragma once
// The suite's event log: "events.log" in the suite's folder, one line per
// event, "YYYY-MM-DD HH:MM:SS [AC30] text". A log above 2 MiB is moved to
// "events.old.log" before the next line. Write errors are ignored; callable
// from any thread (lines of two threads may interleave).
#include <string>

namespace Core {

constexpr unsigned long long kEventLogRotateBytes = 2097152;

void WriteEventLog(const std::string& text);

}  // namespace Core
