// The swap at quit: standalone add-ons flagged for retiring are moved aside,
// and the staged copy replaces the running bundle by two renames. Whatever
// cannot be renamed now goes to "swap-helper.sh", a detached script that
// waits until Archicad has gone and then moves with the shell's mv and cp,
// across volumes if need be, each copy proved where it lands.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/EventLog.h"
#include "core/FileHash.h"
#include "core/ScriptLock.h"
#include "core/ScriptWrites.h"
#include "core/ShellQuote.h"
#include "core/SupportFolder.h"
#include "core/TreeListing.h"
#include "core/UpdateCheck.h"
#include "core/UpdateDownload.h"
#include "core/UpdateModel.h"
#include "core/Updater.h"
#include "core/UpdaterFiles.h"
#include "core/Version.h"
#include "seams/ProgramPaths.h"
#include "seams/Spawn.h"

namespace Core::Updater {

using namespace Detail;

namespace {

// The names the swap script moves copies through: beside the staged copy, and
// on the other volume, beside the running copy and beside its retired place.
constexpr const char* kMovingSuffix = ".installing";
constexpr const char* kIncomingSuffix = ".incoming";
// The lock folder in the Updates folder that one swap holds at a time.
constexpr const char* kSwapLock = ".swap-lock";

// A value printed inside double quotes: the shell prints it as it is, and no
// control byte splits a log line.
std::string InDoubleQuotes(const std::string& text)
{
    std::string out;
    for (char c : WithoutControlBytes(text)) {
        if (c == '\\' || c == '"' || c == '$' || c == '`')
            out += '\\';
        out += c;
    }
    return out;
}

std::string SwapFunctions()
{
    return TreeListingFunction(ShellQuote(Seams::ProgramPath(Seams::Program::Shasum))) +
           // A real folder holding the tree the digest names.
           "whole () { [ -d \"$1\" ] && [ ! -L \"$1\" ] && [ -n \"$2\" ] && [ \"$(tree \"$1\")\" = \"$2\" ]; }\n"
           // Renames the folder $1 onto the name $2 beside it, only while
           // nothing holds that name, and proves that it arrived there itself
           // and whole ($3): mv puts a folder inside a folder, or where a link
           // leads, made there meanwhile. What went elsewhere comes back to $1.
           "settle () {\n"
           "  if [ ! -e \"$2\" ] && [ ! -L \"$2\" ] && mv \"$1\" \"$2\" && whole \"$2\" \"$3\"; then return 0; fi\n"
           "  if [ ! -e \"$1\" ] && [ ! -L \"$1\" ]; then\n"
           "    if [ -e \"$2/${1##*/}\" ] || [ -L \"$2/${1##*/}\" ]; then mv \"$2/${1##*/}\" \"$1\"; else mv \"$2\" "
           "\"$1\"; fi\n"
           "  fi\n"
           "  return 1\n"
           "}\n";
}

std::string ScriptText(const std::vector<Move>& pending, const std::optional<Move>& out, const std::optional<Move>& in,
                       const std::string& oldVersion, const std::string& newVersion, const std::string& newTree)
{
    const std::string prefix = "[AC" + std::to_string(ArchicadVersion()) + "] Helper: ";
    const std::string log = ShellQuote(EventLogPath());
    const std::string result = ShellQuote(ResultPath());
    // Lines of the event log and of "last-swap.txt"; the texts go inside double quotes.
    const auto logged = [&](const std::string& text) { return "add " + log + " \"$(stamp) " + prefix + text + "\""; };
    const auto reported = [&](const std::string& line) { return "put " + result + " \"" + line + "\""; };
    std::string s;
    s += "#!/bin/sh\n";
    s += "# KESTRIX Vantor swap helper, written " + Now() + ". Waits for Archicad to exit.\n";
    s += "PID=" + std::to_string(getpid()) + "\n";
    s += "while kill -0 \"$PID\" 2>/dev/null; do sleep 0.5; done\n";
    s += "stamp () { date '+%Y-%m-%d %H:%M:%S'; }\n";
    s += ScriptWriteFunctions();
    const std::string oldText = InDoubleQuotes(oldVersion);
    const std::string newText = InDoubleQuotes(newVersion);
    const std::string failed = "failed|" + oldText + "|" + newText + "|$(stamp)|";
    if (out && in) {
        // One swap at a time: the helper of a second Archicad that quit
        // meanwhile waits here; a lock left by a helper that died is taken
        // over after 15 minutes.
        s += "LOCK=" + ShellQuote(Join(gUpdatesFolder, kSwapLock)) + "\n";
        s += LockLines("{ " + reported(failed + "another swap did not finish") + "; exit 1; }");
        s += "trap 'rmdir \"$LOCK\" 2>/dev/null' EXIT\n";
        // The new copy first leaves the name a second Archicad would judge
        // (and remove, half moved) for one beside it. Each copy crosses to
        // a hidden name on the other volume, in a folder made for it or
        // under a name checked free, and is proved there before its last
        // rename; the running copy stays on its volume, under a hidden name
        // beside its own, until the new copy is in.
        s += "OWN=" + ShellQuote(out->from) + "\n";
        s += "WORK=" + ShellQuote(Join(ParentOf(in->to), "." + FileNameOf(in->to) + kIncomingSuffix)) + "\n";
        s += "STAGED=" + ShellQuote(in->from) + "\n";
        s += "MOVING=" + ShellQuote(in->from + kMovingSuffix) + "\n";
        s += "RETIRED=" + ShellQuote(out->to) + "\n";
        s += "RETIRING=" + ShellQuote(Join(ParentOf(out->to), "." + FileNameOf(out->to) + kIncomingSuffix)) + "\n";
        s += "NEW=" + ShellQuote(newTree) + "\n";
        s += SwapFunctions();
        // A running copy that was moved out and not back is put back first;
        // a link found in its place is not. It goes back by a copy, so that
        // the retired copy stays until its copy is whole in the Add-Ons folder.
        s += "if [ ! -e \"$OWN\" ] && [ ! -L \"$OWN\" ] && [ -d \"$RETIRED\" ] && [ ! -L \"$RETIRED\" ]; then\n";
        s += "  BACK=$(tree \"$RETIRED\")\n";
        s += "  if rm -rf \"$WORK\" && mkdir \"$WORK\" && cp -PRp \"$RETIRED\" \"$WORK/old\" && settle \"$WORK/old\" "
             "\"$OWN\" \"$BACK\"; then\n";
        s += "    rm -rf \"$RETIRED\" \"$WORK\"; " + logged("put back " + oldText) + "\n";
        s += "  else\n";
        s += "    rm -rf \"$WORK\"\n";
        s += "    " + reported(failed + "the old copy could not be put back") + "\n";
        s += "    " + logged("FAILED to put back " + oldText) + "\n";
        s += "    exit 1\n";
        s += "  fi\n";
        s += "fi\n";
    }
    for (const Move& move : pending) {
        const std::string label = InDoubleQuotes(move.label);
        s += "mkdir -p " + ShellQuote(ParentOf(move.to)) + " && mv " + ShellQuote(move.from) + " " +
             ShellQuote(move.to) + " && " + logged("retired " + label) + " || " + logged("FAILED to retire " + label) +
             "\n";
    }
    if (out && in) {
        const std::string dir = ShellQuote(ParentOf(out->to));
        // The swap undone from wherever it stopped, $1 the reason: the running
        // copy back at its name (a link or an empty folder made there
        // meanwhile removed first); the new copy, once it had crossed whole,
        // back in its staged place when it gets there whole too, else
        // nowhere; no copy of this script's left in Retired or, once the
        // running copy is back, under the hidden names.
        s += "undo () {\n";
        s += "  back=''\n";
        s += "  if [ -d \"$WORK/old\" ] && [ ! -L \"$WORK/old\" ]; then\n";
        s += "    if [ -L \"$OWN\" ]; then rm -f \"$OWN\"; elif [ -d \"$OWN\" ]; then rmdir \"$OWN\" 2>/dev/null; fi\n";
        s += "    settle \"$WORK/old\" \"$OWN\" \"$OLD\" || back='; the old copy could not be put back'\n";
        s += "  fi\n";
        s += "  [ -n \"$retiring\" ] && rm -rf \"$RETIRING\"\n";
        s += "  [ -n \"$retired\" ] && [ -z \"$back\" ] && rm -rf \"$RETIRED\"\n";
        s += "  if [ -n \"$crossed\" ] && [ -d \"$WORK/new\" ] && rm -rf \"$MOVING\"; then\n";
        s += "    mv \"$WORK/new\" \"$MOVING\"; whole \"$MOVING\" \"$NEW\" || rm -rf \"$MOVING\"\n";
        s += "  fi\n";
        s += "  [ -d \"$MOVING\" ] && [ ! -L \"$MOVING\" ] && [ ! -e \"$STAGED\" ] && [ ! -L \"$STAGED\" ] && mv "
             "\"$MOVING\" \"$STAGED\"\n";
        s += "  [ -n \"$back\" ] || rm -rf \"$WORK\"\n";
        s += "  " + reported(failed + "$1$back") + "\n";
        s += "}\n";
        s += "retiring=''\n";
        s += "retired=''\n";
        s += "crossed=''\n";
        s += "OLD=''\n";
        s += "[ -d \"$OWN\" ] && [ ! -L \"$OWN\" ] && OLD=$(tree \"$OWN\")\n";
        s += "if [ -n \"$NEW\" ] && [ \"$OLD\" = \"$NEW\" ]; then\n";
        // The helper of another Archicad that quit has installed it.
        s += "  " + logged(newText + " already installed") + "\n";
        // A staged copy whose tree cannot be read whole never proves: it stays.
        s += "elif [ -n \"$NEW\" ] && [ -d \"$STAGED\" ] && [ ! -L \"$STAGED\" ] && rm -rf \"$MOVING\" && mv "
             "\"$STAGED\" \"$MOVING\"; then\n";
        // Only real folders move: the running copy never into a linked
        // Retired folder, and never a link in as the new copy.
        s += "  if [ ! -L " + ShellQuote(ParentOf(gRetiredFolder)) + " ] && [ ! -L " + ShellQuote(gRetiredFolder) +
             " ] && mkdir -p " + dir + " && [ ! -L " + dir +
             " ] && [ -n \"$OLD\" ] && rm -rf \"$WORK\" && mkdir \"$WORK\" && mv \"$OWN\" \"$WORK/old\"; then\n";
        s += "    retiring=1\n";
        s += "    if rm -rf \"$RETIRING\" && cp -PRp \"$WORK/old\" \"$RETIRING\" && settle \"$RETIRING\" \"$RETIRED\" "
             "\"$OLD\"; then\n";
        s += "      retired=1\n";
        s += "      mv \"$MOVING\" \"$WORK/new\"\n";
        // Across volumes mv copies, then removes: a copy that arrived whole
        // goes on even when the removal failed part way.
        s += "      whole \"$WORK/new\" \"$NEW\" && crossed=1 && rm -rf \"$MOVING\"\n";
        s += "      if [ -n \"$crossed\" ] && settle \"$WORK/new\" \"$OWN\" \"$NEW\"; then\n";
        s += "        rm -rf \"$WORK\"\n";
        s += "        " + reported("helper|" + oldText + "|" + newText + "|$(stamp)") + "\n";
        s += "        " + logged("installed " + newText + ", " + oldText + " retired") + "\n";
        s += "      else\n";
        s += "        undo 'the new copy could not be moved in'\n";
        s += "      fi\n";
        s += "    else\n";
        s += "      undo 'the running copy could not be moved out'\n";
        s += "    fi\n";
        s += "  else\n";
        s += "    undo 'the running copy could not be moved out'\n";
        s += "  fi\n";
        s += "else\n";
        s += "  " + reported(failed + "the new copy could not be moved in") + "\n";
        s += "fi\n";
    }
    return s;
}

void SpawnHelper(const std::vector<Move>& pending, const std::optional<Move>& out, const std::optional<Move>& in,
                 const std::string& oldVersion, const std::string& newVersion)
{
    std::error_code ec;
    std::filesystem::create_directories(gUpdatesFolder, ec);
    const std::string script = Join(gUpdatesFolder, "swap-helper.sh");
    // The tree the new copy must have wherever it lands: the staged copy as
    // judged at this quit. Empty when it cannot be read whole, and then no
    // copy ever proves.
    std::string newTree;
    std::vector<TreeEntry> tree;
    if (in && DigestTree(in->from, tree))
        newTree = TreeListingDigest(tree);
    // A failed write is not reported: the script is started all the same.
    WriteScript(script, ScriptText(pending, out, in, oldVersion, newVersion, newTree));
    // A session of its own, so that the script outlives Archicad.
    int error = 0;
    const pid_t pid = Seams::SpawnDetached({Seams::ProgramPath(Seams::Program::Sh), script}, &error);
    WriteEventLog(
        "Updater: helper " +
        (pid > 0 ? "started (pid " + std::to_string(pid) + ")" : "FAILED to start (" + std::to_string(error) + ")") +
        ", script " + script);
}

void RetireFlagged(std::vector<Move>& pending)
{
    for (int index = 0; index < kLegacyToolCount; ++index) {
        const LegacyInfo& info = Legacy(static_cast<LegacyTool>(index));
        if (!gRetire[static_cast<std::size_t>(index)] || !info.found)
            continue;
        const std::filesystem::path bundle(info.path);
        const std::string label = std::string(info.shortCode) + " " + LogQuote(info.version);
        const std::string folder = UniqueDir(bundle.stem().string() + " " + info.version);
        if (folder.empty()) {
            WriteEventLog("Updater: " + label + " not retired: no folder for it in " + gRetiredFolder);
            continue;
        }
        const Move move{info.path, Join(folder, bundle.filename().string()), label};
        std::string error;
        if (MoveNow(move, error)) {
            WriteEventLog("Updater: retired " + label + " to " + folder + " (rename at quit)");
        } else {
            WriteEventLog("Updater: rename failed for " + label + " (" + error + "); the helper does it");
            pending.push_back(move);
        }
    }
}

void RemoveStaged(const std::string& why)
{
    RemoveAll(StagedPath());
    WriteEventLog("Updater: staged " + LogQuote(gStagedVersion) + " removed: " + LogQuote(why));
}

// Both renames of the install, or the helper for what failed. True when the
// helper was started.
bool Install(const std::vector<Move>& pending)
{
    const std::string folder = UniqueDir(kRetiredPrefix + gRunningVersion);
    if (folder.empty()) {
        WriteEventLog("Updater: staged " + gStagedVersion + " kept, not installed: no folder for the running copy in " +
                      gRetiredFolder);
        return false;
    }
    const Move out{gOwnBundlePath, Join(folder, kBundleName), std::string()};
    const Move in{StagedPath(), gOwnBundlePath, std::string()};
    std::string error;
    if (!MoveNow(out, error)) {
        WriteEventLog("Updater: moving the running copy out failed (" + error + "); the helper tries");
        SpawnHelper(pending, out, in, gRunningVersion, gStagedVersion);
        return true;
    }
    if (!MoveNow(in, error)) {
        // Archicad must not be left without the suite: the move back is checked.
        std::string backError;
        if (MoveNow({out.to, out.from, std::string()}, backError))
            WriteEventLog("Updater: moving the new copy in failed (" + error +
                          "); old copy put back; the helper tries");
        else
            WriteEventLog("Updater: moving the new copy in failed (" + error +
                          "); the old copy could not be put back (" + backError + "); the helper tries");
        SpawnHelper(pending, out, in, gRunningVersion, gStagedVersion);
        return true;
    }
    WriteLine(ResultPath(), "rename|" + gRunningVersion + "|" + gStagedVersion + "|" + Now());
    WriteEventLog("Updater: installed " + LogQuote(gStagedVersion) + " by rename at quit; " +
                  LogQuote(gRunningVersion) + " retired to " + folder);
    return false;
}

// Install, keep or remove the staged copy; true when the helper was started.
bool SwapStaged(const std::vector<Move>& pending)
{
    InspectStaged();
    if (!gStagedExists)
        return false;
    if (!gStagedProblem.empty()) {
        RemoveStaged(gStagedProblem);
        return false;
    }
    const UpdateCheck::Status& check = UpdateCheck::Current();
    UpdateModel::QuitInput input;
    input.running = gRunningVersion;
    input.staged = gStagedVersion;
    input.signedAnswer = check.available && check.isSigned;
    input.decision = check.decision;
    input.latest = check.latest;
    input.runningWithdrawn = check.runningWithdrawn;
    input.pendingGoBack = gPendingGoBack;
    input.skip = gSkipVersion;
    std::string problem;
    if (input.signedAnswer && input.staged != input.pendingGoBack) {
        problem = UpdateDownload::StagedProblem();
        input.stagedChecked = problem.empty();
    }
    switch (UpdateModel::DecideAtQuit(input)) {
    case UpdateModel::kLeaveStaged:
        WriteEventLog("Updater: staged " + LogQuote(gStagedVersion) + " kept, not installed (" +
                      (input.signedAnswer ? "Don't Install" : "no signed answer to check it against") + ")");
        return false;
    case UpdateModel::kRemoveStaged:
        RemoveStaged(problem.empty() ? std::string("not the release the signed manifest offers now") : problem);
        return false;
    default:
        return Install(pending);
    }
}

}  // namespace

void MarkQuitting() { gQuitting = true; }

void SwapAtQuit()
{
    if (!gQuitting) {
        WriteEventLog("Updater: FreeData without a Quit event: nothing swapped");
        return;
    }
    std::vector<Move> pending;
    RetireFlagged(pending);
    if (!SwapStaged(pending) && !pending.empty())
        SpawnHelper(pending, std::nullopt, std::nullopt, std::string(), std::string());
}

}  // namespace Core::Updater
