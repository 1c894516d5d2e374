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

// The swap's shell functions: the tree proof, and the rename that proves
// where its folder landed.
std::string SwapFunctions()
{
    return TreeListingFunction(ShellQuote(Seams::ProgramPath(Seams::Program::Shasum))) +
           R"sh(# A real folder holding the tree the digest names.
whole () { [ -d "$1" ] && [ ! -L "$1" ] && [ -n "$2" ] && [ "$(tree "$1")" = "$2" ]; }
# Renames the folder $1 onto the name $2 beside it, only while nothing holds
# that name, and proves that it arrived there itself and whole ($3): mv puts
# a folder inside a folder, or where a link leads, made there meanwhile. What
# this mv moved elsewhere comes back to $1; nothing else is touched.
settle () {
  { [ ! -e "$2" ] && [ ! -L "$2" ] && mv "$1" "$2"; } || return 1
  whole "$2" "$3" && return 0
  if [ ! -e "$1" ] && [ ! -L "$1" ]; then
    if [ -e "$2/${1##*/}" ] || [ -L "$2/${1##*/}" ]; then mv "$2/${1##*/}" "$1"; else mv "$2" "$1"; fi
  fi
  return 1
}
unjournal () { [ -z "$JOURNAL" ] || rm -f "$JOURNAL"; }
# Removes a folder this swap is done with; what cannot be removed is logged
# with rm's own words and stays, and the next swap goes on beside it.
discard () {
  why=$(rm -rf "$1" 2>&1) && return 0
  why=$(printf '%s\n' "$why" | sed -n 1p)
  say "could not remove ${1##*/}${why:+ ($why)}"
  return 1
}
)sh";
}

// Before anything else, under the lock. A swap stopped between its two
// renames (a power cut, a logout) left a running copy's name empty, its old
// copy beside it: it goes back, proved against the journal of that swap,
// whichever Archicad's it was; a journal ends once the name holds a folder
// again. A new copy such a swap left on its way in goes back to its staged
// place when it is whole there, to be judged at the next quit as any staged
// copy; what cannot go back is removed, and the log says so. A leftover of an
// earlier swap is removed, or set aside under a name of its own when it
// cannot be (and tried again at the next swap). A running copy moved out by
// an older script and not back is put back from this swap's Retired place by
// a copy, so that the retired copy stays until its copy is whole in the
// Add-Ons folder; a link found in its place is not.
std::string PutBackText()
{
    return R"sh(if [ -f "$JOURNAL" ] && [ ! -L "$JOURNAL" ] && IFS= read -r left 2>/dev/null < "$JOURNAL"; then
  sum=${left%% *}
  own=${left#* }
  case $own in
  "$left") ;;
  )sh" + JournalledCopies() +
           R"sh()
    if [ -d "$own" ] && [ ! -L "$own" ]; then
      unjournal
    elif [ ! -e "$own" ] && [ ! -L "$own" ]; then
      if settle "${own%/*}/.${own##*/})sh" +
           kIncomingSuffix + R"sh(/old" "$own" "$sum"; then
        unjournal
        say "put back the running copy in ${own%/*}"
      else
        say "FAILED to put back the running copy in ${own%/*}"
      fi
    fi ;;
  esac
fi
if [ -d "$WORK" ] && [ ! -L "$WORK" ]; then INWORK=$WORK/new; else INWORK=''; fi
if [ -n "$NEW" ] && [ ! -e "$STAGED" ] && [ ! -L "$STAGED" ]; then
  whole "$MOVING" "$NEW" || { [ -n "$INWORK" ] && whole "$INWORK" "$NEW" && rm -rf "$MOVING" && mv "$INWORK" "$MOVING"; }
  whole "$MOVING" "$NEW" && settle "$MOVING" "$STAGED" "$NEW" && say "put $NEWV back in its staged place"
fi
drop () { { [ -e "$1" ] || [ -L "$1" ]; } && discard "$1" && say "removed the new copy a swap that stopped left at $1"; }
drop "$MOVING"
[ -z "$INWORK" ] || drop "$INWORK"
for aside in "$WORK".??????; do [ -d "$aside" ] && [ ! -L "$aside" ] && rm -rf "$aside" 2>/dev/null; done
# What a line's write that was stopped left beside its file.
for aside in "$RESULT".?????? "${JOURNAL:-$RESULT}".??????; do [ -f "$aside" ] && [ ! -L "$aside" ] && rm -f "$aside"; done
if [ ! -f "$JOURNAL" ] && { [ -e "$WORK" ] || [ -L "$WORK" ]; } && ! discard "$WORK"; then
  aside=$(mktemp -d "$WORK.XXXXXX") && mv "$WORK" "$aside/" && say "set it aside as ${aside##*/}"
