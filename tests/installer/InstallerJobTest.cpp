// The installer's job for real: a signed release made and served here, the
// zip fetched with curl or taken from the cache, unpacked with the ditto
// stand-in, copied into a temporary Applications layout, the folders only an
// administrator may write handed to the osascript stand-in, and every
// installed file proved.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include "ReleasePublisher.h"
#include "UpdaterFixture.h"
#include "app/Host.h"
#include "core/FileHash.h"
#include "core/Installer.h"
#include "core/InstallerJob.h"
#include "core/Settings.h"
#include "core/TreeListing.h"
#include "core/UpdateCheck.h"
#include "core/UpdateKeys.h"
#include "core/Worker.h"
#include "macos/LinuxXAttr.h"
#include "seams/ApplicationsFolder.h"
#include "seams/ProgramPaths.h"
#include "seams/Spawn.h"
#include "seams/TestKeys.h"
#include "support/LinkedAddOn.h"
#include "support/OtherUser.h"

using namespace kxvtest;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace Installer = Core::Installer;

namespace {

const std::string kVersion = "1.3.0.0";
const std::string kZipName = "KESTRIX-Vantor-1.3.0.0-macOS.zip";
// A group of the user's besides its own, which no account database lists.
constexpr gid_t kOtherGroup = 4244;

// A group of the account database that lists the test's user, which the
// user's processes do not carry: a login from before the user joined it.
// Made and removed as root; Made() is false when the database cannot change.
class ListedGroup {
public:
    ListedGroup() : name_("kxvtest" + std::to_string(getpid()))
    {
        const passwd* user = getpwuid(kUnprivileged);
        if (user == nullptr || Seams::SpawnAndWait({"/usr/sbin/groupadd", "-U", user->pw_name, name_},
                                                   {.workingFolder = {}, .quiet = true, .unsetVariables = {}}) != 0)
            return;
        made_ = true;
        const group* listed = getgrnam(name_.c_str());
        id_ = listed != nullptr ? listed->gr_gid : 0;
    }
    ~ListedGroup()
    {
        if (made_)
            Seams::SpawnAndWait({"/usr/sbin/groupdel", name_},
                                {.workingFolder = {}, .quiet = true, .unsetVariables = {}});
    }
    ListedGroup(const ListedGroup&) = delete;
    ListedGroup& operator=(const ListedGroup&) = delete;
    bool Made() const { return made_ && id_ != 0; }
    gid_t Id() const { return id_; }

private:
    std::string name_;
    bool made_ = false;
    gid_t id_ = 0;
};

constexpr const char* kAccessList = "system.posix_acl_access";

// Gives `path` an access control list that lets `user` write (Linux's POSIX
// form, which the stand-ins take for a Mac's); false when it could not.
bool AllowWriting(const std::string& path, uid_t user)
{
    struct Entry {
        uint16_t tag;
        uint16_t perm;
        uint32_t id;
    };
    constexpr uint32_t kVersion2 = 2;
    constexpr uint32_t kAnyone = 0xffffffff;
    // The owner, the user, the owning group, the mask and the others.
    const Entry entries[] = {{0x01, 7, kAnyone},
                             {0x02, 7, user},
                             {0x04, 5, kAnyone},
                             {0x10, 7, kAnyone},
                             {0x20, 5, kAnyone}};
    std::string value(reinterpret_cast<const char*>(&kVersion2), sizeof kVersion2);
    value.append(reinterpret_cast<const char*>(entries), sizeof entries);
    return setxattr(path.c_str(), kAccessList, value.data(), value.size(), 0) == 0;
}

// Gives the folder `path` a default access control list of the entries that
// stand for the mode alone (owner, group, others): Linux's form of a Mac's
// list whose entries were all removed. False when it could not.
bool ListWithoutEntries(const std::string& path)
{
    const uint32_t header = 2;
    const uint32_t anyone = 0xffffffff;
    std::string value(reinterpret_cast<const char*>(&header), sizeof header);
    for (const auto& [tag, perm] : {std::pair<uint16_t, uint16_t>{0x01, 7}, {0x04, 5}, {0x20, 5}}) {
        value.append(reinterpret_cast<const char*>(&tag), sizeof tag);
        value.append(reinterpret_cast<const char*>(&perm), sizeof perm);
        value.append(reinterpret_cast<const char*>(&anyone), sizeof anyone);
    }
    return setxattr(path.c_str(), "system.posix_acl_default", value.data(), value.size(), 0) == 0;
}

// Runs `body` with root's rights, from a test acting as an ordinary user.
template <typename F> void AsRoot(F body)
{
    ASSERT_EQ(setresuid(-1, 0, -1), 0);
    body();
    ASSERT_EQ(setresuid(-1, kUnprivileged, -1), 0);
}

class InstallerJobTest : public testing::Test {
protected:
    void SetUp() override
    {
        HostApp::Boot({}, LinkedConfig());
        Core::Worker::RegisterInterface();
        Core::Worker::Install();
        chmod(apps_.Path().c_str(), 0755);
        Seams::SetApplicationsFolder(apps_.Path());
        Seams::SetTestKeys(Core::UpdateKeys::kTestTable, {{"r1", key_.PublicBase64()}});
        ASSERT_TRUE(WriteFile(Core::Settings::VantorFolder() + "/servers.json",
                              "{\"downloadServer\": \"http://127.0.0.1:" + std::to_string(server_.Port()) + "\"}"));
        unsetenv("KXV_OSASCRIPT_PASSWORD");
        setenv("KXV_OSASCRIPT_RECORD", (records_ / "osascript.txt").c_str(), 1);
        // Root's program reads ls's marks as a Mac's ls prints them.
        const char* path = std::getenv("PATH");
        path_ = path != nullptr ? path : "/usr/bin:/bin";
        setenv("PATH", (std::string(KXV_SOURCE_DIR) + "/tests/support/macos-ls:" + path_).c_str(), 1);
    }

    void TearDown() override
    {
        Seams::SetSpawnHook({});
        setresuid(0, 0, 0);
        setresgid(0, 0, 0);
        setgroups(0, nullptr);
        Installer::SetOnChange({});
        Core::Worker::WaitAtQuit();
        Seams::SetApplicationsFolder("");
        unsetenv("KXV_OSASCRIPT_RECORD");
        setenv("PATH", path_.c_str(), 1);
    }

    // A release with a build for each Archicad version, its host version as
    // given, and one for the running Archicad 30; `more` adds to each bundle.
    Release Make(std::vector<std::pair<int, std::string>> products,
                 const std::function<void(const std::string& bundle)>& more = {})
    {
        products.emplace_back(30, "30");
        std::vector<std::pair<int, std::string>> bundles;
        for (const auto& [archicad, product] : products) {
            SuiteBundle bundle;
            bundle.product = product;
            const std::string path = sources_ / ("for " + std::to_string(archicad) + "/KESTRIX-Vantor.bundle");
            MakeSuite(path, bundle);
            WriteAt(path + "/Contents/Resources/strings.txt", "Archicad " + product);
            WriteAt(path + "/Contents/Resources/Lisez-moi d'abord 100% \xC3\xA9t\xC3\xA9 $HOME.txt", product);
            fs::create_directories(path + "/Contents/Resources/empty");
            fs::create_directory_symlink("Resources", path + "/Contents/Shared");
            if (more)
                more(path);
            bundles.emplace_back(archicad, path);
        }
        return Package(bundles, kVersion);
    }

    // Publishes the release and lets the update check take its signed answer.
    void Serve(const Release& release)
    {
        Publish(server_, release, 2, key_);
        Core::UpdateCheck::CheckNow("Refresh");
        ASSERT_TRUE(HostApp::WaitForEventLoopRequests(1, 30s));
        HostApp::TurnEventLoop();
        ASSERT_TRUE(Core::UpdateCheck::Current().isSigned);
    }

    // An Archicad folder; its Add-Ons folder is the user's, or else root's alone.
    std::string Archicad(const std::string& relative, bool usersOwn)
    {
        const std::string folder = apps_ / relative;
        const std::string name = relative.substr(relative.find_last_of('/') + 1);
        fs::create_directories(folder + "/Add-Ons");
        fs::create_directories(folder + "/" + name + ".app/Contents");
        for (fs::path p = folder; p != fs::path(apps_.Path()); p = p.parent_path())
            chmod(p.c_str(), 0755);
        if (usersOwn)
            chown((folder + "/Add-Ons").c_str(), kUnprivileged, kUnprivileged);
        return folder + "/Add-Ons";
    }

    // From here on the test is an ordinary user whose HOME is its own.
    void BecomeUser()
    {
        GiveAway(std::getenv("HOME"));
        GiveAway(records_.Path());
        ASSERT_EQ(setgroups(1, &kOtherGroup), 0);
        ASSERT_EQ(setresgid(kUnprivileged, kUnprivileged, 0), 0);
        ASSERT_EQ(setresuid(kUnprivileged, kUnprivileged, 0), 0);
        for (const Seams::Program program : {Seams::Program::Ditto, Seams::Program::Osascript})
            ASSERT_EQ(Unreachable(Seams::ProgramPath(program), X_OK), "");
        for (const std::string& folder : {std::string(std::getenv("HOME")), records_.Path()})
            ASSERT_EQ(Unreachable(folder, W_OK | X_OK), "");
        ASSERT_EQ(Unreachable(apps_.Path(), X_OK), "");
    }

