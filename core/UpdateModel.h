#pragma once
// The suite's rules about versions and release manifests: pure functions over
// strings and records. No state, no files, no log; safe on any thread.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Core::UpdateModel {

// What a release manifest says about one Archicad version's bundle.
struct BundleEntry {
    std::string path;
    std::string binarySha256;
    int64_t binarySize = 0;
};

// A release manifest as read from "update.json" or "manifest.json".
struct Manifest {
    std::string latest;
    std::vector<std::string> withdrawn;
    bool platformListed = false;
    int64_t sequence = 0;
    std::string zipPath;
    int64_t zipSize = 0;
    std::string zipSha256;
    std::string bundlePath;    // entry for the Archicad version this build serves
    std::string binarySha256;  // of that entry
    int64_t binarySize = 0;    // of that entry
    std::map<int, BundleEntry> bundles;
};

// Decision codes of Decide.
enum DecisionCode : int {
    kNoRelease = 0,
    kUpToDate = 1,
    kNewerAvailable = 2,
    kNewestWithdrawn = 3,
};

struct Decision {
    int decision = kNoRelease;
    std::string latest;  // the manifest's newest version when it parses, else empty
    bool runningWithdrawn = false;
};

// A version text is exactly four dot-separated parts of one to four ASCII
// digits. On false, `parts` may be written in part and must not be read.
bool ParseVersion(const std::string& text, std::array<int, 4>& parts);

// -1, 0 or 1 as a is older than, the same as or newer than b. An unparsable
// version sorts below every parsable one; two unparsable ones are equal.
int Compare(const std::string& a, const std::string& b);

// What the manifest means for the running copy of version `running`.
Decision Decide(const std::string& running, const Manifest& manifest);

// The log text of a decision code ("?" for an unknown code).
const char* DecisionText(int code);

// True when `version` lies at or below the Don't Install version, so that its
// download is held back. An empty or unparsable Don't Install version holds
// nothing back.
bool Skipped(const std::string& version, const std::string& dontInstall);

// Everything the decision at quit looks at.
struct QuitInput {
    std::string running;
    std::string staged;
    bool stagedChecked = false;  // the staged copy passed the download step's checks
    bool signedAnswer = false;   // a signed answer was applied in this run
    int decision = kNoRelease;
    std::string latest;
    bool runningWithdrawn = false;
    std::string pendingGoBack;
    std::string skip;
};

enum QuitDecision : int {
    kInstallNow = 0,
    kLeaveStaged = 1,
    kRemoveStaged = 2,
};

// What happens to the staged copy when Archicad quits.
int DecideAtQuit(const QuitInput& input);

// Manifest field rules.
bool SequenceAcceptable(int64_t highestSeen, int64_t sequence);
bool IsSha256Hex(const std::string& text);
bool ValidZipPath(const std::string& path, const std::string& version, const std::string& platform);
bool ValidBundlePath(const std::string& path, const std::string& version, const std::string& platform,
                     int archicadVersion);

// Standard Base64 (RFC 4648 alphabet, '=' padding only at the end, nothing
// else accepted). `out` is cleared first; on false it holds a partial result
// that callers discard.
bool Base64Decode(const std::string& text, std::string& out);

}  // namespace Core::UpdateModel
