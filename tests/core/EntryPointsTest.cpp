/*
 * Checks how the add-on starts, refuses to start and stops, at two levels. The first tests boot it
 * inside the test process under a simulated host, where failures can be injected before the boot,
 * and then read the host's journal, the event log and the debug output. The later ones run the
 * built host program through a shell and judge it by exit status, printed text and the files it
 * leaves. Those runs get a temporary HOME, so the event log they write or must not write can be
 * found there.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "api/ACAPinc.h"
#include "app/Host.h"
#include "core/Worker.h"
#include "seams/Spawn.h"
#include "support/LinkedAddOn.h"
#include "support/TempDir.h"

using kxvtest::EventLogLines;

TEST(EntryPoints, StartRegistersMenusServiceAndHub)
{
    const HostApp::BootResult boot = kxvtest::BootLinkedAddOn();
    EXPECT_EQ(boot.addOnType, APIAddon_Preload);
    EXPECT_EQ(boot.envir.addOnInfo.name.ToUtf8(), "KESTRIX Vantor");
    EXPECT_FALSE(boot.envir.addOnInfo.description.IsEmpty());
    EXPECT_EQ(boot.envir.addOnInfo.version.ToUtf8(), "1.2.0.0");
    EXPECT_EQ(boot.registerResult, NoError);
    EXPECT_EQ(boot.initializeResult, NoError);

    const auto journal = HostApp::Journal();
    // Gives the position of a line in the journal; a line that is missing gets journal.size(),
    // which is larger than every real position.
    auto at = [&](const std::string& line) {
        return std::find(journal.begin(), journal.end(), line) - journal.begin();
    };
    EXPECT_LT(at("ACAPI_MenuItem_RegisterMenu 32500 0 0 0"), at("ACAPI_MenuItem_RegisterMenu 32501 0 12 0"));
    EXPECT_LT(at("ACAPI_MenuItem_InstallMenuHandler 32500"), at("ACAPI_MenuItem_InstallMenuHandler 32501"));
    // Together with the comparison above this proves that both handler lines exist, since a
    // missing one would stand at journal.size().
    EXPECT_LT(at("ACAPI_MenuItem_InstallMenuHandler 32501"), static_cast<long>(journal.size()));
    EXPECT_TRUE(HostApp::HasCommandHandler(Core::Worker::kResultCommand, 1));
    for (GSResID menu : {32500, 32501})
        for (Int32 item : {2, 3, 7})  // 32500 item 2 runs the About dialog, which logs nothing
            EXPECT_EQ(HostApp::ClickMenu(menu, item), NoError);
    const auto lines = EventLogLines();
    // The start alone writes ten lines, as the quit test shows by finding its first own line at
    // index 10, so none of the six clicks above adds one. It is an assertion because the indexes
    // below rely on it.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "[AC30] --- KESTRIX Vantor started");
    // rfind with position 0 is a test for the start of the line; the rest of it is left open.
    EXPECT_EQ(lines[1].rfind("[AC30] Legacy scan: ", 0), 0u);
    EXPECT_EQ(lines[5], "[AC30] Legacy Pvx: not found; Test at start: not loaded (-2130312815)");
    EXPECT_EQ(lines[6], "[AC30] Hub installed: project=0 selection=0 new element=0 view opened=0 lock change=0");
    EXPECT_EQ(lines[7].rfind("[AC30] Updater: running ", 0), 0u);
    EXPECT_EQ(lines[8].rfind("[AC30] Messages: language ", 0), 0u);
    EXPECT_EQ(lines[9], "[AC30] Messages: signature self-test passed");
    EXPECT_TRUE(HostApp::DebugLines().empty());
}

TEST(EntryPoints, QuitStopsTheWorkerAndLogsTheStop)
{
    kxvtest::BootLinkedAddOn();
    // started tells the test that the slow job is running, and release lets that job end. The job
    // takes a shared_future because that can be copied along with the function, which a plain
    // future cannot.
    std::promise<void> started, release;
    std::shared_future<void> released = release.get_future().share();
    Core::Worker::Post(
        "slow",
        [&started, released] {
            started.set_value();
            released.wait();
        },
        [] { ADD_FAILURE() << "delivered after quit"; });
    // Still running when Archicad quits: FreeData waits for it. The waiting
    // job is dropped before that wait, and the end of its function lets the
    // running one go.
    std::shared_ptr<void> letGo(nullptr, [&release](void*) { release.set_value(); });
    // The pointer is moved, not copied: an owner left in this test would keep the promise
    // unfulfilled, and Quit would wait for the slow job without end.
    Core::Worker::Post(
        "waiting", [letGo = std::move(letGo)] {}, [] { ADD_FAILURE() << "delivered after quit"; });
    // Quit must find the slow job running. If it were still queued it could be dropped as well,
    // and the log would not speak of one running and one waiting request.
    started.get_future().wait();
    EXPECT_EQ(HostApp::Quit(), NoError);
    const auto lines = EventLogLines();
    // Ten lines from the start, then the hub's and the worker's; the stop line is looked up from
    // the end.
    ASSERT_GE(lines.size(), 12u);
    EXPECT_EQ(lines[10], "[AC30] Hub: project Quit -> Pvx, Core");
    // The waiting time differs from run to run, so only the text around the number is compared.
    EXPECT_TRUE(lines[11].starts_with("[AC30] Worker: at quit, waited ")) << lines[11];
    EXPECT_TRUE(lines[11].ends_with(" ms for the running request, dropped 1 waiting")) << lines[11];
    EXPECT_EQ(lines.back(), "[AC30] --- KESTRIX Vantor stopped (FreeData)");
    EXPECT_FALSE(HostApp::RaiseProjectEvent(APINotify_Open));  // released by FreeData
}

TEST(EntryPoints, RegistrationFailuresGoToTheDebugOutput)
{
    // The failure is set before the boot, because registration happens during it. The subject
    // limits it to the call for menu 32500.
    HostApp::FailCall("ACAPI_MenuItem_RegisterMenu", APIERR_GENERAL, {.subject = "32500"});
    HostApp::BootResult boot = kxvtest::BootLinkedAddOn();
    EXPECT_EQ(boot.registerResult, APIERR_GENERAL);
    // Registration ends at the first menu's failure, so neither the second menu nor the worker's
    // result command is registered.
    EXPECT_FALSE(HostApp::Menu(32501).has_value());
    EXPECT_FALSE(HostApp::HasSupportedService(Core::Worker::kResultCommand, 1));
    // The host then never calls Initialize: nothing starts.
    EXPECT_FALSE(boot.initialized);
    // The event log stays empty because its first line belongs to the start, which is why the
    // failure is looked for in the debug output.
    EXPECT_TRUE(EventLogLines().empty());
    EXPECT_EQ(HostApp::DebugLines(), (std::vector<std::string>{
                                         "KESTRIX Vantor:: RegisterInterface () KESTRIX menu failed: -2130313215",
                                     }));
    HostApp::Unload();
}

TEST(EntryPoints, PalettesMenuFailuresAreOnlyPrinted)
{
    HostApp::FailCall("ACAPI_MenuItem_RegisterMenu", APIERR_GENERAL, {.subject = "32501"});
    HostApp::BootResult boot = kxvtest::BootLinkedAddOn();
    // Unlike the main menu, this one may fail: both entry points still report success and the
    // result command is registered.
    EXPECT_EQ(boot.registerResult, NoError);
    EXPECT_EQ(boot.initializeResult, NoError);
    EXPECT_TRUE(HostApp::HasSupportedService(Core::Worker::kResultCommand, 1));
    // One injected failure gives two messages. Only the registering call is made to fail;
    // installing the handler then fails because menu 32501 does not exist.
    EXPECT_EQ(HostApp::DebugLines(),
              (std::vector<std::string>{
                  "KESTRIX Vantor:: RegisterInterface () Window > Palettes menu failed: -2130313215",
                  "KESTRIX Vantor:: Initialize () Window > Palettes handler failed",
              }));
    HostApp::Unload();
    // The add-on did start here, so unloading it writes the usual stop line.
    EXPECT_EQ(EventLogLines().back(), "[AC30] --- KESTRIX Vantor stopped (FreeData)");
}

TEST(EntryPoints, VantorHostLoadsTheBuiltBundle)
{
    kxvtest::TempDir home, out;
    // vantor-host's output goes to a file through a small shell step with fixed arguments.
    const std::string log = out / "stdout.txt";
    // The paths arrive as positional parameters and are quoted, so spaces in them do no harm; the
    // word sh after the script only fills $0.
    const std::string script = "HOME=\"$1\" \"$2\" --out \"$3\" > \"$4\" 2>&1";
    const int status = Seams::SpawnAndWait(
        {"/bin/sh", "-c", script, "sh", home.Path(), KXV_BINARY_DIR "/vantor-host", out.Path(), log});
    const std::string printed = kxvtest::ReadFile(log);
    EXPECT_EQ(status, 0) << printed;
    EXPECT_NE(printed.find("loaded KESTRIX Vantor 1.2.0.0 (type 2)"), std::string::npos) << printed;
    const std::string events =
        kxvtest::ReadFile(home.Path() + "/Library/Application Support/KESTRIX/KESTRIX Vantor/events.log");
    // The first 19 characters of the line are left out, and the length, the position of the line
    // break minus 19, ends the comparison with the first line.
    EXPECT_EQ(events.substr(19, events.find('\n') - 19), " [AC30] --- KESTRIX Vantor started") << events;
    EXPECT_TRUE(events.ends_with("[AC30] --- KESTRIX Vantor stopped (FreeData)\n")) << events;
    EXPECT_NE(events.find("] Hub: project Quit -> Pvx, Core\n"), std::string::npos);
    // The stop line is in the printed text too, so the program prints the event log after the
    // add-on has been unloaded.
    EXPECT_NE(printed.find("--- KESTRIX Vantor stopped (FreeData)"), std::string::npos);
}

// A picture that cannot be written once the session runs fails the run with
// the reason on stderr, after the session's other notes.
TEST(EntryPoints, VantorHostFailsWhenAPictureIsNotWritten)
{
    kxvtest::TempDir home, out;
    // Opening a folder for writing fails for root as well, which missing write permission would
    // not ensure.
    std::filesystem::create_directory(out / "palette.png");  // a folder where the picture goes
    const std::string script = "HOME=\"$1\" \"$2\" --out \"$3\" --step palette > \"$4\" 2> \"$5\"";
    const int status = Seams::SpawnAndWait({"/bin/sh", "-c", script, "sh", home.Path(), KXV_BINARY_DIR "/vantor-host",
                                            out.Path(), out / "stdout.txt", out / "stderr.txt"});
    EXPECT_EQ(status, 1);
    const std::string said = kxvtest::ReadFile(out / "stderr.txt");
    // The whole of stderr is compared. The escaped bytes are the UTF-8 form of the curly quotation
    // marks around the path.
    EXPECT_EQ(said, "vantor-host: The picture could not be written to \xE2\x80\x9C" + out / "palette.png" +
                        "\xE2\x80\x9D: error while writing to output stream.\n");
    // The run must not announce a picture that it failed to write.
    EXPECT_EQ(kxvtest::ReadFile(out / "stdout.txt").find("picture of the palette"), std::string::npos);
}

// A command line vantor-host cannot carry out ends before the add-on loads,
// with a sentence on stderr and the exit status 2.
TEST(EntryPoints, VantorHostRefusesWhatItCannotDo)
{
    kxvtest::TempDir home, work;
    kxvtest::WriteFile(work / "a file", "not a folder");
    const std::string readOnly = work / "read-only";
    std::filesystem::create_directory(readOnly);
    // Lets user 65534 pass through to the folder inside; otherwise the run could fail on the way
    // there and not on the missing write permission.
    chmod(work.Path().c_str(), 0755);
    chmod(readOnly.c_str(), 0555);
    // Read-only holds for a user, not for root.
    const std::vector<std::string> asUser = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    struct Case {
        std::vector<std::string> args;
        bool user;
        // Compared as the start of stderr, so a case can stop before text that varies or is long,
        // such as the system's reason, the list of steps or the usage.
        std::string message;
    };
    const Case cases[] = {
        {{"--out", work / "a file"},
         false,
         "vantor-host: --out names " + work / "a file" + ", which is not a folder\n"},
        {{"--out", work / "a file/pictures"},
         false,
         "vantor-host: the picture folder " + work / "a file/pictures" + " cannot be made: "},
        {{"--out", readOnly}, true, "vantor-host: pictures cannot be written to " + readOnly + ": Permission denied\n"},
        // A mistyped folder: only the last folder is made, even by root.
        {{"--out", work / "missing/deep/x"},
         false,
         "vantor-host: the picture folder " + work / "missing/deep/x" + " cannot be made: its parent folder " +
             work / "missing/deep" + " does not exist\n"},
        {{"--step", "Nothing like it"},
         false,
         "vantor-host: no session step begins with \"Nothing like it\"; the steps are:\n"
         "  background job handed back\n"},
        {{"--out", work.Path(), "--step"}, false, "vantor-host: --step needs a value\nUsage: vantor-host "},
        {{"--out", ""}, false, "vantor-host: --out needs a folder, not an empty name\nUsage: vantor-host "},
        {{"--pictures", work.Path()}, false, "vantor-host: unknown argument \"--pictures\"\nUsage: vantor-host "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        // The script takes the first three parameters for itself and shifts them away, so what
        // remains in "$@" is the command to run. Its exec replaces the shell, and the status that
        // comes back is the program's own.
        std::vector<std::string> argv = {
            "/bin/sh",
            "-c",
            "home=$1 out=$2 err=$3; shift 3; HOME=\"$home\" exec \"$@\" > \"$out\" 2> \"$err\"",
            "sh",
            home.Path(),
            work / "stdout.txt",
            work / "stderr.txt"};
        // setpriv stands after the shell's part, so the shell opens the output files under the
        // test's own user before the switch. User 65534 could not create them in this folder.
        if (c.user)
            argv.insert(argv.end(), asUser.begin(), asUser.end());
        argv.push_back(KXV_BINARY_DIR "/vantor-host");
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // Status 2 means a refused command line, as opposed to the 1 of a run that started and
        // then failed.
        EXPECT_EQ(Seams::SpawnAndWait(argv), 2);
        const std::string said = kxvtest::ReadFile(work / "stderr.txt");
        EXPECT_TRUE(said.starts_with(c.message)) << said;
        EXPECT_EQ(kxvtest::ReadFile(work / "stdout.txt"), "");
        EXPECT_FALSE(std::filesystem::exists(home / "Library"));  // the add-on never started
        // An iterator equal to the default one is at its end, so the read-only folder is still
        // empty.
        EXPECT_EQ(std::filesystem::directory_iterator(readOnly), std::filesystem::directory_iterator());
    }
    // Refusing missing/deep/x must not have made any folder on the way to it.
    EXPECT_FALSE(std::filesystem::exists(work / "missing"));
}

// vantor-host's printed output and exit status, with HOME set to `home`.
static int RunVantorHost(const std::string& home, const std::vector<std::string>& args, const std::string& out,
                         const std::string& err)
{
    // The same shell step as in the refusal test, without the change of user: three parameters are
    // taken and shifted away, and the rest is the program with its arguments.
    std::vector<std::string> argv = {
        "/bin/sh",
        "-c",
        "home=$1 out=$2 err=$3; shift 3; HOME=\"$home\" exec \"$@\" > \"$out\" 2> \"$err\"",
        "sh",
        home,
        out,
        err,
        KXV_BINARY_DIR "/vantor-host"};
    argv.insert(argv.end(), args.begin(), args.end());
    return Seams::SpawnAndWait(argv);
}

TEST(EntryPoints, VantorHostHelpIsTheUsage)
{
    kxvtest::TempDir home, work;
    for (const char* help : {"--help", "-h"}) {
        SCOPED_TRACE(help);
        // Help is asked for after another option and still wins: the usage goes to stdout, the
        // status is 0 and no session starts.
        EXPECT_EQ(RunVantorHost(home.Path(), {"--step", "x", help}, work / "stdout.txt", work / "stderr.txt"), 0);
        const std::string said = kxvtest::ReadFile(work / "stdout.txt");
        EXPECT_TRUE(said.starts_with("Usage: vantor-host [--out PICTURE_FOLDER] [--step NAME_START]\n")) << said;
        EXPECT_NE(said.find("\n  background job handed back\n"), std::string::npos) << said;
        EXPECT_EQ(kxvtest::ReadFile(work / "stderr.txt"), "");
        EXPECT_FALSE(std::filesystem::exists(home / "Library"));
    }
}

// A FIFO in the event log's place: the closing print of the log says what it
// is. A writer keeps knocking meanwhile, so that a reader that waits on the
// FIFO gets an empty file instead of waiting for ever.
TEST(EntryPoints, VantorHostNeverWaitsOnAFifoForItsLog)
{
    kxvtest::TempDir home, work;
    const std::string support = home / "Library/Application Support/KESTRIX/KESTRIX Vantor";
    // The folder has to exist before the run, so that the FIFO can take the log's place in it.
    std::filesystem::create_directories(support);
    const std::string log = support + "/events.log";
    ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
    std::atomic<bool> ended{false};
    std::thread knocker([&] {
        while (!ended) {
            // Opened this way, a FIFO without a reader fails at once. When a reader is waiting the
            // open succeeds, and closing again gives that reader an end of file.
            const int fd = open(log.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                close(fd);
            // One millisecond between attempts, so the loop does not keep a processor busy.
            const timespec pause{0, 1'000'000};
            nanosleep(&pause, nullptr);
        }
    });
    const int status = RunVantorHost(home.Path(), {"--step", "idle"}, work / "stdout.txt", work / "stderr.txt");
    // Must be set before the join, as the thread leaves its loop only on this flag.
    ended = true;
    knocker.join();
    EXPECT_EQ(status, 0) << kxvtest::ReadFile(work / "stderr.txt");
    // The log's heading is still printed, with the reason in place of the contents, and the run
    // counts as a success.
    EXPECT_NE(
        kxvtest::ReadFile(work / "stdout.txt").find("== event log (" + log + ")\n(not read: not a regular file)\n"),
        std::string::npos)
        << kxvtest::ReadFile(work / "stdout.txt");
}

// Pavox's letters go to a folder of the run's own in the picture folder: a
// folder of the user's under that name is kept as it is, a folder an earlier
// run made is made anew.
TEST(EntryPoints, VantorHostWritesLettersOnlyIntoAFolderOfItsOwn)
{
    namespace fs = std::filesystem;
    kxvtest::TempDir home, users, runs;
    // Runs the page step into the given folder and returns the names of the folders then in it.
    // The output files go to home, so they do not turn up beside the pictures.
    const auto run = [&](const kxvtest::TempDir& out) {
        EXPECT_EQ(RunVantorHost(home.Path(), {"--out", out.Path(), "--step", "Pavox: the page"}, home / "stdout.txt",
                                home / "stderr.txt"),
                  0)
            << kxvtest::ReadFile(home / "stderr.txt");
        std::vector<std::string> folders;
        for (const fs::directory_entry& entry : fs::directory_iterator(out.Path()))
            if (entry.is_directory())
                folders.push_back(entry.path().filename());
        // A directory is listed in no fixed order, while the checks below use positions and
        // compare whole lists.
        std::sort(folders.begin(), folders.end());
        return folders;
    };
    // A finished letter proves that the batch really wrote into this folder.
    const auto letters = [](const std::string& folder) {
        return fs::exists(folder + "/Letters/Villa Sol - sample-template.docx");
    };

    fs::create_directory(users / "pavox-documents");
    kxvtest::WriteFile(users / "pavox-documents/mine.txt", "the user's");
    const std::vector<std::string> beside = run(users);
    // The user's folder and the one the run made for itself. The indexes below need both.
    ASSERT_EQ(beside.size(), 2u);
    EXPECT_EQ(beside[0], "pavox-documents");
    // The user's file is still the only entry, so nothing was added next to it or removed.
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(users / "pavox-documents"), fs::directory_iterator()),
              std::vector<fs::path>{users / "pavox-documents/mine.txt"});
    EXPECT_EQ(kxvtest::ReadFile(users / "pavox-documents/mine.txt"), "the user's");
    EXPECT_TRUE(letters(users / beside[1])) << beside[1];
    // The user is told where the letters went, since it is not the usual folder.
    EXPECT_NE(kxvtest::ReadFile(home / "stdout.txt")
                  .find("vantor-host: " + users / "pavox-documents" + " is not this run's; Pavox's letters are in " +
                        users / beside[1] + "\n"),
              std::string::npos);

    // The first round makes the folder and leaves a marker in it. The second must find the same
    // single name with the marker gone, which shows that the folder was made anew and not just
    // reused or given another name.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(run(runs), std::vector<std::string>{"pavox-documents"});
        EXPECT_TRUE(letters(runs / "pavox-documents"));
        EXPECT_FALSE(fs::exists(runs / "pavox-documents/from the run before"));
        kxvtest::WriteFile(runs / "pavox-documents/from the run before", "");
    }
}
