/*
 * Drives the Home page through two scenarios, each in a freshly started copy of this program with
 * its own home folder. A step called in the ordinary run prepares a temporary folder, starts the
 * copy with the same step name, and reports the copy's log lines and exit status. The environment
 * variable kChildVariable tells the copy to take the other branch, which opens the palette, clicks
 * and takes pictures. The still-installed step sets up its add-ons before the start, whereas the
 * installation step builds, signs and serves its release inside the copy.
 */
#include "app/HomeSession.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/Host.h"
#include "app/HttpsServer.h"
#include "app/OpensslTools.h"
#include "app/SessionPictures.h"
#include "app/UpdateSession.h"
#include "http/HostTrust.h"
#include "macos/CFPreferences.h"
#include "seams/ApplicationsFolder.h"
#include "seams/Spawn.h"
#include "seams/TestKeys.h"

namespace HostApp {

namespace {

namespace fs = std::filesystem;

constexpr GSResID kHomePage = 32210;
// Item numbers on the Home page that the steps below click.
constexpr short kInstallIn = 12;
constexpr short kRefresh = 15;
constexpr short kFirstRow = 3;
constexpr const char* kDomain = "com.graphisoft.AC-ARM 30.0.0 R1";
// RunInNewStart sets this for the copy and InNewStart looks for it; without it the copy would
// start yet another copy.
constexpr const char* kChildVariable = "KXV_RUN_STANDALONE_START";

std::string Home()
{
    const char* home = std::getenv("HOME");
    return home ? home : "";
}

// Replaces the text of a key's <string> in an Info.plist's XML.
void SetPlistString(std::string& plist, const std::string& key, const std::string& value)
{
    const auto at = plist.find("<key>" + key + "</key>");
    if (at == std::string::npos)
        return;
    // The 8 is the length of the opening string tag, so just the text between the tags is replaced
    // and the tags stay. A plist without the key was already left unchanged above.
    const auto open = plist.find("<string>", at) + 8;
    plist.replace(open, plist.find("</string>", open) - open, value);
}

// Makes a bundle of nothing but an Info.plist with identifier and version; there is no executable
// in it.
void MakeAddOn(const std::string& path, const std::string& identifier, const std::string& version)
{
    fs::create_directories(path + "/Contents");
    Openssl::WriteWholeFile(path + "/Contents/Info.plist",
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
                            "<key>CFBundleIdentifier</key><string>" +
                                identifier +
                                "</string>\n"
                                "<key>CFBundleShortVersionString</key><string>" +
                                version +
                                "</string>\n"
                                "</dict></plist>\n");
}

// Turns the event loop until the add-on's event log holds `text`, at most
// `seconds`: the worker may deliver other jobs first.
bool TurnUntilLogged(const std::string& text, int seconds)
{
    // A steady clock, so a change of the system time neither shortens nor stretches the wait. The
    // limit is tested between rounds, and each round waits up to 200 ms for a request.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        WaitForEventLoopRequests(1, std::chrono::milliseconds(200));
        TurnEventLoop();
        std::string log;
        // The whole log is read again each round, so text written before the call matches as well.
        // Callers need a text that only the awaited event writes.
        Openssl::ReadWholeFile(Home() + "/Library/Application Support/KESTRIX/KESTRIX Vantor/events.log", log);
        if (log.find(text) != std::string::npos)
            return true;
    }
    return false;
}

// Only the presence of the variable counts, not its value.
bool InNewStart() { return std::getenv(kChildVariable) != nullptr; }

// Runs the step `name` in a new vantor-host whose HOME is `home`: Archicad
// started anew. Its event-log lines that begin with one of `prefixes` become
// notes of this run. Returns its exit status.
int RunInNewStart(SessionContext& context, const std::string& name, const std::string& home,
                  const std::vector<std::string>& prefixes)
{
    std::error_code ec;
    fs::create_directories(home, ec);
    // Resolves the path of the running program, so the copy is the same build. If that fails, the
    // -1 reads in Ended as a start that did not happen.
    const std::string self = fs::read_symlink("/proc/self/exe", ec).string();
    if (ec)
        return -1;
    Seams::SpawnOptions quietly;
    quietly.quiet = true;
    // Going through env gives HOME and the marker to the copy alone and leaves this process's
    // environment untouched. The copy gets the same picture folder, so its pictures land beside
    // those of this run.
    const int status = Seams::SpawnAndWait({"/usr/bin/env", "HOME=" + home, std::string(kChildVariable) + "=1", self,
                                            "--out", context.outFolder, "--step", name},
                                           quietly);
    std::string log;
    Openssl::ReadWholeFile(home + "/Library/Application Support/KESTRIX/KESTRIX Vantor/events.log", log);
    size_t start = 0;
    while (start < log.size()) {
        // When the last line has no newline, find returns npos and min turns it into the end of
        // the log, which also ends the loop.
        const size_t end = std::min(log.find('\n', start), log.size());
        const std::string line = log.substr(start, end - start);
        // The message starts two characters after the bracket that closes the line's head. For
        // "[x] Installer: done" the bracket is at 2, so the prefix is compared from 4, at
        // "Installer: done". Lines without such a head are skipped.
        const size_t text = line.find("] ");
        for (const std::string& prefix : prefixes)
            if (text != std::string::npos && line.compare(text + 2, prefix.size(), prefix) == 0)
                context.notes.push_back("vantor-host: (new start) " + line.substr(text + 2));
        start = end + 1;
    }
    return status;
}

// A new start that ended well is a note with its pictures; any other fails
// the run, saying which start and how it ended.
void Ended(SessionContext& context, const std::string& start, int status, const std::string& pictures)
{
    // Only the two branches that add to failures make the run fail; a negative status covers both
    // a copy that never started and one that crashed.
    if (status == 0)
        context.notes.push_back("vantor-host: " + start + " ended with 0; pictures " + pictures);
    else if (status < 0)
        context.failures.push_back(start + " could not be started, or it crashed");
    else
        context.failures.push_back(start + " failed with exit status " + std::to_string(status));
}

}  // namespace

