/*
 * Resolves a program to its path: an override if one is set, otherwise the platform's default. One
 * mutex guards the overrides, and paths are returned by copy, so a later change does not touch a
 * string already handed out.
 */
#include "seams/ProgramPaths.h"

#include <map>
#include <mutex>

namespace Seams {
namespace {

std::mutex gMutex;
std::map<Program, std::string> gOverrides;  // set by tests through SetProgramPath

std::string DefaultPath(Program program)
{
#if defined(__APPLE__)
    // Every one ships with macOS.
    const std::string folder = "/usr/bin";
#else
    // The macOS-only ones are stand-in scripts in host/programs.
    const std::string folder = KXV_HOST_PROGRAMS_DIR;
#endif
    switch (program) {
    case Program::Open:
        return folder + "/open";
    case Program::Sh:
        return "/bin/sh";
    case Program::Curl:
        return "/usr/bin/curl";
    case Program::Shasum:
        return "/usr/bin/shasum";
    case Program::Ditto:
        return folder + "/ditto";
    case Program::Unzip:
        return "/usr/bin/unzip";
    case Program::Zip:
        return "/usr/bin/zip";
    case Program::Osascript:
        return folder + "/osascript";
    case Program::Stat:
        return folder + "/stat";
    case Program::Chmod:
#if defined(__APPLE__)
        // Not built from folder, because macOS keeps chmod in /bin and not /usr/bin.
        return "/bin/chmod";
#else
        return folder + "/chmod";
#endif
    }
    // Reached only by a value outside the enumerators. Start in Spawn.cpp refuses an empty path
    // with EINVAL.
    return std::string();
}

}  // namespace

std::string ProgramPath(Program program)
{
    std::lock_guard<std::mutex> lock(gMutex);
    auto it = gOverrides.find(program);
    // An override with an empty path still counts as set; only ResetProgramPaths brings the
    // default back.
    return it != gOverrides.end() ? it->second : DefaultPath(program);
}

void SetProgramPath(Program program, const std::string& path)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gOverrides[program] = path;
}

void ResetProgramPaths()
{
    std::lock_guard<std::mutex> lock(gMutex);
    gOverrides.clear();
}

}  // namespace Seams
