// vantor-host: the stand-in Archicad application. Loads KESTRIX-Vantor.bundle
// from the Add-Ons folder beside it, runs a short session, quits, and prints
// the event log, the report window and the debug output.
#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/Host.h"
#include "app/OpensslTools.h"
#include "app/Session.h"
#include "macos/CFBundle.h"
#include "seams/TestKeys.h"

namespace {

// When the link cannot be read the result is ".", so the Add-Ons folder is then looked for in the
// working directory.
std::string ExecutableFolder()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

// Release keys for a run against a local server, when this build takes them:
// KXV_TEST_RELEASE_KEYS="r1:<Base64>,r2:<Base64>".
void TakeTestKeys()
{
#if defined(KXV_TEST_KEYS)
    const char* text = std::getenv("KXV_TEST_RELEASE_KEYS");
    // Unset and empty mean the same: no keys are set and nothing is printed.
    if (text == nullptr || *text == '\0')
        return;
    Seams::KeyTable keys;
    std::string rest = text;
    // Takes one pair off the front in each round. "r1:AAA,r2:BBB" gives r1 with AAA, then r2 with
    // BBB. Without a comma, substr up to npos takes all that is left and rest becomes empty, which
    // ends the loop. A pair without a colon is skipped; Base64 uses neither separator, so a key is
    // never cut.
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        const std::string pair = rest.substr(0, comma);
        const auto colon = pair.find(':');
        if (colon != std::string::npos)
            keys.emplace_back(pair.substr(0, colon), pair.substr(colon + 1));
        rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
    }
    Seams::SetTestKeys("release", keys);
    std::cout << "vantor-host: " << keys.size() << " release key(s) made for this run\n";
#endif
}

// The bundle's short version as its Info.plist gives it.
std::string BundleVersion(const std::string& bundlePath)
{
    // The last argument marks the path as a directory, which a bundle is.
    CFURLRef url =
        CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const unsigned char*>(bundlePath.data()),
                                                static_cast<CFIndex>(bundlePath.size()), true);
    CFBundleRef bundle = url ? CFBundleCreate(nullptr, url) : nullptr;
    std::string version;
    CFStringRef key = CFStringCreateWithCString(nullptr, "CFBundleShortVersionString", kCFStringEncodingUTF8);
    CFTypeRef value = bundle ? CFBundleGetValueForInfoDictionaryKey(bundle, key) : nullptr;
    // The value may be missing or, in a property list, of another type, so its type is checked
    // before the cast. It is borrowed from the bundle and not released here; its text must be
    // copied out before the bundle is released below.
    if (value != nullptr && CFGetTypeID(value) == CFStringGetTypeID()) {
        // A version that does not fit in 64 bytes with its terminator makes the conversion fail,
        // and the result stays empty.
        char buffer[64];
        if (CFStringGetCString(static_cast<CFStringRef>(value), buffer, sizeof buffer, kCFStringEncodingUTF8))
            version = buffer;
    }
    CFRelease(key);
    // CFRelease must not be given null, so each object that may not have been made is tested
    // first.
    if (bundle != nullptr)
        CFRelease(bundle);
    if (url != nullptr)
        CFRelease(url);
    return version;
}

// The bundle's executable as its Info.plist names it.
std::string BundleExecutable(const std::string& bundlePath)
{
    CFURLRef url =
        CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const unsigned char*>(bundlePath.data()),
                                                static_cast<CFIndex>(bundlePath.size()), true);
    CFBundleRef bundle = url ? CFBundleCreate(nullptr, url) : nullptr;
    std::string path;
    // Unlike the version value above, this URL comes from a Copy function, so the caller owns it
    // and releases it here.
    if (CFURLRef exe = bundle ? CFBundleCopyExecutableURL(bundle) : nullptr) {
        unsigned char buffer[1024];
        // Passing true resolves the URL against its base and so gives an absolute path. If that
        // fails or does not fit the buffer, the path stays empty, which main reports as a bundle
        // without an executable.
        if (CFURLGetFileSystemRepresentation(exe, true, buffer, sizeof buffer))
            path = reinterpret_cast<const char*>(buffer);
        CFRelease(exe);
    }
    if (bundle != nullptr)
        CFRelease(bundle);
    if (url != nullptr)
        CFRelease(url);
    return path;
}