fi
if [ ! -e "$OWN" ] && [ ! -L "$OWN" ] && [ -d "$RETIRED" ] && [ ! -L "$RETIRED" ]; then
  BACK=$(tree "$RETIRED")
  made=''
  if [ ! -e "$WORK" ] && [ ! -L "$WORK" ] && mkdir "$WORK" && made=1 && cp -PRp "$RETIRED" "$WORK/old" &&
     settle "$WORK/old" "$OWN" "$BACK"; then
    rm -rf "$RETIRED" "$WORK"
    say "put back $OLDV"
  else
    [ -z "$made" ] || rm -rf "$WORK"
    put "$RESULT" "failed|$OLDV|$NEWV|$(stamp)|the old copy could not be put back"
    say "FAILED to put back $OLDV"
    exit 1
  fi
fi
)sh";
}

// The swap undone from wherever it stopped, $1 the reason: the running copy
// back at its name (a link or an empty folder made there meanwhile removed
// first); the new copy, once it had crossed whole, back in its staged place
// when it gets there whole too and the name is free, else nowhere. While the
// old copy is not back, its retired copy, its place beside the Add-Ons folder
// and the journal stay for the next helper or start to put it back.
constexpr const char* kUndo = R"sh(undo () {
  back=''
  if [ -n "$moved" ]; then
    if [ -L "$OWN" ]; then rm -f "$OWN"; elif [ -d "$OWN" ]; then rmdir "$OWN" 2>/dev/null; fi
    # Another Archicad's start (of a release that does not judge the lock)
    # may have put it back meanwhile.
    settle "$WORK/old" "$OWN" "$OLD" || whole "$OWN" "$OLD" || back='; the old copy could not be put back'
  fi
  [ -n "$made" ] && rm -rf "$RETIRING"
  [ -n "$retired" ] && [ -z "$back" ] && rm -rf "$RETIRED"
  if [ -n "$crossed" ] && [ -d "$WORK/new" ] && rm -rf "$MOVING"; then
    mv "$WORK/new" "$MOVING"; whole "$MOVING" "$NEW" || rm -rf "$MOVING"
  fi
  if [ -d "$MOVING" ] && [ ! -L "$MOVING" ]; then
    if [ ! -e "$STAGED" ] && [ ! -L "$STAGED" ]; then mv "$MOVING" "$STAGED"; else rm -rf "$MOVING"; fi
  fi
  if [ -z "$back" ]; then
    [ -z "$moved" ] || unjournal
    [ -z "$made" ] || rm -rf "$WORK"
  fi
  put "$RESULT" "failed|$OLDV|$NEWV|$(stamp)|$1$back"
}
)sh";

// The swap. The new copy first leaves the name a second Archicad would
// judge (and remove, half moved) for one beside it. Both copies are made
// while the running copy keeps its name: the running copy into the Retired
// folder through its hidden name there, the new copy across to a folder
// made for it beside the running copy; each is proved where it lands. Then
// the two renames follow back to back on one volume, the journal naming
// where the old copy lies until the new one is in. Only real folders move:
// the running copy never into a linked Retired folder, and never a link in
// as the new copy. A staged copy whose tree cannot be read whole never
// proves: it stays.
constexpr const char* kMoves = R"sh(retired=''
crossed=''
moved=''
made=''
OLD=''
[ -d "$OWN" ] && [ ! -L "$OWN" ] && OLD=$(tree "$OWN")
if [ -n "$NEW" ] && [ "$OLD" = "$NEW" ]; then
  say "$NEWV already installed"
elif [ ! -e "$STAGED" ] && [ ! -L "$STAGED" ]; then
  say "$NEWV is not staged any more: nothing swapped"
