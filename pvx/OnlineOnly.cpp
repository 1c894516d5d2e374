/*
 * Reads the file flags alone, without opening the file; a failed lookup answers false.
 */
#include "pvx/OnlineOnly.h"

#include <cstdint>

#include "seams/FileFlags.h"

namespace Pvx::Batch {

bool IsOnlineOnly(const std::string& path)
{
    std::uint32_t flags = 0;
    return Seams::StatFlags(path, &flags) && (flags & Seams::kDatalessFlag) != 0;
}

}  // namespace Pvx::Batch
