// Jobs the stand-in application's session runs in the add-on without its
// dialogs (vantor-host looks them up by name; Archicad never calls them).
#include <cstring>
#include <string>

#include "trv/MainJob.h"

extern "C" __attribute__((visibility("default"))) int KxvStandInTerrivoJob(const char* dxfPath, const char* ridgeLayer,
                                                                          char* message, int messageSize)
{
    if (dxfPath == nullptr || message == nullptr || messageSize <= 0)
        return -1;
    std::vector<std::string> ridges;
    if (ridgeLayer != nullptr && *ridgeLayer != '\0')
        ridges.push_back(ridgeLayer);
    const Trv::MeshBuildResult result = Trv::RunMainJob(dxfPath, ridges);
    const size_t n = std::min(result.message.size(), static_cast<size_t>(messageSize) - 1);
    std::memcpy(message, result.message.data(), n);
    message[n] = '\0';
    return result.error;
}
