/*
 * Reads a bundle's identity from its information values and tells whether its executable holds
 * arm64 code, without loading that code. ReadBundleInfo opens the bundle through CoreFoundation,
 * turns the values into UTF-8 text and hands the executable's path to HasArm64Slice, which looks
 * only at the header at the start of the file. OwnBundlePath asks the host where the running
 * add-on lies, and its result has the form ReadBundleInfo takes.
 */
#include "core/BundleInfo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include <CoreFoundation/CoreFoundation.h>

#include "api/ACAPinc.h"
#include "core/CFText.h"
#include "core/PathNames.h"
#include "core/RegularFile.h"

namespace Core {
namespace {

constexpr UInt32 kMachO64Magic = 0xFEEDFACF;
constexpr UInt32 kCpuTypeArm64 = 0x0100000C;
constexpr int kMaxFatEntries = 8;

UInt32 Swap(UInt32 v) { return __builtin_bswap32(v); }

// Thin 64-bit Mach-O for arm64, or a universal file with an arm64 slice among
// its first eight entries (in either byte order).
bool HasArm64Slice(const char* path)
{
    // A FIFO in a bundle's place would stop the start-up scan.
    const int fd = OpenRegularFile(path);
    if (fd < 0)
        return false;
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        // fdopen takes the descriptor over only when it succeeds, so this path closes it by hand;
        // later on, fclose closes both.
        close(fd);
        return false;
    }
    UInt32 head[2];
    bool arm64 = false;
    if (std::fread(head, 4, 2, file) == 2) {
        unsigned char magic[4];
        std::memcpy(magic, &head[0], 4);
        const bool fatBig = magic[0] == 0xCA && magic[1] == 0xFE && magic[2] == 0xBA && magic[3] == 0xBE;
        const bool fatLittle = magic[0] == 0xBE && magic[1] == 0xBA && magic[2] == 0xFE && magic[3] == 0xCA;
        if (head[0] == kMachO64Magic) {
            arm64 = head[1] == kCpuTypeArm64;
        } else if (fatBig || fatLittle) {
            // Words are swapped when the file's byte order differs from the machine's. With a
            // big-endian header on a little-endian Mac, the count bytes 00 00 00 02 read as
            // 0x02000000 and swap to 2. Swapping `wanted` once saves swapping the type of each
            // entry.
            const bool swap = fatBig != (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__);
            const UInt32 count = swap ? Swap(head[1]) : head[1];
            const UInt32 wanted = swap ? Swap(kCpuTypeArm64) : kCpuTypeArm64;
            for (UInt32 i = 0; i < count && i < kMaxFatEntries && !arm64; ++i) {
                UInt32 entry[5];  // cpu type, subtype, offset, size, alignment
                if (std::fread(entry, 4, 5, file) != 5)
                    break;
                arm64 = entry[0] == wanted;
            }
        }
    }
    std::fclose(file);
    return arm64;
}

}  // namespace

bool ReadBundleInfo(const std::string& bundlePath, BundleInfo& info)
{
    // Cleared first, so that an early false leaves no values from an earlier bundle.
    info = BundleInfo();
    if (bundlePath.empty())
        return false;
    CFURLRef url =
        CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const unsigned char*>(bundlePath.data()),
                                                static_cast<CFIndex>(bundlePath.size()), true);
    if (url == nullptr)
        return false;
    CFBundleRef bundle = CFBundleCreate(nullptr, url);
    if (bundle == nullptr) {
        CFRelease(url);
        return false;
    }
    info.identifier = CFText(CFBundleGetIdentifier(bundle));
    info.shortVersion = BundleInfoText(bundle, "CFBundleShortVersionString");
    info.hostProductVersion = BundleInfoText(bundle, "GSProductVersionNumShort");
    if (CFURLRef exe = CFBundleCopyExecutableURL(bundle)) {
        unsigned char path[1024];
        // A path that does not fit the buffer leaves arm64 false, as does a bundle without an
        // executable.
        if (CFURLGetFileSystemRepresentation(exe, true, path, sizeof path))
            info.arm64 = HasArm64Slice(reinterpret_cast<const char*>(path));
        CFRelease(exe);
    }
    CFRelease(bundle);
    CFRelease(url);
    return !info.identifier.empty();
}

std::string OwnBundlePath()
{
    IO::Location own;
    if (ACAPI_GetOwnLocation(&own) != NoError)
        return std::string();
    GS::UniString path;
    if (own.ToPath(&path) != NoError)
        return std::string();
    std::string utf8 = path.ToUtf8();
    StripTrailingSlashes(utf8);
    return utf8;
}

}  // namespace Core
