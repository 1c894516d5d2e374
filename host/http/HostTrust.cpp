/*
 * Keeps one process-wide CA file path behind a mutex, and a restart hook empties it again.
 */
#include "http/HostTrust.h"

#include <mutex>

#include "app/Restart.h"

namespace HTTPClient::HostTrust {

namespace {

std::mutex gMutex;
std::string gCAFile;
const bool gRestartable = HostApp::AtRestart([] {
    std::lock_guard<std::mutex> lock(gMutex);
    gCAFile.clear();
});

}  // namespace

void SetCAFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gCAFile = path;
}

std::string CAFile()
{
    // The copy is made under the lock, so no reference escapes it.
    std::lock_guard<std::mutex> lock(gMutex);
    return gCAFile;
}

}  // namespace HTTPClient::HostTrust
