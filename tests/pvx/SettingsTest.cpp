/*
 * Checks how the settings become JSON and come back, which values the reader replaces with
 * defaults, and how saving behaves when files are missing, broken or shared. Tests that touch the
 * disk work on the one path Settings::FilePath() gives, and some of them need that path to be
 * empty when they start. Save merges the project records already in the file with those the
 * instance touched, which the tests with two instances and two processes rely on. Child processes
 * are used where a test could hang, needs a resource limit or has to race another writer.
 */
#include "pvx/Settings.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include <gtest/gtest.h>

#include "support/SmallStack.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Turns the list into standard strings so that a failed comparison prints readable text.
std::vector<std::string> Texts(const GS::Array<GS::UniString>& list)
{
    std::vector<std::string> out;
    for (const GS::UniString& t : list)
        out.push_back(t.ToUtf8());
    return out;
}

GS::Array<GS::UniString> List(std::initializer_list<const char*> items)
{
    GS::Array<GS::UniString> list;
    for (const char* i : items)
        list.Push(i);
    return list;
}

// Lists everything in the folder, so a leftover temporary file shows up as an extra name. Sorting
// is needed because directory_iterator gives no fixed order.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs `body` in a child process; its exit status.
template <class F> int InChild(F body)
{
    // Limits and signal settings changed by the body end with the child. _exit skips the exit
    // handlers and the flushing of buffers inherited from the test program. A child killed by a
    // signal gives -1, so it can't pass for a status of 0.
    const pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(PvxSettings, WritesTheKeysInOrderAndReadsThemBack)
{
    Pvx::Settings s;
    s.workbooks = List({"/w/Projects.xlsx"});
    s.sectionDocumentation = false;
    s.generatePattern = "{{Project Number}} \"Offer\"";
    s.generateExisting = 2;
    Pvx::Settings::ProjectRecord& r = s.Project("number:P-1");
    r.column = "Villa";
    r.hasSync = true;
    r.syncTime = 1760000000;
    r.syncColumn = "Villa";
    r.syncUpdated = 3;
    s.Project("file:/p/x.pln");  // a record with nothing in it
    // Record keys come out sorted: "file:/p/x.pln" stands first although it was added last. The
    // unchanged count was never set and is written as -1, and no "document" object appears for a
    // record without one.
    EXPECT_EQ(s.ToJson(), R"({
    "version": 1,
    "workbooks": [
        "/w/Projects.xlsx"
    ],
    "templates": [],
    "folders": [],
    "sections": {
        "projectInfo": true,
        "documentation": false
    },
    "generate": {
        "templates": [],
        "pattern": "{{Project Number}} \"Offer\"",
        "subfolders": false,
        "existing": 2
    },
    "resync": {
        "subfolders": true,
        "copies": false,
        "copiesFolder": ""
    },
    "projects": {
        "file:/p/x.pln": {},
        "number:P-1": {
            "column": "Villa",
            "sync": {
                "time": 1760000000,
                "column": "Villa",
                "updated": 3,
                "unchanged": -1,
                "toCheck": 0,
                "errors": 0
            }
        }
    }
})");
    s.Save();
    Pvx::Settings back;
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.ToJson(), s.ToJson());
    // Loading a record doesn't count as touching it; otherwise a later save would treat every
    // loaded record as this instance's own.
    EXPECT_TRUE(back.touched.empty());
    EXPECT_EQ(back.FindProject("number:P-1")->syncUpdated, 3);
    // Looking up an empty or unknown key gives null, so callers have to test the pointer.
    EXPECT_EQ(back.FindProject(""), nullptr);
    EXPECT_EQ(back.FindProject("number:P-2"), nullptr);
}

