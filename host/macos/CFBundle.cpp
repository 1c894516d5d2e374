/*
 * Models bundles as folders whose Info.plist is read once, when the bundle object is made; later
 * lookups use that dictionary and not the disk. URLs are plain path strings. CFBundleCreate gives
 * a counted object, while the main bundle is cached, immortal and rebuilt when its configured path
 * changes. Create and Copy calls hand the caller a reference, and Get calls do not.
 */
#include "macos/CFBundle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "macos/CFData.h"
#include "macos/CFObject.h"
#include "macos/CFPropertyList.h"

struct __CFURL : HostCF::Object {
    explicit __CFURL(std::string p) : Object(HostCF::kURL), path(std::move(p)) { }
    std::string path;
};

struct __CFBundle : HostCF::Object {
    __CFBundle() : Object(HostCF::kBundle) { }
    // The bundle owns the reference in `info`, so values looked up in it should be retained if
    // they must outlive the bundle.
    ~__CFBundle() override { HostCF::Release(info); }
    std::string path;
    CFDictionaryRef info = nullptr;
};

namespace {

// Far above any Info.plist or preferences file; a larger one is not read.
constexpr off_t kMaxListFileSize = 32 * 1024 * 1024;

// A path with a NUL inside names nothing: the file system would see a
// shorter path, which is another file.
bool IsFolder(const std::string& path)
{
    struct stat info { };
    return path.find('\0') == std::string::npos && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFile(const std::string& path)
{
    struct stat info { };
    return path.find('\0') == std::string::npos && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// One shared string: SetMainBundlePath writes through this reference and CFBundleGetMainBundle
// compares against it.
std::string& MainBundlePath()
{
    static std::string path = "/Applications/Archicad 30/Archicad 30.app";
    return path;
}

}  // namespace

namespace HostCF {

// O_NONBLOCK keeps the open from waiting on a pipe that has no writer. The type and size are then
// checked on the open descriptor, so they belong to the very file that is read.
CFTypeRef ReadPropertyListFile(const std::string& path)
{
    // A folder, a pipe or a device where a list is expected reads as no list.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info { };
    std::string bytes;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 && info.st_size <= kMaxListFileSize) {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
            // An error or an early end stops the loop, and the resize below cuts off the part that
            // was not filled.
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        bytes.resize(done);
    }
    close(fd);
    if (bytes.empty())
        return nullptr;
    CFDataRef data =
        CFDataCreate(nullptr, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<CFIndex>(bytes.size()));
    CFTypeRef out = CFPropertyListCreateWithData(nullptr, data, kCFPropertyListImmutable, nullptr, nullptr);
    // The parsed result has its own reference, which goes to the caller; only the input buffer is
    // let go.
    HostCF::Release(data);
    return out;
}

void SetMainBundlePath(const std::string& path) { MainBundlePath() = path; }

}  // namespace HostCF

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, const unsigned char* buffer, CFIndex bufLen,
                                                 Boolean isDirectory)
{
    if (buffer == nullptr || bufLen <= 0)
        return nullptr;
    // The length decides where the path ends, not a zero byte, so a NUL can get into the path;
    // IsFolder and IsFile turn such paths down.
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
    // "/a/" is given as "/a", but a lone "/" stays.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    // Equal sizes fail too, since the terminating zero needs a byte.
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
    // Trailing slashes go first, so that the paths built below have a single separator.
    while (bundle->path.size() > 1 && bundle->path.back() == '/')
        bundle->path.pop_back();
    CFTypeRef info = HostCF::ReadPropertyListFile(bundle->path + "/Contents/Info.plist");
    // The reference moves into the bundle. A list whose root is another type is released and
    // replaced by an empty dictionary, so lookups need no null check on `info`.
    if (info != nullptr && CFGetTypeID(info) == HostCF::kDictionary) {
        bundle->info = static_cast<CFDictionaryRef>(info);
    } else {
        HostCF::Release(info);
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
    // The first entry with this name decides: if its value is not a string, the answer is null.
    // The string still belongs to the bundle.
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
        // An entry of the wrong type is passed over here and the search goes on, unlike in
        // CFBundleGetIdentifier.
        if (name != "CFBundleExecutable" || CFGetTypeID(value) != HostCF::kString)
            continue;
        const std::string path = bundle->path + "/Contents/MacOS/" + static_cast<CFStringRef>(value)->utf8;
        return IsFile(path) ? new __CFURL(path) : nullptr;
    }
    return nullptr;
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle)
{
    // CFBundleCreate stored the path without its slash, so "/a/X.app" comes back as "/a/X.app/".
    return bundle == nullptr ? nullptr : new __CFURL(bundle->path + "/");
}

CFBundleRef CFBundleGetMainBundle()
{
    // Created once and kept, as the application's own bundle is.
    static std::mutex mutex;
    static CFBundleRef main = nullptr;
    static std::string mainPath;
    // Held past static destruction, so that the leak check finds them held.
    static auto* const earlier = new std::vector<CFBundleRef>;
    // Covers both the check and the replacement, so two first callers cannot each build a bundle.
    std::lock_guard<std::mutex> lock(mutex);
    if (main == nullptr || mainPath != MainBundlePath()) {
        auto* bundle = new __CFBundle;
        // Callers get no reference of their own, and a stray CFRelease must not free the shared
        // object.
        bundle->immortal = true;
        bundle->path = MainBundlePath();
        CFTypeRef info = HostCF::ReadPropertyListFile(bundle->path + "/Contents/Info.plist");
        // The folder itself is not checked, unlike in CFBundleCreate: a missing one gives a bundle
        // with an empty dictionary.
        if (info != nullptr && CFGetTypeID(info) == HostCF::kDictionary)
            bundle->info = static_cast<CFDictionaryRef>(info);
        else {
            HostCF::Release(info);
            bundle->info = new __CFDictionary;
        }
        if (main != nullptr)
            earlier->push_back(main);
        main = bundle;  // an earlier main bundle stays alive: callers may still hold it
        // Remembers which path this bundle was built from; without it each call would build
        // another.
        mainPath = MainBundlePath();
    }
    return main;
}

CFTypeID CFURLGetTypeID() { return HostCF::kURL; }
CFTypeID CFBundleGetTypeID() { return HostCF::kBundle; }
