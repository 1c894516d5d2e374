#pragma once
// An Archicad laid out in a temporary folder with a copy of the suite in its
// Add-Ons folder, the suite's folders in the test's HOME, and sessions of the
// add-on run as Archicad runs them: each in a process of its own.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/AddOnBundle.h"
#include "support/TempDir.h"

namespace kxvtest {

struct SuiteBundle {
    std::string version = "1.2.0.0";
    std::string identifier = "com.kestrix.KESTRIXVantor";
    std::string product = "30";
    bool arm64 = true;
};

// A bundle as the suite's build makes it: Info.plist and a Mach-O header.
void MakeSuite(const std::string& path, const SuiteBundle& bundle = {});
void MakeSuite(const std::string& path, const std::string& version);
// Writes a file, creating its folders.
void WriteAt(const std::string& path, const std::string& content);
// Sets a file's or folder's modification time to now minus `secondsAgo`.
void SetAge(const std::string& path, long secondsAgo);

class UpdaterWorld {
public:
    // `root` defaults to a fresh temporary folder; the Add-Ons folder is its "Add-Ons".
    explicit UpdaterWorld(const std::string& root = std::string());
    ~UpdaterWorld();

    std::string addOns;
    std::string ownBundle;  // the running copy's place
    std::string support;    // the suite's folder
    std::string updates;    // "Updates/Archicad 30"
    std::string retired;    // "Retired/Archicad 30"
    std::string staged;     // the staged copy's place

    // Boots the linked add-on in this process (Initialize runs the updater's start-up).
    void Boot();
    // Runs one whole Archicad session in a child process: boot, `body`, then
    // the Quit event and unload when `quit` is set, else unload only. Returns
    // the exit status `body` gave (0 when it gave none); -1 when the child died.
    int Session(const std::function<int()>& body, bool quit = true);
    // As Session, with the child giving up root for the unprivileged user first.
    int UnprivilegedSession(const std::function<int()>& body, bool quit = true);

    // The copies of the suite in the Add-Ons folder that Archicad would load.
    int LoadableSuites() const;
    std::string Path(const std::string& name) const { return root_ + "/" + name; }
    // Every bundle in the Add-Ons folder and below the suite's and the Retired
    // folders (links followed), sorted: where each copy is.
    std::vector<std::string> Copies() const;

private:
    std::string root_;
    TempDir* own_ = nullptr;
};

// Event-log texts of the updater and the swap script ("Updater: ", "Helper: ").
std::vector<std::string> UpdaterLog();
bool Logged(const std::string& text);
// Waits until the event log holds a line with this text (the swap script writes
// after its Archicad process has gone).
bool WaitForLog(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(20));
bool WaitForFile(const std::string& path, std::chrono::milliseconds timeout = std::chrono::seconds(20));
// Waits until the file holds a whole line: the swap script's "echo ... > file"
// creates the file before it writes.
bool WaitForLine(const std::string& path, std::chrono::milliseconds timeout = std::chrono::seconds(20));

// The user id tests drop to for writability checks.
constexpr int kUnprivileged = 65534;
// Hands a folder tree to the unprivileged user.
void GiveAway(const std::string& path);
// The start time of process `pid` as the swap's lock records it.
std::string Started(pid_t pid);

}  // namespace kxvtest
