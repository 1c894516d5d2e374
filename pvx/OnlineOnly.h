#pragma once
// Files whose content lives only in the cloud: reading one makes the system
// download it, so the tool leaves them unopened.
#include <string>

namespace Pvx::Batch {

// stat succeeds on the path (UTF-8) and its file flags carry the dataless bit.
bool IsOnlineOnly(const std::string& path);

}  // namespace Pvx::Batch
