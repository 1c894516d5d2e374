#include "core/HostFolder.h"

#include <CoreFoundation/CoreFoundation.h>

namespace Core {

std::string HostApplicationFolder()
{
    CFBundleRef main = CFBundleGetMainBundle();
    if (main == nullptr)
        return std::string();
    CFURLRef url = CFBundleCopyBundleURL(main);
    unsigned char buffer[1024];
    const bool converted = url != nullptr && CFURLGetFileSystemRepresentation(url, true, buffer, sizeof buffer);
    if (url != nullptr)
        CFRelease(url);
    if (!converted)
        return std::string();
    std::string app = reinterpret_cast<const char*>(buffer);
    while (app.size() > 1 && app.back() == '/')
        app.pop_back();
    const size_t slash = app.find_last_of('/');
    if (app.empty() || slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : app.substr(0, slash);
}

}  // namespace Core
