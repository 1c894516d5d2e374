/*
 * Writes small bundle folders to disk, each with a property list and an executable of chosen
 * bytes, and checks what ReadBundleInfo reads back from them. Most executables are bare headers
 * put together word by word, so the edges of the arm64 check need no real binary; one test also
 * feeds in object files made by clang and llvm-lipo. The last two tests leave the crafted folders:
 * one reads the bundle of the build itself, the other boots the simulated host to ask for the
 * add-on's own path.
 */
#include <gtest/gtest.h>

#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "core/BundleInfo.h"
#include "core/FileHash.h"
#include "seams/Spawn.h"
#include "support/LinkedAddOn.h"
#include "support/TempDir.h"

namespace {

// Writes a bundle folder: Info.plist (XML or binary) and an executable file.
std::string MakeBundle(const kxvtest::TempDir& dir, const std::string& name, bool withIdentifier, bool binary,
                       const std::string& exeBytes)
{
    const std::string bundle = dir / name;
    std::filesystem::create_directories(bundle + "/Contents/MacOS");
    plist_t dict = plist_new_dict();
    if (withIdentifier)
        plist_dict_set_item(dict, "CFBundleIdentifier", plist_new_string("com.kestrix.KESTRIXVantor"));
    plist_dict_set_item(dict, "CFBundleShortVersionString", plist_new_string("1.3.0.0"));
    plist_dict_set_item(dict, "GSProductVersionNumShort", plist_new_string("29"));
    // A number among the strings, so the reader meets a value that is not text.
    plist_dict_set_item(dict, "CFBundleVersion", plist_new_uint(7));
    plist_dict_set_item(dict, "CFBundleExecutable", plist_new_string("KESTRIX-Vantor"));
    char* out = nullptr;
    uint32_t length = 0;
    if (binary)
        plist_to_bin(dict, &out, &length);
    else
        plist_to_xml(dict, &out, &length);
    // The length is passed along because a binary property list can hold zero bytes, where a plain
    // C string would end.
    kxvtest::WriteFile(bundle + "/Contents/Info.plist", std::string(out, length));
    std::free(out);
    // The dictionary owns the items set into it, so this one call frees them too; the text in out
    // is a separate buffer with its own free.
    plist_free(dict);
    kxvtest::WriteFile(bundle + "/Contents/MacOS/KESTRIX-Vantor", exeBytes);
    return bundle;
}

std::string Words(std::initializer_list<uint32_t> words, bool bigEndian)
{
    std::string bytes;
    for (uint32_t w : words) {
        // On a little-endian machine the swap puts the high byte first: 0xCAFEBABE is stored as CA
        // FE BA BE, and without the swap as BE BA FE CA.
        if (bigEndian)
            w = __builtin_bswap32(w);
        bytes.append(reinterpret_cast<const char*>(&w), 4);
    }
    return bytes;
}

// A universal header with the given CPU types, each entry 20 bytes.
std::string Fat(uint32_t magic, std::initializer_list<uint32_t> cpus, bool bigEndian = true)
{
    // Two words of header, then five per entry: CPU type, subtype, offset, size and alignment as a
    // power of two (14 for 0x4000). Two entries make 8 + 2 * 20 = 48 bytes. The offsets point past
    // the end of the file, so the answer has to come from the header alone.
    std::string bytes = Words({magic, static_cast<uint32_t>(cpus.size())}, bigEndian);
    for (uint32_t cpu : cpus)
        bytes += Words({cpu, 0, 0x4000, 0x100, 14}, bigEndian);
    return bytes;
}

// Debian installs llvm-lipo under the LLVM version's folder.
std::string LipoPath()
{
    for (const char* path : {"/usr/bin/llvm-lipo", "/usr/lib/llvm-14/bin/llvm-lipo", "/usr/bin/llvm-lipo-14"})
        if (std::filesystem::exists(path))
            return path;
    // With no candidate present the first path is still returned, so the spawn fails and the
    // calling test reports it.
    return "/usr/bin/llvm-lipo";
}

// In Mach-O, 0x01000000 marks a 64-bit CPU type; ARM is 12 and x86 is 7 below it.
constexpr uint32_t kArm64 = 0x0100000C;
constexpr uint32_t kX86_64 = 0x01000007;

}  // namespace

