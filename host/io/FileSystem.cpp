/*
 * Tells whether a path names an item, keeping "not there" apart from "could not ask".
 */
#include "io/FileSystem.h"

#include <sys/stat.h>

#include <cerrno>

#include "app/Host.h"

namespace IO {

namespace {
constexpr GSErrCode kBadLocation = -2130705400;
constexpr GSErrCode kAccessDenied = -2130705399;
}  // namespace

FileSystem fileSystem;

GSErrCode FileSystem::Contains(const Location& location, bool* result) const
{
    GS::UniString path;
    if (result == nullptr || location.ToPath(&path) != NoError)
        return kBadLocation;
    const std::string utf8 = path.ToUtf8();
    // A non-zero code ends the call before the disk is asked, leaving *result unwritten.
    if (const GSErrCode err = HostApp::InjectedFailure("IO::FileSystem::Contains", utf8))
        return err;
    struct stat st { };
    // lstat does not follow links, so a dangling link counts as present.
    if (lstat(utf8.c_str(), &st) == 0) {
        *result = true;
        return NoError;
    }
    if (errno == ENOENT || errno == ENOTDIR) {
        *result = false;
        return NoError;
    }
    return kAccessDenied;
}

}  // namespace IO
