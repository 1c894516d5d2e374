#pragma once
// Where the suite keeps its files: "Library/Application Support/KESTRIX/..."
// under the user's home folder.
#include <string>

namespace Core {

// The home folder: HOME when set, otherwise the user database's entry for this
// user; empty when neither gives one. Never a shared folder such as /tmp,
// since update scripts and downloads live below it.
std::string HomeFolder();

// The suite's folder, not created; empty when there is no home folder.
std::string SupportFolder();
// "events.log" in the suite's folder; empty when there is no home folder.
std::string EventLogPath();

}  // namespace Core
