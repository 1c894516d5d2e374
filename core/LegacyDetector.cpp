/*
 * Finds which of four known standalone add-ons are installed, whether the host has them switched
 * off and whether they are loaded. DetectLegacy scans folders for bundles, matches their
 * identifiers against a fixed table, adds the places on the Include list, marks what the Disable
 * list covers and then probes each record through the host. RetestLegacy later refreshes the
 * switched-off state and the probe, but does not look for bundles again. Both work on one
 * file-level table, which Legacy hands out by reference.
 */
#include "core/LegacyDetector.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <CoreFoundation/CoreFoundation.h>

#include "api/ACAPinc.h"
#include "core/Ascii.h"
#include "core/BundleInfo.h"
#include "core/CFText.h"
#include "core/EventLog.h"
#include "core/HostFolder.h"
#include "core/MakerId.h"
#include "core/PathNames.h"
#include "core/Version.h"

namespace Core {
namespace {

namespace fs = std::filesystem;

// The add-ons need not know this command: the answer that it is not supported already shows that
// the module is there, and TestResultText reports it as loaded.
constexpr GSType kProbeCommand = GSTypeFromChars("KxVt");
constexpr Int32 kProbeVersion = 1;
// Entries directly in the scanned folder have depth 0. With 3, root/a/b/c/X.bundle is still found,
// and a folder at that level is not entered.
constexpr int kMaxScanDepth = 3;
constexpr const char* kViaAddOns = "Add-Ons folder";
constexpr const char* kViaOwnFolder = "KESTRIX Vantor's folder";
constexpr const char* kViaInclude = "Include list";

std::array<LegacyInfo, kLegacyToolCount> gTable;
bool gTableFilled = false;
std::string gDomain;
int gIncludeCount = 0;
int gDisableCount = 0;

// Fills the fixed columns on first use, so that Legacy and the test hook also work before
// DetectLegacy has run. Each record sits at the index of its enum value, which is how the lookups
// find it.
std::array<LegacyInfo, kLegacyToolCount>& Table()
{
    if (!gTableFilled) {
        gTableFilled = true;
        const auto fill = [](LegacyTool tool, const char* name, const char* code, const char* id, UInt32 local) {
            LegacyInfo& info = gTable[static_cast<std::size_t>(tool)];
            info.tool = tool;
            info.name = name;
            info.shortCode = code;
            info.bundleId = id;
            info.mdidLocalId = local;
        };
        // The local ids as the standalone add-ons' own registration resources give them.
        fill(LegacyTool::Corvane, "KESTRIX Corvane", "Rvn", "com.kestrix.corvane", 1380275790);
        fill(LegacyTool::Terrivo, "Terrivo", "Trv", "com.kestrix.terrivo", 1416787526);
        fill(LegacyTool::Lumeno, "Lumeno", "Lmn", "com.graphisoft.lumeno", 1282306638);
        fill(LegacyTool::Pavox, "Pavox", "Pvx", "com.kestrix.pavox", 1349934168);
    }
    return gTable;
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string HostAddOnFolder()
{
    const std::string parent = HostApplicationFolder();
    return parent.empty() ? std::string() : (parent == "/" ? "/Add-Ons" : parent + "/Add-Ons");
}

// Records the bundle when its identifier equals that of a table entry without a copy yet. The
// first copy met wins, so the order of the scans in DetectLegacy decides which path, version and
// origin are kept.
void ConsiderBundle(const std::string& path, const char* via)
{
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const unsigned char*>(path.data()),
                                                           static_cast<CFIndex>(path.size()), true);
    CFBundleRef bundle = url ? CFBundleCreate(nullptr, url) : nullptr;
    if (url != nullptr)
        CFRelease(url);
    if (bundle == nullptr)
        return;
    const std::string identifier = CFText(CFBundleGetIdentifier(bundle));
    const std::string version = BundleInfoText(bundle, "CFBundleShortVersionString");
    CFRelease(bundle);
    if (identifier.empty())
        return;
    for (LegacyInfo& info : Table()) {
        if (info.found || identifier != info.bundleId)
            continue;
        info.found = true;
        info.path = path;
        StripTrailingSlashes(info.path);
        info.version = version;
        info.via = via;
        break;
    }
}

// Errors go to `ec` instead of being thrown: a subfolder closed to the user is passed over, and
// another error ends the walk with what was found so far.
void ScanFolder(const std::string& root, const char* via)
{
    std::error_code ec;
    if (root.empty() || !fs::is_directory(root, ec))
        return;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        const fs::path& entry = it->path();
        if (entry.extension() == ".bundle") {
            // A bundle is itself a folder; it is judged as a whole and not entered, so add-ons
            // nested in it are not considered.
            ConsiderBundle(entry.string(), via);
            it.disable_recursion_pending();
        } else if (it.depth() >= kMaxScanDepth) {
            it.disable_recursion_pending();
        }
    }
}

// "com.graphisoft.AC-ARM 30.0.0 <name>.plist" in the home's preferences; a later
// candidate wins only when it names a " v" variant and the current one does not.
std::string FindDomain()
{
    const char* home = std::getenv("HOME");
    if (home == nullptr)
        return std::string();
    const std::string head = "com.graphisoft.AC-ARM " + std::to_string(kArchicadMajorVersion) + ".0.0 ";
    std::string domain;
    std::error_code ec;
    fs::directory_iterator it(std::string(home) + "/Library/Preferences", ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() < 7 || name.compare(0, head.size(), head) != 0 || !EndsWith(name, ".plist"))
            continue;
        const std::string candidate = name.substr(0, name.size() - 6);
        // The directory's order is not fixed, so "... 30.0.0 X v1" wins over "... 30.0.0 X"
        // whichever comes first; between two of the same kind the first met stays.
        if (domain.empty() || (candidate.find(" v") != std::string::npos && domain.find(" v") == std::string::npos))
            domain = candidate;
    }
    return domain;
}

