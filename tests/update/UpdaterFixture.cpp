#include "UpdaterFixture.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/Host.h"
#include "core/BundleInfo.h"
#include "seams/Spawn.h"
#include "support/LinkedAddOn.h"

namespace kxvtest {

namespace fs = std::filesystem;

namespace {

std::string ParentFolder(const std::string& path) { return fs::path(path).parent_path().string(); }

}  // namespace

void MakeSuite(const std::string& path, const SuiteBundle& bundle)
{
    fs::create_directories(path + "/Contents/MacOS");
    WriteFile(path + "/Contents/Info.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
              "<key>CFBundleExecutable</key><string>KESTRIX-Vantor</string>\n"
              "<key>CFBundleIdentifier</key><string>" +
                  bundle.identifier +
                  "</string>\n"
                  "<key>CFBundleShortVersionString</key><string>" +
                  bundle.version +
                  "</string>\n"
                  "<key>GSProductVersionNumShort</key><string>" +
                  bundle.product +
                  "</string>\n"
                  "</dict></plist>\n");
    // A thin 64-bit Mach-O header: arm64, or x86-64 for a copy Apple silicon cannot load.
    const std::string header = bundle.arm64 ? std::string("\xCF\xFA\xED\xFE\x0C\x00\x00\x01", 8)
                                            : std::string("\xCF\xFA\xED\xFE\x07\x00\x00\x01", 8);
    WriteFile(path + "/Contents/MacOS/KESTRIX-Vantor", header + "build " + bundle.version);
}

void MakeSuite(const std::string& path, const std::string& version)
{
    SuiteBundle bundle;
    bundle.version = version;
    MakeSuite(path, bundle);
}

void WriteAt(const std::string& path, const std::string& content)
{
    fs::create_directories(fs::path(path).parent_path());
    WriteFile(path, content);
}

void SetAge(const std::string& path, long secondsAgo)
{
    std::error_code ec;
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo), ec);
}

UpdaterWorld::UpdaterWorld(const std::string& root)
{
    if (root.empty()) {
        own_ = new TempDir();
        root_ = own_->Path();
    } else {
        root_ = root;
    }
    HostApp::LayOutApplication(root_);
    addOns = root_ + "/Add-Ons";
    ownBundle = addOns + "/KESTRIX-Vantor.bundle";
    const char* home = std::getenv("HOME");
    const std::string kestrix = std::string(home ? home : "") + "/Library/Application Support/KESTRIX";
    support = kestrix + "/KESTRIX Vantor";
    updates = support + "/Updates/Archicad 30";
    retired = kestrix + "/Retired/Archicad 30";
    staged = updates + "/KESTRIX-Vantor.bundle";
}

UpdaterWorld::~UpdaterWorld() { delete own_; }

void UpdaterWorld::Boot()
{
    HostApp::Config config = HostApp::LayOutApplication(root_);
    config.resourcesDir = KXV_RESOURCES_DIR;
    HostApp::Boot(LinkedEntries(), config);
}

int UpdaterWorld::Session(const std::function<int()>& body, bool quit)
{
    // A child of its own, started before any thread of the add-on exists.
    const pid_t child = fork();
    if (child == 0) {
        Boot();
        const int code = body ? body() : 0;
        if (quit)
            HostApp::Quit();
        else
            HostApp::Unload();
        std::_Exit(code);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

int UpdaterWorld::UnprivilegedSession(const std::function<int()>& body, bool quit)
{
    return Session(
        [&] {
            // The add-on booted as root; from here on it acts as an ordinary user.
            if (setgid(kUnprivileged) != 0 || setuid(kUnprivileged) != 0)
                return 99;
            return body ? body() : 0;
        },
        quit);
}

int UpdaterWorld::LoadableSuites() const
{
    int count = 0;
    std::error_code ec;
    for (fs::directory_iterator it(addOns, ec), end; !ec && it != end; it.increment(ec)) {
        Core::BundleInfo info;
        if (it->path().extension() == ".bundle" && Core::ReadBundleInfo(it->path().string(), info) &&
            info.identifier == "com.kestrix.KESTRIXVantor" && info.hostProductVersion == "30" && info.arm64)
            ++count;
    }
    return count;
}

std::vector<std::string> UpdaterWorld::Copies() const
{
    std::vector<std::string> found;
    for (const std::string& top : {addOns, ParentFolder(support)}) {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(top, fs::directory_options::follow_directory_symlink, ec), end;
             !ec && it != end; it.increment(ec)) {
            if (it->path().extension() == ".bundle") {
                found.push_back(it->path().string());
                it.disable_recursion_pending();
            }
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::string> UpdaterLog()
{
    std::vector<std::string> lines = EventLogTexts("Updater: ");
    for (std::string& line : EventLogTexts("Helper: "))
        lines.push_back(std::move(line));
    return lines;
}

bool Logged(const std::string& text)
{
    for (const std::string& line : EventLogLines())
        if (line == "[AC30] " + text)
            return true;
    return false;
}

bool WaitForLog(const std::string& text, std::chrono::milliseconds timeout)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!Logged(text)) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

bool WaitForFile(const std::string& path, std::chrono::milliseconds timeout)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    std::error_code ec;
    while (!fs::exists(path, ec)) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

bool WaitForLine(const std::string& path, std::chrono::milliseconds timeout)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const std::string text = ReadFile(path);
        if (!text.empty() && text.back() == '\n')
            return true;
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void GiveAway(const std::string& path)
{
    std::error_code ec;
    chown(path.c_str(), kUnprivileged, kUnprivileged);
    for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        lchown(it->path().c_str(), kUnprivileged, kUnprivileged);
}

std::string Started(pid_t pid)
{
    std::string text;
    Seams::SpawnAndRead({"/usr/bin/env", "LC_ALL=C", "TZ=UTC", "/bin/ps", "-o", "lstart=", "-p", std::to_string(pid)},
                        [&](const char* data, std::size_t size) {
                            text.append(data, size);
                            return true;
                        });
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

}  // namespace kxvtest
