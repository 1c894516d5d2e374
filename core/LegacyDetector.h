#pragma once
// The maker's standalone add-ons that the suite replaces: found once at
// start-up (folders, bundles, the Add-On Manager's preferences), probed
// through the host, and re-read on demand. Only looks; never writes.
#include <string>

namespace Core {

// Numbered apart from Core::ToolId (where Terrivo is 0).
enum class LegacyTool : int { Corvane = 0, Terrivo = 1, Lumeno = 2, Pavox = 3 };
constexpr int kLegacyToolCount = 4;

struct LegacyInfo {
    LegacyTool tool = LegacyTool::Corvane;
    const char* name = "";
    const char* shortCode = "";
    const char* bundleId = "";
    unsigned int mdidLocalId = 0;
    bool found = false;
    bool disabledAtStart = false;
    bool disabledNow = false;
    bool writable = false;  // the bundle and the folder holding it
    std::string path;       // UTF-8, no trailing "/"
    std::string version;    // CFBundleShortVersionString
    std::string via;        // "Add-Ons folder", "KESTRIX Vantor's folder" or "Include list"
    int testAtStart = 0;    // probe result at start-up
    bool retested = false;
    int testLater = 0;  // probe result of the last re-test
};

// Once at start-up, before any module starts.
void DetectLegacy();
// Re-reads the Add-On Manager's Disable list and probes every add-on again.
void RetestLegacy();
// The record of one of the four add-ons.
const LegacyInfo& Legacy(LegacyTool tool);
std::string TestResultText(int code);
// As found at start-up.
std::string AddOnManagerDomain();
int IncludeCount();
int DisableCount();

namespace LegacyTestHooks {
// Replaces the found and switched-off state of one record.
void SetFound(LegacyTool tool, bool found, bool disabledAtStart);
}  // namespace LegacyTestHooks

}  // namespace Core
