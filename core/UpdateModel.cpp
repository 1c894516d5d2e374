/*
 * Holds the rules for versions, update decisions, expected paths and Base64 as functions of their
 * arguments alone, with no shared state or I/O. ParseVersion underlies most of them: it admits one
 * strict four-part form, and Compare, Decide, Skipped and the path checks build on it. Decide says
 * what a manifest means for the running copy, and DecideAtQuit combines such an answer with the
 * user's choices to settle what happens to a staged copy.
 */
#include "core/UpdateModel.h"

#include <algorithm>

namespace Core::UpdateModel {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool KnownPlatform(const std::string& platform) { return platform == "macOS" || platform == "Windows"; }

bool Contains(const std::vector<std::string>& list, const std::string& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

int CompareParsed(const std::array<int, 4>& a, const std::array<int, 4>& b)
{
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

// Six-bit value of a Base64 alphabet character, or -1.
int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

}  // namespace

// Accepts exactly four dot-separated groups of one to four digits. On failure `parts` may already
// be partly filled, so callers must not use it then.
bool ParseVersion(const std::string& text, std::array<int, 4>& parts)
{
    if (text.empty())
        return false;
    size_t pos = 0;
    for (size_t part = 0; part < parts.size(); ++part) {
        size_t start = pos;
        int value = 0;
        // Reads up to a fifth digit so that the length test below can reject the group, while the
        // value stays far from overflow.
        while (pos < text.size() && IsDigit(text[pos]) && pos - start < 5) {
            value = value * 10 + (text[pos] - '0');
            ++pos;
        }
        size_t digits = pos - start;
        if (digits < 1 || digits > 4)
            return false;
        parts[part] = value;
        if (part + 1 < parts.size()) {
            if (pos >= text.size() || text[pos] != '.' || pos + 1 >= text.size())
                return false;
            ++pos;
        }
    }
    return pos == text.size();
}

int Compare(const std::string& a, const std::string& b)
{
    std::array<int, 4> pa{}, pb{};
    bool okA = ParseVersion(a, pa);
    bool okB = ParseVersion(b, pb);
    if (!okA || !okB)
        return okA == okB ? 0 : (okA ? 1 : -1);
    return CompareParsed(pa, pb);
}

Decision Decide(const std::string& running, const Manifest& manifest)
{
    Decision result;
    // Set before the early returns, so a withdrawn running copy is reported even when no latest
    // release can be read.
    result.runningWithdrawn = Contains(manifest.withdrawn, running);

    std::array<int, 4> newest{};
    if (manifest.latest.empty() || !ParseVersion(manifest.latest, newest))
        return result;
    result.latest = manifest.latest;

    if (Contains(manifest.withdrawn, manifest.latest)) {
        result.decision = kNewestWithdrawn;
        return result;
    }
    // A release that exists but not for this platform is nothing to offer, though `latest` still
    // reports it.
    if (!manifest.platformListed) {
        result.decision = kUpToDate;
        return result;
    }
    std::array<int, 4> current{};
    // A running version that cannot be read is treated as older than the release.
    if (!ParseVersion(running, current)) {
        result.decision = kNewerAvailable;
        return result;
    }
    int order = CompareParsed(newest, current);
    if (order > 0)
        result.decision = kNewerAvailable;
    else if (order == 0)
        result.decision = kUpToDate;
    else  // a withdrawn running copy is offered the older newest release
        result.decision = result.runningWithdrawn ? kNewerAvailable : kUpToDate;
    return result;
}

const char* DecisionText(int code)
{
    switch (code) {
    case kNoRelease:
        return "no release yet";
    case kUpToDate:
        return "up to date";
    case kNewerAvailable:
        return "newer version available";
    case kNewestWithdrawn:
        return "the newest version was withdrawn";
    default:
        return "?";
    }
}

bool Skipped(const std::string& version, const std::string& dontInstall)
{
    std::array<int, 4> parts{};
    if (dontInstall.empty() || !ParseVersion(dontInstall, parts))
        return false;
    return Compare(version, dontInstall) <= 0;
}

int DecideAtQuit(const QuitInput& in)
{
    // Must come first: with nothing staged and no Go Back pending, both texts are empty and the
    // next test would match.
    if (in.staged.empty() || in.staged == in.running)
        return kRemoveStaged;
    // A Go Back installs without a signed answer: it restores a copy that ran here before.
    if (in.staged == in.pendingGoBack)
        return kInstallNow;
    // Without a signed answer the copy can be neither confirmed nor ruled out, so it stays for a
    // later quit.
    if (!in.signedAnswer)
        return kLeaveStaged;
    if (in.decision != kNewerAvailable || in.staged != in.latest || !in.stagedChecked)
        return kRemoveStaged;
    if (!Skipped(in.staged, in.skip))
        return kInstallNow;
    // A skipped release is kept rather than removed, but replaces a withdrawn running copy despite
    // the skip.
    return in.runningWithdrawn ? kInstallNow : kLeaveStaged;
}

bool SequenceAcceptable(int64_t highestSeen, int64_t sequence) { return sequence > 0 && sequence >= highestSeen; }

bool IsSha256Hex(const std::string& text)
{
    if (text.size() != 64)
        return false;
    // Upper-case hex is refused; the staged binary's hash is later compared as plain text.
    return std::all_of(text.begin(), text.end(), [](char c) { return IsDigit(c) || (c >= 'a' && c <= 'f'); });
}

bool ValidZipPath(const std::string& path, const std::string& version, const std::string& platform)
{
    std::array<int, 4> parts{};
    if (!ParseVersion(version, parts) || !KnownPlatform(platform))
        return false;
    // Comparing with the one expected path leaves no room for "..", since a parsed version holds
    // only digits and dots.
    return path == "releases/" + version + "/KESTRIX-Vantor-" + version + "-" + platform + ".zip";
}

bool ValidBundlePath(const std::string& path, const std::string& version, const std::string& platform,
                     int archicadVersion)
{
    std::array<int, 4> parts{};
    if (!ParseVersion(version, parts) || !KnownPlatform(platform))
        return false;
    if (archicadVersion < 27 || archicadVersion > 99)
        return false;
    const char* leaf = platform == "macOS" ? "KESTRIX-Vantor.bundle" : "KESTRIX-Vantor.apx";
    return path ==
           "KESTRIX-Vantor-" + version + "-" + platform + "/Archicad " + std::to_string(archicadVersion) + "/" + leaf;
}

// Strict decoding: line breaks and blanks are refused, and empty text decodes to empty output.
// After a failure `out` may hold the groups decoded so far.
bool Base64Decode(const std::string& text, std::string& out)
{
    out.clear();
    if (text.size() % 4 != 0)
        return false;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int v0 = Base64Value(text[i]);
        int v1 = Base64Value(text[i + 1]);
        if (v0 < 0 || v1 < 0)
            return false;
        bool pad2 = text[i + 2] == '=';
        bool pad3 = text[i + 3] == '=';
        int v2 = pad2 ? 0 : Base64Value(text[i + 2]);
        int v3 = pad3 ? 0 : Base64Value(text[i + 3]);
        if ((pad2 || pad3) && !last)
            return false;
        // Padding fills from the end, so "=" followed by a character is malformed.
        if (pad2 && !pad3)
            return false;
        if (v2 < 0 || v3 < 0)
            return false;
        // "TWE=" has the values 19, 22, 4 and a padded 0, which make 0x4D6100. The first two bytes
        // give "Ma", and the third is dropped for the padding.
        uint32_t bits = (uint32_t(v0) << 18) | (uint32_t(v1) << 12) | (uint32_t(v2) << 6) | uint32_t(v3);
        out.push_back(char((bits >> 16) & 0xFF));
        if (!pad2)
            out.push_back(char((bits >> 8) & 0xFF));
        if (!pad3)
            out.push_back(char(bits & 0xFF));
    }
    return true;
}

}  // namespace Core::UpdateModel
