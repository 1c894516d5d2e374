#include "pvx/OnlineOnly.h"

#include <cstdint>

#include "macos/FileFlags.h"

namespace Pvx::Batch {

bool IsOnlineOnly(const std::string& path)
{
    std::uint32_t flags = 0;
    return MacOS::StatFlags(path, &flags) && (flags & MacOS::SF_DATALESS) != 0;
}

}  // namespace Pvx::Batch