elif [ -n "$NEW" ] && [ -d "$STAGED" ] && [ ! -L "$STAGED" ] && rm -rf "$MOVING" && mv "$STAGED" "$MOVING"; then
  if [ ! -L "$RETIREDTOP" ] && [ ! -L "$RETIREDS" ] && mkdir -p "$DIR" && [ ! -L "$DIR" ] && [ -n "$OLD" ] &&
     [ ! -e "$WORK" ] && [ ! -L "$WORK" ] && mkdir "$WORK"; then
    made=1
    if rm -rf "$RETIRING" && cp -PRp "$OWN" "$RETIRING" && settle "$RETIRING" "$RETIRED" "$OLD"; then
      retired=1
      # Across volumes mv copies, then removes: a copy that arrived whole
      # goes on even when the removal failed part way.
      mv "$MOVING" "$WORK/new"
      whole "$WORK/new" "$NEW" && crossed=1 && rm -rf "$MOVING"
      if [ -z "$crossed" ]; then
        undo 'the new copy could not be moved in'
      elif [ -n "$JOURNAL" ] && put "$JOURNAL" "$OLD $OWN" && mv "$OWN" "$WORK/old"; then
        moved=1
        if settle "$WORK/new" "$OWN" "$NEW"; then
          unjournal
          put "$RESULT" "helper|$OLDV|$NEWV|$(stamp)"
          say "installed $NEWV, $OLDV retired"
          discard "$WORK" || :
        else
          undo 'the new copy could not be moved in'
        fi
      else
        undo 'the running copy could not be moved out'
      fi
    else
      undo 'the running copy could not be moved out'
    fi
  else
    undo 'the running copy could not be moved out'
  fi
else
  put "$RESULT" "failed|$OLDV|$NEWV|$(stamp)|the new copy could not be moved in"
fi
)sh";

// A value for the script's variables, one line of the log whatever it holds.
std::string Value(const std::string& text) { return ShellQuote(WithoutControlBytes(text)); }

std::string ScriptText(const std::vector<Move>& pending, const std::optional<Move>& out, const std::optional<Move>& in,
                       const std::string& oldVersion, const std::string& newVersion, const std::string& newTree)
{
    std::string s = "#!/bin/sh\n"
                    "# KESTRIX Vantor swap helper, written " +
                    Now() +
                    ". Waits for Archicad to exit.\n"
                    "PID=" +
                    std::to_string(getpid()) +
                    "\n"
                    "while kill -0 \"$PID\" 2>/dev/null; do sleep 0.5; done\n"
                    "stamp () { date '+%Y-%m-%d %H:%M:%S'; }\n" +
                    ScriptWriteFunctions() + "LOG=" + ShellQuote(EventLogPath()) + "\n" +
                    "P=" + ShellQuote("[AC" + std::to_string(ArchicadVersion()) + "] Helper: ") + "\n" +
                    "say () { add \"$LOG\" \"$(stamp) $P$1\"; }\n";
    if (out && in) {
        // Without a journal that a put-back accepts, the running copy never
        // leaves its name.
        const std::string journal = Journalled(out->from) ? Join(gUpdatesFolder, kJournalName) : "";
        s += "RESULT=" + ShellQuote(ResultPath()) + "\n" + "OLDV=" + Value(oldVersion) + "\n" +
             "NEWV=" + Value(newVersion) + "\n" + "JOURNAL=" + ShellQuote(journal) + "\n" +
             "OWN=" + ShellQuote(out->from) + "\n" + "WORK=" + ShellQuote(HiddenBeside(in->to)) + "\n" +
             "STAGED=" + ShellQuote(in->from) + "\n" + "MOVING=" + ShellQuote(in->from + kMovingSuffix) + "\n" +
             "RETIRED=" + ShellQuote(out->to) + "\n" + "RETIRING=" + ShellQuote(HiddenBeside(out->to)) + "\n" +
             "DIR=" + ShellQuote(ParentOf(out->to)) + "\n" + "RETIREDS=" + ShellQuote(gRetiredFolder) + "\n" +
             "RETIREDTOP=" + ShellQuote(ParentOf(gRetiredFolder)) + "\n" + "NEW=" + ShellQuote(newTree) + "\n" +
             SwapFunctions();
        // One swap at a time: the helper of a second Archicad that quit
        // meanwhile waits here.
        s += "LOCK=" + ShellQuote(Join(gUpdatesFolder, kSwapLock)) + "\n" +
             HeldLockLines("{ put \"$RESULT\" \"failed|$OLDV|$NEWV|$(stamp)|another swap did not finish\"; exit 1; }") +
             PutBackText();
    }
    for (const Move& move : pending) {
        const std::string label = InDoubleQuotes(move.label);
        s += "mkdir -p " + ShellQuote(ParentOf(move.to)) + " && mv " + ShellQuote(move.from) + " " +
             ShellQuote(move.to) + " && say \"retired " + label + "\" || say \"FAILED to retire " + label + "\"\n";
    }
    if (out && in)
        s += std::string(kUndo) + kMoves;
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
