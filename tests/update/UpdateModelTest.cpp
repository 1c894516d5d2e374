/*
 * Runs the update rules through tables of cases: reading and comparing versions, judging a
 * manifest for the running version, checking manifest fields, decoding base64 and choosing what to
 * do with a staged copy at quit. The rules build on one another: an unreadable version sorts
 * lowest, which then shapes the decision about a manifest, and such a decision is one input of the
 * choice at quit. Failure messages name the row, so a new case needs a telling name or text.
 */
#include <gtest/gtest.h>

#include "core/UpdateModel.h"

namespace {

using namespace Core::UpdateModel;

TEST(UpdateModel, ParsesOnlyFourPartVersions)
{
    struct Case {
        const char* text;
        bool ok;
        std::array<int, 4> parts;
    };
    const Case cases[] = {
        {"1.2.0.0", true, {1, 2, 0, 0}},
        {"0.0.0.0", true, {0, 0, 0, 0}},
        {"9999.9999.9999.9999", true, {9999, 9999, 9999, 9999}},
        {"01.02.03.04", true, {1, 2, 3, 4}},
        {"1.2.0", false, {}},
        {"1.2.0.0.0", false, {}},
        {"1.2.0.10000", false, {}},
        {"1..0.0", false, {}},
        {"1.2.0.0.", false, {}},
        {".1.2.0.0", false, {}},
        {" 1.2.0.0", false, {}},
        {"1.2.0.0 ", false, {}},
        {"v1.2.0.0", false, {}},
        {"+1.2.0.0", false, {}},
        {"1.2.0.0b", false, {}},
        {"1.2.\xd9\xa1.0", false, {}},  // a non-ASCII digit
        {"", false, {}},
    };
    for (const Case& c : cases) {
        std::array<int, 4> parts{};
        EXPECT_EQ(ParseVersion(c.text, parts), c.ok) << c.text;
        // The parts are compared only after success, so callers should not count on their content
        // when ParseVersion returns false.
        if (c.ok) {
            EXPECT_EQ(parts, c.parts) << c.text;
        }
    }
}

TEST(UpdateModel, ComparesByNumberAndSortsUnparsableLowest)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // Parts compare as numbers, so 1.10 is above 1.9 where a text comparison would put it below.
    // Text that is not a version is lower than any version here and equal to other such text;
    // "1.3" belongs to that group because it has two parts only.
    const Case cases[] = {
        {"1.10.0.0", "1.9.0.0", 1},
        {"1.9.0.0", "1.10.0.0", -1},
        {"01.2.0.0", "1.2.0.0", 0},
        {"1.2.0.1", "1.2.0.0", 1},
        {"2.0.0.0", "1.9999.9999.9999", 1},
        {"junk", "1.0.0.0", -1},
        {"1.0.0.0", "1.3", 1},
        {"junk", "", 0},
        {"1.3", "other", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Compare(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(UpdateModel, DecidesWhatTheManifestMeansForTheRunningCopy)
{
    struct Case {
        const char* name;
        const char* running;
        const char* latest;
        std::vector<std::string> withdrawn;
        bool platformListed;
        int decision;
        const char* reportedLatest;
        bool runningWithdrawn;
    };
    const Case cases[] = {
        {"newer", "1.2.0.0", "1.3.0.0", {}, true, kNewerAvailable, "1.3.0.0", false},
        {"same", "1.2.0.0", "1.2.0.0", {}, true, kUpToDate, "1.2.0.0", false},
        {"same with leading zero", "1.2.0.0", "01.2.0.0", {}, true, kUpToDate, "01.2.0.0", false},
        {"older", "1.2.0.0", "1.1.0.0", {}, true, kUpToDate, "1.1.0.0", false},
        {"older, running withdrawn", "1.2.0.0", "1.1.0.0", {"1.2.0.0"}, true, kNewerAvailable, "1.1.0.0", true},
        {"newest withdrawn", "1.2.0.0", "1.3.0.0", {"1.3.0.0"}, true, kNewestWithdrawn, "1.3.0.0", false},
        {"newest withdrawn, platform not listed",
         "1.2.0.0",
         "1.3.0.0",
         {"1.3.0.0"},
         false,
         kNewestWithdrawn,
         "1.3.0.0",
         false},
        {"platform not listed", "1.2.0.0", "1.3.0.0", {}, false, kUpToDate, "1.3.0.0", false},
        {"no newest", "1.2.0.0", "", {"1.2.0.0"}, true, kNoRelease, "", true},
        {"newest not a version", "1.2.0.0", "1.3", {}, true, kNoRelease, "", false},
        {"running not a version", "dev", "1.0.0.0", {}, true, kNewerAvailable, "1.0.0.0", false},
        {"withdrawn matches byte for byte only", "1.2.0.0", "1.1.0.0", {"01.2.0.0"}, true, kUpToDate, "1.1.0.0", false},
    };
    for (const Case& c : cases) {
        Manifest manifest;
        manifest.latest = c.latest;
        manifest.withdrawn = c.withdrawn;
        manifest.platformListed = c.platformListed;
        Decision d = Decide(c.running, manifest);
        EXPECT_EQ(d.decision, c.decision) << c.name;
        EXPECT_EQ(d.latest, c.reportedLatest) << c.name;
        EXPECT_EQ(d.runningWithdrawn, c.runningWithdrawn) << c.name;
    }
    EXPECT_STREQ(DecisionText(kNewestWithdrawn), "the newest version was withdrawn");
    // Numbers on either side of the decisions give a printable text, so a log line can be built
    // from any value.
    EXPECT_STREQ(DecisionText(4), "?");
    EXPECT_STREQ(DecisionText(-1), "?");
}

TEST(UpdateModel, SkippedHoldsBackVersionsAtOrBelowDontInstall)
{
    struct Case {
        const char* version;
        const char* dontInstall;
        bool skipped;
    };
    const Case cases[] = {
        {"1.3.0.0", "1.3.0.0", true}, {"1.2.5.0", "1.3.0.0", true}, {"1.4.0.0", "1.3.0.0", false},
        {"1.3.0.0", "", false},       {"1.3.0.0", "1.3", false},    {"junk", "1.3.0.0", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Skipped(c.version, c.dontInstall), c.skipped) << c.version << " / " << c.dontInstall;
}

TEST(UpdateModel, ManifestFieldRules)
{
    // The first argument is the highest sequence seen, the second the one offered. Zero is refused
    // even when nothing has been seen, which makes a manifest without a sequence unacceptable; an
    // equal sequence above zero passes.
    EXPECT_FALSE(SequenceAcceptable(0, 0));
    EXPECT_FALSE(SequenceAcceptable(0, -5));
    EXPECT_TRUE(SequenceAcceptable(0, 1));
    EXPECT_TRUE(SequenceAcceptable(7, 7));
    EXPECT_FALSE(SequenceAcceptable(7, 6));

    const std::string hex(64, 'a');
    EXPECT_TRUE(IsSha256Hex(hex));
    EXPECT_TRUE(IsSha256Hex("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"));
    // Only lowercase digits count, so a hash in capitals is refused rather than converted.
    EXPECT_FALSE(IsSha256Hex(std::string(64, 'A')));
    EXPECT_FALSE(IsSha256Hex(std::string(63, 'a')));
    EXPECT_FALSE(IsSha256Hex(std::string(65, 'a')));
    EXPECT_FALSE(IsSha256Hex(std::string(63, 'a') + "g"));

    // Version and platform must both agree with the path. "1.3" fails although path and version
    // match each other, because it is not a four-part version.
    EXPECT_TRUE(ValidZipPath("releases/1.3.0.0/KESTRIX-Vantor-1.3.0.0-macOS.zip", "1.3.0.0", "macOS"));
    EXPECT_TRUE(ValidZipPath("releases/1.3.0.0/KESTRIX-Vantor-1.3.0.0-Windows.zip", "1.3.0.0", "Windows"));
    EXPECT_FALSE(ValidZipPath("releases/1.3.0.0/KESTRIX-Vantor-1.3.0.0-macOS.zip", "1.3.0.0", "Linux"));
    EXPECT_FALSE(ValidZipPath("releases/1.2.0.0/KESTRIX-Vantor-1.2.0.0-macOS.zip", "1.3.0.0", "macOS"));
    EXPECT_FALSE(ValidZipPath("releases/1.3/KESTRIX-Vantor-1.3-macOS.zip", "1.3", "macOS"));
    EXPECT_FALSE(ValidZipPath("/releases/1.3.0.0/KESTRIX-Vantor-1.3.0.0-macOS.zip", "1.3.0.0", "macOS"));

    const std::string bundle30 = "KESTRIX-Vantor-1.3.0.0-macOS/Archicad 30/KESTRIX-Vantor.bundle";
    EXPECT_TRUE(ValidBundlePath(bundle30, "1.3.0.0", "macOS", 30));
    EXPECT_FALSE(ValidBundlePath(bundle30, "1.3.0.0", "macOS", 29));
    EXPECT_TRUE(
        ValidBundlePath("KESTRIX-Vantor-1.3.0.0-macOS/Archicad 27/KESTRIX-Vantor.bundle", "1.3.0.0", "macOS", 27));
    // Path and number agree here and for 100 below, yet both are refused: the Archicad number has
    // limits of its own, with 27 and 30 inside them.
    EXPECT_FALSE(
        ValidBundlePath("KESTRIX-Vantor-1.3.0.0-macOS/Archicad 26/KESTRIX-Vantor.bundle", "1.3.0.0", "macOS", 26));
    EXPECT_FALSE(
        ValidBundlePath("KESTRIX-Vantor-1.3.0.0-macOS/Archicad 100/KESTRIX-Vantor.bundle", "1.3.0.0", "macOS", 100));
    // The ending depends on the platform: .apx on Windows and .bundle on macOS, and the two cannot
    // be exchanged.
    EXPECT_TRUE(
        ValidBundlePath("KESTRIX-Vantor-1.3.0.0-Windows/Archicad 30/KESTRIX-Vantor.apx", "1.3.0.0", "Windows", 30));
    EXPECT_FALSE(
        ValidBundlePath("KESTRIX-Vantor-1.3.0.0-Windows/Archicad 30/KESTRIX-Vantor.bundle", "1.3.0.0", "Windows", 30));
}

TEST(UpdateModel, Base64DecodesOnlyStrictStandardText)
{
    struct Case {
        std::string text;
        bool ok;
        std::string bytes;
    };
    // The length must be a multiple of four, with one or two "=" at the very end. "AA\nAAAAA" has
    // eight characters, so it is the line break that refuses it, not the length. In "AB==" the
    // twelve bits end in 0001; the first eight make the zero byte and the other four are dropped.
    // The URL variant's "-" and "_" are not accepted.
    const Case cases[] = {
        {"", true, ""},
        {"AA==", true, std::string(1, '\0')},
        {"AAA=", true, std::string(2, '\0')},
        {"AAAA", true, std::string(3, '\0')},
        {"AB==", true, std::string(1, '\0')},  // unused low bits are ignored
        {"TWFu", true, "Man"},
        {"+/+/", true, "\xfb\xff\xbf"},
        {"TWFuTWE=", true, "ManMa"},
        {"AAAAA", false, ""},
        {"AA==AAAA", false, ""},
        {"AAA=AAAA", false, ""},
        {"AA=A", false, ""},
        {"A===", false, ""},
        {"====", false, ""},
        {"AA A", false, ""},
        {"AA\nAAAAA", false, ""},
        {"AA-A", false, ""},
        {"AA_A", false, ""},
        {"AA\xc3\xa9", false, ""},
    };
    for (const Case& c : cases) {
        // Shows that decoding replaces the old content rather than appending to it, which matters
        // most for the empty text.
        std::string out = "stale";
        EXPECT_EQ(Base64Decode(c.text, out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, c.bytes) << c.text;
        }
    }
}

TEST(UpdateModel, TheDecisionAtQuitInstallsKeepsOrRemovesTheStagedCopy)
{
    // Running 1.2.0.0; a signed answer offering 1.3.0.0, which is staged and checked.
    const auto base = [] {
        QuitInput in;
        in.running = "1.2.0.0";
        in.staged = "1.3.0.0";
        in.stagedChecked = true;
        in.signedAnswer = true;
        in.decision = kNewerAvailable;
        in.latest = "1.3.0.0";
        return in;
    };
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas below can capture nothing and must work on the
        // input they are given.
        void (*change)(QuitInput&);
        int expected;
    };
    // Each row changes the good input in one respect. Without a signed answer the staged copy
    // stays for a later quit, since nothing can be said about it. It is removed when it is the
    // running version, is unchecked or is no longer what the answer offers. A Don't Install bound
    // only postpones it.
    const Case cases[] = {
        {"offered and checked", [](QuitInput&) {}, kInstallNow},
        {"nothing staged", [](QuitInput& in) { in.staged.clear(); }, kRemoveStaged},
        {"the running version", [](QuitInput& in) { in.staged = "1.2.0.0"; }, kRemoveStaged},
        {"a Go Back without any answer",
         [](QuitInput& in) {
             in = QuitInput();
             in.running = "1.3.0.0";
             in.staged = in.pendingGoBack = "1.2.0.0";
         },
         kInstallNow},
        {"no signed answer", [](QuitInput& in) { in.signedAnswer = false; }, kLeaveStaged},
        {"up to date now", [](QuitInput& in) { in.decision = kUpToDate; }, kRemoveStaged},
        {"another release offered", [](QuitInput& in) { in.latest = "1.4.0.0"; }, kRemoveStaged},
        {"not checked", [](QuitInput& in) { in.stagedChecked = false; }, kRemoveStaged},
        {"Don't Install up to it", [](QuitInput& in) { in.skip = "1.3.0.0"; }, kLeaveStaged},
        {"Don't Install up to it, running withdrawn",
         [](QuitInput& in) {
             // The bound equals the staged version and would hold it back, as in the row before; a
             // withdrawn running version overrides it.
             in.skip = "1.3.0.0";
             in.runningWithdrawn = true;
         },
         kInstallNow},
        {"Don't Install below it", [](QuitInput& in) { in.skip = "1.2.5.0"; }, kInstallNow},
        {"Don't Install not a version", [](QuitInput& in) { in.skip = "later"; }, kInstallNow},
    };
    for (const Case& c : cases) {
        // Built anew for each row, so that one row's change cannot reach the next.
        QuitInput in = base();
        c.change(in);
        EXPECT_EQ(DecideAtQuit(in), c.expected) << c.name;
    }
}

}  // namespace