    // An administrator at hand: the password dialog's copy may act as root.
    // `atPrompt` acts for the user while the dialog is open and may change
    // the arguments the dialog's copy runs with; `atStart` acts for the user
    // as the job starts any other program.
    static void AdministratorAtHand(std::function<void(std::vector<std::string>& argv)> atPrompt = {},
                                    std::function<void(const std::vector<std::string>& argv)> atStart = {})
    {
        Seams::SetSpawnHook([atPrompt, atStart](const std::vector<std::string>& given, bool) -> std::optional<int> {
            thread_local bool inside = false;
            if (!inside && atStart && given[0] != Seams::ProgramPath(Seams::Program::Osascript))
                atStart(given);
            if (inside || given[0] != Seams::ProgramPath(Seams::Program::Osascript))
                return std::nullopt;
            std::vector<std::string> argv = given;
            if (atPrompt)
                atPrompt(argv);
            inside = true;
            setresuid(-1, 0, -1);
            const int status = Seams::SpawnAndWait(argv);
            setresuid(-1, kUnprivileged, -1);
            inside = false;
            return status;
        });
    }

    // What the user's program does at the prompt: Add-Ons moved aside, the
    // folder (or link) beside it, named ".swap", put in its place.
    static void SwapAddOns(const std::string& addOns)
    {
        fs::rename(addOns, addOns + ".root");
        fs::rename(addOns + ".swap", addOns);
    }
    // Root's Add-Ons folder back in its place, as root.
    static void PutBackAddOns(const std::string& addOns)
    {
        if (fs::exists(addOns + ".root")) {
            fs::remove_all(addOns);
            fs::rename(addOns + ".root", addOns);
        }
    }

    // InstallAll with a fresh answer: the job runs and its done function is delivered.
    static const Installer::Status& Install()
    {
        Installer::Scan();
        Installer::InstallAll();
        EXPECT_EQ(Installer::Current().state, Installer::kBusy);
        if (Installer::Current().state == Installer::kBusy) {
            EXPECT_TRUE(HostApp::WaitForEventLoopRequests(1, 60s));
            HostApp::TurnEventLoop();
        }
        return Installer::Current();
    }

    // The job ends refusing Archicad 29's Add-Ons folder as one the user may
    // change, and nothing is in the folder now at its place.
    static void ExpectRefusedAsChangeable(const std::string& addOns)
    {
        const Installer::Status& status = Install();
        EXPECT_EQ(status.state, Installer::kFailed);
        EXPECT_EQ(status.message, "the Add-Ons folder of Archicad 29 can be changed without an administrator");
        EXPECT_TRUE(fs::is_empty(addOns));
    }

    static std::vector<std::string> Lines() { return EventLogTexts("Installer: "); }
    // The job's last log line, its outcome.
    static std::string Outcome()
    {
        const std::vector<std::string> lines = EventLogTexts("Installer: 1.3.0.0 ");
        return lines.empty() ? std::string() : lines.back();
    }
    std::string Recorded() const { return ReadFile(records_ / "osascript.txt"); }
    static std::string Cache() { return Core::Settings::VantorFolder() + "/Updates/cache"; }

    // The release's build for that Archicad, as its zip holds it.
    static std::vector<Core::TreeEntry> ReleaseTree(const Release& release, int archicad)
    {
        TempDir unpacked;
        WriteFile(unpacked / "r.zip", release.zip);
        std::vector<Core::TreeEntry> tree;
        EXPECT_EQ(Seams::SpawnAndWait({"/usr/bin/unzip", "-qq", unpacked / "r.zip", "-d", unpacked.Path()}), 0);
        for (const Release::Build& b : release.builds) {
            if (b.archicad == archicad) {
                EXPECT_TRUE(Core::DigestTree(unpacked / b.bundlePath, tree));
            }
        }
        EXPECT_FALSE(tree.empty());
        return tree;
    }

    // The installed copy holds exactly the release's build for that Archicad.
    static void ExpectInstalled(const Release& release, int archicad, const std::string& addOns)
    {
        std::vector<Core::TreeEntry> got;
        ASSERT_TRUE(Core::DigestTree(addOns + "/KESTRIX-Vantor.bundle", got));
        EXPECT_EQ(got, ReleaseTree(release, archicad)) << archicad;
    }

    ReachablePrograms programs_;
    TempDir apps_;
    TempDir sources_;
    TempDir records_;
    // For a folder of root's alone: the fixture removes it as root, after TearDown.
    TempDir rootsOwn_;
    HttpTestServer server_;
    SigningKey key_;
    // Made by a test that needs it; removed after TearDown, as root.
    std::optional<ListedGroup> listed_;
    std::string path_;  // PATH before the test
};

}  // namespace

