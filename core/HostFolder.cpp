/*
 * Asks CoreFoundation for the process's main bundle, turns its URL into a path and cuts the last
 * component; a step that fails gives an empty string.
 */
#include "core/HostFolder.h"

#include <CoreFoundation/CoreFoundation.h>

#include "core/PathNames.h"

namespace Core {

std::string HostApplicationFolder()
{
    CFBundleRef main = CFBundleGetMainBundle();
    if (main == nullptr)
        return std::string();
    CFURLRef url = CFBundleCopyBundleURL(main);
    unsigned char buffer[1024];
    const bool converted = url != nullptr && CFURLGetFileSystemRepresentation(url, true, buffer, sizeof buffer);
    // `url` is owned (Copy), `main` is not (Get).
    if (url != nullptr)
        CFRelease(url);
    if (!converted)
        return std::string();
    return ParentOf(reinterpret_cast<const char*>(buffer));
}

}  // namespace Core
