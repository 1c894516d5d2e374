// Bundle facts read from a bundle on disk: the Info.plist and the Mach-O
// header of its executable. The first two bytes tell where the input splits.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/BundleInfo.h"

namespace {

// One folder for the whole run in the temporary folder, removed at exit.
std::string BundleFolder()
{
    static const std::string folder = [] {
        std::error_code ec;
        const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
        std::string pattern = ((ec ? std::filesystem::path("/tmp") : temp) / "kxv-fuzz-bundle-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        static std::string made;
        made = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        mkdir((made + "/Fuzz.bundle").c_str(), 0755);
        mkdir((made + "/Fuzz.bundle/Contents").c_str(), 0755);
        mkdir((made + "/Fuzz.bundle/Contents/MacOS").c_str(), 0755);
        return made + "/Fuzz.bundle";
    }();
    return folder;
}

void Write(const std::string& path, const uint8_t* data, size_t size)
{
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

const char kPlist[] = "<plist><dict><key>CFBundleIdentifier</key><string>com.kestrix.KESTRIXVantor</string>"
                      "<key>CFBundleExecutable</key><string>KESTRIX-Vantor</string></dict></plist>";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 64 * 1024)
        return 0;
    const size_t split = (static_cast<size_t>(data[0]) << 8 | data[1]) % (size - 1);
    const std::string bundle = BundleFolder();
    const uint8_t* rest = data + 2;
    const size_t length = size - 2;
    // Either both parts come from the input, or a fixed list names the
    // executable and the whole input is the Mach-O file.
    if (data[0] & 0x80) {
        Write(bundle + "/Contents/Info.plist", rest, split);
        Write(bundle + "/Contents/MacOS/KESTRIX-Vantor", rest + split, length - split);
    } else {
        Write(bundle + "/Contents/Info.plist", reinterpret_cast<const uint8_t*>(kPlist), sizeof kPlist - 1);
        Write(bundle + "/Contents/MacOS/KESTRIX-Vantor", rest, length);
    }
    Core::BundleInfo info;
    (void)Core::ReadBundleInfo(bundle, info);
    return 0;
}
