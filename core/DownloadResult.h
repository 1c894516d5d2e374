#pragma once
// The one line the download script leaves in "download-result.txt":
// "staged|VERSION|TIME" or "failed|VERSION|REASON|TIME". Internal to the
// download step.
#include <string>
#include <vector>

namespace Core::UpdateDownload::Detail {

// The file's first line, read as every updater line file is, and its fields
// split at "|"; false when there is no line to read.
bool ReadResult(const std::string& path, std::string& line, std::vector<std::string>& fields);

}  // namespace Core::UpdateDownload::Detail