// A file URL's path: the text after "://", percent escapes decoded.
std::string PathOfUrl(const std::string& value)
{
    const auto scheme = value.find("://");
    if (scheme == std::string::npos)
        return std::string();
    const std::string rest = value.substr(scheme + 3);
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // Both digits must lie inside the text: in "My%20Tools" 2 and 0 give 32, a space, while a
        // "%2" at the very end stays as written.
        const int high = rest[i] == '%' && i + 2 < rest.size() ? Core::HexValue(rest[i + 1]) : -1;
        const int low = high < 0 ? -1 : Core::HexValue(rest[i + 2]);
        // Only two hexadecimal digits make an escape, and never one of a NUL,
        // which would cut the path short; anything else stays as it stands.
        if (low >= 0 && high * 16 + low != 0) {
            path.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            path.push_back(rest[i]);
        }
    }
    StripTrailingSlashes(path);
    return path;
}

// The preference is a dictionary "Add-On Manager" that holds a dictionary per list, whose values
// are file URLs. Anything missing or of another type yields fewer entries or an empty list, not an
// error. The values come in no fixed order.
std::vector<std::string> ReadManagerList(const char* key)
{
    std::vector<std::string> list;
    if (gDomain.empty())
        return list;
    CFStringRef domain = CFStringCreateWithCString(nullptr, gDomain.c_str(), kCFStringEncodingUTF8);
    CFStringRef managerKey = CFStringCreateWithCString(nullptr, "Add-On Manager", kCFStringEncodingUTF8);
    CFTypeRef manager = CFPreferencesCopyAppValue(managerKey, domain);
    CFRelease(managerKey);
    CFRelease(domain);
    if (manager != nullptr && CFGetTypeID(manager) == CFDictionaryGetTypeID()) {
        CFStringRef listKey = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
        const void* entries = CFDictionaryGetValue(static_cast<CFDictionaryRef>(manager), listKey);
        CFRelease(listKey);
        if (entries != nullptr && CFGetTypeID(entries) == CFDictionaryGetTypeID()) {
            const auto dict = static_cast<CFDictionaryRef>(entries);
            std::vector<const void*> values(static_cast<std::size_t>(CFDictionaryGetCount(dict)));
            CFDictionaryGetKeysAndValues(dict, nullptr, values.data());
            for (const void* value : values) {
                if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID())
                    continue;
                std::string path = PathOfUrl(CFText(value));
                if (!path.empty())
                    list.push_back(std::move(path));
            }
        }
    }
    if (manager != nullptr)
        CFRelease(manager);
    return list;
}