// Runs on both sides of the new start: the copy takes the first branch and returns, while the
// ordinary run sets up the add-ons and starts it.
void StillInstalledPictures(SessionContext& context)
{
    if (InNewStart()) {
        // Terrivo's slot holds the still-installed page.
        DG::Panel* palette = OpenPalette();
        // Without a palette or Home page the copy leaves at once with status 3, which the waiting
        // run reports as "failed with exit status 3".
        DG::Panel* home = FindLivePanel(DG::Detail::PanelKind::TabPage, kHomePage);
        if (palette == nullptr || home == nullptr)
            std::_Exit(3);
        PicturesLightAndDark(context, *palette, "home-standalone");
        // The light and dark Home pictures are taken before this click, because it replaces Home
        // with the still-installed page.
        DG::Host::Apply(*home, DG::Host::Click(kFirstRow));
        PicturesLightAndDark(context, *palette, "still-installed");
        return;
    }
    // An empty folder name stands for two cases, no picture folder or no temporary folder, and
    // both end in the same note.
    const std::string folder = context.outFolder.empty() ? std::string() : MakeTempFolder("kxv-run-standalone-");
    if (folder.empty()) {
        context.notes.push_back("vantor-host: no pictures of the still-installed page (no picture folder)");
        return;
    }
    // Archicad starts again with the standalone Terrivo and Corvane on the
    // Add-On Manager's Include list, in a home folder of its own.
    MakeAddOn(folder + "/Add-Ons elsewhere/Terrivo.bundle", "com.kestrix.terrivo", "2.4.1");
    // The folder name has a space on disk, which the file URL in the preferences below writes as
    // %20; the two spellings must stay in step.
    MakeAddOn(folder + "/Add-Ons elsewhere/KESTRIX Corvane.bundle", "com.kestrix.corvane", "5.0");
    const std::string home = folder + "/home";
    const std::string saved = Home();
    // HOME points to the copy's home only while the preferences are written. It is put back before
    // the start, so the rest of this run keeps its own home.
    setenv("HOME", home.c_str(), 1);
    const bool written =
        HostCF::WriteAddOnManagerPreferences(kDomain, {"file://" + folder + "/Add-Ons%20elsewhere/"}, {}, true);
    setenv("HOME", saved.c_str(), 1);
    // If the preferences could not be written, nothing is started and -1 goes to Ended as a
    // failure.
    const int status =
        written ? RunInNewStart(context, kStillInstalledStep, home, {"Legacy Trv: found", "Legacy Rvn: found"}) : -1;
    Ended(context, "the start with the standalone Terrivo and Corvane", status,
          "home-standalone-*.png and still-installed-*.png");
    std::error_code ec;
    // Safe to remove only here, since the copy has ended by now and its log has been read.
    fs::remove_all(folder, ec);
}

