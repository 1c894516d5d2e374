#pragma once
// The suite's event log: "events.log" in the suite's folder, one line per
// event, "YYYY-MM-DD HH:MM:SS [AC30] text". A log above 2 MiB is moved to
// "events.old.log" before the next line. Write errors are ignored, and a
// FIFO or link in the log's place loses the line; callable from any thread
// (lines of two threads may interleave).
#include <cstddef>
#include <string>

namespace Core {

constexpr unsigned long long kEventLogRotateBytes = 2097152;

// A line feed or carriage return in the text is written as "?".
void WriteEventLog(const std::string& text);

// Longest piece of outside text a log line quotes, in bytes.
constexpr std::size_t kLogQuoteBytes = 200;

// Text from outside the suite (the network, downloaded files) made safe for a
// log line: control characters (C0, DEL, C1), the Unicode line and paragraph
// separators and every byte sequence that is not well-formed UTF-8 become
// "?", so that no line break can forge a line, and a text longer than
// kLogQuoteBytes is cut at a character boundary and ends in "…".
std::string LogQuote(const std::string& outsideText);

}  // namespace Core
