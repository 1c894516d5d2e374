/*
 * Boots the host on the first call; later calls do nothing.
 */
#include "HostBoot.h"

#include <string>

#include "app/Host.h"

namespace TrvBench {

void BootHostOnce()
{
    static bool booted = false;
    if (!booted) {
        HostApp::Config config;
        config.resourcesDir = std::string(KXV_SOURCE_DIR) + "/resources";
        HostApp::Boot(HostApp::AddOnEntries{}, config);
        // Set last, so a Boot that throws is tried again.
        booted = true;
    }
}

}  // namespace TrvBench
