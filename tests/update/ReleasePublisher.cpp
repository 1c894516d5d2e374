#include "ReleasePublisher.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "macos/CommonDigest.h"
#include "seams/Spawn.h"

namespace kxvtest {

namespace fs = std::filesystem;

std::string Sha256Hex(const std::string& bytes)
{
    unsigned char digest[CC_SHA256_DIGEST_LENGTH];
    CC_SHA256(bytes.data(), static_cast<CC_LONG>(bytes.size()), digest);
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : digest) {
        hex += kHex[byte >> 4];
        hex += kHex[byte & 15];
    }
    return hex;
}

Release Package(const std::string& bundle, const std::string& version)
{
    Release release;
    release.version = version;
    const std::string top = "KESTRIX-Vantor-" + version + "-macOS";
    release.zipPath = "releases/" + version + "/" + top + ".zip";
    release.bundlePath = top + "/Archicad 30/KESTRIX-Vantor.bundle";
    TempDir work;
    const std::string copy = work / release.bundlePath;
    fs::create_directories(fs::path(copy).parent_path());
    fs::copy(bundle, copy, fs::copy_options::recursive);
    // The copy carries the release's version in its Info.plist.
    const std::string plist = copy + "/Contents/Info.plist";
    std::string text = ReadFile(plist);
    const std::string key = "<key>CFBundleShortVersionString</key>";
    const auto at = text.find(key);
    if (at != std::string::npos) {
        const auto open = text.find("<string>", at) + 8;
        text.replace(open, text.find("</string>", open) - open, version);
        WriteFile(plist, text);
    }
    const std::string executable = ReadFile(copy + "/Contents/MacOS/KESTRIX-Vantor");
    release.binarySha256 = Sha256Hex(executable);
    release.binarySize = static_cast<int64_t>(executable.size());
    Seams::SpawnOptions quietly;
    quietly.workingFolder = work.Path();
    quietly.quiet = true;
    EXPECT_EQ(Seams::SpawnAndWait({"/usr/bin/zip", "-r", "-q", "-y", "release.zip", top}, quietly), 0);
    release.zip = ReadFile(work / "release.zip");
    release.zipSha256 = Sha256Hex(release.zip);
    release.zipSize = static_cast<int64_t>(release.zip.size());
    return release;
}

std::string ManifestFor(const Release& r, int64_t sequence)
{
    return "{\"schema\": 1, \"latest\": \"" + r.version + "\", \"withdrawn\": [], \"sequence\": " +
           std::to_string(sequence) + ", \"platforms\": {\"macOS\": {\"zip\": \"" + r.zipPath +
           "\", \"size\": " + std::to_string(r.zipSize) + ", \"sha256\": \"" + r.zipSha256 +
           "\", \"archicad\": {\"30\": {\"path\": \"" + r.bundlePath + "\", \"binarySha256\": \"" + r.binarySha256 +
           "\", \"binarySize\": " + std::to_string(r.binarySize) + "}}}}}";
}

void Publish(HttpTestServer& server, const Release& release, int64_t sequence, const SigningKey& key,
             const std::string& keyId)
{
    const std::string manifest = ManifestFor(release, sequence);
    HttpAnswer envelope;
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

}  // namespace kxvtest
