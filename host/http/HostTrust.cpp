#include "http/HostTrust.h"

#include <mutex>

namespace HTTPClient::HostTrust {

namespace {

std::mutex gMutex;
std::string gCAFile;

}  // namespace

void SetCAFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gCAFile = path;
}

std::string CAFile()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gCAFile;
}

}  // namespace HTTPClient::HostTrust
