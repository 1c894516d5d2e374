#include "seams/ApplicationsFolder.h"

#include <mutex>

namespace Seams {

namespace {

std::mutex gMutex;
std::string gFolder;  // set by tests and the stand-in run through SetApplicationsFolder

}  // namespace

std::string ApplicationsFolder()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gFolder.empty() ? std::string("/Applications") : gFolder;
}

void SetApplicationsFolder(const std::string& path)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gFolder = path;
}

}  // namespace Seams
