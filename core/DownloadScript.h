#pragma once
// "download.sh": the detached script that fetches, verifies and stages a
// release. Internal to the download step.
#include <sys/types.h>

#include <string>

#include "core/UpdateModel.h"

namespace Core::UpdateDownload::Detail {

// The zip's folder on the server: the manifest address up to its last "/".
std::string BaseUrl();
// The whole script for the release the manifest names.
std::string ScriptText(const UpdateModel::Manifest& manifest);
// Writes the script and starts it in a session of its own; false (with the
// reason logged where there is one) when it could not.
bool StartScript(const UpdateModel::Manifest& manifest, pid_t& pid);

}  // namespace Core::UpdateDownload::Detail