// The bundle and each folder above it but the root, as files: an entry that
// names one of them by another spelling (case, Unicode form, a link) is the
// same place to the file system, as it is on APFS.
std::vector<struct stat> PlacesOf(const std::string& path)
{
    std::vector<struct stat> places;
    for (std::string at = path; !at.empty() && at != "/"; at = at.substr(0, at.find_last_of('/'))) {
        struct stat info { };
        if (::stat(at.c_str(), &info) == 0)
            places.push_back(info);
        // Without a slash, find_last_of gives npos and substr would return the same text for ever.
        if (at.find('/') == std::string::npos)
            break;
    }
    return places;
}

bool OnList(const LegacyInfo& info, const std::vector<std::string>& list)
{
    if (!info.found)
        return false;
    const std::vector<struct stat> places = PlacesOf(info.path);
    // An entry covers the bundle it names, or whatever lies below the folder it names. The added
    // "/" keeps whole names apart: "/Add-Ons/Old" covers "/Add-Ons/Old/X.bundle" but not
    // "/Add-Ons/Older/X.bundle".
    for (const std::string& entry : list) {
        // By the bytes where a path does not exist, and by the file where it does.
        if (info.path == entry || info.path.compare(0, entry.size() + 1, entry + "/") == 0)
            return true;
        struct stat named { };
        if (::stat(entry.c_str(), &named) != 0)
            continue;
        for (const struct stat& place : places)
            if (place.st_dev == named.st_dev && place.st_ino == named.st_ino)
                return true;
    }
    return false;
}

bool Writable(const std::string& path) { return access(path.c_str(), W_OK) == 0; }

int Probe(const LegacyInfo& info)
{
    API_ModulID mdid;
    mdid.developerID = kMakerDeveloperId;
    mdid.localID = info.mdidLocalId;
    return ACAPI_AddOnAddOnCommunication_Test(&mdid, kProbeCommand, kProbeVersion);
}

std::string ProbeText(int code) { return TestResultText(code) + " (" + std::to_string(code) + ")"; }

}  // namespace

// The mask keeps the index within the array whatever the value, and fits because there are four
// records: a fifth, at 4, would land on record 0.
const LegacyInfo& Legacy(LegacyTool tool) { return Table()[static_cast<std::size_t>(tool) & 3u]; }

namespace LegacyTestHooks {
void SetFound(LegacyTool tool, bool found, bool disabledAtStart)
{
    LegacyInfo& info = Table()[static_cast<std::size_t>(tool) & 3u];
    info.found = found;
    info.disabledAtStart = disabledAtStart;
}
}  // namespace LegacyTestHooks

std::string TestResultText(int code)
{
    switch (code) {
    case NoError:
        return "loaded (has the probe command?)";
    case APIERR_MODULNOTINSTALLED:
        return "not loaded";
    case APIERR_MODULCMDNOTSUPPORTED:
        return "loaded";
    case APIERR_MODULCMDVERSNOTSUPPORTED:
        return "loaded (version)";
    default:
        return "error " + std::to_string(code);
    }
}

std::string AddOnManagerDomain() { return gDomain; }
int IncludeCount() { return gIncludeCount; }
int DisableCount() { return gDisableCount; }

