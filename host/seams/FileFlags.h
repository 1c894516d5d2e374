#pragma once
// macOS's stat carries the file flags of chflags(2) in st_flags; Linux's stat
// has no such field. The stand-in keeps the flags of marked files itself.
#include <cstdint>
#include <string>

namespace Seams {

// The content lives only in the cloud and is downloaded when read.
constexpr std::uint32_t SF_DATALESS = 0x40000000;

// stat(2) on the path and its st_flags; false when stat fails. Any thread.
bool StatFlags(const std::string& path, std::uint32_t* flags);

// Stand-in control: the flags stat reports for that path from now on.
void SetFileFlags(const std::string& path, std::uint32_t flags);

}  // namespace Seams
