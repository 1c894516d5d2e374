#pragma once
// A batch's plain-text report: one line per document, indented lines for
// what needs a look, a one-line summary, and the report file beside the
// documents. Host-free.
#include <string>
#include <vector>

#include "pvx/BatchRun.h"

namespace Pvx::Batch {

std::vector<std::string> ReportLines(const BatchResult& result);
// "2 created, 1 failed"; "No documents" for an empty result.
std::string Summary(const BatchResult& result);
// "Pvx <title> Report <date> <hour>.<minute>.txt" in the folder, numbered up
// to (99) when taken; UTF-8 with a byte-order mark, LF after every line.
// Returns the file's path, or "" when it could not be written.
std::string WriteReportFile(const std::string& folder, const std::string& title, const std::vector<std::string>& lines);

}  // namespace Pvx::Batch