// The order matters: the domain must be known before a list can be read, and the Include places
// must be searched before the Disable list is applied, since OnList answers false for a tool not
// found.
void DetectLegacy()
{
    const auto started = std::chrono::steady_clock::now();
    // Every start scans afresh: a tool found at an earlier start of the add-on
    // in this process may be gone, or another copy may be in its place.
    gTableFilled = false;
    // Clearing the flag as well makes Table() write the names and identifiers again; the emptied
    // records alone would match no bundle.
    gTable = {};
    auto& table = Table();

    const std::string addOns = HostAddOnFolder();
    ScanFolder(addOns, kViaAddOns);
    const std::string own = ParentOf(OwnBundlePath());
    if (!own.empty() && own != addOns)
        ScanFolder(own, kViaOwnFolder);

    gDomain = FindDomain();
    const std::vector<std::string> include = ReadManagerList("Include");
    gIncludeCount = static_cast<int>(include.size());
    // An entry may name a bundle or a folder. A bundle goes straight to ConsiderBundle, because
    // ScanFolder looks at what is inside its root and not at the root itself.
    for (const std::string& path : include) {
        if (fs::path(path).extension() == ".bundle")
            ConsiderBundle(path, kViaInclude);
        else
            ScanFolder(path, kViaInclude);
    }
    const std::vector<std::string> disable = ReadManagerList("Disable");
    gDisableCount = static_cast<int>(disable.size());

    // `writable` asks for both because replacing or removing a bundle changes its parent folder as
    // well as its contents. It stays false for a tool not found.
    for (LegacyInfo& info : table) {
        info.disabledAtStart = info.disabledNow = OnList(info, disable);
        if (info.found)
            info.writable = Writable(ParentOf(info.path)) && Writable(info.path);
    }

    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    WriteEventLog("Legacy scan: Add-Ons " + addOns + "; Add-On Manager domain '" + gDomain + "', include " +
                  std::to_string(gIncludeCount) + ", disable " + std::to_string(gDisableCount) + "; took " +
                  std::to_string(took) + " ms");

    // Tools not found are probed too: one loaded from a place the scans do not reach shows here as
    // "not found" with a test result of "loaded".
    for (LegacyInfo& info : table) {
        info.testAtStart = Probe(info);
        std::string line = std::string("Legacy ") + info.shortCode + ": ";
        line += info.found ? "found " + LogQuote(info.version) + " via " + info.via + " at " + info.path : "not found";
        if (info.disabledAtStart)
            line += ", DISABLED in the Add-On Manager";
        WriteEventLog(line + "; Test at start: " + ProbeText(info.testAtStart));
    }
}

void RetestLegacy()
{
    auto& table = Table();
    if (!gDomain.empty()) {
        CFStringRef domain = CFStringCreateWithCString(nullptr, gDomain.c_str(), kCFStringEncodingUTF8);
        // CFPreferences keeps values cached in the process; without this call the list could be
        // read as it stood at start-up.
        CFPreferencesAppSynchronize(domain);
        CFRelease(domain);
        const std::vector<std::string> disable = ReadManagerList("Disable");
        for (LegacyInfo& info : table) {
            if (!info.found)
                continue;
            const bool now = OnList(info, disable);
            // Compared with the last state seen, not with the one at start, so each switch is
            // logged once, while disabledAtStart still tells what this session began with.
            if (now == info.disabledNow)
                continue;
            WriteEventLog(std::string("Legacy ") + info.shortCode + ": the Add-On Manager now has it " +
                          (now ? "switched off" : "switched on") +
                          " (at start: " + (info.disabledAtStart ? "off" : "on") + "); applies after a restart");
            info.disabledNow = now;
        }
    }
    // Runs even without a domain. `retested` is what tells a result of 0 from a testLater not yet
    // set.
    for (LegacyInfo& info : table) {
        info.testLater = Probe(info);
        info.retested = true;
        WriteEventLog(std::string("Legacy ") + info.shortCode + ": Test later: " + ProbeText(info.testLater));
    }
}

}  // namespace Core
