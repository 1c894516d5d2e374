/*
 * Builds a shell script for one release and starts it detached from the host. ScriptText first
 * writes the release's values as shell variables, then the helper functions, then the steps: take
 * the cache lock, reuse or download the zip, release the lock, unzip, check the binary and swap
 * the bundle into the staged place. Each checked step that goes wrong ends in the script's fail
 * function, so the outcome reaches the result file as one line. StartScript removes the old result
 * before the new run can write its own.
 */
#include "core/DownloadScript.h"

#include <cstdio>
#include <filesystem>

#include "core/EventLog.h"
#include "core/ScriptLock.h"
#include "core/ScriptWrites.h"
#include "core/ShellQuote.h"
#include "core/UpdateCheck.h"
#include "core/Updater.h"
#include "core/UpdaterFiles.h"
#include "core/Version.h"
#include "seams/ProgramPaths.h"
#include "seams/Spawn.h"

namespace Core::UpdateDownload::Detail {

namespace {

// Only the value is quoted; the name goes in bare and must be a plain shell identifier.
std::string Variable(const char* name, const std::string& value)
{
    return std::string(name) + "=" + ShellQuote(value) + "\n";
}

std::string Program(Seams::Program program) { return ShellQuote(Seams::ProgramPath(program)); }

}  // namespace

std::string BaseUrl()
{
    // Keeps the last slash, so that a relative zip path can be appended directly: "a/b/manifest"
    // gives "a/b/". An address without a slash gives an empty base.
    const std::string manifest = UpdateCheck::ManifestUrl();
    const auto slash = manifest.rfind('/');
    return slash == std::string::npos ? std::string() : manifest.substr(0, slash + 1);
}

std::string ScriptText(const UpdateModel::Manifest& m)
{
    const std::string major = std::to_string(ArchicadVersion());
    const std::string updates = Updater::UpdatesFolder();
    const std::string url = BaseUrl() + m.zipPath;
    const std::string zipName = Updater::Detail::FileNameOf(m.zipPath);
    std::string s;
    s += "#!/bin/sh\n";
    // A line feed in the version would end this shell comment and turn the rest into a command.
    s += "# KESTRIX Vantor " + WithoutControlBytes(m.latest) + " for Archicad " + major + ": download, check, stage.\n";
    s += "# Written by KESTRIX Vantor " + WithoutControlBytes(Updater::InstalledVersion()) + " at " +
         Updater::Detail::Now() + ".\n";
    s += Variable("VERSION", m.latest);
    s += Variable("RESULT", Updater::Detail::Join(updates, "download-result.txt"));
    s += Variable("UPDATES", updates);
    s += Variable("CACHE", Updater::Detail::Join(Updater::Detail::ParentOf(updates), "cache"));
    s += "ZIP=\"$CACHE\"/" + ShellQuote(zipName) + "\n";
    s += Variable("URL", url);
    // Expanded without quotes in the curl line, so that it splits into two arguments, or into none
    // when empty. Quoting it there would hand curl one unknown option.
    s += Variable("PROTO", url.rfind("https://", 0) == 0 ? "--proto =https" : "");
    s += Variable("ZIPSIZE", std::to_string(m.zipSize));
    s += Variable("ZIPSHA", m.zipSha256);
    s += Variable("BUNDLE", m.bundlePath);
    s += Variable("BINSHA", m.binarySha256);
    s += Variable("STAGED", Updater::StagedBundlePath());
    s += Variable("UA", "KESTRIX-Vantor/" + Updater::InstalledVersion() + " (Archicad " + major + "; macOS)");
    s += "LOCK=\"$CACHE/.download-lock\"\n";
    // LOCKED and PART belong to this script alone: it removes only the lock it
    // made and keeps only the partial file it downloaded and hashed itself.
    s += "WORK=''\n";
    s += "PART=''\n";
    s += "LOCKED=''\n";
    s += "stamp () { date '+%Y-%m-%d %H:%M:%S'; }\n";
    // Each removal is guarded by its variable, so finish can run at any point, even before
    // anything was created.
    s += "finish () { [ -n \"$WORK\" ] && rm -rf \"$WORK\"; [ -n \"$PART\" ] && rm -f \"$PART\"; "
         "[ -n \"$LOCKED\" ] && rmdir \"$LOCK\" 2>/dev/null; LOCKED=''; }\n";
    // The result line comes last: whoever reads it finds the cache already tidy.
    s += ScriptWriteFunctions();
    s += "fail () { finish; put \"$RESULT\" \"failed|$VERSION|$1|$(stamp)\"; exit 1; }\n";
    s += "sha () { " + Program(Seams::Program::Shasum) + " -a 256 \"$1\" | cut -d' ' -f1; }\n";
    s += "mkdir -p \"$CACHE\" \"$UPDATES\" || fail 'no cache folder'\n";
    s += "# One download at a time on this Mac: every Archicad version shares the cache.\n";
    s += LockLines("fail 'another download did not finish'");
    // Set only once the lock is held: a failure while waiting must leave the other run's lock in
    // place.
    s += "LOCKED=1\n";
    // A cached zip with the right hash skips the download; a missing or damaged one is fetched
    // again.
    s += "if [ ! -f \"$ZIP\" ] || [ \"$(sha \"$ZIP\")\" != \"$ZIPSHA\" ]; then\n";
    // Created beside the final name, so that the later mv is a rename within one folder and no
    // half-written zip appears under the final name.
    s += "  PART=$(mktemp \"$ZIP.part.XXXXXX\") || fail 'could not keep the zip'\n";
    // curl refuses an answer that announces more than the signed size; head
    // cuts one that does not announce its size at the first byte too many.
    // curl's own status comes out through descriptor 3; its messages go to a
    // file of its own first, then take the place of the last ones.
    s += "  CURLERR=$(mktemp \"$UPDATES/download-curl.txt.XXXXXX\" 2>/dev/null) || CURLERR=''\n";
    s += "  CURLRC=$( { { " + Program(Seams::Program::Curl) +
         " --fail --silent --show-error $PROTO --connect-timeout 30 --max-time 900 --retry 2 --max-filesize "
         "\"$ZIPSIZE\" -A \"$UA\" -o - \"$URL\" 2> \"${CURLERR:-/dev/null}\"; echo \"$?\" >&3; } | head -c "
         "\"$((ZIPSIZE + 1))\" > \"$PART\"; } 3>&1 )\n";
    s += "  [ -n \"$CURLERR\" ] && keep \"$CURLERR\" \"$UPDATES/download-curl.txt\"\n";
    s += "  SIZE=$(" + Program(Seams::Program::Stat) + " -f %z \"$PART\")\n";
    // Size comes before curl's general status, because head closing the pipe makes curl fail with
    // a write error that would hide the cause. With ZIPSIZE 1000, head lets 1001 bytes through,
    // and 1001 > 1000 reports the wrong size. Status 63 is curl's own refusal of a too large file.
    s += "  { [ \"$CURLRC\" = 63 ] || [ \"$SIZE\" -gt \"$ZIPSIZE\" ]; } && fail 'the zip has the wrong size'\n";
    s += "  [ \"$CURLRC\" = 0 ] || fail \"the download failed (curl $CURLRC)\"\n";
    s += "  [ \"$SIZE\" = \"$ZIPSIZE\" ] || fail 'the zip has the wrong size'\n";
    s += "  [ \"$(sha \"$PART\")\" = \"$ZIPSHA\" ] || fail \"the zip does not match the signed manifest\"\n";
    s += "  mv -f \"$PART\" \"$ZIP\" || fail 'could not keep the zip'\n";
    s += "  PART=''\n";
    s += "fi\n";
    // The lock covers only the cache check and the download. LOCKED is emptied so that a later
    // finish cannot remove a lock another run has taken since.
    s += "rmdir \"$LOCK\" 2>/dev/null; LOCKED=''\n";
    s += "WORK=$(mktemp -d \"$UPDATES/unzip.XXXXXX\") || fail 'no temporary folder'\n";
    s += Program(Seams::Program::Ditto) + " -x -k --noqtn \"$ZIP\" \"$WORK\" || fail 'could not unzip'\n";
    s += "[ -d \"$WORK/$BUNDLE\" ] || fail 'the zip has no bundle for this Archicad'\n";
    s += "[ \"$(sha \"$WORK/$BUNDLE/Contents/MacOS/KESTRIX-Vantor\")\" = \"$BINSHA\" ] || fail \"the bundle does not "
         "match the signed manifest\"\n";
    // The new bundle is moved next to the staged one before the old copy is deleted, so a failure
    // up to then leaves the old copy whole. Leftovers are removed first because mv would put the
    // bundle inside an existing folder.
    s += "rm -rf \"$STAGED.new\" && mv \"$WORK/$BUNDLE\" \"$STAGED.new\" && rm -rf \"$STAGED\" && mv \"$STAGED.new\" "
         "\"$STAGED\" || fail 'could not stage it'\n";
    // Without a match the loop runs once with the pattern itself, which rm -f ignores.
    s += "for z in \"$CACHE\"/KESTRIX-Vantor-*-macOS.zip; do [ \"$z\" = \"$ZIP\" ] || rm -f \"$z\"; done\n";
    s += "finish\n";
    s += "put \"$RESULT\" \"staged|$VERSION|$(stamp)\"\n";
    return s;
}

bool StartScript(const UpdateModel::Manifest& m, pid_t& pid)
{
    const std::string updates = Updater::UpdatesFolder();
    if (updates.empty())
        return false;
    std::error_code ec;
    std::filesystem::create_directories(updates, ec);
    const std::string result = Updater::Detail::Join(updates, "download-result.txt");
    std::remove(result.c_str());  // an earlier run's line cannot pass for this one's
    const std::string script = Updater::Detail::Join(updates, "download.sh");
    if (!Updater::Detail::WriteScript(script, ScriptText(m)))
        return false;
    int error = 0;
    // The script is an argument to sh, so it needs no execute permission of its own.
    pid = Seams::SpawnDetached({Seams::ProgramPath(Seams::Program::Sh), script}, &error);
    if (pid <= 0) {
        WriteEventLog("Download: could not start download.sh (" + std::to_string(error) + ")");
        return false;
    }
    WriteEventLog("Download: " + m.latest + " from " + BaseUrl() + m.zipPath + " (pid " + std::to_string(pid) + ")");
    return true;
}

}  // namespace Core::UpdateDownload::Detail
