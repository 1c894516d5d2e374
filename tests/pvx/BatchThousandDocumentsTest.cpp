// Re-sync over a folder of a thousand documents, a few of them not made by
// the tool, found, read and classified as the dialog does and run through
// the runner: every listed document gets its outcome, nothing else changes.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

#include "DocxFixture.h"
#include "WorkbookFixture.h"
#include "api/ProcessWindow.h"
#include "app/Host.h"
#include "pvx/BatchNames.h"
#include "pvx/BatchRunners.h"
#include "pvx/DocumentSearch.h"
#include "pvx/OnlineOnly.h"
#include "pvx/WorkbookSnapshot.h"
#include "support/TempDir.h"

namespace Pvx {
namespace {

namespace fs = std::filesystem;
using kxvtest::FileBytes;

// With the two foreign .docx files the search could find 1002 documents, more than the dialog's
// limit, so the list is bound to be cut.
constexpr int kDocuments = 1000;
constexpr size_t kListed = 500;  // what the Re-sync dialog lists at most

// Four projects, of which only P3's client depends on the argument. Writing the file again with
// another name therefore changes one field of one project and nothing else.
bool WriteWorkbook(const std::string& path, const std::string& newClient)
{
    kxvtest::Grid grid{{"Field Name"}, {"Project Number"}, {"Client"}};
    for (int k = 0; k < 4; ++k) {
        grid[0].push_back("P" + std::to_string(k));
        grid[1].push_back("N-" + std::to_string(k));
        grid[2].push_back(k == 3 ? newClient : "Client " + std::to_string(k));
    }
    return kxvtest::WorkbookBuilder().Sheet("Project Info", kxvtest::GridSheetXml(grid)).Write(path);
}

// The zero padding makes name order equal number order, which the test needs to work out a
// letter's number from its place in the list.
std::string LetterName(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "Letter %04d.docx", i);
    return name;
}

// Mostly the first three projects; every fiftieth letter, from the eighth
// on, is for the project whose client changes.
int ProjectOf(int i) { return i % 50 == 7 ? 3 : i % 3; }

// Clears the recorded windows and any cancel setting before the test, because the host keeps them
// for the whole process.
class BatchThousandDocuments : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("TMPDIR", tmp_.Path().c_str(), 1);
        HostApp::ForgetProcessWindows();
        HostApp::CancelProcessAfterPhases(-1);
    }
    void TearDown() override { unsetenv("TMPDIR"); }

    kxvtest::TempDir dir_;
    kxvtest::TempDir tmp_;
};