TEST_F(InstallerJobTest, CopiesWhereTheUserMayWriteAndAsksOnceForTheRest)
{
    const Release release = Make({{27, "27"}, {28, "28"}, {29, "29"}});
    Serve(release);
    const std::string a27 = Archicad("Archicad 27", true);
    const std::string a28 = Archicad("Archicad 28", true);
    const std::string a29 = Archicad("Kestrix's Apps/Archicad 29", false);  // a quote in the path
    Installer::Scan();
    ASSERT_NO_FATAL_FAILURE(BecomeUser());
    AdministratorAtHand();
    int changes = 0;
    Installer::SetOnChange([&changes] { ++changes; });

    const Installer::Status& status = Install();
    EXPECT_EQ(status.state, Installer::kDone);
    EXPECT_EQ(status.label, kVersion);
    EXPECT_EQ(status.versions, (std::vector<int>{27, 28, 29}));
    EXPECT_EQ(status.message, "");
    EXPECT_EQ(changes, 2);
    for (const auto& [archicad, addOns] : {std::pair{27, a27}, {28, a28}, {29, a29}})
        ExpectInstalled(release, archicad, addOns);
    struct stat st { };
    ASSERT_EQ(stat((a28 + "/KESTRIX-Vantor.bundle").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, static_cast<uid_t>(kUnprivileged));
    ASSERT_EQ(stat((a29 + "/KESTRIX-Vantor.bundle").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);  // copied by the administrator

    const std::string url = server_.Url(std::string(kDownloadFolder) + release.zipPath);
    const std::vector<std::string> expected{"Installer: other Archicads without KESTRIX Vantor: Archicad 27 at " +
                                                apps_.Path() + "/Archicad 27, Archicad 28 at " + apps_.Path() +
                                                "/Archicad 28, Archicad 29 at " + apps_.Path() +
                                                "/Kestrix's Apps/Archicad 29",
                                            "Installer: installing 1.3.0.0 in Archicad 27, 28 and 29 from " + url,
                                            "Installer: downloaded " + kZipName,
                                            "Installer: asks for an administrator for Archicad 29",
                                            "Installer: 1.3.0.0 in Archicad 27, 28 and 29",
                                            "Installer: other Archicads without KESTRIX Vantor: none"};
    EXPECT_EQ(Lines(), expected);
    const std::string source = "KESTRIX-Vantor-1.3.0.0-macOS/Archicad 29/KESTRIX-Vantor.bundle";
    const std::string recorded = Recorded();
    EXPECT_EQ(
        recorded.rfind("prompt: KESTRIX Vantor wants to install itself in Archicad 29.\ncommand: '/bin/sh' '-c' '", 0),
        0u)
        << recorded;
    // The source, its place, the digest of the tree proved before the prompt
    // and the Add-Ons folder's inode.
    const std::string digest = Core::TreeListingDigest(ReleaseTree(release, 29));
    struct stat folder { };
    ASSERT_EQ(stat(a29.c_str(), &folder), 0);
    EXPECT_NE(recorded.find(source + "' '" + apps_.Path() +
                            "/Kestrix'\\''s Apps/Archicad 29/Add-Ons/"
                            "KESTRIX-Vantor.bundle' '" +
                            digest + "' '" + std::to_string(folder.st_ino) + "'\n"),
              std::string::npos)
        << recorded;
    // The zip stays for the next job; the unpacked tree and any partial file do not.
    std::vector<std::string> cache;
    for (const auto& entry : fs::directory_iterator(Cache()))
        cache.push_back(entry.path().filename().string());
    EXPECT_EQ(cache, std::vector<std::string>{kZipName});
    EXPECT_EQ(server_.Requests().back().Header("User-Agent"), "KESTRIX-Vantor/1.2.0.0 (Archicad 30; macOS)");
}

TEST_F(InstallerJobTest, TheAdministratorStepAnsweredCancelledRefusedOrFailing)
{
    Serve(Make({{27, "27"}, {28, "28"}, {29, "29"}}));
    const std::string a28 = Archicad("Archicad 28", true);
    const std::string a29 = Archicad("Archicad 29", false);
    chown(a29.c_str(), 0, kUnprivileged);  // of the user's group, which may not write it
    ASSERT_NO_FATAL_FAILURE(BecomeUser());
    const std::string refusal = "the administrator password was not given (or the copy failed)";
    struct Case {
        const char* password;
        bool administrator;  // at hand: the copy may act as root
        std::vector<int> versions;
    };
    const Case cases[] = {
        {"cancelled", true, {28}},
        {"refused", true, {28}},
        {"given", false, {28}},  // the copy runs as the user and fails
        {"given", true, {28, 29}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.password) + (c.administrator ? "" : " without an administrator"));
        AsRoot([&] {
            fs::remove_all(a28 + "/KESTRIX-Vantor.bundle");
            fs::remove_all(a29 + "/KESTRIX-Vantor.bundle");
        });
        setenv("KXV_OSASCRIPT_PASSWORD", c.password, 1);
        Seams::SetSpawnHook({});
        if (c.administrator)
            AdministratorAtHand();
        const Installer::Status& status = Install();
        EXPECT_EQ(status.state, Installer::kDone);
        EXPECT_EQ(status.versions, c.versions);
        EXPECT_EQ(status.message, c.versions.size() == 2 ? "" : refusal);
        EXPECT_EQ(fs::exists(a29 + "/KESTRIX-Vantor.bundle"), c.versions.size() == 2);
        EXPECT_EQ(Outcome(), c.versions.size() == 2 ? "Installer: 1.3.0.0 in Archicad 28 and 29"
                                                    : "Installer: 1.3.0.0 in Archicad 28; " + refusal);
    }
}

TEST_F(InstallerJobTest, TheAdministratorInstallsExactlyTheProvedTreeOrNothing)
{
    const Release release = Make({{29, "29"}});
    Serve(release);
    const std::string a29 = Archicad("Archicad 29", false);
    ASSERT_NO_FATAL_FAILURE(BecomeUser());
    const std::string refusal = "the administrator password was not given (or the copy failed)";
    struct Case {
        const char* name;
        // Done by the user to the unpacked bundle while the password dialog is open.
        std::function<void(const std::string& bundle)> change;
        bool installed;
    };
    const Case cases[] = {
        {"a file planted", [](const std::string& b) { WriteAt(b + "/Contents/MacOS/evil.dylib", "evil"); }, false},
        {"the executable made a link",
         [this](const std::string& b) {
             const std::string executable = b + "/Contents/MacOS/KESTRIX-Vantor";
             fs::copy_file(executable, records_ / "elsewhere");
             fs::remove(executable);
             fs::create_symlink(records_ / "elsewhere", executable);
         },
         false},
        {"a file removed and its listing line hidden in a link's target",
         [](const std::string& b) {
             const std::string file = b + "/Contents/Resources/strings.txt";
             const std::string line = Core::Sha256File(file) + "  ./Contents/Resources/strings.txt";
             fs::remove(file);
             fs::remove(b + "/Contents/Shared");
             fs::create_directory_symlink("Resources\n" + line, b + "/Contents/Shared");
         },
         false},
        {"a FIFO added", [](const std::string& b) { ASSERT_EQ(mkfifo((b + "/Contents/pipe").c_str(), 0644), 0); },
         false},
        {"everything made writable by all",
         [](const std::string& b) {
             for (const auto& entry : fs::recursive_directory_iterator(b))
                 if (!entry.is_symlink())
                     fs::permissions(entry.path(), fs::perms::all | fs::perms::set_uid);
         },
         true},
        {"an access control list letting the user write on everything",
         [](const std::string& b) {
             ASSERT_TRUE(AllowWriting(b, kUnprivileged));
             for (const auto& entry : fs::recursive_directory_iterator(b))
                 if (!entry.is_symlink()) {
                     ASSERT_TRUE(AllowWriting(entry.path(), kUnprivileged)) << entry.path();
                 }
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AsRoot([&] {
            fs::remove_all(a29 + "/KESTRIX-Vantor.bundle");
            fs::remove_all(records_ / "elsewhere");
        });
        Seams::SetSpawnHook([&](const std::vector<std::string>& argv, bool) -> std::optional<int> {
            thread_local bool inside = false;
            if (inside || argv[0] != Seams::ProgramPath(Seams::Program::Osascript))
                return std::nullopt;
            for (const std::string& arg : argv)
                if (arg.rfind(Cache(), 0) == 0)
                    c.change(arg);
            inside = true;
            setresuid(-1, 0, -1);
            const int status = Seams::SpawnAndWait(argv);
            setresuid(-1, kUnprivileged, -1);
            inside = false;
            return status;
        });
        const Installer::Status& status = Install();
        EXPECT_EQ(status.state, c.installed ? Installer::kDone : Installer::kFailed);
        EXPECT_EQ(status.message, c.installed ? "" : refusal);
        // Nothing of a refused copy stays, not even under another name.
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(a29))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, c.installed ? std::vector<std::string>{"KESTRIX-Vantor.bundle"} : std::vector<std::string>{});
        if (c.installed) {
            ExpectInstalled(release, 29, a29);
            // Root's alone: nobody else can change it after the proof.
            for (const auto& entry : fs::recursive_directory_iterator(a29)) {
                struct stat st { };
                ASSERT_EQ(lstat(entry.path().c_str(), &st), 0);
                EXPECT_EQ(st.st_uid, 0u) << entry.path();
                if (!S_ISLNK(st.st_mode)) {
                    EXPECT_EQ(st.st_mode & (S_IWGRP | S_IWOTH | S_ISUID | S_ISGID), 0u) << entry.path();
                    EXPECT_LT(lgetxattr(entry.path().c_str(), kAccessList, nullptr, 0), 0) << entry.path();
                }
            }
        }
    }
}

// Root's copy loses the access control lists of its own entries only: what
// a link in it leads to keeps its list, and a link that leads nowhere (or to
// a file root may not change) fails nothing, as a Mac's chmod would make it.
TEST_F(InstallerJobTest, RootClearsTheAccessListsOfItsCopyAloneNeverWhatALinkLeadsTo)
{
    // The release itself holds a link that leads nowhere on this computer.
    const Release release = Make({{29, "29"}}, [](const std::string& bundle) {
        fs::create_symlink("/Library/Frameworks/KXVOptional.framework", bundle + "/Contents/Optional");
    });
    Serve(release);
    const std::string a29 = Archicad("Archicad 29", false);
    // A folder and a file of root's whose lists let another user write.
    const TempDir& roots = rootsOwn_;
    chmod(roots.Path().c_str(), 0755);
    WriteAt(roots / "listed.txt", "root's");
    ASSERT_TRUE(AllowWriting(roots.Path(), kUnprivileged + 1));
    ASSERT_TRUE(AllowWriting(roots / "listed.txt", kUnprivileged + 1));
    ASSERT_NO_FATAL_FAILURE(BecomeUser());
    const std::string refusal = "the administrator password was not given (or the copy failed)";
    struct Case {
        const char* name;
        // Links the user plants in the unpacked bundle while the password dialog is open.
        std::vector<std::pair<std::string, std::string>> planted;
        bool installed;
    };
    const Case cases[] = {
        {"nothing planted", {}, true},
        {"links to a folder and a file of root's",
         {{"Contents/Resources/x", roots.Path()}, {"Contents/y", roots / "listed.txt"}},
         false},
        {"a link that leads nowhere", {{"Contents/Resources/gone", roots / "gone"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AsRoot([&] { fs::remove_all(a29 + "/KESTRIX-Vantor.bundle"); });
        AdministratorAtHand([&c](std::vector<std::string>& argv) {
            for (const std::string& arg : argv)
                if (arg.rfind(Cache(), 0) == 0)
                    for (const auto& [name, target] : c.planted)
                        fs::create_symlink(target, arg + "/" + name);
        });
        const Installer::Status& status = Install();
        EXPECT_EQ(status.state, c.installed ? Installer::kDone : Installer::kFailed);
        EXPECT_EQ(status.message, c.installed ? "" : refusal);
        if (c.installed) {
            ExpectInstalled(release, 29, a29);
            EXPECT_TRUE(fs::is_symlink(a29 + "/KESTRIX-Vantor.bundle/Contents/Optional"));
        } else {
            EXPECT_TRUE(fs::is_empty(a29));
        }
        for (const std::string& listed : {roots.Path(), roots / "listed.txt"})
            EXPECT_GT(lgetxattr(listed.c_str(), kAccessList, nullptr, 0), 0) << listed;
    }
}

// The bundle's name in root's Add-Ons folder is taken while the password
// dialog is open (another Archicad's installer, an administrator): root's copy
// goes neither into nor through what holds the name.
TEST_F(InstallerJobTest, RootsCopyTakesNoNameTakenAtThePrompt)
{
    const Release release = Make({{29, "29"}});
    Serve(release);
    const std::string a29 = Archicad("Archicad 29", false);
    const TempDir& roots = rootsOwn_;
    chmod(roots.Path().c_str(), 0755);
    ASSERT_NO_FATAL_FAILURE(BecomeUser());
    const std::string bundle = a29 + "/KESTRIX-Vantor.bundle";
    struct Case {
        const char* name;
        std::function<void(const std::string& unpacked)> take;  // as root
        const char* message;
    };
    const Case cases[] = {
        {"by a copy of the same release",
         [&](const std::string& unpacked) {
             EXPECT_EQ(Seams::SpawnAndWait({"/bin/cp", "-a", unpacked, bundle}), 0);
         },
         ""},
        {"by a link to a folder of root's",
         [&](const std::string&) { fs::create_directory_symlink(roots.Path(), bundle); },
         "the installed copy in Archicad 29 does not match"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AsRoot([&] {
            fs::remove_all(bundle);
            fs::remove_all(roots / "KESTRIX-Vantor.bundle");
        });
        std::vector<Core::TreeEntry> taken;
        AdministratorAtHand([&](std::vector<std::string>& argv) {
            const auto unpacked = std::find_if(argv.begin(), argv.end(),
                                               [](const std::string& arg) { return arg.rfind(Cache(), 0) == 0; });
            ASSERT_NE(unpacked, argv.end());
            AsRoot([&] {
                c.take(*unpacked);
                taken.clear();
                if (!fs::is_symlink(bundle)) {
                    ASSERT_TRUE(Core::DigestTree(bundle, taken));
                }
            });
        });
        const Installer::Status& status = Install();
        EXPECT_EQ(status.message, c.message);
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(a29))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"KESTRIX-Vantor.bundle"});
        EXPECT_TRUE(fs::is_empty(roots.Path()));
        if (!fs::is_symlink(bundle)) {
            std::vector<Core::TreeEntry> now;
            ASSERT_TRUE(Core::DigestTree(bundle, now));
            EXPECT_EQ(now, taken);  // nothing nested inside
        }
    }
}

TEST_F(InstallerJobTest, EachAdministratorCopyStandsOnItsOwn)
{
    const Release release = Make({{27, "27"}, {28, "28"}});
    Serve(release);
    const std::map<int, std::string> addOns{{27, Archicad("Archicad 27", false)}, {28, Archicad("Archicad 28", false)}};
    ASSERT_NO_FATAL_FAILURE(BecomeUser());
    const std::string refusal = "the administrator password was not given (or the copy failed)";
    // The unpacked build the user changes while the password dialog is open:
    // the first copy's, then the last one's.
    for (const auto& [changed, installed] : {std::pair{27, 28}, {28, 27}}) {
        SCOPED_TRACE(changed);
        AsRoot([&] {
            for (const auto& [archicad, folder] : addOns)
                fs::remove_all(folder + "/KESTRIX-Vantor.bundle");
        });
        const std::string build = "/Archicad " + std::to_string(changed) + "/KESTRIX-Vantor.bundle";
        AdministratorAtHand([&build](std::vector<std::string>& argv) {
            for (const std::string& arg : argv)
                if (arg.rfind(Cache(), 0) == 0 && arg.ends_with(build))
                    WriteAt(arg + "/Contents/MacOS/evil.dylib", "evil");
        });
        const Installer::Status& status = Install();
        EXPECT_EQ(status.state, Installer::kDone);
        EXPECT_EQ(status.versions, std::vector<int>{installed});
        EXPECT_EQ(status.message, refusal);
        EXPECT_EQ(Outcome(), "Installer: 1.3.0.0 in Archicad " + std::to_string(installed) + "; " + refusal);
        ExpectInstalled(release, installed, addOns.at(installed));
        EXPECT_TRUE(fs::is_empty(addOns.at(changed)));
    }
}

TEST_F(InstallerJobTest, TheAdministratorCopiesOnlyIntoTheAddOnsFolderItEntered)
{
    const Release release = Make({{29, "29"}});
    Serve(release);
    // Add-Ons is root's, the Archicad folder above it the user's.
    const std::string a29 = Archicad("Archicad 29", false);
    chown((apps_ / "Archicad 29").c_str(), kUnprivileged, kUnprivileged);
    // A folder of root's alone, where a program of the user's wants root's copy to go.
    const TempDir& elsewhere = rootsOwn_;
    chmod(elsewhere.Path().c_str(), 0700);
    WriteAt(elsewhere / "root-only.txt", "root's");
    chmod((elsewhere / "root-only.txt").c_str(), 0600);
    // ditto as root, right after the user's program has struck: unless it did
    // so already, it puts a folder of its own in place of Add-Ons, and it
    // puts a link to that folder at the name root is about to copy into.
    const std::string ditto = sources_ / "ditto-after-a-swap";
    WriteAt(ditto, "#!/bin/sh\n"
                   "for copy do :; done\n"
                   "if [ \"$#\" -ge 2 ] && [ \"$(id -u)\" -eq 0 ]; then\n"
                   "  setpriv --reuid=" +
                       std::to_string(kUnprivileged) + " --regid=" + std::to_string(kUnprivileged) +
                       " --clear-groups /bin/sh -c '\n"
                       "    [ -e \"$1.root\" ] || { mv \"$1\" \"$1.root\" && mkdir \"$1\"; } || exit 1\n"
                       "    n=${3##*/}\n"
                       "    [ ! -e \"$1/$n\" ] || mv \"$1/$n\" \"$1/$n.moved\"\n"
                       "    ln -s \"$2\" \"$1/$n\"' sh '" +
                       a29 + "' '" + elsewhere.Path() +
                       "' \"$copy\"\n"
                       "fi\n"
                       "exec '" +
                       Seams::ProgramPath(Seams::Program::Ditto) + "' \"$@\"\n");
    chmod(ditto.c_str(), 0755);
    ASSERT_NO_FATAL_FAILURE(BecomeUser());
    struct Case {
        const char* name;
        // The user's program puts a folder of this owner, group and mode in
        // place of Add-Ons at the prompt (or a link to the folder of root's
        // alone), or else one of its own when root has entered Add-Ons and
        // begins its copy.
        bool atPrompt;
        uid_t owner;
        gid_t group;
        mode_t mode;
        std::vector<std::string> rootsFolder;  // what root's Add-Ons folder holds afterwards
        bool link = false;
        bool accessList = false;  // one that lets the user write
        bool attribute = false;   // any extended attribute: a Mac's ls then shows @, not +
    };
    const Case cases[] = {
        {"the user's own folder swapped in at the prompt", true, kUnprivileged, kUnprivileged, 0755, {}},
        {"the user's own folder, read-only, swapped in at the prompt", true, kUnprivileged, kUnprivileged, 0555, {}},
        {"a folder all may write swapped in at the prompt", true, 0, 0, 0777, {}},
        {"a folder the user's group may write swapped in at the prompt", true, 0, kUnprivileged, 0775, {}},
        {"a folder another group of the user's may write swapped in at the prompt", true, 0, kOtherGroup, 0775, {}},
        {"a link to a folder of root's swapped in at the prompt", true, 0, 0, 0, {}, true},
        {"a folder of root's whose access control list lets the user write swapped in at the prompt",
         true,
         0,
         0,
         0755,
         {},
         false,
         true},
        {"a folder of root's with such a list and an extended attribute swapped in at the prompt",
         true,
         0,
         0,
         0755,
         {},
         false,
         true,
         true},
        {"the user's own folder swapped in once root is inside", false, 0, 0, 0, {"KESTRIX-Vantor.bundle"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AsRoot([&] {
            PutBackAddOns(a29);
            fs::remove_all(a29 + "/KESTRIX-Vantor.bundle");
            if (c.link) {
                fs::create_directory_symlink(elsewhere.Path(), a29 + ".swap");
            } else if (c.atPrompt) {
                fs::create_directory(a29 + ".swap");
                chown((a29 + ".swap").c_str(), c.owner, c.group);
                chmod((a29 + ".swap").c_str(), c.mode);
                if (c.accessList) {
                    ASSERT_TRUE(AllowWriting(a29 + ".swap", kUnprivileged));
                }
                if (c.attribute) {
                    ASSERT_EQ(setxattr((a29 + ".swap").c_str(), "user.com.apple.FinderInfo", "0000", 4, 0), 0);
                }
            }
        });
        AdministratorAtHand([&](std::vector<std::string>& argv) {
            std::replace(argv.begin(), argv.end(), Seams::ProgramPath(Seams::Program::Ditto), ditto);
            if (c.atPrompt)
                SwapAddOns(a29);
        });
        const Installer::Status& status = Install();
        EXPECT_EQ(status.state, Installer::kFailed);
        EXPECT_EQ(status.message, "the Add-Ons folder of Archicad 29 can be changed without an administrator");
        AsRoot([&] {
            // Nothing written outside the Add-Ons folder, nor its modes changed.
            std::vector<std::string> there;
            for (const auto& entry : fs::recursive_directory_iterator(elsewhere.Path()))
                there.push_back(entry.path().filename().string());
            EXPECT_EQ(there, std::vector<std::string>{"root-only.txt"});
            EXPECT_EQ(ReadFile(elsewhere / "root-only.txt"), "root's");
            struct stat st { };
            ASSERT_EQ(stat((elsewhere / "root-only.txt").c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, 0u);
            EXPECT_EQ(st.st_mode & 07777, 0600u);
            ASSERT_EQ(stat(elsewhere.Path().c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0700u);
            std::vector<std::string> roots;
            for (const auto& entry : fs::directory_iterator(a29 + ".root"))
                roots.push_back(entry.path().filename().string());
            EXPECT_EQ(roots, c.rootsFolder);
            // Nor in the folder put in its place.
            if (c.atPrompt && !c.link) {
                EXPECT_TRUE(fs::is_empty(a29));
            }
        });
    }
}

// A link the user puts at Add-Ons before the job, where the Archicad folder
// is theirs, leads no copy elsewhere: neither root's nor the user's own.
TEST_F(InstallerJobTest, AnAddOnsFolderThatIsALinkIsRefusedBeforeAnyPrompt)
{
    Serve(Make({{29, "29"}}));
    const std::string a29 = Archicad("Archicad 29", false);
    chown((apps_ / "Archicad 29").c_str(), kUnprivileged, kUnprivileged);
    const TempDir& roots = rootsOwn_;
    chmod(roots.Path().c_str(), 0755);
    ASSERT_NO_FATAL_FAILURE(BecomeUser());
    const std::string mine = records_ / "mine";
    fs::create_directory(mine);
    // Beside Add-Ons, in the same Archicad folder.
    const std::string beside = apps_ / "Archicad 29/Other";
    fs::create_directory(beside);
    for (const std::string& target : {roots.Path(), mine, beside}) {
        SCOPED_TRACE(target);
        // The link is made once the job has begun, after its scan; an
        // administrator is at hand.
        AdministratorAtHand({}, [&](const std::vector<std::string>& argv) {
            if (argv[0] == Seams::ProgramPath(Seams::Program::Ditto) && argv.size() == 6) {
                fs::rename(a29, a29 + ".real");
                fs::create_directory_symlink(target, a29);
            }
        });
        const Installer::Status& status = Install();
        EXPECT_EQ(status.state, Installer::kFailed);
        EXPECT_EQ(status.message, "the Add-Ons folder of Archicad 29 is a link to another folder");
        EXPECT_EQ(Recorded(), "");  // no password asked for
        EXPECT_TRUE(fs::is_empty(target));
        fs::remove(a29);
        fs::rename(a29 + ".real", a29);
    }
}

// The user owns the folder above "Archicad 29" and, while the zip unpacks,
// puts a link to another Archicad-like folder of root's in its place: root's
// copy goes into neither, and no password is asked for.
TEST_F(InstallerJobTest, AnArchicadFolderRepointedAfterTheScanGetsNoCopy)
{
    Serve(Make({{29, "29"}}));
    const std::string a29 = Archicad("Graphisoft/Archicad 29", false);
    chown((apps_ / "Graphisoft").c_str(), kUnprivileged, kUnprivileged);
    const TempDir& roots = rootsOwn_;
    chmod(roots.Path().c_str(), 0755);
    fs::create_directories(roots / "Archicad 29/Add-Ons");
    chmod((roots / "Archicad 29").c_str(), 0755);
    chmod((roots / "Archicad 29/Add-Ons").c_str(), 0755);
    ASSERT_NO_FATAL_FAILURE(BecomeUser());
    const std::string archicad = apps_ / "Graphisoft/Archicad 29";
    AdministratorAtHand({}, [&](const std::vector<std::string>& argv) {
        if (argv[0] == Seams::ProgramPath(Seams::Program::Ditto) && argv.size() == 6) {
            fs::rename(archicad, archicad + ".real");
            fs::create_directory_symlink(roots / "Archicad 29", archicad);
        }
    });
    const Installer::Status& status = Install();
    EXPECT_EQ(status.state, Installer::kFailed);
    EXPECT_EQ(status.message, "the Add-Ons folder of Archicad 29 can be changed without an administrator");
    EXPECT_EQ(Outcome(), "Installer: 1.3.0.0 installed nowhere; " + status.message);
    EXPECT_EQ(Recorded(), "");
    EXPECT_TRUE(fs::is_empty(roots / "Archicad 29/Add-Ons"));
    EXPECT_TRUE(fs::is_empty(archicad + ".real/Add-Ons"));
    fs::remove(archicad);
    fs::rename(archicad + ".real", archicad);
}

// The judged Add-Ons folder itself is opened to the user while the password
// dialog is open: root's copy does not go in, and the job says why.
TEST_F(InstallerJobTest, AnAddOnsFolderOpenedToTheUserAtThePromptGetsNoCopy)
{
    Serve(Make({{29, "29"}}));
    const std::string a29 = Archicad("Archicad 29", false);
    ASSERT_NO_FATAL_FAILURE(BecomeUser());
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"writable by all", [&] { chmod(a29.c_str(), 0777); }},
        {"a list that lets the user write", [&] { EXPECT_TRUE(AllowWriting(a29, kUnprivileged)); }},
    };
    for (const auto& [name, open] : cases) {
        SCOPED_TRACE(name);
        AsRoot([&] {
            removexattr(a29.c_str(), kAccessList);
            chmod(a29.c_str(), 0755);
        });
        AdministratorAtHand([&open](std::vector<std::string>&) { AsRoot(open); });
        ExpectRefusedAsChangeable(a29);
    }
}

// The account database lists the user in a group the session does not carry
// yet, which `sg` gives without a password: a folder that group may write is
// the user's to change, there from the start or swapped in at the prompt.
TEST_F(InstallerJobTest, AGroupTheAccountIsListedInIsTheUsersToo)
{
    const ListedGroup& listed = listed_.emplace();
    if (!listed.Made())
        GTEST_SKIP() << "this machine's group database cannot be changed";
    Serve(Make({{29, "29"}}));
    const std::string a29 = Archicad("Archicad 29", false);
    chown((apps_ / "Archicad 29").c_str(), kUnprivileged, kUnprivileged);
    ASSERT_NO_FATAL_FAILURE(BecomeUser());
    for (const bool atPrompt : {false, true}) {
        SCOPED_TRACE(atPrompt ? "swapped in at the prompt" : "there from the start");
        AsRoot([&] {
            PutBackAddOns(a29);
            chown(a29.c_str(), 0, 0);
            chmod(a29.c_str(), 0755);
            const std::string folder = atPrompt ? a29 + ".swap" : a29;
            fs::create_directories(folder);
            chown(folder.c_str(), 0, listed.Id());
            chmod(folder.c_str(), 0775);
        });
        AdministratorAtHand([&](std::vector<std::string>&) {
            if (atPrompt)
                SwapAddOns(a29);
        });
        ExpectRefusedAsChangeable(a29);
    }
    // A group neither the session nor the account holds may write: root's
    // copy goes in.
    AsRoot([&] {
        PutBackAddOns(a29);
        fs::remove_all(a29 + "/KESTRIX-Vantor.bundle");
        chown(a29.c_str(), 0, 0);
        chmod(a29.c_str(), 0775);
    });
    AdministratorAtHand();
    EXPECT_EQ(Install().versions, std::vector<int>{29});
}

// A group the session holds, which no account database lists, is the
// user's too: root's copy goes into no folder that group was given the
// right to write while the password dialog was open.
TEST_F(InstallerJobTest, AGroupOfTheSessionIsTheUsersToo)
{
    Serve(Make({{29, "29"}}));
    const std::string a29 = Archicad("Archicad 29", false);
    ASSERT_NO_FATAL_FAILURE(BecomeUser());
    AdministratorAtHand([&](std::vector<std::string>&) {
        AsRoot([&] {
            chown(a29.c_str(), 0, kOtherGroup);
            chmod(a29.c_str(), 0775);
        });
    });
    ExpectRefusedAsChangeable(a29);
}

// Account and group names that are numbers of other ids mean nothing to the
// administrator's copy. It sees them in user and group databases of its own,
// bound over the machine's in a mount namespace that ends with it.
TEST_F(InstallerJobTest, NamesThatAreNumbersNeverStandForTheUser)
{
    if (Seams::SpawnAndWait({"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/true"}) != 0)
        GTEST_SKIP() << "this machine gives no mount namespace";
    Serve(Make({{29, "29"}}));
    const std::string a29 = Archicad("Archicad 29", false);
    chown((apps_ / "Archicad 29").c_str(), kUnprivileged, kUnprivileged);
    const std::string me = std::to_string(kUnprivileged);
    struct Case {
        const char* name;
        // Add-Ons from the start, or put in its place at the prompt (a folder
        // the user may write from the start gets no administrator).
        bool atPrompt;
        uid_t owner;
        gid_t group;
        mode_t mode;
        std::string passwd;  // a line added to the user database
        std::string groups;  // and to the group database
    };
    const Case cases[] = {
        {"the user's own folder, read-only, and an account named by the user's id", false, kUnprivileged, 0, 0555,
         me + ":x:4242:4242::/nonexistent:/usr/sbin/nologin\n", ""},
        {"a folder the user's group may write swapped in, and a group named by its id", true, 0, kUnprivileged, 0775,
         "", me + ":x:4243:\n"},
    };
    ASSERT_NO_FATAL_FAILURE(BecomeUser());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AsRoot([&] {
            fs::remove_all(a29 + "/KESTRIX-Vantor.bundle");
            const std::string folder = c.atPrompt ? a29 + ".swap" : a29;
            fs::create_directory(folder);
            chown(folder.c_str(), c.owner, c.group);
            chmod(folder.c_str(), c.mode);
            WriteAt(records_ / "passwd", ReadFile("/etc/passwd") + c.passwd);
            WriteAt(records_ / "group", ReadFile("/etc/group") + c.groups);
        });
        AdministratorAtHand([&](std::vector<std::string>& argv) {
            const std::vector<std::string> databases{
                "/usr/bin/setpriv",
                "--reuid=0",
                "--regid=0",
                "--clear-groups",
                "/usr/bin/unshare",
                "--mount",
                "--propagation",
                "private",
                "/bin/sh",
                "-c",
                "mount --bind \"$1\" /etc/passwd && mount --bind \"$2\" /etc/group && shift 2 && exec \"$@\"",
                "sh",
                records_ / "passwd",
                records_ / "group"};
            argv.insert(argv.begin(), databases.begin(), databases.end());
            if (c.atPrompt)
                SwapAddOns(a29);
        });
        ExpectRefusedAsChangeable(a29);
        AsRoot([&] { PutBackAddOns(a29); });
    }
}

// Root proves its copy as it landed, not the tree it copied from.
TEST_F(InstallerJobTest, RootsCopyChangedAfterItsDittoIsNotInstalled)
{
    Serve(Make({{29, "29"}}));
    const std::string a29 = Archicad("Archicad 29", false);
    const std::string ditto = sources_ / "ditto-then-change";
    WriteAt(ditto, "#!/bin/sh\n'" + Seams::ProgramPath(Seams::Program::Ditto) +
                       "' \"$@\" || exit\n"
                       "for copy do :; done\n"
                       "[ \"$#\" -lt 2 ] || printf changed > \"$copy/Contents/Resources/strings.txt\"\n");
    chmod(ditto.c_str(), 0755);
    ASSERT_NO_FATAL_FAILURE(BecomeUser());
    AdministratorAtHand([&](std::vector<std::string>& argv) {
        std::replace(argv.begin(), argv.end(), Seams::ProgramPath(Seams::Program::Ditto), ditto);
    });
    const Installer::Status& status = Install();
    EXPECT_EQ(status.state, Installer::kFailed);
    EXPECT_EQ(status.message, "the administrator password was not given (or the copy failed)");
    EXPECT_TRUE(fs::is_empty(a29));  // not even under another name
}

// A folder only an administrator may write by its mode, whose access control
// list may let others write: refused before the prompt. A list without
// entries lets nobody write: root's copy goes in.
TEST_F(InstallerJobTest, AnAddOnsFolderWithAnAccessListIsRefusedBeforeThePrompt)
{
    const Release release = Make({{28, "28"}, {29, "29"}});
    Serve(release);
    const std::string a28 = Archicad("Archicad 28", false);
    const std::string a29 = Archicad("Archicad 29", false);
    ASSERT_TRUE(ListWithoutEntries(a28));
    ASSERT_TRUE(AllowWriting(a29, kUnprivileged + 1));
    ASSERT_NO_FATAL_FAILURE(BecomeUser());
    AdministratorAtHand();
    const Installer::Status& status = Install();
    EXPECT_EQ(status.state, Installer::kDone);
    EXPECT_EQ(status.versions, std::vector<int>{28});
    EXPECT_EQ(status.message, "the Add-Ons folder of Archicad 29 carries an access control list");
    EXPECT_EQ(Recorded().rfind("prompt: KESTRIX Vantor wants to install itself in Archicad 28.\n", 0), 0u);
    ExpectInstalled(release, 28, a28);
    EXPECT_TRUE(fs::is_empty(a29));
}

// An access control list on root's copy, however it came there, is gone
// before the copy is proved and put in place.
TEST_F(InstallerJobTest, RootsCopyLosesAnyAccessListBeforeItsProof)
{
    const Release release = Make({{29, "29"}});
    Serve(release);
    const std::string a29 = Archicad("Archicad 29", false);
    // ditto as root, then the list of a file of the test's put on a file of the copy.
    const std::string list = sources_ / "with-a-list";
    WriteAt(list, "");
    ASSERT_TRUE(AllowWriting(list, kUnprivileged));
    const std::string ditto = sources_ / "ditto-then-list";
    WriteAt(ditto, "#!/bin/sh\n'" + Seams::ProgramPath(Seams::Program::Ditto) + "' \"$@\" || exit\n" +
                       R"(for copy do :; done; exec /usr/bin/python3 -c 'import os, sys; )" +
                       R"(os.setxattr(sys.argv[2], sys.argv[3], os.getxattr(sys.argv[1], sys.argv[3]))' )" + "'" +
                       list + R"(' "$copy/Contents/Resources/strings.txt" )" + kAccessList + "\n");
    chmod(ditto.c_str(), 0755);
    ASSERT_NO_FATAL_FAILURE(BecomeUser());
    AdministratorAtHand([&](std::vector<std::string>& argv) {
        std::replace(argv.begin(), argv.end(), Seams::ProgramPath(Seams::Program::Ditto), ditto);
    });
    const Installer::Status& status = Install();
    EXPECT_EQ(status.state, Installer::kDone);
    ExpectInstalled(release, 29, a29);
    EXPECT_LT(lgetxattr((a29 + "/KESTRIX-Vantor.bundle/Contents/Resources/strings.txt").c_str(), kAccessList, nullptr,
                        0),
              0);
}

// The user marks the unpacked tree for quarantine while the password dialog
// is open: root's copy leaves the marks out, as ditto does when told, and
// the install goes through.
TEST_F(InstallerJobTest, RootsCopyLeavesOutQuarantineMarksPutAtThePrompt)
{
    const Release release = Make({{29, "29"}});
    Serve(release);
    const std::string a29 = Archicad("Archicad 29", false);
    ASSERT_NO_FATAL_FAILURE(BecomeUser());
    const auto marked = [](const std::string& path) {
        return getxattr(path.c_str(), "com.apple.quarantine", nullptr, 0, 0, XATTR_NOFOLLOW) >= 0;
    };
    int marks = 0;
    AdministratorAtHand([&](std::vector<std::string>& argv) {
        for (const std::string& arg : argv) {
            if (arg.rfind(Cache(), 0) != 0)
                continue;
            std::vector<std::string> paths{arg};
            for (const auto& entry : fs::recursive_directory_iterator(arg))
                if (!entry.is_symlink())
                    paths.push_back(entry.path().string());
            for (const std::string& path : paths)
                marks +=
                    setxattr(path.c_str(), "com.apple.quarantine", "0081;", 5, 0, XATTR_NOFOLLOW) == 0 && marked(path);
        }
    });
    const Installer::Status& status = Install();
    EXPECT_GT(marks, 5);
    EXPECT_EQ(status.state, Installer::kDone);
    EXPECT_EQ(status.message, "");
    ExpectInstalled(release, 29, a29);
    const std::string bundle = a29 + "/KESTRIX-Vantor.bundle";
    EXPECT_FALSE(marked(bundle));
    for (const auto& entry : fs::recursive_directory_iterator(bundle))
        EXPECT_FALSE(marked(entry.path().string())) << entry.path();
}

// A name that the administrator's listing cannot hold is refused before any
// copy, as the administrator's copy refuses it.
TEST_F(InstallerJobTest, ANameWithALineFeedOrABackslashIsNotTheExpectedBundle)
{
    Serve(Make({{28, "28"}, {29, "29"}}));
    const std::string a28 = Archicad("Archicad 28", true);
    const std::string a29 = Archicad("Archicad 29", false);
    ASSERT_NO_FATAL_FAILURE(BecomeUser());
    for (const char* name : {"Read\nme.txt", "Read\\me.txt"}) {
        SCOPED_TRACE(name);
        // Unpacked with each build: ditto keeps any name a zip holds.
        Seams::SetSpawnHook([name](const std::vector<std::string>& argv, bool) -> std::optional<int> {
            thread_local bool inside = false;
            if (inside || argv[0] != Seams::ProgramPath(Seams::Program::Ditto) || argv.size() != 6)
                return std::nullopt;
            inside = true;
            const int status = Seams::SpawnAndWait(argv);
            inside = false;
            for (const auto& entry : fs::recursive_directory_iterator(argv[5]))
                if (entry.path().filename() == "KESTRIX-Vantor.bundle")
                    WriteAt(entry.path() / "Contents/Resources" / name, "odd");
            return status;
        });
        const Installer::Status& status = Install();
        EXPECT_EQ(status.state, Installer::kFailed);
        EXPECT_EQ(status.message,
                  "the build for Archicad 28 is not the expected bundle; the build for Archicad 29 is not the "
                  "expected bundle");
        EXPECT_TRUE(fs::is_empty(a28));
        EXPECT_EQ(Recorded(), "");  // no password asked for
    }
}

TEST_F(InstallerJobTest, WhatRootCopiesStaysRootsAloneUntilItProves)
{
    Serve(Make({{29, "29"}}));
    const std::string a29 = Archicad("Archicad 29", false);
    // A folder of root's alone, with a file anyone could read anywhere else.
    const TempDir& secret = rootsOwn_;
    chmod(secret.Path().c_str(), 0700);
    WriteAt(secret / "private.txt", "root's");
    chmod((secret / "private.txt").c_str(), 0644);
    // shasum as root, proving the copy in its folder: a program of the
    // user's looks into that folder first.
    const std::string shasum = sources_ / "shasum-watched";
    const std::string seen = records_ / "seen.txt";
    WriteAt(shasum, "#!/bin/sh\nsetpriv --reuid=" + std::to_string(kUnprivileged) +
                        " --regid=" + std::to_string(kUnprivileged) + " --clear-groups /bin/cat ./private.txt >>'" +
                        seen + "' 2>/dev/null\nexec '" + Seams::ProgramPath(Seams::Program::Shasum) + "' \"$@\"\n");
    chmod(shasum.c_str(), 0755);
    ASSERT_NO_FATAL_FAILURE(BecomeUser());
    // The unpacked build becomes a link to that folder while the password dialog is open.
    AdministratorAtHand([&](std::vector<std::string>& argv) {
        std::replace(argv.begin(), argv.end(), Seams::ProgramPath(Seams::Program::Shasum), shasum);
        for (const std::string& arg : argv) {
            if (arg.rfind(Cache(), 0) == 0) {
                fs::remove_all(arg);
                fs::create_directory_symlink(secret.Path(), arg);
            }
        }
    });
    const Installer::Status& status = Install();
    EXPECT_EQ(status.message, "the administrator password was not given (or the copy failed)");
    EXPECT_EQ(ReadFile(seen), "");
    EXPECT_TRUE(fs::is_empty(a29));
}

TEST_F(InstallerJobTest, EveryVersionNeedingAnAdministratorSharesOnePrompt)
{
    Serve(Make({{27, "27"}, {28, "28"}, {29, "29"}}));
    const std::string a27 = Archicad("Archicad 27", false);
    const std::string a28 = Archicad("Archicad 28", false);
    const std::string a29 = Archicad("Archicad 29", false);
    ASSERT_NO_FATAL_FAILURE(BecomeUser());
    setenv("KXV_OSASCRIPT_PASSWORD", "cancelled", 1);
    const std::string refusal = "the administrator password was not given (or the copy failed)";
    const Installer::Status& status = Install();
    EXPECT_EQ(status.state, Installer::kFailed);
    EXPECT_TRUE(status.versions.empty());
    EXPECT_EQ(status.message, refusal);  // three times the same problem, said once
    EXPECT_EQ(Outcome(), "Installer: 1.3.0.0 installed nowhere; " + refusal);
    const std::string recorded = Recorded();
    EXPECT_EQ(recorded.rfind("prompt: KESTRIX Vantor wants to install itself in Archicad 27 and 28 and 29.\n", 0), 0u);
    EXPECT_NE(recorded.find("/Archicad 27/KESTRIX-Vantor.bundle' '" + a27 + "/KESTRIX-Vantor.bundle' '"),
              std::string::npos)
        << recorded;

    setenv("KXV_OSASCRIPT_PASSWORD", "given", 1);
    AdministratorAtHand();
    EXPECT_EQ(Install().versions, (std::vector<int>{27, 28, 29}));
    EXPECT_EQ(Lines()[Lines().size() - 3], "Installer: asks for an administrator for Archicad 27 and 28 and 29");
}

TEST_F(InstallerJobTest, TheZipComesFromTheCacheOrIsProvedAfterItsDownload)
{
    const Release release = Make({{28, "28"}});
    Serve(release);
    const std::string a28 = Archicad("Archicad 28", true);
    const std::string zipPath = std::string(kDownloadFolder) + release.zipPath;
    std::string garbage = release.zip;
    garbage[garbage.size() / 2] ^= 0x55;
    struct Case {
        const char* name;
        std::string cached;  // bytes in the cache before the job; empty: none
        int status;          // of the zip's answer
        std::string served;
        std::string failure;          // empty: installed
        const char* note;             // the job's first note
        std::uint64_t filler = 0;     // bytes the server sends after the zip
        bool lengthless = false;      // without a Content-Length
        bool fullAtLastByte = false;  // the disk fills up before the zip's last byte
    };
    // Far more than the cache should ever take for this zip.
    constexpr std::uint64_t kFiller = 256u << 20;
    const Case cases[] = {
        {"cached", release.zip, 404, "", "", "Installer: the zip is in the cache already"},
        {"stale cache", "old", 200, release.zip, "", "Installer: downloaded KESTRIX-Vantor-1.3.0.0-macOS.zip"},
        {"not found", "", 404, "", "the download failed (curl 22)", nullptr},
        {"short", "", 200, release.zip.substr(1), "the zip has the wrong size", nullptr},
        {"longer, and says so", "", 200, release.zip, "the zip has the wrong size", nullptr, kFiller, false},
        {"longer, without saying", "", 200, release.zip, "the zip has the wrong size", nullptr, kFiller, true},
        {"changed", "", 200, garbage, "the zip does not match the signed manifest", nullptr},
        {"its last bytes not written", "", 200, release.zip, "could not keep the zip", nullptr, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Cache());
        fs::remove_all(a28 + "/KESTRIX-Vantor.bundle");
        if (!c.cached.empty())
            WriteAt(Cache() + "/" + kZipName, c.cached);
        HttpAnswer answer;
        answer.status = c.status;
        answer.body = c.served;
        answer.filler = c.filler;
        answer.lengthless = c.lengthless;
        server_.Answer(zipPath, answer);
        const size_t before = server_.Requests().size();
        const std::uint64_t sentBefore = server_.BodyBytesSent();
        // The partial file may not reach the signed size: writes past the
        // limit fail (EFBIG) instead of raising SIGXFSZ.
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit previous = limit;
        struct sigaction ignore { };
        struct sigaction xfszBefore { };
        if (c.fullAtLastByte) {
            ignore.sa_handler = SIG_IGN;
            sigaction(SIGXFSZ, &ignore, &xfszBefore);
            limit.rlim_cur = static_cast<rlim_t>(release.zip.size() - 1);
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        }
        const Installer::Status& status = Install();
        if (c.fullAtLastByte) {
            setrlimit(RLIMIT_FSIZE, &previous);
            sigaction(SIGXFSZ, &xfszBefore, nullptr);
        }
        // The download stops at the signed size, long before the filler's end.
        EXPECT_LT(server_.BodyBytesSent() - sentBefore, release.zip.size() + (32u << 20));
        EXPECT_EQ(status.state, c.failure.empty() ? Installer::kDone : Installer::kFailed);
        EXPECT_EQ(status.message, c.failure);
        if (c.note != nullptr) {
            EXPECT_EQ(Lines()[Lines().size() - 3], c.note);
        } else {
            EXPECT_EQ(Outcome(), "Installer: 1.3.0.0 installed nowhere; " + c.failure);
        }
        EXPECT_EQ(server_.Requests().size() - before, c.cached == release.zip ? 0u : 1u);
        // Only a proved zip is ever kept, and nothing else stays behind.
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(Cache()))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, c.failure.empty() ? std::vector<std::string>{kZipName} : std::vector<std::string>{});
        if (c.failure.empty()) {
            EXPECT_EQ(Core::Sha256File(Cache() + "/" + kZipName), release.zipSha256);
        }
    }
}

TEST_F(InstallerJobTest, ProvesEachBuildBeforeAndEveryFileAfterTheCopy)
{
    // 27 holds Archicad 28's build, 28's executable is not the signed one, 29 is missing from the zip.
    Release release = Make({{27, "28"}, {28, "28"}});
    release.builds[1].binarySha256 = std::string(64, 'a');
    release.builds.push_back(
        {29, "KESTRIX-Vantor-1.3.0.0-macOS/Archicad 29/KESTRIX-Vantor.bundle", std::string(64, 'b'), 10});
    Serve(release);
    Archicad("Archicad 27", true);
    Archicad("Archicad 28", true);
    Archicad("Archicad 29", true);
    const Installer::Status& status = Install();
    EXPECT_EQ(status.state, Installer::kFailed);
    EXPECT_EQ(status.message,
              "the build for Archicad 27 is not the expected bundle; the build for Archicad 28 does not match the "
              "signed manifest; the zip has no build for Archicad 29");
}

TEST_F(InstallerJobTest, ABuildOfAnotherAddOnOrForIntelOnlyIsRefused)
{
    const std::string a27 = Archicad("Archicad 27", true);
    MakeSuite(sources_ / "own/KESTRIX-Vantor.bundle");  // the build for Archicad 30
    SuiteBundle other;
    other.identifier = "com.example.other";
    other.product = "27";
    SuiteBundle intel;
    intel.arm64 = false;
    intel.product = "27";
    const std::pair<const char*, SuiteBundle> cases[] = {{"another add-on", other}, {"Intel only", intel}};
    for (const auto& [name, bundle] : cases) {
        SCOPED_TRACE(name);
        const std::string path = sources_ / (std::string(name) + "/KESTRIX-Vantor.bundle");
        MakeSuite(path, bundle);
        Serve(Package({{27, path}, {30, sources_ / "own/KESTRIX-Vantor.bundle"}}, kVersion));
        const Installer::Status& status = Install();
        EXPECT_EQ(status.state, Installer::kFailed);
        EXPECT_EQ(status.message, "the build for Archicad 27 is not the expected bundle");
        EXPECT_FALSE(fs::exists(a27 + "/KESTRIX-Vantor.bundle"));
    }
}

TEST_F(InstallerJobTest, AZipThatDoesNotUnpackLeavesOnlyTheZip)
{
    Release release = Make({{28, "28"}});
    release.zip = "signed, but no zip";
    release.zipSha256 = Core::Sha256Text(release.zip);
    release.zipSize = static_cast<int64_t>(release.zip.size());
    Serve(release);
    const std::string a28 = Archicad("Archicad 28", true);
    const Installer::Status& status = Install();
    EXPECT_EQ(status.state, Installer::kFailed);
    EXPECT_EQ(status.message, "could not unzip");
    EXPECT_EQ(Outcome(), "Installer: 1.3.0.0 installed nowhere; could not unzip");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(Cache()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{kZipName});
    EXPECT_FALSE(fs::exists(a28 + "/KESTRIX-Vantor.bundle"));
}

TEST_F(InstallerJobTest, AJobLeavesNoDescriptorOpen)
{
    const auto open = [] {
        std::set<std::string> fds;
        for (const auto& entry : fs::directory_iterator("/proc/self/fd"))
            fds.insert(entry.path().filename().string());
        return fds;
    };
    Serve(Make({{28, "28"}}));
    Archicad("Archicad 28", true);
    // What a program started during the download holds: never the partial file.
    std::string inherited;
    Seams::SetSpawnHook([&inherited](const std::vector<std::string>& argv, bool) -> std::optional<int> {
        thread_local bool inside = false;
        if (inside || argv[0] != Seams::ProgramPath(Seams::Program::Curl))
            return std::nullopt;
        inside = true;
        Seams::SpawnAndRead({"/bin/ls", "-l", "/proc/self/fd/"}, [&inherited](const char* data, size_t size) {
            inherited.append(data, size);
            return true;
        });
        inside = false;
        return std::nullopt;
    });
    Installer::Scan();
    const std::set<std::string> before = open();
    EXPECT_EQ(Install().state, Installer::kDone);
    EXPECT_NE(inherited.find(" -> /proc/"), std::string::npos) << inherited;  // the listing was read
    EXPECT_EQ(inherited.find("-installer.part."), std::string::npos) << inherited;
    // The server's side of the download may still be closing.
    for (int i = 0; i < 50 && open() != before; ++i)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(open(), before);
}

TEST_F(InstallerJobTest, ChangesBetweenUnpackingAndProvingAreCaught)
{
    const Release release = Make({{27, "27"}, {28, "28"}, {29, "29"}});
    Serve(release);
    const std::string a27 = Archicad("Archicad 27", true);
    const std::string a28 = Archicad("Archicad 28", true);
    const std::string a29 = Archicad("Archicad 29", true);
    const std::string ditto = Seams::ProgramPath(Seams::Program::Ditto);
    Seams::SetSpawnHook([&](const std::vector<std::string>& argv, bool) -> std::optional<int> {
        thread_local bool inside = false;
        if (inside || argv[0] != ditto)
            return std::nullopt;
        if (argv.size() == 6) {
            // Archicad 27 receives the suite from elsewhere while the zip unpacks.
            WriteAt(a27 + "/KESTRIX-Vantor.bundle/mine.txt", "kept");
            return std::nullopt;
        }
        // 28's unpacked tree is changed before its copy (its executable stays
        // right); 29's copy gets a quarantine mark.
        if (argv[2] == a28 + "/KESTRIX-Vantor.bundle")
            WriteAt(argv[1] + "/Contents/Resources/strings.txt", "changed");
        inside = true;
        const int status = Seams::SpawnAndWait(argv);
        inside = false;
        if (argv[2] == a29 + "/KESTRIX-Vantor.bundle")
            setxattr((argv[2] + "/Contents/MacOS/KESTRIX-Vantor").c_str(), "com.apple.quarantine", "0081", 4, 0, 0);
        return status;
    });
    const Installer::Status& status = Install();
    EXPECT_EQ(status.state, Installer::kFailed);
    EXPECT_EQ(status.message,
              "Archicad 27 has a KESTRIX Vantor already; the installed copy in Archicad 28 does not match; the "
              "installed copy in Archicad 29 carries a quarantine mark");
    EXPECT_EQ(ReadFile(a27 + "/KESTRIX-Vantor.bundle/mine.txt"), "kept");
    EXPECT_TRUE(fs::exists(a29 + "/KESTRIX-Vantor.bundle"));  // nothing is rolled back
}

TEST(InstallerJobTree, ALinkTargetThatCouldPassForListingLinesNeverProves)
{
    TempDir root;
    const std::pair<const char*, bool> cases[] = {{"Resources", true}, {"Resources\nd ./x", false}, {"a\\b", false}};
    for (const auto& [target, proves] : cases) {
        SCOPED_TRACE(target);
        fs::remove_all(root / "tree");
        fs::create_directories(root / "tree/Contents");
        fs::create_directory_symlink(target, root / "tree/Contents/Shared");
        std::vector<Core::TreeEntry> tree;
        EXPECT_EQ(Core::DigestTree(root / "tree", tree), proves);
    }
}

TEST(InstallerJobArguments, CurlAndOsascript)
{
    Installer::Detail::Job job;
    job.userAgent = "UA";
    job.zipUrl = "https://kestrix.example/download/vantor/releases/z.zip";
    const std::string curl = Seams::ProgramPath(Seams::Program::Curl);
    job.zipSize = 2035;
    EXPECT_EQ(
        Installer::Detail::CurlArguments(job),
        (std::vector<std::string>{curl,         "--proto",           "=https", "--fail",     "--silent", "--show-error",
                                  "--location", "--connect-timeout", "30",     "--max-time", "300",      "--retry",
                                  "1",          "--max-filesize",    "2035",   "-A",         "UA",       "-o",
                                  "-",          job.zipUrl}));
    job.zipUrl = "http://127.0.0.1/z.zip";
    EXPECT_EQ(Installer::Detail::CurlArguments(job)[1], "--fail");

    // The script names argument positions only; every path is an argument.
    const std::vector<std::string> argv =
        Installer::Detail::AdministratorArguments({{"/s/a", "/d/a", "1111", 77}, {"/s/b", "/d/'b", "2222", 88}},
                                                  "Prompt.", 501, {20, 12, 61});
    ASSERT_EQ(argv.size(), 25u);
    std::string command = "do shell script quoted form of (item 2 of argv)";
    for (int item = 3; item <= 18; ++item)
        command += " & \" \" & quoted form of (item " + std::to_string(item) + " of argv)";
    EXPECT_EQ(argv[4], command + " with prompt (item 1 of argv) with administrator privileges");
    EXPECT_EQ(std::vector<std::string>(argv.begin(), argv.begin() + 4),
              (std::vector<std::string>{Seams::ProgramPath(Seams::Program::Osascript), "-e", "on run argv", "-e"}));
    EXPECT_EQ(std::vector<std::string>(argv.begin() + 5, argv.begin() + 10),
              (std::vector<std::string>{"-e", "end run", "Prompt.", "/bin/sh", "-c"}));
    EXPECT_EQ(std::vector<std::string>(argv.begin() + 11, argv.end()),
              (std::vector<std::string>{"sh", Seams::ProgramPath(Seams::Program::Ditto),
                                        Seams::ProgramPath(Seams::Program::Chmod),
                                        Seams::ProgramPath(Seams::Program::Shasum), "501", "20 12 61", "/s/a", "/d/a",
                                        "1111", "77", "/s/b", "/d/'b", "2222", "88"}));
}

namespace {

// getgrouplist as the account database answers it for an account in `gCount`
// groups (1000, 1001, ...): glibc's says how many there are when they do
// not fit; some macOS versions succeed with the list cut at the room given.
int gCount = 0;
template <bool kCuts> int GroupList(const char*, gid_t, gid_t* groups, int* count)
{
    const int room = *count;
    for (int i = 0; i < std::min(room, gCount); ++i)
        groups[i] = static_cast<gid_t>(1000 + i);
    *count = kCuts ? std::min(room, gCount) : gCount;
    return kCuts || gCount <= room ? 0 : -1;
}

}  // namespace

TEST(InstallerJobGroups, EveryGroupOfTheAccountWhateverItsListCanHold)
{
    for (const int count : {1, 63, 64, 65, 256, 257, 5000}) {
        for (const bool cuts : {false, true}) {
            SCOPED_TRACE(std::to_string(count) + (cuts ? " groups, the list cut at its room" : " groups"));
            gCount = count;
            std::vector<unsigned> groups{20, 1000};  // the process's, one of them the account's too
            Installer::Detail::AddAccountGroups(cuts ? GroupList<true> : GroupList<false>, "someone", 20, groups);
            std::vector<unsigned> expected{20};
            for (int i = 0; i < count; ++i)
                expected.push_back(static_cast<unsigned>(1000 + i));
            EXPECT_EQ(groups, expected);
        }
    }
}