// Loads a bundle executable: a thin arm64 Mach-O file whose code is the
// shared object behind its 32-byte header (see host/macho/wrap-macho.sh), or
// a plain shared object.
void* LoadExecutable(const std::string& path)
{
    // Read in blocks: the executable is tens of megabytes.
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    char block[65536];
    // The last block is usually short: read then reports failure although gcount is above zero,
    // and the second test keeps that tail. A file of 150000 bytes arrives as 65536, 65536 and
    // 18928 bytes, then a read of nothing ends the loop.
    while (in.read(block, sizeof block) || in.gcount() > 0)
        bytes.append(block, static_cast<std::size_t>(in.gcount()));
    static const char kArm64MachO[] = "\xCF\xFA\xED\xFE\x0C\x00\x00\x01";
    constexpr std::size_t kHeaderSize = 32;
    // The size test comes first, so that a file with nothing behind the header is not unwrapped.
    // The pattern contains zero bytes, so its length of 8 has to be given; as a C string it would
    // end early.
    if (bytes.size() <= kHeaderSize || bytes.compare(0, 8, kArm64MachO, 8) != 0)
        return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // dlopen takes a path and expects the shared object at the start of the file, so the part
    // behind the header is copied to an anonymous memory file, which can be opened through its
    // /proc/self/fd name.
    const int fd = memfd_create("KESTRIX-Vantor", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    const char* data = bytes.data() + kHeaderSize;
    std::size_t left = bytes.size() - kHeaderSize;
    // write may take fewer bytes than asked for, so pointer and remainder move on by what was
    // really written until nothing is left.
    while (left > 0) {
        const ssize_t written = write(fd, data, left);
        if (written <= 0) {
            close(fd);
            return nullptr;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    void* module = dlopen(("/proc/self/fd/" + std::to_string(fd)).c_str(), RTLD_NOW | RTLD_LOCAL);
    // The descriptor is needed only while dlopen runs; the mappings it made keep the memory file
    // alive after the close.
    close(fd);
    return module;
}

// T is deduced from the field that receives the address, so the function type is stated only in
// that field's declaration. A missing symbol is reported here by name, and callers need only the
// result.
template <typename T> bool Symbol(void* module, const char* name, T& out)
{
    out = reinterpret_cast<T>(dlsym(module, name));
    if (out == nullptr)
        std::fprintf(stderr, "vantor-host: the add-on does not export %s\n", name);
    return out != nullptr;
}

// Read as the add-on reads files others may have put there: a FIFO in the
// log's place is never waited on.
void PrintFile(const std::string& title, const std::string& path)
{
    std::cout << "== " << title << " (" << path << ")\n";
    std::string text;
    struct stat info { };
    // lstat separates a missing file from one that cannot be read. It does not follow links, so a
    // link to nothing counts as present and falls to the second message if it cannot be read.
    if (lstat(path.c_str(), &info) != 0)
        std::cout << "(none)\n";
    else if (!HostApp::Openssl::ReadWholeFile(path, text))
        std::cout << "(not read: not a regular file)\n";
    else
        std::cout << text;
}

constexpr const char* kUsage = "Usage: vantor-host [--out PICTURE_FOLDER] [--step NAME_START]\n";

void PrintHelp(const std::vector<HostApp::SessionStep>& steps)
{
    std::cout << kUsage
              << "Runs a short Archicad session with the add-on in the Add-Ons folder beside vantor-host.\n"
                 "  --out PICTURE_FOLDER  write the session's pictures and files there; the folder is made\n"
                 "                        when missing, its parent folder must exist\n"
                 "  --step NAME_START     run only the steps whose names begin with NAME_START\n"
                 "  -h, --help            show this and exit\n"
                 "The steps:\n";
    for (const HostApp::SessionStep& step : steps)
        std::cout << "  " << step.name << (step.onRequest ? " (only when --step names it)" : "") << "\n";
}

// A wrong command line: what is wrong, on stderr, and the exit status 2.
int Refuse(const std::string& problem)
{
    std::fprintf(stderr, "vantor-host: %s\n%s", problem.c_str(), kUsage);
    return 2;
}

// The picture folder, made when missing (its parent is not); empty when
// pictures can be written there, else the sentence that says why not.
std::string PictureFolderProblem(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(folder, ec) && !fs::is_directory(folder, ec))
        return "--out names " + folder + ", which is not a folder";
    if (!fs::is_directory(folder, ec)) {
        fs::path named(folder);
        // A path ending in a slash has an empty last part. "out/pics/" becomes "out/pics", whose
        // parent "out" must exist; a bare "pics" has no parent part, so "." is checked instead.
        if (!named.has_filename())
            named = named.parent_path();  // a trailing slash
        const fs::path parent = named.has_parent_path() ? named.parent_path() : fs::path(".");
        if (!fs::is_directory(parent, ec))
            return "the picture folder " + folder + " cannot be made: its parent folder " + parent.string() +
                   (fs::exists(parent, ec) ? " is not a folder" : " does not exist");
        // Makes one level only, which is why the parent was checked first and gets its own
        // message.
        fs::create_directory(named, ec);
        if (ec)
            return "the picture folder " + folder + " cannot be made: " + ec.message();
    }
    // Permissions alone do not tell (root, read-only volumes): try a file.
    std::string probe = folder + "/.vantor-host-XXXXXX";
    // mkstemp replaces the X characters inside probe itself, so afterwards probe holds the real
    // name and the unlink below removes exactly that file.
    const int fd = mkstemp(probe.data());
    if (fd < 0)
        return "pictures cannot be written to " + folder + ": " + std::strerror(errno);
    close(fd);
    unlink(probe.c_str());
    return std::string();
}

}  // namespace

// Checks the whole command line and the picture folder before it touches the add-on, then loads
// it, boots it, runs the chosen steps, quits and prints the logs. The exit status is 2 for a wrong
// command line or picture folder, 1 when the add-on cannot be loaded or booted or a step recorded
// a failure, and 0 otherwise.
int main(int argc, char** argv)
{
    HostApp::SessionContext context;
    std::string only;  // --step: only the steps whose name begins with this text
    const std::vector<HostApp::SessionStep> steps = HostApp::SessionSteps();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            PrintHelp(steps);
            return 0;
        }
        const bool option = std::strcmp(argv[i], "--out") == 0 || std::strcmp(argv[i], "--step") == 0;
        if (!option)
            return Refuse(std::string("unknown argument \"") + argv[i] + "\"");
        // Both options take the next argument as their value, whatever it looks like, and the ++i
        // below consumes it. When an option is given twice, the last value wins.
        if (i + 1 >= argc)
            return Refuse(std::string(argv[i]) + " needs a value");
        if (std::strcmp(argv[i], "--out") == 0) {
            context.outFolder = argv[++i];
            if (context.outFolder.empty())
                return Refuse("--out needs a folder, not an empty name");
        } else {
            only = argv[++i];
        }
    }
    // Without --step the text is empty, and every name starts with an empty text, so this refuses
    // only a given text that matches no step. The message lists all names, on-request ones
    // included.
    if (std::none_of(steps.begin(), steps.end(),
                     [&](const HostApp::SessionStep& step) { return std::string(step.name).starts_with(only); })) {
        std::string names;
        for (const HostApp::SessionStep& step : steps)
            names += std::string("\n  ") + step.name;
        return Refuse("no session step begins with \"" + only + "\"; the steps are:" + names);
    }
    if (!context.outFolder.empty()) {
        const std::string problem = PictureFolderProblem(context.outFolder);
        if (!problem.empty()) {
            std::fprintf(stderr, "vantor-host: %s\n", problem.c_str());
            return 2;
        }
    }

    const std::string bundlePath = ExecutableFolder() + "/Add-Ons/KESTRIX-Vantor.bundle";
    const std::string executable = BundleExecutable(bundlePath);
    if (executable.empty()) {
        std::fprintf(stderr, "vantor-host: no add-on bundle with an executable at %s\n", bundlePath.c_str());
        return 1;
    }
    void* module = LoadExecutable(executable);
    if (module == nullptr) {
        std::fprintf(stderr, "vantor-host: the add-on could not be loaded: %s\n", dlerror());
        return 1;
    }
    // Must come before the steps run: a step such as the preview one gets its handle from
    // AddOnModule to look up further symbols.
    HostApp::SetAddOnModule(module);
    HostApp::AddOnEntries entries;
    // The tests stop at the first missing export, so only that one is reported, and Boot is never
    // called with an incomplete table.
    if (!Symbol(module, "CheckEnvironment", entries.checkEnvironment) ||
        !Symbol(module, "RegisterInterface", entries.registerInterface) ||
        !Symbol(module, "Initialize", entries.initialize) || !Symbol(module, "FreeData", entries.freeData)) {
        dlclose(module);
        return 1;
    }

    // Done before Boot, so the keys are in place before the add-on's entry points are handed over
    // to be run.
    TakeTestKeys();
    HostApp::Config config;
    config.bundlePath = bundlePath;
    const HostApp::BootResult boot = HostApp::Boot(entries, config);
    std::cout << "vantor-host: loaded " << boot.envir.addOnInfo.name.ToUtf8() << " "
              << boot.envir.addOnInfo.version.ToUtf8() << " (type " << boot.addOnType << "), RegisterInterface "
              << boot.registerResult << ", Initialize " << boot.initializeResult << "; bundle version "
              << BundleVersion(bundlePath) << "\n";
    // Steps and Quit run only after a successful start. The boot results above are printed either
    // way, so a failed start can still be diagnosed.
    if (boot.initialized) {
        for (const HostApp::SessionStep& step : steps) {
            // A step on request runs only when --step names it.
            if (!std::string(step.name).starts_with(only) || (step.onRequest && only.empty()))
                continue;
            std::cout << "vantor-host: " << step.name << "\n";
            step.run(context);
        }
        HostApp::Quit();
    }
    // After this the pointers in entries may lead to unmapped code and must not be called.
    dlclose(module);

    const char* home = std::getenv("HOME");
    PrintFile("event log",
              std::string(home ? home : "") + "/Library/Application Support/KESTRIX/KESTRIX Vantor/events.log");
    std::cout << "== report window\n";
    for (const auto& line : HostApp::ReportLines())
        std::cout << (line.alert ? "[alert] " : "") << line.text << "\n";
    std::cout << "== debug output\n";
    for (const auto& line : HostApp::DebugLines())
        std::cout << line << "\n";
    for (const auto& note : context.notes)
        std::cout << note << "\n";
    // stdout is buffered and stderr is not, so the flush keeps the failures after the rest when
    // both go to the same place.
    std::cout.flush();
    for (const auto& failure : context.failures)
        std::fprintf(stderr, "vantor-host: %s\n", failure.c_str());
    // Notes never affect the status; a single failure does, and so does a nonzero Initialize
    // result even when the steps ran.
    return boot.initialized && boot.initializeResult == 0 && context.failures.empty() ? 0 : 1;
}
