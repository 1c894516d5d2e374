/*
 * Hands the entry points of the add-on linked into this program to the simulated host and reads
 * back the event log. HOME is looked up anew on each call, so the bundle path and the log follow
 * whichever home is set at that moment.
 */
#include "LinkedAddOn.h"

#include <cstdlib>
#include <fstream>

#include "api/ACAPinc.h"

namespace kxvtest {

HostApp::AddOnEntries LinkedEntries()
{
    HostApp::AddOnEntries entries;
    entries.checkEnvironment = CheckEnvironment;
    entries.registerInterface = RegisterInterface;
    entries.initialize = Initialize;
    entries.freeData = FreeData;
    return entries;
}

HostApp::Config LinkedConfig()
{
    HostApp::Config config;
    const char* home = std::getenv("HOME");
    config.bundlePath = std::string(home ? home : "/tmp") + "/Archicad 30/Add-Ons/KESTRIX-Vantor.bundle";
    config.resourcesDir = KXV_RESOURCES_DIR;
    return config;
}

HostApp::BootResult BootLinkedAddOn() { return HostApp::Boot(LinkedEntries(), LinkedConfig()); }

std::vector<std::string> EventLogLines()
{
    const char* home = std::getenv("HOME");
    std::ifstream in(std::string(home ? home : "") + "/Library/Application Support/KESTRIX/KESTRIX Vantor/events.log");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // The space before the tag marks where the time stamp ends: "12:00 [AC30] Started" is
        // found at 5 and kept from 6 as "[AC30] Started". A line without a tag is kept whole.
        const auto at = line.find(" [AC");
        lines.push_back(at == std::string::npos ? line : line.substr(at + 1));
    }
    return lines;
}

std::vector<std::string> EventLogTexts(const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& line : EventLogLines()) {
        // In "[AC30] Started" the bracket is at 5, so the text begins at 7.
        const auto text = line.find("] ");
        if (text != std::string::npos && line.compare(text + 2, prefix.size(), prefix) == 0)
            out.push_back(line.substr(text + 2));
    }
    return out;
}

}  // namespace kxvtest