TEST(PvxSettings, ReadRulesFallBackToDefaults)
{
    Pvx::Settings s;
    ASSERT_TRUE(s.FromJson(R"({"workbooks": ["1", 2, "3", "4", "5", "6", "7", "8", "9"],
        "templates": "not a list",
        "sections": {"projectInfo": false, "documentation": 0},
        "generate": {"existing": 7, "subfolders": true},
        "resync": {"subfolders": false, "copiesFolder": "/c"},
        "projects": {
            "a": {"column": "A", "sync": {"time": 0, "updated": 5}},
            "b": {"sync": {"time": -5}, "document": {"time": 7258118400, "path": "/d"}},
            "c": {"document": {"time": 7258118399, "made": 2, "resynced": true}},
            "d": 5,
            "a": {"column": "A2"}}})"));
    // The number 2 is skipped without using up a place, and the list stops at six entries, so "8"
    // and "9" are dropped.
    EXPECT_EQ(Texts(s.workbooks), (std::vector<std::string>{"1", "3", "4", "5", "6", "7"}));
    EXPECT_TRUE(s.templates.IsEmpty());
    EXPECT_FALSE(s.sectionProjectInfo);
    // The 0 given for "documentation" is not a boolean, so the default of true stays.
    EXPECT_TRUE(s.sectionDocumentation);
    // 7 is outside the accepted choices and falls back to 0.
    EXPECT_EQ(s.generateExisting, 0);
    EXPECT_TRUE(s.generateSubfolders);
    EXPECT_FALSE(s.resyncSubfolders);
    EXPECT_EQ(s.resyncCopiesFolder.ToUtf8(), "/c");
    ASSERT_EQ(s.projects.size(), 3u);  // "d" is no object; the later "a" replaces the first
    EXPECT_EQ(s.projects["a"].column.ToUtf8(), "A2");
    // The later "a" replaces the whole record, so nothing of the first one's sync is merged in.
    EXPECT_FALSE(s.projects["a"].hasSync);
    EXPECT_TRUE(s.projects["b"].hasSync);
    // A negative time becomes 0, yet the sync itself still counts as present.
    EXPECT_EQ(s.projects["b"].syncTime, 0);
    EXPECT_EQ(s.projects["b"].syncUnchanged, -1);
    EXPECT_FALSE(s.projects["b"].hasDocument);  // no "made"
    EXPECT_TRUE(s.projects["c"].hasDocument);
    // This time doesn't fit in 32 bits, so it also shows that the value isn't cut short.
    EXPECT_EQ(s.projects["c"].documentTime, 7258118399);
    EXPECT_EQ(s.projects["c"].documentMade, 2);
    EXPECT_TRUE(s.projects["c"].documentResynced);

    Pvx::Settings d;
    EXPECT_TRUE(d.FromJson(R"({"generate": {"existing": 2.0}, "sync": []})"));
    // 2.0 is not taken as the integer 2, so the default stays. The unexpected "sync" list at the
    // top level doesn't make the read fail.
    EXPECT_EQ(d.generateExisting, 0);
    // The top level must be a complete object: empty text, a list, a cut-off object and null are
    // all refused.
    for (const char* bad : {"", "[1]", "{\"a\":", "null"})
        EXPECT_FALSE(Pvx::Settings().FromJson(bad)) << bad;
}

TEST(PvxSettings, FilesThatAreMissingHugeOrBrokenGiveDefaults)
{
    Pvx::Settings s;
    EXPECT_FALSE(s.Load());
    const std::string path = Pvx::Settings::FilePath();
    ASSERT_FALSE(path.empty());
    // The text is well-formed JSON, so only its size can be the reason for refusing it. The
    // padding alone is 4194304 characters, before the keys around it.
    std::string huge = "{\"workbooks\": [\"x\"], \"pad\": \"" + std::string(4194304, 'a') + "\"}";
    kxvtest::WriteFile(path, huge);
    EXPECT_FALSE(s.Load());
    kxvtest::WriteFile(path, "{\"workbooks\": [\"x\"]}");
    // The same object that failed to load twice reads a good file normally.
    EXPECT_TRUE(s.Load());
    EXPECT_EQ(Texts(s.workbooks), std::vector<std::string>{"x"});
}

TEST(PvxSettings, DeepNestingIsRefusedWithoutExhaustingTheStack)
{
    // Just under the size limit, all "[": this file took the host down
    // whenever the page or a dialog first read the settings.
    const std::string path = Pvx::Settings::FilePath();
    ASSERT_TRUE(kxvtest::WriteFile(path, std::string(4194000, '[')));
    EXPECT_FALSE(Pvx::Settings().Load());
    EXPECT_TRUE(Pvx::Settings::Get().workbooks.IsEmpty());

    // Well-formed but deep, read on a small stack.
    const std::string deep =
        "{\"workbooks\": [\"x\"], \"pad\": " + std::string(20000, '[') + std::string(20000, ']') + "}";
    // Starts as true so that the check below passes only if FromJson ran and returned false.
    bool read = true;
    ASSERT_TRUE(kxvtest::OnSmallStack([&] { read = Pvx::Settings().FromJson(deep); }));
    EXPECT_FALSE(read);
    // Nesting as deep as the file needs still reads.
    Pvx::Settings shallow;
    ASSERT_TRUE(shallow.FromJson("{\"workbooks\": [\"x\"], \"pad\": [[[[[[[[{}]]]]]]]]}"));
    EXPECT_EQ(Texts(shallow.workbooks), std::vector<std::string>{"x"});
}

TEST(PvxSettings, AFifoInPlaceOfTheFileGivesDefaultsAtOnce)
{
    const std::string path = Pvx::Settings::FilePath();
    // mkfifo fails if something already exists at the path, so no settings file may have been
    // saved before this line.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // Opening a FIFO for reading normally blocks until a writer opens it. If Load waited, the
    // alarm's signal would kill the child, which is not an exit with code 0. Code 0 means that
    // Load returned false by itself.
    EXPECT_EXIT(
        {
            alarm(10);  // a reader waiting for a writer ends here
            std::exit(Pvx::Settings().Load() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(PvxSettings, RecentLists)
{
    GS::Array<GS::UniString> list = List({"a", "b", "c", "d", "e", "f"});
    // An entry already in the list moves to the front instead of appearing twice.
    Pvx::Settings::PushRecent(list, "c", 6);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"c", "a", "b", "d", "e", "f"}));
    // The list is full at six, so putting "g" in front pushes out the last entry, "f". The empty
    // string after it is ignored.
    Pvx::Settings::PushRecent(list, "g", 6);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"g", "c", "a", "b", "d", "e"}));
    Pvx::Settings::PushRecent(list, "", 6);
    EXPECT_EQ(list.GetSize(), 6u);

    GS::Array<GS::UniString> folders = List({"F1", "F2"});
    // A new entry goes in second place, leaving "F1" at the front, while "F2" is already known and
    // keeps its position. In an empty list the new entry simply becomes the first.
    Pvx::Settings::AddRecent(folders, "new");
    Pvx::Settings::AddRecent(folders, "F2");
    EXPECT_EQ(Texts(folders), (std::vector<std::string>{"F1", "new", "F2"}));
    GS::Array<GS::UniString> empty;
    Pvx::Settings::AddRecent(empty, "only");
    EXPECT_EQ(Texts(empty), std::vector<std::string>{"only"});
}