// Takes a folder through the dialog's steps in order: search, read, classify, re-sync. The bytes
// of every file are recorded beforehand, so that at the end each one can be shown to be unchanged,
// or updated with its old content in the backup.
TEST_F(BatchThousandDocuments, ResyncOfTheListedDocumentsLosesNothing)
{
    // One letter per project through the real Generate batch, then copied
    // under a thousand names: only the package steps cost here.
    const std::string workbook = dir_ / "Projects.xlsx";
    ASSERT_TRUE(WriteWorkbook(workbook, "Client 3"));
    const std::string made = dir_ / "made";
    const std::string docs = dir_ / "Letters";
    fs::create_directories(made);
    // An older backup folder is there from the start; the search includes subfolders and still has
    // to pass it by.
    fs::create_directories(docs + "/Pvx Backups/2026-01-01");
    const std::string letter = dir_ / "Letter.docx";
    ASSERT_TRUE(kxvtest::MakeDocx(
        letter,
        kxvtest::MinimalDocx(
            "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p><w:r>"
            "<w:t>{{Project Number}}: {{Client}}</w:t></w:r></w:p></w:body></w:document>")));
    GenerateSetup generate;
    generate.workbook = GS::UniString(workbook.c_str());
    generate.templates = {{letter, "Letter"}};
    generate.projects = {"P0", "P1", "P2", "P3"};
    generate.folder = made;
    // The project alone names the file, so the copy loop below can pick P0.docx to P3.docx by
    // number.
    generate.pattern = "{project}";
    ASSERT_EQ(RunGenerateBatch(generate).done, 4);
    // Drops Generate's window, so that the list checked later holds the reading and the re-sync
    // alone.
    HostApp::ForgetProcessWindows();
    for (int i = 0; i < kDocuments; ++i)
        fs::copy_file(made + "/P" + std::to_string(ProjectOf(i)) + ".docx", docs + "/" + LetterName(i));

    // Not ours: a plain Word document, a file that only has the name, and
    // around them what the search passes by.
    ASSERT_TRUE(kxvtest::MakeDocx(
        docs + "/Alien.docx",
        kxvtest::MinimalDocx(
            "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p><w:r>"
            "<w:t>Minutes</w:t></w:r></w:p></w:body></w:document>")));
    ASSERT_TRUE(kxvtest::WriteFile(docs + "/Broken.docx", "not a Word document"));
    // Word's owner file replaces the first two letters of a long name with "~$", so this one marks
    // "Letter 0002.docx" as open.
    ASSERT_TRUE(kxvtest::WriteFile(docs + "/~$tter 0002.docx", "owner"));  // Word has Letter 0002 open
    ASSERT_TRUE(kxvtest::WriteFile(docs + "/.Letter.docx", "hidden"));
    ASSERT_TRUE(kxvtest::WriteFile(docs + "/Notes.txt", "notes"));
    // Has the same name as a listed letter of the changing project. If the search took it in, or
    // the batch wrote to it, the comparison at the end would show it.
    fs::copy_file(made + "/P3.docx", docs + "/Pvx Backups/2026-01-01/Letter 0007.docx");

    // Taken once the folder is complete and before the batch runs. The workbook lies outside this
    // folder, so rewriting it doesn't disturb the comparison.
    std::map<std::string, std::string> before;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(docs))
        if (e.is_regular_file())
            before[e.path().string()] = FileBytes(e.path().string());

    ASSERT_TRUE(WriteWorkbook(workbook, "Client 3 (moved)"));
    const WorkbookSnapshot snapshot = ReadWorkbookSnapshot(GS::UniString(workbook.c_str()));
    ASSERT_TRUE(snapshot.ok);

    // The dialog's list: the first 500 in name order.
    bool truncated = false;
    const std::vector<Batch::FoundDocument> found = Batch::FindDocuments(docs, true, kListed, truncated);
    EXPECT_TRUE(truncated);
    ASSERT_EQ(found.size(), kListed);
    EXPECT_EQ(found[0].name, "Alien.docx");
    EXPECT_EQ(found[1].name, "Broken.docx");
    EXPECT_EQ(found[2].name, LetterName(0));
    // The two foreign files take places 0 and 1, which leaves 498 places for letters 0 to 497, and
    // 497 is kListed - 3.
    EXPECT_EQ(found.back().name, LetterName(kListed - 3));

    std::vector<std::string> paths;
    for (const Batch::FoundDocument& d : found)
        paths.push_back(d.path);
    std::vector<DocxPackage::Glance> glances;
    GS::UniString message;
    ASSERT_TRUE(ReadDocuments(paths, snapshot.numberField, glances, message)) << message.ToUtf8();
    ASSERT_EQ(glances.size(), kListed);

    // Keeps the order of the snapshot's projects, P0 to P3, so a column index can be compared
    // directly with ProjectOf.
    std::vector<Batch::Column> columns;
    for (const Batch::Project& p : snapshot.projects)
        columns.push_back({p.column, p.number});
    ResyncSetup setup;
    setup.workbook = GS::UniString(workbook.c_str());
    setup.folder = docs;
    setup.subfolders = true;
    std::map<Batch::Status, int> statuses;
    for (size_t i = 0; i < found.size(); ++i) {
        const Batch::Classified c =
            Batch::Classify(glances[i], Batch::IsOnlineOnly(paths[i]), DocxPackage::WordOwnerFileExists(paths[i]),
                            columns, snapshot.projects.front().fields);
        ++statuses[c.status];
        // Place i holds letter i - 2: place 9 is letter 7, and 7 % 50 == 7 makes it project 3. The
        // two foreign files come before that and have no project.
        if (i >= 2 && c.status == Batch::WillUpdate) {
            EXPECT_EQ(c.column, ProjectOf(static_cast<int>(i) - 2)) << found[i].name;
        }
        setup.documents.push_back({paths[i], found[i].name, c.ticked ? columns[c.column].name : "",
                                   c.ticked ? "" : Batch::NotRunReason(c), false});
    }
    // 498 letters less the one open in Word make 497; with the open, the foreign and the
    // unreadable document that is the full 500.
    EXPECT_EQ(statuses, (std::map<Batch::Status, int>{{Batch::WillUpdate, 497},
                                                      {Batch::OpenInWord, 1},
                                                      {Batch::NotFromPvx, 1},
                                                      {Batch::CantBeRead, 1}}));

    const size_t from = HostApp::ReportLines().size();
    const BatchSummary summary = RunResyncBatch(setup);
    ASSERT_TRUE(summary.ok);
    EXPECT_FALSE(summary.jobFailed);
    EXPECT_EQ(summary.done, 10);  // letters 7, 57, … 457 of the changed project
    // The 497 that run, less the 10 that change.
    EXPECT_EQ(summary.upToDate, 487);
    EXPECT_EQ(summary.skipped, 3);
    EXPECT_EQ(summary.failed, 0);
    const std::vector<HostApp::ProcessWindowRecord> windows = HostApp::ProcessWindows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0].title, "Reading Documents");
    EXPECT_EQ(windows[0].phases, 500);
    EXPECT_EQ(windows[1].title, "Re-sync Documents");
    // Documents that come with a reason take no phase: 500 were read, but 497 are counted here.
    EXPECT_EQ(windows[1].phases, 497);
    EXPECT_EQ(windows[1].phaseTexts.back(), "497 of 497: " + LetterName(kListed - 3));

    std::vector<std::string> report;
    for (size_t i = from; i < HostApp::ReportLines().size(); ++i)
        report.push_back(HostApp::ReportLines()[i].text);
    // Compares whole lines, so a changed count, reason or column width fails the test.
    const auto has = [&](const std::string& line) {
        return std::find(report.begin(), report.end(), line) != report.end();
    };
    const std::string dot = " \xC2\xB7 ";
    EXPECT_TRUE(has("Skipped      Alien.docx" + dot + "not made by Pvx"));
    EXPECT_TRUE(has("Skipped      Broken.docx" + dot + "can't be read as a Word document"));
    EXPECT_TRUE(has("Skipped      Letter 0002.docx" + dot + "not ticked (open in Word)"));
    EXPECT_TRUE(has("Up to date   Letter 0000.docx" + dot + "no value changed, not written"));
    // The client changed and the project number didn't, hence one updated and one unchanged.
    EXPECT_TRUE(has("Updated      Letter 0457.docx" + dot + "1 updated, 1 unchanged" + dot + "backup Pvx Backups/" +
                    Batch::Today() + "/Letter 0457.docx"));
    EXPECT_TRUE(has("10 updated, 487 up to date, 3 skipped."));
    EXPECT_NE(FileBytes(summary.report.ToUtf8()).find("Updated      Letter 0007.docx"), std::string::npos);

    // Nothing lost: each updated letter's old bytes are its backup, and every
    // other file, listed or not, is as it was.
    const std::string backups = docs + "/Pvx Backups/" + Batch::Today() + "/";
    int updated = 0;
    for (const auto& [path, bytes] : before) {
        const std::string name = fs::path(path).filename().string();
        // Gives the letter's number, or -1 for anything else. The folder is compared too, because
        // the old backup is also called "Letter 0007.docx". stoi reads "0007.docx" as decimal 7
        // and stops at the dot.
        const int i =
            name.rfind("Letter ", 0) == 0 && fs::path(path).parent_path() == docs ? std::stoi(name.substr(7)) : -1;
        // Both conditions are needed: letters from 498 on may belong to the changed project as
        // well, but were cut from the list and must stay as they were.
        if (i >= 0 && i < static_cast<int>(kListed) - 2 && ProjectOf(i) == 3) {
            ++updated;
            EXPECT_EQ(FileBytes(backups + name), bytes) << name;
            EXPECT_NE(kxvtest::ReadPart(path, "word/document.xml").find(">Client 3 (moved)<"), std::string::npos)
                << name;
        } else {
            // Covers letters that were up to date, open or beyond the list, and the foreign,
            // hidden, owner and text files.
            EXPECT_EQ(FileBytes(path), bytes) << path;
        }
    }
    EXPECT_EQ(updated, 10);
    // 507 % 50 is 7, so this letter belongs to the changed project, but it lies past 497 and keeps
    // the old client.
    EXPECT_NE(kxvtest::ReadPart(docs + "/" + LetterName(507), "word/document.xml").find(">Client 3<"),
              std::string::npos);
    size_t files = 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(docs))
        files += e.is_regular_file();
    EXPECT_EQ(files, before.size() + 10 + 1);  // the backups and the report
}

