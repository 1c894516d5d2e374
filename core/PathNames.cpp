/*
 * Splits and joins POSIX paths purely as text; ParentOf strips the trailing slashes from its own
 * copy before it looks for the last one left.
 */
#include "core/PathNames.h"

namespace Core {

void StripTrailingSlashes(std::string& path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
}

std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return std::string();
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string ParentOf(std::string path)
{
    StripTrailingSlashes(path);
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    // For "/a/" the stripped "/a" has its last slash at 0, so the root is returned and not an
    // empty text.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string FileNameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace Core