TEST(PvxSettings, SavingKeepsRecordsAnotherInstanceWrote)
{
    Pvx::Settings a, b;  // both started before either saved
    a.Load();
    b.Load();
    a.Project("k1").column = "A";
    a.Save();
    b.Project("k2").column = "B";
    b.workbooks = List({"/b.xlsx"});
    // B never saw k1, as it loaded before A saved. Its save has to take k1 over from the file, or
    // A's record would be lost; the workbook list is B's own.
    b.Save();
    Pvx::Settings file;
    ASSERT_TRUE(file.Load());
    EXPECT_EQ(file.projects.size(), 2u);
    EXPECT_EQ(file.projects["k1"].column.ToUtf8(), "A");
    EXPECT_EQ(Texts(file.workbooks), std::vector<std::string>{"/b.xlsx"});
    // A's own record wins for the key it touched; B's copy of k1 is the file's.
    a.Project("k1").column = "A2";
    a.Save();
    // Saving also brings the other instance's records into memory: A now holds k2 without having
    // called Load again.
    EXPECT_EQ(a.projects["k2"].column.ToUtf8(), "B");
    file.Load();
    EXPECT_EQ(file.projects["k1"].column.ToUtf8(), "A2");
    EXPECT_EQ(file.projects["k2"].column.ToUtf8(), "B");
}

TEST(PvxSettings, SavingIntoAFolderDeletedMeanwhileMakesItAgain)
{
    const std::string folder = fs::path(Pvx::Settings::FilePath()).parent_path().string();
    // The path is worked out first, then the folder is removed, so Save has to create both the
    // folder and the file.
    fs::remove_all(folder);
    Pvx::Settings s;
    s.folders = List({"/docs"});
    s.Save();
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"settings.json"});
}

TEST(PvxSettings, TwoProcessesSavingAtOnceLoseNothing)
{
    Pvx::Settings().Save();  // the folder and a file exist before the race
    constexpr int kEach = 25;
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p) {
        const pid_t pid = fork();
        if (pid == 0) {
            Pvx::Settings mine;
            mine.Load();
            for (int i = 0; i < kEach; ++i) {
                // Each process uses its own key prefix, "p0-" or "p1-", so the two never write the
                // same record and any missing key is a lost update.
                mine.Project(("p" + std::to_string(p) + "-" + std::to_string(i)).c_str()).column = "C";
                mine.Save();
            }
            _exit(0);
        }
        children.push_back(pid);
    }
    // Both children must have ended before the file is read, or the count could be taken halfway
    // through.
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    Pvx::Settings file;
    ASSERT_TRUE(file.Load());
    // Two processes with 25 records each make 50. A save that wrote back an outdated copy of the
    // file would leave fewer.
    EXPECT_EQ(file.projects.size(), 2u * kEach);
    const std::string folder = fs::path(Pvx::Settings::FilePath()).parent_path().string();
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"settings.json"});  // no temporary left
}

TEST(PvxSettings, AFailedWriteLeavesTheOldFileWhole)
{
    Pvx::Settings old;
    old.workbooks = List({"/old.xlsx"});
    old.Save();
    const std::string path = Pvx::Settings::FilePath();
    const std::string before = kxvtest::ReadFile(path);
    // The child may write no more than a few bytes: its new file cannot be written.
    EXPECT_EQ(InChild([] {
                  // By default SIGXFSZ kills a process that writes past its file size limit.
                  // Ignored, it lets the write fail with an error that Save has to handle.
                  std::signal(SIGXFSZ, SIG_IGN);
                  rlimit limit{64, 64};
                  setrlimit(RLIMIT_FSIZE, &limit);
                  Pvx::Settings s;
                  s.Load();
                  s.workbooks = List({"/new.xlsx"});
                  // A pattern of 1000 characters makes sure the new file can't fit into the 64
                  // bytes allowed.
                  s.generatePattern = std::string(1000, 'x').c_str();
                  s.Save();
              }),
              0);
    // The old file must be unchanged byte for byte, so it can't have been opened for overwriting
    // before the new content was complete.
    EXPECT_EQ(kxvtest::ReadFile(path), before);
    EXPECT_EQ(FilesIn(fs::path(path).parent_path().string()), std::vector<std::string>{"settings.json"});
}
