/*
 * Reports a file's flags along with whether stat succeeds: from st_flags on a Mac, elsewhere from
 * a mutex-guarded map that SetFileFlags fills.
 */
#include "seams/FileFlags.h"

#include <sys/stat.h>

#include <map>
#include <mutex>

namespace Seams {

#if defined(__APPLE__)

// Stops a Mac build if our constant ever differs from the system's.
static_assert(kDatalessFlag == SF_DATALESS);

bool StatFlags(const std::string& path, std::uint32_t* flags)
{
    struct stat st { };
    if (stat(path.c_str(), &st) != 0)
        return false;
    if (flags != nullptr)
        *flags = st.st_flags;
    return true;
}

void SetFileFlags(const std::string&, std::uint32_t) { }

void ResetFileFlags() { }

#else

namespace {

std::mutex gLock;
// Flags set by scenarios, by path; every other file has none.
std::map<std::string, std::uint32_t> gFlags;

}  // namespace

bool StatFlags(const std::string& path, std::uint32_t* flags)
{
    struct stat st { };
    // The file must exist even when its path has been marked.
    if (stat(path.c_str(), &st) != 0)
        return false;
    std::lock_guard<std::mutex> lock(gLock);
    // Matched by exact text: a mark on "/a/b" is not found through "/a/./b".
    auto it = gFlags.find(path);
    if (flags != nullptr)
        *flags = it == gFlags.end() ? 0 : it->second;
    return true;
}

void SetFileFlags(const std::string& path, std::uint32_t flags)
{
    std::lock_guard<std::mutex> lock(gLock);
    // Replaces the earlier flags for the path; bits are not combined.
    gFlags[path] = flags;
}

void ResetFileFlags()
{
    std::lock_guard<std::mutex> lock(gLock);
    gFlags.clear();
}

#endif

}  // namespace Seams