TEST(BundleInfo, ReadsXmlAndBinaryInfoPlists)
{
    kxvtest::TempDir dir;
    for (bool binary : {false, true}) {
        const std::string bundle =
            MakeBundle(dir, binary ? "b.bundle" : "x.bundle", true, binary, Words({0xFEEDFACF, kArm64}, false));
        Core::BundleInfo info;
        // The added slash checks that a bundle path may end in one.
        ASSERT_TRUE(Core::ReadBundleInfo(bundle + "/", info)) << binary;
        EXPECT_EQ(info.identifier, "com.kestrix.KESTRIXVantor");
        EXPECT_EQ(info.shortVersion, "1.3.0.0");
        EXPECT_EQ(info.hostProductVersion, "29");
        EXPECT_TRUE(info.arm64);
    }
}

TEST(BundleInfo, MissingIdentifierFolderOrPlist)
{
    kxvtest::TempDir dir;
    Core::BundleInfo info;
    const std::string noId = MakeBundle(dir, "n.bundle", false, false, "");
    // The call fails without an identifier, yet the other fields it found stay filled in.
    EXPECT_FALSE(Core::ReadBundleInfo(noId, info));
    EXPECT_EQ(info.shortVersion, "1.3.0.0");
    EXPECT_EQ(info.hostProductVersion, "29");
    EXPECT_EQ(info.identifier, "");

    EXPECT_FALSE(Core::ReadBundleInfo(dir / "absent.bundle", info));
    EXPECT_EQ(info.shortVersion, "");  // every field emptied first
    std::filesystem::create_directory(dir / "bare.bundle");
    EXPECT_FALSE(Core::ReadBundleInfo(dir / "bare.bundle", info));
    EXPECT_FALSE(Core::ReadBundleInfo("", info));
}

TEST(BundleInfo, Arm64FromCraftedMachOHeaders)
{
    struct Case {
        const char* what;
        std::string bytes;
        bool arm64;
    };
    std::vector<uint32_t> nine(8, kX86_64);
    // The eighth entry of a universal header still counts and the ninth does not. The cut case
    // keeps 38 of 48 bytes: the arm64 type word, at bytes 28 to 31, is there, but its entry is
    // incomplete and must not count.
    const Case cases[] = {
        {"thin arm64", Words({0xFEEDFACF, kArm64}, false), true},
        {"thin x86_64", Words({0xFEEDFACF, kX86_64}, false), false},
        {"32-bit Mach-O", Words({0xFEEDFACE, kArm64}, false), false},
        {"fat, arm64 second", Fat(0xCAFEBABE, {kX86_64, kArm64}), true},
        {"fat written little-endian", Fat(0xCAFEBABE, {kX86_64, kArm64}, false), true},
        {"fat x86 only", Fat(0xCAFEBABE, {kX86_64}), false},
        {"fat, arm64 eighth", Fat(0xCAFEBABE, {kX86_64, kX86_64, kX86_64, kX86_64, kX86_64, kX86_64, kX86_64, kArm64}),
         true},
        {"fat, arm64 ninth",
         Fat(0xCAFEBABE, {kX86_64, kX86_64, kX86_64, kX86_64, kX86_64, kX86_64, kX86_64, kX86_64, kArm64}), false},
        {"64-bit fat form", Fat(0xCAFEBABF, {kArm64}), false},
        {"64-bit fat form written little-endian", Fat(0xCAFEBABF, {kArm64}, false), false},
        {"fat, entries cut short", Fat(0xCAFEBABE, {kX86_64, kArm64}).substr(0, 8 + 20 + 10), false},
        {"fat with no entries", Words({0xCAFEBABE, 0}, true), false},
        {"four bytes", Words({0xFEEDFACF}, false), false},
        {"ELF",
         "\x7f"
         "ELF\2\1\1\0",
         false},
    };
    kxvtest::TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        const std::string bundle = MakeBundle(dir, "c" + std::to_string(n++) + ".bundle", true, false, c.bytes);
        Core::BundleInfo info;
        // An executable that is no Mach-O file does not fail the read; only arm64 turns out false.
        EXPECT_TRUE(Core::ReadBundleInfo(bundle, info)) << c.what;
        EXPECT_EQ(info.arm64, c.arm64) << c.what;
    }
}

