// The swap at quit: standalone add-ons flagged for retiring are moved aside,
// and the staged copy replaces the running bundle by two renames. Whatever
// cannot be renamed now goes to "swap-helper.sh", a detached script that
// waits until Archicad has gone and then moves with the shell's mv.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/EventLog.h"
#include "core/ScriptWrites.h"
#include "core/ShellQuote.h"
#include "core/SupportFolder.h"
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

// The names beside the staged copy and beside the running copy that the swap
// script moves the new copy through.
constexpr const char* kMovingSuffix = ".installing";
constexpr const char* kIncomingSuffix = ".incoming";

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

std::string ScriptText(const std::vector<Move>& pending, const std::optional<Move>& out, const std::optional<Move>& in,
                       const std::string& oldVersion, const std::string& newVersion)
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
    if (out && in) {
        // A running copy that was moved out and not back is put back first;
        // a link found in its place is not.
        const std::string own = ShellQuote(out->from);
        const std::string retired = ShellQuote(out->to);
        s += "if [ ! -e " + own + " ] && [ -d " + retired + " ] && [ ! -L " + retired + " ]; then\n";
        s += "  if mv " + retired + " " + own + "; then " + logged("put back " + oldText) + "; else\n";
        s += "    " + reported("failed|" + oldText + "|" + newText + "|$(stamp)|the old copy could not be put back") +
             "\n";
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
        const std::string from = ShellQuote(out->from);
        const std::string to = ShellQuote(out->to);
        const std::string failed = "failed|" + oldText + "|" + newText + "|$(stamp)|";
        // Only real folders move: the running copy never into a linked
        // Retired folder, and never a link in as the new copy.
        const std::string dir = ShellQuote(ParentOf(out->to));
        const std::string newCopy = ShellQuote(in->from);
        // The new copy first leaves the name a second Archicad would judge
        // (and remove, half moved) for one beside it: a rename in its own
        // folder. It then comes in through a name beside the running copy,
        // so that a copy across volumes lands whole or not at all.
        const std::string moving = ShellQuote(in->from + kMovingSuffix);
        const std::string incoming = ShellQuote(Join(ParentOf(in->to), "." + FileNameOf(in->to) + kIncomingSuffix));
        const std::string backToStaged =
            "[ -d " + moving + " ] && [ ! -e " + newCopy + " ] && mv " + moving + " " + newCopy;
        s += "if [ -d " + newCopy + " ] && [ ! -L " + newCopy + " ] && rm -rf " + moving + " && mv " + newCopy + " " +
             moving + "; then\n";
        s += "  if [ ! -L " + ShellQuote(ParentOf(gRetiredFolder)) + " ] && [ ! -L " + ShellQuote(gRetiredFolder) +
             " ] && mkdir -p " + dir + " && [ ! -L " + dir + " ] && mv " + from + " " + to + "; then\n";
        s += "    if rm -rf " + incoming + " && mv " + moving + " " + incoming + " && mv " + incoming + " " +
             ShellQuote(in->to) + "; then\n";
        s += "      " + reported("helper|" + oldText + "|" + newText + "|$(stamp)") + "\n";
        s += "      " + logged("installed " + newText + ", " + oldText + " retired") + "\n";
        s += "    else\n";
        s += "      rm -rf " + incoming + "; " + backToStaged + "\n";
        s += "      if mv " + to + " " + from + "; then\n";
        s += "        " + reported(failed + "the new copy could not be moved in") + "\n";
        s += "      else\n";
        s += "        " + reported(failed + "the new copy could not be moved in; the old copy could not be put back") +
             "\n";
        s += "      fi\n";
        s += "    fi\n";
        s += "  else\n";
        s += "    " + backToStaged + "\n";
        s += "    " + reported(failed + "the running copy could not be moved out") + "\n";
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
    // A failed write is not reported: the script is started all the same.
    WriteScript(script, ScriptText(pending, out, in, oldVersion, newVersion));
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
