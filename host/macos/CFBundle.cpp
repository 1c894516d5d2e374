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

CFTypeID CFURLGetTypeID() { return HostCF::kURL; }
CFTypeID CFBundleGetTypeID() { return HostCF::kBundle; }
