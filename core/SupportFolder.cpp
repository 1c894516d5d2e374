/*
 * Derives the suite's paths from the home folder without creating anything; an empty home is
 * passed on as an empty path, so callers must test for it.
 */
#include "core/SupportFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace Core {

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return home;
    // sysconf gives -1 when the system names no limit; the buffer then gets 16384 bytes.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || found->pw_dir[0] != '/')
        return std::string();
    // The returned string copies the text, since pw_dir points into `buffer`, which ends with this
    // function.
    return found->pw_dir;
}

std::string SupportFolder()
{
    const std::string home = HomeFolder();
    if (home.empty())
        return std::string();
    return home + "/Library/Application Support/KESTRIX/KESTRIX Vantor";
}

std::string EventLogPath()
{
    const std::string folder = SupportFolder();
    return folder.empty() ? std::string() : folder + "/events.log";
}

}  // namespace Core
