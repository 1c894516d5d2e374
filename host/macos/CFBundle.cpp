#include "macos/CFBundle.h"

#include <plist/plist.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

#include "macos/CFObject.h"

struct __CFURL : HostCF::Object {
    explicit __CFURL(std::string p) : Object(HostCF::kURL), path(std::move(p)) {}
    std::string path;
};

struct __CFDictionary : HostCF::Object {
    __CFDictionary() : Object(HostCF::kDictionary) {}
    ~__CFDictionary() override
    {
        for (auto& [key, value] : entries)
            CFRelease(value);
        for (CFTypeRef key : keys)
            CFRelease(key);
    }
    std::vector<std::pair<std::string, CFTypeRef>> entries;  // values retained
    std::vector<CFTypeRef> keys;                             // string keys, made when asked for
};

struct __CFNumber : HostCF::Object {
    explicit __CFNumber(double v) : Object(HostCF::kNumber), value(v) {}
    double value;
};

struct __CFBoolean : HostCF::Object {
    explicit __CFBoolean(bool v) : Object(HostCF::kBoolean), value(v) {}
    bool value;
};

struct __CFData : HostCF::Object {
    __CFData() : Object(HostCF::kData) {}
    std::string bytes;
};

struct __CFBundle : HostCF::Object {
    __CFBundle() : Object(HostCF::kBundle) {}
    ~__CFBundle() override { CFRelease(info); }
    std::string path;
    CFDictionaryRef info = nullptr;
};

namespace {

CFTypeRef FromPlist(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
        char* text = nullptr;
        plist_get_string_val(node, &text);
        CFTypeRef out = HostCF::MakeString(text ? text : "");
        std::free(text);
        return out;
    }
    case PLIST_DICT: {
        auto* dict = new __CFDictionary;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            if (key == nullptr)
                break;
            if (CFTypeRef v = FromPlist(value))
                dict->entries.emplace_back(key, v);
            std::free(key);
        }
        std::free(it);
        return dict;
    }
    case PLIST_ARRAY: {
        std::vector<CFTypeRef> values;
        for (uint32_t i = 0; i < plist_array_get_size(node); ++i)
            if (CFTypeRef v = FromPlist(plist_array_get_item(node, i)))
                values.push_back(v);
        return HostCF::MakeArray(values);
    }
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return new __CFBoolean(b != 0);
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return new __CFNumber(static_cast<double>(v));
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return new __CFNumber(v);
    }
    case PLIST_DATA: {
        auto* data = new __CFData;
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        if (bytes)
            data->bytes.assign(bytes, length);
        return data;
    }
    default:
        return nullptr;
    }
}

bool IsFolder(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFile(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string& MainBundlePath()
{
    static std::string path = "/Applications/Archicad 30/Archicad 30.app";
    return path;
}

}  // namespace

namespace HostCF {

CFTypeRef ReadPropertyListFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty())
        return nullptr;
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    if (root == nullptr)
        return nullptr;
    CFTypeRef out = FromPlist(root);
    plist_free(root);
    return out;
}

void SetMainBundlePath(const std::string& path) { MainBundlePath() = path; }

}  // namespace HostCF

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, const unsigned char* buffer, CFIndex bufLen,
                                                 Boolean isDirectory)
{
    if (buffer == nullptr || bufLen <= 0)
        return nullptr;
    std::string path(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(bufLen));
    if (isDirectory && path.back() != '/')
        path.push_back('/');
    return new __CFURL(path);
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, unsigned char* buffer, CFIndex maxBufLen)
{
    if (url == nullptr || buffer == nullptr)
        return false;
    std::string path = url->path;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (maxBufLen <= 0 || path.size() >= static_cast<std::size_t>(maxBufLen))
        return false;
    std::memcpy(buffer, path.data(), path.size());
    buffer[path.size()] = '\0';
    return true;
}

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL)
{
    if (bundleURL == nullptr || !IsFolder(bundleURL->path))
        return nullptr;
    auto* bundle = new __CFBundle;
    bundle->path = bundleURL->path;
    while (bundle->path.size() > 1 && bundle->path.back() == '/')
        bundle->path.pop_back();
    CFTypeRef info = HostCF::ReadPropertyListFile(bundle->path + "/Contents/Info.plist");
    if (info != nullptr && CFGetTypeID(info) == HostCF::kDictionary) {
        bundle->info = static_cast<CFDictionaryRef>(info);
    } else {
        CFRelease(info);
        bundle->info = new __CFDictionary;
    }
    return bundle;
}

CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key)
{
    if (bundle == nullptr)
        return nullptr;
    return CFDictionaryGetValue(bundle->info, key);
}

CFStringRef CFBundleGetIdentifier(CFBundleRef bundle)
{
    if (bundle == nullptr)
        return nullptr;
    for (const auto& [name, value] : bundle->info->entries)
        if (name == "CFBundleIdentifier")
            return CFGetTypeID(value) == HostCF::kString ? static_cast<CFStringRef>(value) : nullptr;
    return nullptr;
}

CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle)
{
    if (bundle == nullptr)
        return nullptr;
    for (const auto& [name, value] : bundle->info->entries) {
        if (name != "CFBundleExecutable" || CFGetTypeID(value) != HostCF::kString)
            continue;
        const std::string path = bundle->path + "/Contents/MacOS/" + static_cast<CFStringRef>(value)->utf8;
        return IsFile(path) ? new __CFURL(path) : nullptr;
    }
    return nullptr;
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle)
{
    return bundle == nullptr ? nullptr : new __CFURL(bundle->path + "/");
}

CFBundleRef CFBundleGetMainBundle()
{
    // Created once and kept, as the application's own bundle is.
    static std::mutex mutex;
    static CFBundleRef main = nullptr;
    static std::string mainPath;
    std::lock_guard<std::mutex> lock(mutex);
    if (main == nullptr || mainPath != MainBundlePath()) {
        auto* bundle = new __CFBundle;
        bundle->immortal = true;
        bundle->path = MainBundlePath();
        CFTypeRef info = HostCF::ReadPropertyListFile(bundle->path + "/Contents/Info.plist");
        if (info != nullptr && CFGetTypeID(info) == HostCF::kDictionary)
            bundle->info = static_cast<CFDictionaryRef>(info);
        else {
            CFRelease(info);
            bundle->info = new __CFDictionary;
        }
        main = bundle;  // an earlier main bundle stays alive: callers may still hold it
        mainPath = MainBundlePath();
    }
    return main;
}

CFTypeID CFDictionaryGetTypeID() { return HostCF::kDictionary; }

CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary)
{
    return dictionary == nullptr ? 0 : static_cast<CFIndex>(dictionary->entries.size());
}

const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key)
{
    if (dictionary == nullptr || key == nullptr || CFGetTypeID(key) != HostCF::kString)
        return nullptr;
    const std::string& name = static_cast<CFStringRef>(key)->utf8;
    for (const auto& [k, value] : dictionary->entries)
        if (k == name)
            return value;
    return nullptr;
}

void CFDictionaryGetKeysAndValues(CFDictionaryRef dictionary, const void** keys, const void** values)
{
    if (dictionary == nullptr)
        return;
    // The keys are made on demand and kept with the dictionary, as CF keeps its own.
    auto* dict = const_cast<__CFDictionary*>(dictionary);
    if (keys != nullptr && dict->keys.size() != dict->entries.size()) {
        for (CFTypeRef key : dict->keys)
            CFRelease(key);
        dict->keys.clear();
        for (const auto& entry : dict->entries)
            dict->keys.push_back(HostCF::MakeString(entry.first));
    }
    for (std::size_t i = 0; i < dict->entries.size(); ++i) {
        if (keys != nullptr)
            keys[i] = dict->keys[i];
        if (values != nullptr)
            values[i] = dict->entries[i].second;
    }
}

CFTypeID CFNumberGetTypeID() { return HostCF::kNumber; }
CFTypeID CFBooleanGetTypeID() { return HostCF::kBoolean; }
CFTypeID CFDataGetTypeID() { return HostCF::kData; }
CFTypeID CFURLGetTypeID() { return HostCF::kURL; }
CFTypeID CFBundleGetTypeID() { return HostCF::kBundle; }