// A folder picked by mistake (a whole disk) is walked no further than
// 50 000 entries, folders and other files included.
TEST(DocumentSearch, WalkStopsAfterFiftyThousandEntries)
{
    kxvtest::TempDir dir;
    ASSERT_TRUE(kxvtest::WriteFile(dir / "Report.docx", "x"));
    fs::create_directory(dir / "Sub");
    // Report.docx, Sub and these 49,998 files make exactly 50,000 entries, the most that is walked
    // without the result counting as cut.
    for (int i = 0; i < 49998; ++i) {
        // O_EXCL fails on a name that is already there, so each pass adds one new entry. The
        // descriptor is closed at once, or the loop would run out of them.
        const int fd = ::open((dir / (std::to_string(i) + ".txt")).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    for (const bool subfolders : {false, true}) {
        // Starts as true, so the check below also proves that the search sets the flag to false
        // itself.
        bool truncated = true;
        EXPECT_EQ(Batch::FindDocuments(dir.Path(), subfolders, kListed, truncated).size(), 1u) << subfolders;
        EXPECT_FALSE(truncated) << subfolders;
    }
    // This is entry 50,001, but only for a walk that goes into Sub.
    ASSERT_TRUE(kxvtest::WriteFile(dir / "Sub/Last.txt", "x"));
    bool truncated = false;
    Batch::FindDocuments(dir.Path(), true, kListed, truncated);
    EXPECT_TRUE(truncated);
    Batch::FindDocuments(dir.Path(), false, kListed, truncated);
    EXPECT_FALSE(truncated);  // the subfolder's file is not visited
    // Now the top folder alone holds 50,001 entries, so the walk is cut without subfolders too.
    ASSERT_TRUE(kxvtest::WriteFile(dir / "Last.txt", "x"));
    truncated = false;
    Batch::FindDocuments(dir.Path(), false, kListed, truncated);
    EXPECT_TRUE(truncated);
}

}  // namespace
}  // namespace Pvx
