#pragma once
// Releases of the suite as the maker publishes them: the bundle zipped in the
// manifest's layout, the manifest and its signed envelope, served from a
// local server's download folder.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ReleaseSigner.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

namespace kxvtest {

constexpr const char* kDownloadFolder = "/download/vantor/";

struct Release {
    std::string version;
    std::string zipPath;     // relative to the download folder
    std::string bundlePath;  // inside the zip
    std::string zip;         // the zip's bytes
    std::string zipSha256;
    int64_t zipSize = 0;
    std::string binarySha256;
    int64_t binarySize = 0;
    // Every build in the zip (the first one is the one above), by Archicad version.
    struct Build {
        int archicad = 30;
        std::string bundlePath;
        std::string binarySha256;
        int64_t binarySize = 0;
    };
    std::vector<Build> builds;
};

// Zips a copy of the bundle at `bundle` under the manifest's layout for
// `version` (its Info.plist then says `version`).
Release Package(const std::string& bundle, const std::string& version);
// The same with one bundle per Archicad version, each under "Archicad NN".
Release Package(const std::vector<std::pair<int, std::string>>& bundles, const std::string& version);

// The manifest document for a release.
std::string ManifestFor(const Release& release, int64_t sequence);

// Serves update.json, manifest.json and the zip of `release`, the envelope
// signed by `key` under `keyId`.
void Publish(HttpTestServer& server, const Release& release, int64_t sequence, const SigningKey& key,
             const std::string& keyId = "r1");

// The update check's cache file in the suite's folder `support`: the signed
// answer for `manifest`, checked at `server` at `checkedAt` (Unix seconds;
// 0: a minute ago, which start-up applies without the network).
void CacheSignedAnswer(const std::string& support, const std::string& manifest, const SigningKey& key,
                       const HttpTestServer& server, int64_t checkedAt = 0);

}  // namespace kxvtest