TEST(BundleInfo, Arm64FromRealCompilerOutput)
{
    kxvtest::TempDir dir;
    ASSERT_TRUE(kxvtest::WriteFile(dir / "f.c", "int f(void) { return 1; }\n"));
    // Compiling without linking needs no Apple SDK, and an object file starts with the same Mach-O
    // header as a program.
    auto compile = [&](const char* target, const std::string& out) {
        return Seams::SpawnAndWait({"/usr/bin/clang", "-target", target, "-c", dir / "f.c", "-o", out});
    };
    ASSERT_EQ(compile("arm64-apple-macos11", dir / "arm64.o"), 0);
    ASSERT_EQ(compile("x86_64-apple-macos11", dir / "x86.o"), 0);
    ASSERT_EQ(Seams::SpawnAndWait({LipoPath(), "-create", dir / "arm64.o", dir / "x86.o", "-output", dir / "fat.o"}),
              0);
    // One input is enough for a universal file, which gives a real fat header without arm64.
    ASSERT_EQ(Seams::SpawnAndWait({LipoPath(), "-create", dir / "x86.o", "-output", dir / "fatx86.o"}), 0);
    for (auto [file, arm64] : {std::pair{"arm64.o", true}, {"x86.o", false}, {"fat.o", true}, {"fatx86.o", false}}) {
        const std::string bundle =
            MakeBundle(dir, std::string(file) + ".bundle", true, true, kxvtest::ReadFile(dir / file));
        Core::BundleInfo info;
        ASSERT_TRUE(Core::ReadBundleInfo(bundle, info));
        EXPECT_EQ(info.arm64, arm64) << file;
    }
}

TEST(BundleInfo, AFifoAsTheExecutableIsNoSliceAndNothingWaits)
{
    kxvtest::TempDir dir;
    const std::string bundle = MakeBundle(dir, "f.bundle", true, false, "");
    const std::string executable = bundle + "/Contents/MacOS/KESTRIX-Vantor";
    // MakeBundle has put a regular file here, and mkfifo fails on a name that exists.
    std::filesystem::remove(executable);
    ASSERT_EQ(mkfifo(executable.c_str(), 0600), 0);
    // The body runs in a child process, so the alarm ends only that child, and a death by signal
    // does not match the exit code 0.
    EXPECT_EXIT(
        {
            alarm(10);  // a reader waiting for a writer ends here
            Core::BundleInfo info;
            const bool read = Core::ReadBundleInfo(bundle, info);
            std::exit(read && !info.arm64 && Core::Sha256File(executable).empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(BundleInfo, TheBuiltBundle)
{
    Core::BundleInfo info;
    ASSERT_TRUE(Core::ReadBundleInfo(KXV_BINARY_DIR "/Add-Ons/KESTRIX-Vantor.bundle", info));
    EXPECT_EQ(info.identifier, "com.kestrix.KESTRIXVantor");
    EXPECT_EQ(info.shortVersion, "1.2.0.0");
    EXPECT_EQ(info.hostProductVersion, "30");
    EXPECT_TRUE(info.arm64);  // the shared object behind a thin arm64 Mach-O header, as a Mac build has it
}

TEST(BundleInfo, OwnBundlePathDropsTrailingSlashes)
{
    for (auto [given, expected] : {std::pair{"/A/Add-Ons/KESTRIX-Vantor.bundle//", "/A/Add-Ons/KESTRIX-Vantor.bundle"},
                                   {"/", "/"},
                                   {"///", "/"}}) {
        HostApp::Config config = kxvtest::LinkedConfig();
        config.bundlePath = given;
        HostApp::Boot({}, config);
        EXPECT_EQ(Core::OwnBundlePath(), expected);
    }
    // When the host cannot tell the location, the path is empty instead of the one from the last
    // boot.
    HostApp::FailCall("ACAPI_GetOwnLocation", APIERR_GENERAL);
    EXPECT_EQ(Core::OwnBundlePath(), "");
}
