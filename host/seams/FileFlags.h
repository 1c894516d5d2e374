#pragma once
// macOS's stat carries the file flags of chflags(2) in st_flags; Linux's stat
// has no such field. The stand-in keeps the flags of marked files itself.
// Our names differ from the system's, which macOS's <sys/stat.h> defines as
// macros.
#include <cstdint>
#include <string>

namespace Seams {

// The content lives only in the cloud and is downloaded when read (macOS's
// SF_DATALESS).
constexpr std::uint32_t kDatalessFlag = 0x40000000;

// stat(2) on the path and its st_flags; false when stat fails. Any thread.
bool StatFlags(const std::string& path, std::uint32_t* flags);

// Stand-in control: the flags stat reports for that path from now on (no
// effect in a Mac build, where the file system keeps them).
void SetFileFlags(const std::string& path, std::uint32_t flags);
// Stand-in control: forgets every SetFileFlags (no effect in a Mac build).
void ResetFileFlags();

}  // namespace Seams
