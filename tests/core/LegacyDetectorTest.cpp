/*
 * Runs the scan for older add-ons against bundles, preference lists and foreign modules set up in
 * temporary folders, then compares the Core::Legacy() records and the event log. The setup must be
 * in place before Install::Boot() or Core::DetectLegacy(), since the results are filled in there.
 * Whether a bundle lies on disk and whether its module answers are judged separately, so a tool
 * can be found but not loaded, or loaded but not found. A repeated detection has to overwrite what
 * the earlier one left. The last test checks the preference cache on its own.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "api/ACAPinc.h"
#include "app/Host.h"
#include "core/LegacyDetector.h"
#include "macos/CFBundle.h"
#include "macos/CFPreferences.h"
#include "support/AddOnBundle.h"
#include "support/LinkedAddOn.h"
#include "support/TempDir.h"

using kxvtest::EventLogLines;
using kxvtest::MakeAddOn;

namespace {

const std::string kDomain = "com.graphisoft.AC-ARM 30.0.0 R1";

// Matches the whole line after the prefix, so a changed path, version or result code makes it
// fail. std::string's == leaves no room for a partial match.
bool HasLine(const std::string& line)
{
    const auto lines = EventLogLines();
    return std::find(lines.begin(), lines.end(), "[AC30] " + line) != lines.end();
}

// Returns the first match without its "[AC30] " prefix, which is the 7 characters cut off, or an
// empty string when no line starts that way. It serves lines whose end varies from run to run.
std::string LineStartingWith(const std::string& head)
{
    for (const std::string& line : EventLogLines())
        if (line.rfind("[AC30] " + head, 0) == 0)
            return line.substr(7);
    return std::string();
}

// Builds the ID under which a foreign module has to be registered for the detector's test to reach
// it. The local ID comes from the detector's own record, so the two cannot drift apart.
API_ModulID Maker(Core::LegacyTool tool)
{
    API_ModulID id;
    id.developerID = 1263818834;
    id.localID = Core::Legacy(tool).mdidLocalId;
    return id;
}

// An application laid out in a temporary folder, with the suite in its Add-Ons.
struct Install {
    // Must stay the first member: config and addOns are initialised from it, in the order of
    // declaration.
    kxvtest::TempDir root;
    HostApp::Config config = HostApp::LayOutApplication(root.Path());
    std::string addOns = root / "Add-Ons";

    // A test adjusts config, for instance bundlePath, before this call; only the resources folder
    // is set here.
    HostApp::BootResult Boot()
    {
        config.resourcesDir = KXV_RESOURCES_DIR;
        return HostApp::Boot(kxvtest::LinkedEntries(), config);
    }
};

}  // namespace

TEST(Legacy, BundlesAreFoundAtMostThreeFolderLevelsDownAndNeverEntered)
{
    Install app;
    MakeAddOn(app.addOns + "/Terrivo.bundle", "com.kestrix.terrivo", "2.4.1");
    // Contents/Plugins is within the allowed depth, so only the rule that a bundle is never
    // entered keeps Corvane from being found.
    MakeAddOn(app.addOns + "/Terrivo.bundle/Contents/Plugins/Corvane.bundle", "com.kestrix.corvane", "1.0");
    // KESTRIX, Tools and Older make three folders, the deepest level still searched; a/b/c/d below
    // makes four, so Lumeno is missed.
    MakeAddOn(app.addOns + "/KESTRIX/Tools/Older/Pavox.bundle", "com.kestrix.pavox", "3.0");
    MakeAddOn(app.addOns + "/a/b/c/d/Lumeno.bundle", "com.graphisoft.lumeno", "1.1");
    MakeAddOn(app.addOns + "/Other.bundle", "com.example.other", "9");
    app.Boot();

    const Core::LegacyInfo& trv = Core::Legacy(Core::LegacyTool::Terrivo);
    EXPECT_TRUE(trv.found);
    EXPECT_EQ(trv.path, app.addOns + "/Terrivo.bundle");
    EXPECT_EQ(trv.version, "2.4.1");
    EXPECT_EQ(trv.via, "Add-Ons folder");
    EXPECT_TRUE(trv.writable);
    EXPECT_TRUE(Core::Legacy(Core::LegacyTool::Pavox).found);
    EXPECT_FALSE(Core::Legacy(Core::LegacyTool::Lumeno).found);
    EXPECT_FALSE(Core::Legacy(Core::LegacyTool::Corvane).found);

    const std::string summary = LineStartingWith("Legacy scan: ");
    // rfind from position 0 tests for a prefix. The scan's duration differs each time, so the line
    // is checked only up to "took " and at its closing " ms".
    EXPECT_EQ(summary.rfind("Legacy scan: Add-Ons " + app.addOns +
                                "; Add-On Manager domain '', include 0, disable 0; took ",
                            0),
              0u)
        << summary;
    EXPECT_EQ(summary.substr(summary.size() - 3), " ms");
    // Found on disk, yet not loaded: no module was registered for Terrivo, and the bundle alone
    // does not change the test's result.
    EXPECT_TRUE(HasLine("Legacy Trv: found 2.4.1 via Add-Ons folder at " + app.addOns +
                        "/Terrivo.bundle; Test at start: not loaded (-2130312815)"));
    EXPECT_TRUE(HasLine("Legacy Lmn: not found; Test at start: not loaded (-2130312815)"));
}

TEST(Legacy, AVersionFromTheBundleIsQuotedInTheLog)
{
    Install app;
    MakeAddOn(app.addOns + "/Terrivo.bundle", "com.kestrix.terrivo", "2." + std::string(300, '4'));
    app.Boot();
    // The version is 302 bytes long and is cut at 200: "2." and 198 fours, then the ellipsis.
    EXPECT_TRUE(HasLine("Legacy Trv: found 2." + std::string(198, '4') + "\xE2\x80\xA6 via Add-Ons folder at " +
                        app.addOns + "/Terrivo.bundle; Test at start: not loaded (-2130312815)"));
}

TEST(Legacy, OwnFolderAndIncludeListAreScannedAfterTheAddOnsFolder)
{
    Install app;
    kxvtest::TempDir elsewhere;
    // The suite's own folder is the one that holds its bundle, so Corvane.bundle is picked up as a
    // neighbour in Suite.
    app.config.bundlePath = elsewhere / "Suite/KESTRIX-Vantor.bundle";
    MakeAddOn(elsewhere / "Suite/Corvane.bundle", "com.kestrix.corvane", "5.0");
    MakeAddOn(app.addOns + "/Terrivo.bundle", "com.kestrix.terrivo", "2.0");
    // A newer version than the copy in Add-Ons, to show that the first place searched wins and not
    // the highest version.
    MakeAddOn(elsewhere / "Extra/Terrivo.bundle", "com.kestrix.terrivo", "2.9");
    MakeAddOn(elsewhere / "Extra/deep/Pavox.bundle", "com.kestrix.pavox", "3.1");
    MakeAddOn(elsewhere / "Single Ones/Lumeno.bundle", "com.graphisoft.lumeno", "1.2");
    // An entry may name a folder to search, like Extra, or a bundle itself, like Lumeno.bundle.
    // The folder that does not exist must not stop the scan.
    ASSERT_TRUE(HostCF::WriteAddOnManagerPreferences(kDomain,
                                                     {"file://" + elsewhere.Path() + "/Extra/",
                                                      "file://" + elsewhere.Path() + "/Single%20Ones/Lumeno.bundle/",
                                                      "no scheme here", "file://" + elsewhere.Path() + "/missing/"},
                                                     {}, true));
    app.Boot();

    EXPECT_EQ(Core::AddOnManagerDomain(), kDomain);
    // Extra, Lumeno.bundle and missing make three: an entry counts whether or not anything stands
    // at its path.
    EXPECT_EQ(Core::IncludeCount(), 3);  // the value without "://" is skipped
    EXPECT_EQ(Core::Legacy(Core::LegacyTool::Corvane).via, "KESTRIX Vantor's folder");
    EXPECT_EQ(Core::Legacy(Core::LegacyTool::Terrivo).version, "2.0");  // the Add-Ons copy came first
    EXPECT_EQ(Core::Legacy(Core::LegacyTool::Pavox).via, "Include list");
    // The reported path has "%20" turned into a space and the closing slash of the entry removed.
    EXPECT_EQ(Core::Legacy(Core::LegacyTool::Lumeno).path, elsewhere / "Single Ones/Lumeno.bundle");
    EXPECT_EQ(Core::Legacy(Core::LegacyTool::Lumeno).via, "Include list");
}

TEST(Legacy, EscapesThatAreNotTwoHexDigitsStayAsTheyStand)
{
    Install app;
    kxvtest::TempDir elsewhere;
    // Read as a NUL, "%zz" or "%00" would cut the path to "Odd" and scan that folder.
    MakeAddOn(elsewhere / "Odd%zzName/Pavox.bundle", "com.kestrix.pavox", "3.1");
    // "%00" does consist of two hex digits, but it would decode to a NUL, so it is kept as text as
    // well.
    MakeAddOn(elsewhere / "Odd%00/Lumeno.bundle", "com.graphisoft.lumeno", "1.2");
    // The decoy: it turns up only if one of the two paths above is cut to "Odd".
    MakeAddOn(elsewhere / "Odd/Terrivo.bundle", "com.kestrix.terrivo", "2.9");
    ASSERT_TRUE(HostCF::WriteAddOnManagerPreferences(kDomain,
                                                     {"file://" + elsewhere.Path() + "/Odd%zzName/",
                                                      "file://" + elsewhere.Path() + "/Odd%00/"},
                                                     {}, false));
    app.Boot();
    EXPECT_EQ(Core::Legacy(Core::LegacyTool::Pavox).path, elsewhere / "Odd%zzName/Pavox.bundle");
    EXPECT_EQ(Core::Legacy(Core::LegacyTool::Lumeno).path, elsewhere / "Odd%00/Lumeno.bundle");
    EXPECT_FALSE(Core::Legacy(Core::LegacyTool::Terrivo).found);
}

TEST(Legacy, DisableEntriesNameTheBundleOrAFolderHoldingIt)
{
    Install app;
    MakeAddOn(app.addOns + "/Terrivo.bundle", "com.kestrix.terrivo", "2.0");
    MakeAddOn(app.addOns + "/Maker/Pavox.bundle", "com.kestrix.pavox", "3.0");
    MakeAddOn(app.addOns + "/Tools2/Lumeno.bundle", "com.graphisoft.lumeno", "1.0");
    // Four forms of entry: the bundle with a closing slash, a folder above the bundle, a folder
    // whose name merely begins another's, and a path where nothing exists.
    ASSERT_TRUE(
        HostCF::WriteAddOnManagerPreferences(kDomain, {},
                                             {"file://" + app.addOns + "/Terrivo.bundle/",
                                              "file://" + app.addOns + "/Maker", "file://" + app.addOns + "/Tools",
                                              "file:///nowhere/Corvane.bundle"},
                                             false));
    app.Boot();

    // All four entries count, including the two that switch off nothing.
    EXPECT_EQ(Core::DisableCount(), 4);
    EXPECT_TRUE(Core::Legacy(Core::LegacyTool::Terrivo).disabledAtStart);
    EXPECT_TRUE(Core::Legacy(Core::LegacyTool::Pavox).disabledAtStart);
    // Right after the start both flags agree; they can part only at a retest.
    EXPECT_TRUE(Core::Legacy(Core::LegacyTool::Pavox).disabledNow);
    EXPECT_FALSE(Core::Legacy(Core::LegacyTool::Lumeno).disabledAtStart);   // "Tools" is only a prefix of "Tools2"
    EXPECT_FALSE(Core::Legacy(Core::LegacyTool::Corvane).disabledAtStart);  // not found
    EXPECT_TRUE(HasLine("Legacy Pvx: found 3.0 via Add-Ons folder at " + app.addOns +
                        "/Maker/Pavox.bundle, DISABLED in the Add-On Manager; Test at start: not loaded "
                        "(-2130312815)"));
    EXPECT_TRUE(HasLine("Legacy Rvn: not found; Test at start: not loaded (-2130312815)"));
}

// APFS takes another case or Unicode form of a name for the same file, as
// the system does a link: an entry is judged by the file it names.
TEST(Legacy, DisableEntriesNameTheFileNotItsSpelling)
{
    Install app;
    kxvtest::TempDir other;
    // The same word in two byte forms: C3 84 is the single character "Ä", while "A" followed by CC
    // 88 is the letter with a combining diaeresis. A comparison of bytes would call them different
    // folders.
    const std::string composed = "\xC3\x84rzte";     // NFC
    const std::string decomposed = "A\xCC\x88rzte";  // NFD, as the Finder writes it
    MakeAddOn(app.addOns + "/" + composed + "/Pavox.bundle", "com.kestrix.pavox", "3.0");
    MakeAddOn(app.addOns + "/Terrivo.bundle", "com.kestrix.terrivo", "2.0");
    MakeAddOn(app.addOns + "/Tools2/Lumeno.bundle", "com.graphisoft.lumeno", "1.0");
    // Has to exist so that the Sibling link leads to a real folder. Resolved, it is ".../Tools",
    // which is a textual prefix of ".../Tools2/Lumeno.bundle" but does not hold it.
    std::filesystem::create_directories(app.addOns + "/Tools");
    // The second spellings stand where APFS would fold them, outside the scan.
    std::filesystem::create_directory_symlink(app.addOns + "/" + composed, other / decomposed);
    // Here only a parent folder is spelt differently; the entry below goes through this link to
    // Terrivo.bundle.
    std::filesystem::create_directory_symlink(app.addOns, other / "ADD-ONS");
    std::filesystem::create_directory_symlink(app.addOns + "/Tools", other / "Sibling");
    ASSERT_TRUE(
        HostCF::WriteAddOnManagerPreferences(kDomain, {},
                                             {"file://" + (other / decomposed),
                                              "file://" + (other / "ADD-ONS/Terrivo.bundle"),
                                              "file://" + (other / "Sibling"), "file:///nowhere/Corvane.bundle"},
                                             false));
    app.Boot();

    // Resolving the entries must not alter the record: the path keeps the spelling under which the
    // scan met the bundle.
    EXPECT_EQ(Core::Legacy(Core::LegacyTool::Pavox).path, app.addOns + "/" + composed + "/Pavox.bundle");
    EXPECT_TRUE(Core::Legacy(Core::LegacyTool::Pavox).disabledAtStart);
    EXPECT_TRUE(Core::Legacy(Core::LegacyTool::Terrivo).disabledAtStart);
    EXPECT_FALSE(Core::Legacy(Core::LegacyTool::Lumeno).disabledAtStart);  // a link to a sibling folder
    EXPECT_FALSE(Core::Legacy(Core::LegacyTool::Corvane).disabledAtStart);
}

TEST(Legacy, DomainPrefersAVariantAndNeedsHome)
{
    kxvtest::ScopedHome home;
    // Version 30.0.0 with a "v" suffix wins over both R names, and 29.0.0 v9 is passed over
    // despite its higher suffix.
    for (const char* name : {"com.graphisoft.AC-ARM 30.0.0 R1", "com.graphisoft.AC-ARM 30.0.0 v7",
                             "com.graphisoft.AC-ARM 29.0.0 v9", "com.graphisoft.AC-ARM 30.0.0 R2"})
        ASSERT_TRUE(HostCF::WriteAddOnManagerPreferences(name, {}, {"file:///x"}, false));
    // Would beat v7 if the file's extension were not looked at.
    kxvtest::WriteFile(home.Path() + "/Library/Preferences/com.graphisoft.AC-ARM 30.0.0 v8.txt", "");
    Core::DetectLegacy();
    EXPECT_EQ(Core::AddOnManagerDomain(), "com.graphisoft.AC-ARM 30.0.0 v7");
    EXPECT_EQ(Core::DisableCount(), 1);

    // Without HOME the second detection finds no domain, and it must also clear the name and the
    // count of 1 left by the first.
    unsetenv("HOME");
    Core::DetectLegacy();
    EXPECT_EQ(Core::AddOnManagerDomain(), "");
    EXPECT_EQ(Core::IncludeCount(), 0);
    EXPECT_EQ(Core::DisableCount(), 0);
}

// Only a name that ends in ".plist" is a preferences domain, however much
// of it looks like a variant's.
TEST(Legacy, DomainComesOnlyFromAPlist)
{
    kxvtest::ScopedHome home;
    ASSERT_TRUE(HostCF::WriteAddOnManagerPreferences("com.graphisoft.AC-ARM 30.0.0 R1", {}, {"file:///x"}, false));
    // Contains ".plist" without ending in it. As a variant, v8 would be preferred to R1, so a
    // loose match would show in the result.
    kxvtest::WriteFile(home.Path() + "/Library/Preferences/com.graphisoft.AC-ARM 30.0.0 v8.plistx", "");
    Core::DetectLegacy();
    EXPECT_EQ(Core::AddOnManagerDomain(), "com.graphisoft.AC-ARM 30.0.0 R1");
}

TEST(Legacy, ProbeResultsAndTheRetestAfterSwitchingOff)
{
    Install app;
    MakeAddOn(app.addOns + "/Terrivo.bundle", "com.kestrix.terrivo", "2.0");
    ASSERT_TRUE(HostCF::WriteAddOnManagerPreferences(kDomain, {}, {}, false));
    // Three answers are set up: the expected type with 1 gives 0, another type gives -2130312813,
    // and the expected type with 2 gives -2130312812, logged as "version".
    HostApp::AddForeignModule(Maker(Core::LegacyTool::Terrivo), GSTypeFromChars("KxVt"), 1);
    HostApp::AddForeignModule(Maker(Core::LegacyTool::Lumeno), GSTypeFromChars("Othr"), 1);
    HostApp::AddForeignModule(Maker(Core::LegacyTool::Pavox), GSTypeFromChars("KxVt"), 2);
    // The subject, developer ID and local ID joined by a slash, limits the failure to Corvane's
    // test. The local ID can be read before the start, as Maker() does too.
    HostApp::FailCall("ACAPI_AddOnAddOnCommunication_Test", APIERR_GENERAL,
                      {.subject = "1263818834/" + std::to_string(Core::Legacy(Core::LegacyTool::Corvane).mdidLocalId)});
    app.Boot();

    EXPECT_EQ(Core::Legacy(Core::LegacyTool::Corvane).testAtStart, APIERR_GENERAL);
    // A code with no wording of its own is logged as an error with its number.
    EXPECT_TRUE(HasLine("Legacy Rvn: not found; Test at start: error -2130313215 (-2130313215)"));
    EXPECT_TRUE(HasLine("Legacy Trv: found 2.0 via Add-Ons folder at " + app.addOns +
                        "/Terrivo.bundle; Test at start: loaded (has the probe command?) (0)"));
    // No Lumeno bundle was made, but its module answers, so it is reported as loaded and not
    // found.
    EXPECT_TRUE(HasLine("Legacy Lmn: not found; Test at start: loaded (-2130312813)"));
    EXPECT_TRUE(HasLine("Legacy Pvx: not found; Test at start: loaded (version) (-2130312812)"));

    // The user switches Terrivo off; only the synchronised re-read sees it.
    ASSERT_TRUE(HostCF::WriteAddOnManagerPreferences(kDomain, {}, {"file://" + app.addOns}, true));
    // Called twice to tell the two kinds of line apart: the change in the Add-On Manager is logged
    // once, each test result every time.
    Core::RetestLegacy();
    Core::RetestLegacy();
    const Core::LegacyInfo& trv = Core::Legacy(Core::LegacyTool::Terrivo);
    // The state at the start is kept beside the current one, which is how the log can say "at
    // start: on".
    EXPECT_FALSE(trv.disabledAtStart);
    EXPECT_TRUE(trv.disabledNow);
    EXPECT_TRUE(trv.retested);
    // Still the count from the start: the retest reads the new list for disabledNow but leaves
    // this number alone.
    EXPECT_EQ(Core::DisableCount(), 0);
    const auto lines = EventLogLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "[AC30] Legacy Trv: the Add-On Manager now has it switched off (at start: on); applies "
                         "after a restart"),
              1);
    // The failure set up for Corvane showed at the start only; both retests get the ordinary "not
    // loaded" code.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[AC30] Legacy Rvn: Test later: not loaded (-2130312815)"), 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "[AC30] Legacy Trv: Test later: loaded (has the probe command?) (0)"),
              2);
    HostApp::Unload();
}

TEST(Legacy, WritableNeedsTheBundleAndItsFolder)
{
    // Root passes every access check: the scan runs in a child that gave up its privileges.
    Install app;
    MakeAddOn(app.addOns + "/Locked/Terrivo.bundle", "com.kestrix.terrivo", "2.0");
    // This bundle is not handed to user 65534 below, though its folder is: the opposite case to
    // Terrivo. Only Lumeno gets both.
    MakeAddOn(app.addOns + "/Pavox.bundle", "com.kestrix.pavox", "3.0");
    MakeAddOn(app.addOns + "/Lumeno.bundle", "com.graphisoft.lumeno", "1.0");
    // There is no Boot() here, so the application's place has to be set by hand for DetectLegacy()
    // to find the Add-Ons folder.
    HostCF::SetMainBundlePath(app.root / "Archicad 30.app");
    // Terrivo's bundle is the user's own but its folder is not: it cannot be moved.
    for (const std::string& folder :
         {app.root.Path(), app.addOns, app.addOns + "/Lumeno.bundle", app.addOns + "/Locked/Terrivo.bundle"})
        chown(folder.c_str(), 65534, 65534);
    chmod(app.root.Path().c_str(), 0755);
    // No write permission for anyone, but reading and entering stay possible, so the scan can
    // still reach Terrivo.
    chmod((app.addOns + "/Locked").c_str(), 0555);
    // The statement runs in a child process, so the dropped privileges do not reach later tests.
    // The group goes first, because after setuid the process may no longer change it. The exit
    // code packs the results into bits: 4 | 8 = 12 means Lumeno is writable, Terrivo and Pavox are
    // not, and Pavox was found, so its missing bit 2 is not due to an empty scan.
    EXPECT_EXIT(
        {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                std::_Exit(9);
            Core::DetectLegacy();
            const int code = (Core::Legacy(Core::LegacyTool::Terrivo).writable ? 1 : 0) |
                             (Core::Legacy(Core::LegacyTool::Pavox).writable ? 2 : 0) |
                             (Core::Legacy(Core::LegacyTool::Lumeno).writable ? 4 : 0) |
                             (Core::Legacy(Core::LegacyTool::Pavox).found ? 8 : 0);
            std::_Exit(code);
        },
        testing::ExitedWithCode(4 | 8), "");
}

TEST(Legacy, PreferencesAreCachedUntilSynchronised)
{
    ASSERT_TRUE(HostCF::WriteAddOnManagerPreferences(kDomain, {"file:///a"}, {}, false));
    CFStringRef domain = CFStringCreateWithCString(nullptr, kDomain.c_str(), kCFStringEncodingUTF8);
    CFStringRef key = CFStringCreateWithCString(nullptr, "Add-On Manager", kCFStringEncodingUTF8);
    // A Copy function hands over a reference, released at once here. CFRelease does not accept
    // null, so the key has to be present.
    CFRelease(CFPreferencesCopyAppValue(key, domain));
    CFRelease(CFPreferencesCopyAppValue(key, domain));
    // Two lookups but one read of the file: the second was answered from the cache.
    EXPECT_EQ(HostCF::PreferenceFileReads(kDomain), 1);
    // Drops the cached values, so the next lookup reads the file again and the count goes to 2.
    CFPreferencesAppSynchronize(domain);
    CFTypeRef value = CFPreferencesCopyAppValue(key, domain);
    EXPECT_EQ(HostCF::PreferenceFileReads(kDomain), 2);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(CFGetTypeID(value), CFDictionaryGetTypeID());
    CFRelease(value);
    // Both strings came from Create calls and are owned here; they are released only after the
    // last lookup that uses them.
    CFRelease(key);
    CFRelease(domain);
}
