#include "seams/ProgramPaths.h"

#include <map>
#include <mutex>

namespace Seams {
namespace {

std::mutex gMutex;
std::map<Tool, std::string> gOverrides;  // set by tests through SetToolPath

std::string DefaultPath(Tool tool)
{
#if defined(__APPLE__)
    // Every one ships with macOS.
    const std::string tools = "/usr/bin";
#else
    // The macOS-only ones are stand-in scripts in host/programs.
    const std::string tools = KXV_HOST_TOOLS_DIR;
#endif
    switch (tool) {
    case Tool::Open:
        return tools + "/open";
    case Tool::Sh:
        return "/bin/sh";
    case Tool::Curl:
        return "/usr/bin/curl";
    case Tool::Shasum:
        return "/usr/bin/shasum";
    case Tool::Ditto:
        return tools + "/ditto";
    case Tool::Unzip:
        return "/usr/bin/unzip";
    case Tool::Zip:
        return "/usr/bin/zip";
    case Tool::Osascript:
        return tools + "/osascript";
    case Tool::Stat:
        return tools + "/stat";
    }
    return std::string();
}

}  // namespace

std::string ToolPath(Tool tool)
{
    std::lock_guard<std::mutex> lock(gMutex);
    auto it = gOverrides.find(tool);
    return it != gOverrides.end() ? it->second : DefaultPath(tool);
}

void SetToolPath(Tool tool, const std::string& path)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gOverrides[tool] = path;
}

}  // namespace Seams
