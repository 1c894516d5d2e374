/*
 * Builds a release for the update tests and publishes it on a test HTTP server. Package zips
 * copies of the given bundles and records their hashes and sizes, ManifestFor writes those records
 * as JSON, and Publish serves the zip with the manifest, both signed and plain. Nothing is
 * recomputed after Package, so a test that alters a Release in between gets a manifest that
 * disagrees with the zip. CacheSignedAnswer skips the server's answers and writes a signed
 * manifest straight into the cache file.
 */
#include "ReleasePublisher.h"

#include <ctime>
#include <filesystem>

#include <gtest/gtest.h>

#include "app/OpensslTools.h"
#include "seams/Spawn.h"

namespace kxvtest {

namespace fs = std::filesystem;

Release Package(const std::string& bundle, const std::string& version) { return Package({{30, bundle}}, version); }

// The Archicad numbers must differ: two equal ones would share a folder, and the second copy
// throws on the files already there.
Release Package(const std::vector<std::pair<int, std::string>>& bundles, const std::string& version)
{
    Release release;
    release.version = version;
    const std::string top = "KESTRIX-Vantor-" + version + "-macOS";
    release.zipPath = "releases/" + version + "/" + top + ".zip";
    TempDir work;
    for (const auto& [archicad, bundle] : bundles) {
        Release::Build build;
        build.archicad = archicad;
        build.bundlePath = top + "/Archicad " + std::to_string(archicad) + "/KESTRIX-Vantor.bundle";
        const std::string copy = work / build.bundlePath;
        fs::create_directories(fs::path(copy).parent_path());
        // Symbolic links stay links here and, through -y, in the zip; otherwise their targets
        // would be stored in their place.
        fs::copy(bundle, copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        // The copy carries the release's version in its Info.plist.
        const std::string plist = copy + "/Contents/Info.plist";
        std::string text = ReadFile(plist);
        const std::string key = "<key>CFBundleShortVersionString</key>";
        const auto at = text.find(key);
        if (at != std::string::npos) {
            // The 8 is the length of the opening tag, so open is the first character of the value,
            // and only the text up to the closing tag is replaced.
            const auto open = text.find("<string>", at) + 8;
            text.replace(open, text.find("</string>", open) - open, version);
            WriteFile(plist, text);
        }
        // The hash covers the executable alone, so the version written into the plist doesn't
        // change it.
        const std::string executable = ReadFile(copy + "/Contents/MacOS/KESTRIX-Vantor");
        build.binarySha256 = HostApp::Openssl::Sha256Hex(executable);
        build.binarySize = static_cast<int64_t>(executable.size());
        release.builds.push_back(build);
    }
    if (!release.builds.empty()) {
        release.bundlePath = release.builds[0].bundlePath;
        release.binarySha256 = release.builds[0].binarySha256;
        release.binarySize = release.builds[0].binarySize;
    }
    Seams::SpawnOptions quietly;
    // Zipping from inside the work folder makes the entry names start with top, as bundlePath
    // does.
    quietly.workingFolder = work.Path();
    quietly.quiet = true;
    EXPECT_EQ(Seams::SpawnAndWait({"/usr/bin/zip", "-r", "-q", "-y", "release.zip", top}, quietly), 0);
    release.zip = ReadFile(work / "release.zip");
    release.zipSha256 = HostApp::Openssl::Sha256Hex(release.zip);
    release.zipSize = static_cast<int64_t>(release.zip.size());
    return release;
}

std::string ManifestFor(const Release& r, int64_t sequence)
{
    // The first build's fields stand in the release record, so a test may change them there.
    std::string builds;
    for (size_t i = 0; i < r.builds.size(); ++i) {
        const Release::Build& b = r.builds[i];
        // Build 0 takes its path, hash and size from r itself, so changing those in r.builds[0]
        // has no effect here.
        builds += std::string(i ? ", " : "") + "\"" + std::to_string(b.archicad) + "\": {\"path\": \"" +
                  (i ? b.bundlePath : r.bundlePath) + "\", \"binarySha256\": \"" +
                  (i ? b.binarySha256 : r.binarySha256) +
                  "\", \"binarySize\": " + std::to_string(i ? b.binarySize : r.binarySize) + "}";
    }
    return "{\"schema\": 1, \"latest\": \"" + r.version +
           "\", \"withdrawn\": [], \"sequence\": " + std::to_string(sequence) +
           ", \"platforms\": {\"macOS\": {\"zip\": \"" + r.zipPath + "\", \"size\": " + std::to_string(r.zipSize) +
           ", \"sha256\": \"" + r.zipSha256 + "\", \"archicad\": {" + builds + "}}}}";
}

void Publish(HttpTestServer& server, const Release& release, int64_t sequence, const SigningKey& key,
             const std::string& keyId)
{
    const std::string manifest = ManifestFor(release, sequence);
    HttpAnswer envelope;
    // The signature is made over the very string that is also served plain.
    envelope.body = Envelope(keyId, manifest, key.Sign(manifest));
    server.Answer(std::string(kDownloadFolder) + "update.json", envelope);
    HttpAnswer plain;
    plain.body = manifest;
    server.Answer(std::string(kDownloadFolder) + "manifest.json", plain);
    HttpAnswer zip;
    zip.body = release.zip;
    zip.headers.emplace_back("Content-Type", "application/zip");
    server.Answer(std::string(kDownloadFolder) + release.zipPath, zip);
}

void CacheSignedAnswer(const std::string& support, const std::string& manifest, const SigningKey& key,
                       const HttpTestServer& server, int64_t checkedAt)
{
    // The envelope is stored as a string inside JSON, so its quotes and backslashes are escaped:
    // {"a" becomes {\"a\". A checkedAt of 0 stands for one minute ago.
    std::string quoted;
    for (char c : Envelope("r1", manifest, key.Sign(manifest))) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    fs::create_directories(support);
    WriteFile(support + "/update-check.json",
              "{\n  \"checkedAt\": " + std::to_string(checkedAt != 0 ? checkedAt : std::time(nullptr) - 60) +
                  ",\n  \"manifestUrl\": \"" + server.Url(std::string(kDownloadFolder) + "manifest.json") +
                  "\",\n  \"highestSequence\": 1,\n  \"signedUpdate\": \"" + quoted + "\"\n}\n");
}

}  // namespace kxvtest
