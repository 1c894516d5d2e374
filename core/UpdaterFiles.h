#pragma once
// The updater's shared state and the small file functions that start-up, the
// swap at quit, Go Back and putting back use. Internal to core/Updater*.cpp.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "core/LegacyDetector.h"
#include "core/PathNames.h"
#include "core/Updater.h"

namespace Core::Updater::Detail {

constexpr const char* kBundleName = "KESTRIX-Vantor.bundle";
constexpr const char* kBundleId = "com.kestrix.KESTRIXVantor";
constexpr const char* kRetiredPrefix = "KESTRIX-Vantor ";
// In the Updates folder while the swap script renames: the digest of the
// running copy's tree, a blank and the running copy's path. Its old copy lies
// meanwhile in "old" of the folder named as the copy with a dot before and
// kIncomingSuffix after, beside it.
constexpr const char* kJournalName = "swap-journal.txt";
constexpr const char* kIncomingSuffix = ".incoming";
// The lock in the Updates folder that one swap script holds at a time: a
// symbolic link whose target is its holder's process id, a blank and that
// process's start time.
constexpr const char* kSwapLock = ".swap-lock";

// The running copies a journal may name, as a pattern that the shell's case
// and fnmatch read alike: a path from the root to a bundle in a folder. The
// start and the swap script put back only these.
std::string JournalledCopies();
// Whether a journal may name this running copy: it matches JournalledCopies
// and fits on the journal's one line.
bool Journalled(const std::string& own);
// The hidden folder beside `path` where the swap script keeps copies on
// their way: a dot, the name and kIncomingSuffix.
std::string HiddenBeside(const std::string& path);

// All empty or false until Init.
extern std::string gOwnBundlePath;   // Core::OwnBundlePath
extern std::string gRunningVersion;  // the running bundle's short version
extern std::string gUpdatesFolder;
extern std::string gRetiredFolder;
extern bool gStagedExists;
extern std::string gStagedVersion;
extern std::string gStagedProblem;  // why the staged copy cannot be installed
extern std::string gPendingGoBack;  // "go-back.txt"
extern std::string gSkipVersion;    // "skip.txt"
extern std::string gGoBackCandidate;
extern SwapReport gLastSwap;
extern bool gQuitting;                              // set by MarkQuitting
extern std::array<bool, kLegacyToolCount> gRetire;  // set by SetRetire

using Core::FileNameOf;
using Core::Join;
using Core::ParentOf;

std::string ResultPath();
std::string ShownPath();
std::string SkipPath();
std::string GoBackPath();
std::string StagedPath();

// The updater's one-line files hold far less; a longer first line is cut here.
constexpr std::size_t kLineBytes = 4096;

// The first line without its newline, from at most kLineBytes read; false
// when the path is no readable regular file or the file is empty.
bool ReadFirstLine(const std::string& path, std::string& line);
// The same; "" when missing or unreadable.
std::string ReadLine(const std::string& path);
// Creates the parent folder, truncates the file and writes the text and a
// newline; a file that is no regular file of its own (a FIFO, a link) keeps
// its place and the line is lost.
void WriteLine(const std::string& path, const std::string& text);
// Puts a script where a shell may still be running the one written before
// it (a second Archicad's quit, a second download): a shell reads its script
// as it goes, so the text goes to a new file renamed over the old, and the
// running shell keeps its own. A name held by anything but a regular file
// (a FIFO, a link) keeps it and nothing is written; false then and on failure.
bool WriteScript(const std::string& path, const std::string& text);
// One rename after creating the target's parent folder; never copies. On
// failure `error` takes the system's message.
bool MoveNow(const Move& move, std::string& error);
// Removes a file or folder with everything in it; symbolic links inside are
// removed, never followed. Returns the system's message, empty on success.
std::string RemoveAll(const std::string& path);
// Whether anything (a dangling link too) is at the path.
bool Exists(const std::string& path);
// Whether the path is a symbolic link itself.
bool IsLink(const std::string& path);
// A folder of its own whose Contents, Contents/MacOS and executable are no
// symbolic links, and whose other links lead only within it by relative
// paths (a framework's Versions/Current): nothing Archicad would load from
// it lies elsewhere. A folder inside that cannot be read counts against it.
bool IsRealBundle(const std::string& bundle);
// A free path in the Retired folder for `name` ("/" and control characters
// replaced), trying " (2)" to " (99)"; empty when it would not lie directly in
// the Retired folder, or when that folder or its parent is a symbolic link.
std::string UniqueDir(const std::string& name);

SwapReport ParseSwap(const std::string& line);
// Where a swap that stopped between its renames left the running copy's
// name empty, the old copy goes back, proved whole against the journal.
void PutBackStoppedSwap();
void InspectStaged();
void FindGoBackCandidate();
// Retired own copies (real folders, not links), newest first.
std::vector<std::string> RetiredOwnCopies();
// The retired folder holding a usable copy of `version`; empty when none.
std::string RetiredCopy(const std::string& version);

// The local time as "%Y-%m-%d %H:%M:%S".
std::string Now();

}  // namespace Core::Updater::Detail
