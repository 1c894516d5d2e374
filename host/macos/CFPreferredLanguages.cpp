/*
 * Reports the preferred languages as a new array of strings. A list set through HostLocale wins;
 * otherwise the environment is read at each call and supplies a single tag.
 */
#include "macos/CFPreferredLanguages.h"

#include <cstdlib>
#include <mutex>
#include <optional>

#include "app/Restart.h"
#include "macos/CFObject.h"

namespace {

std::mutex gMutex;
std::optional<std::vector<std::string>> gLanguages;  // set by tests and the driver
const bool gRestartable = HostApp::AtRestart([] {
    std::lock_guard<std::mutex> lock(gMutex);
    gLanguages.reset();
});

// "hu_HU.UTF-8" -> "hu-HU"; "C" and "POSIX" name no language.
std::string TagFromLocaleName(std::string name)
{
    // Drops the encoding and the modifier: "sr_RS@latin" leaves "sr_RS". A name with neither is
    // kept whole.
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX")
        return std::string();
    for (char& c : name)
        c = c == '_' ? '-' : c;
    return name;
}

std::vector<std::string> FromEnvironment()
{
    // LC_ALL is tried first, but a value that names no language passes the turn on: LC_ALL=C with
    // LANG=hu_HU.UTF-8 gives "hu-HU".
    for (const char* variable : {"LC_ALL", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr) {
            std::string tag = TagFromLocaleName(value);
            if (!tag.empty())
                return {tag};
        }
    }
    return {"en-US"};
}

}  // namespace

CFArrayRef CFLocaleCopyPreferredLanguages()
{
    std::vector<std::string> languages;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        // An empty list that was set still counts as set and gives an empty array. Working on a
        // copy lets the strings be made after the lock is released.
        languages = gLanguages ? *gLanguages : FromEnvironment();
    }
    std::vector<CFTypeRef> values;
    for (const std::string& language : languages)
        values.push_back(HostCF::MakeString(language));
    return HostCF::MakeArray(values);
}

namespace HostLocale {

void SetPreferredLanguages(const std::vector<std::string>& languages)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gLanguages = languages;
}

void ResetPreferredLanguages()
{
    std::lock_guard<std::mutex> lock(gMutex);
    gLanguages.reset();
}

}  // namespace HostLocale
