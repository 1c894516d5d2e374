/*
 * Serves preference values from property-list files through a cache of one parsed root per domain.
 * The first lookup in a domain reads its file, later ones use the kept root, and
 * CFPreferencesAppSynchronize drops it so that the next lookup reads again. One mutex guards the
 * cache. The writer touches only the file, so a domain already read shows the new contents only
 * after a synchronize.
 */
#include "macos/CFPreferences.h"

#include <plist/plist.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "app/Restart.h"
#include "macos/CFObject.h"

namespace {

struct Domain {
    CFTypeRef root = nullptr;  // the file's top dictionary; null when unreadable
    // Set even when the read fails, so a missing file is not tried again until a synchronize.
    bool read = false;
    // A synchronize leaves this alone: lookup, synchronize, lookup gives 2.
    int reads = 0;
};

// Released at exit, as the process's preference cache goes with it.
struct DomainCache : std::map<std::string, Domain> {
    ~DomainCache()
    {
        for (auto& entry : *this)
            HostCF::Release(entry.second.root);
    }
};

std::mutex gLock;
DomainCache gDomains;
const bool gRestartable = HostApp::AtRestart([] {
    std::lock_guard<std::mutex> lock(gLock);
    // Unlike a synchronize, this also forgets the read counts.
    for (auto& entry : gDomains)
        HostCF::Release(entry.second.root);
    gDomains.clear();
});

std::string PreferencesFolder()
{
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/Library/Preferences";
}

std::string Text(CFStringRef text)
{
    // Null and non-string identifiers become an empty name, which CFPreferencesCopyAppValue
    // refuses before it touches the cache.
    return text != nullptr && CFGetTypeID(text) == CFStringGetTypeID() ? text->utf8 : std::string();
}

plist_t Entries(const std::vector<std::string>& values)
{
    plist_t dict = plist_new_dict();
    // The keys are the positions: {"x", "y"} gives "0" = "x" and "1" = "y". A plist dictionary
    // owns the nodes put into it, so freeing the root later frees the whole tree.
    for (std::size_t i = 0; i < values.size(); ++i)
        plist_dict_set_item(dict, std::to_string(i).c_str(), plist_new_string(values[i].c_str()));
    return dict;
}

}  // namespace

CFTypeRef CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID)
{
    const std::string name = Text(applicationID);
    if (name.empty() || key == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(gLock);
    Domain& domain = gDomains[name];
    if (!domain.read) {
        domain.read = true;
        ++domain.reads;
        domain.root = HostCF::ReadPropertyListFile(PreferencesFolder() + "/" + name + ".plist");
    }
    // The root may be another kind, such as an array, which has no keys to search.
    if (domain.root == nullptr || CFGetTypeID(domain.root) != CFDictionaryGetTypeID())
        return nullptr;
    const void* value = CFDictionaryGetValue(static_cast<CFDictionaryRef>(domain.root), key);
    // The caller's own reference keeps the value alive after a synchronize releases the root.
    return value == nullptr ? nullptr : CFRetain(value);
}

Boolean CFPreferencesAppSynchronize(CFStringRef applicationID)
{
    const std::string name = Text(applicationID);
    std::lock_guard<std::mutex> lock(gLock);
    auto it = gDomains.find(name);
    if (it != gDomains.end()) {
        HostCF::Release(it->second.root);
        it->second.root = nullptr;
        it->second.read = false;
    }
    return true;
}

namespace HostCF {

bool WriteAddOnManagerPreferences(const std::string& domain, const std::vector<std::string>& include,
                                  const std::vector<std::string>& disable, bool binary)
{
    plist_t manager = plist_new_dict();
    plist_dict_set_item(manager, "Include", Entries(include));
    plist_dict_set_item(manager, "Disable", Entries(disable));
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "Add-On Manager", manager);
    char* bytes = nullptr;
    uint32_t length = 0;
    if (binary)
        plist_to_bin(root, &bytes, &length);
    else
        plist_to_xml(root, &bytes, &length);
    plist_free(root);
    if (bytes == nullptr)
        return false;
    std::error_code ec;
    // An error here is not looked at: without the folder the stream fails to open, and the last
    // line then returns false.
    std::filesystem::create_directories(PreferencesFolder(), ec);
    std::ofstream out(PreferencesFolder() + "/" + domain + ".plist", std::ios::binary | std::ios::trunc);
    out.write(bytes, length);
    std::free(bytes);
    return static_cast<bool>(out.flush());
}

int PreferenceFileReads(const std::string& domain)
{
    std::lock_guard<std::mutex> lock(gLock);
    auto it = gDomains.find(domain);
    return it == gDomains.end() ? 0 : it->second.reads;
}

}  // namespace HostCF