void RunHomeInstall(SessionContext& context)
{
    // The ordinary run only starts the copy, reports and cleans up; everything after this block
    // happens inside the copy.
    if (!InNewStart()) {
        // In a start of its own, so that this run's update state stays as it was.
        const std::string folder = context.outFolder.empty() ? std::string() : MakeTempFolder("kxv-run-install-home-");
        if (folder.empty()) {
            context.notes.push_back("vantor-host: no installation from Home (no picture folder)");
            return;
        }
        const int status =
            RunInNewStart(context, kHomeInstallStep, folder + "/home", {"Installer: ", "Palette: Home: "});
        Ended(context, "the start that installed from Home", status,
              "home-before-*.png, home-installing-*.png and home-after-*.png");
        std::error_code ec;
        fs::remove_all(folder, ec);
        return;
    }
    const std::string folder = MakeTempFolder("kxv-run-install-");
    if (folder.empty()) {
        context.notes.push_back("vantor-host: no folder for the installation");
        return;
    }
    std::string point;
    if (!Openssl::MakeSigningKey(folder, point) || !Openssl::MakeAuthority(folder) ||
        !Openssl::MakeServerCertificate(folder, "server", "IP:127.0.0.1", false)) {
        context.notes.push_back("vantor-host: openssl could not make the installation's keys");
        return;
    }

    // The release of this very build, one copy per Archicad version.
    const std::string version = "1.2.0.0";
    // The top folder's name appears in the zip, in the manifest's paths and in the zip's own file
    // name, so it is built once.
    const std::string top = "KESTRIX-Vantor-" + version + "-macOS";
    std::string plist;
    Openssl::ReadWholeFile(OwnBundlePath() + "/Contents/Info.plist", plist);
    std::string builds;
    for (const int archicad : {28, 29, 30}) {
        const std::string path = top + "/Archicad " + std::to_string(archicad) + "/KESTRIX-Vantor.bundle";
        std::error_code ec;
        fs::create_directories(folder + "/release/" + path, ec);
        fs::copy(OwnBundlePath(), folder + "/release/" + path, fs::copy_options::recursive, ec);
        // Starts from the untouched plist each time, so one version's number never carries over
        // into the next copy.
        std::string own = plist;
        SetPlistString(own, "GSProductVersionNumShort", std::to_string(archicad));
        Openssl::WriteWholeFile(folder + "/release/" + path + "/Contents/Info.plist", own);
        std::string executable;
        // Hash and size come from the copied executable, the very file that goes into the zip.
        Openssl::ReadWholeFile(folder + "/release/" + path + "/Contents/MacOS/KESTRIX-Vantor", executable);
        builds += std::string(builds.empty() ? "" : ", ") + "\"" + std::to_string(archicad) + "\": {\"path\": \"" +
                  path + "\", \"binarySha256\": \"" + Openssl::Sha256Hex(executable) +
                  "\", \"binarySize\": " + std::to_string(executable.size()) + "}";
    }
    Seams::SpawnOptions quietly;
    // zip runs inside the release folder, so its entries begin with the top folder, just as the
    // paths in the manifest do.
    quietly.workingFolder = folder + "/release";
    quietly.quiet = true;
    std::string zip;
    // The -y option stores symbolic links as links instead of the files they point to.
    if (Seams::SpawnAndWait({"/usr/bin/zip", "-r", "-q", "-y", "release.zip", top}, quietly) != 0 ||
        !Openssl::ReadWholeFile(folder + "/release/release.zip", zip)) {
        context.notes.push_back("vantor-host: the release could not be zipped");
        return;
    }
    const std::string zipPath = "releases/" + version + "/" + top + ".zip";
    // The manifest holds the size and hash of the finished zip, so the order is fixed: zip, then
    // manifest, then signature. Changing the zip later would make both values wrong.
    const std::string manifest = "{\"schema\": 1, \"latest\": \"" + version +
                                 "\", \"withdrawn\": [], \"sequence\": "
                                 "40, \"platforms\": {\"macOS\": {\"zip\": \"" +
                                 zipPath + "\", \"size\": " + std::to_string(zip.size()) + ", \"sha256\": \"" +
                                 Openssl::Sha256Hex(zip) + "\", \"archicad\": {" + builds + "}}}}";
    std::string signature;
    if (!Openssl::Sign(folder, manifest, signature)) {
        context.notes.push_back("vantor-host: openssl could not sign the release");
        return;
    }
    Seams::SetTestKeys("release", {{"r1", Openssl::Base64(point)}});
    auto server = std::make_unique<HttpsServer>(folder + "/server.pem", folder + "/server.key");
    if (!server->Running()) {
        context.notes.push_back("vantor-host: the release's TLS server did not start");
        return;
    }
    // The signed form carries the manifest in Base64 next to its signature, and r1 names the key
    // registered above. The plain manifest and the zip follow under the same download folder, the
    // zip at the path that the manifest gives.
    server->Answer("/download/vantor/update.json",
                   {200, "{\"keyId\": \"r1\", \"manifest\": \"" + Openssl::Base64(manifest) + "\", \"signature\": \"" +
                             Openssl::Base64(signature) + "\"}"});
    server->Answer("/download/vantor/manifest.json", {200, manifest});
    server->Answer("/download/vantor/" + zipPath, {200, zip});
    HTTPClient::HostTrust::SetCAFile(folder + "/ca.pem");
    setenv("CURL_CA_BUNDLE", (folder + "/ca.pem").c_str(), 1);  // the installer's curl trusts this run's authority
    Openssl::WriteWholeFile(Home() + "/Library/Application Support/KESTRIX/KESTRIX Vantor/servers.json",
                            "{\"downloadServer\": \"https://" + server->Host() + "\"}\n");

    // Two other Archicads without the suite.
    const std::string apps = folder + "/Applications";
    for (const char* name : {"Archicad 28", "Archicad 29"}) {
        std::error_code ec;
        fs::create_directories(apps + "/" + name + "/Add-Ons", ec);
        fs::create_directories(apps + "/" + name + "/" + name + ".app/Contents", ec);
    }
    // Set before the palette opens, so that the Home page finds this layout and not the machine's
    // own applications.
    Seams::SetApplicationsFolder(apps);

    DG::Panel* palette = OpenPalette();
    DG::Panel* home = FindLivePanel(DG::Detail::PanelKind::TabPage, kHomePage);
    if (palette == nullptr || home == nullptr) {
        context.notes.push_back("vantor-host: no palette for the Home pictures");
    } else {
        WaitForUpdateAnswer(context);                               // the start-up check, which finds no server
        DG::Host::Apply(*palette, DG::Host::MouseDown(1, 22, 24));  // the rail's Home tile
        DG::Host::Apply(*home, DG::Host::Click(kRefresh));
        // The result is not looked at: after 30 seconds without the log line the pictures are
        // taken as things stand. The same goes for the 120 seconds of the installation below.
        TurnUntilLogged("] Worker: update check (Refresh) done", 30);
        TurnEventLoop();
        PicturesLightAndDark(context, *palette, "home-before");
        DG::Host::Apply(*home, DG::Host::Click(kInstallIn));
        // Taken straight after the click, without turning the event loop here first, to show the
        // page while the installation is under way.
        PicturesLightAndDark(context, *palette, "home-installing");
        TurnUntilLogged("] Installer: " + version + " ", 120);
        PicturesLightAndDark(context, *palette, "home-after");
        // Looks for the installed executable itself, so an empty or half-made bundle folder counts
        // as not installed.
        for (const char* name : {"Archicad 28", "Archicad 29"})
            context.notes.push_back(
                std::string("vantor-host: ") + name +
                (fs::exists(apps + "/" + name + "/Add-Ons/KESTRIX-Vantor.bundle/Contents/MacOS/KESTRIX-Vantor")
                     ? " has KESTRIX Vantor now"
                     : " has no KESTRIX Vantor"));
    }
    // Reached with or without a palette. The overrides are taken back and the server is stopped
    // before the folder they refer to is removed.
    Seams::SetApplicationsFolder("");
    unsetenv("CURL_CA_BUNDLE");
    HTTPClient::HostTrust::SetCAFile("");
    server.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
}

}  // namespace HostApp
