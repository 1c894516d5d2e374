// The batch runners: the workbook read on the main thread, the job on a
// thread of its own behind the host's process window, the report window's
// lines, the report file and the summary.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "DocxFixture.h"
#include "WorkbookFixture.h"
#include "api/ACAPinc.h"
#include "app/Host.h"
#include "pvx/BatchNames.h"
#include "pvx/BatchRunners.h"
#include "seams/Spawn.h"
#include "support/TempDir.h"

namespace Pvx {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// The prefix w has to be declared on the root element, or the test's document would not be
// well-formed XML.
const std::string kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// Gives each test new folders, a workbook with nine project columns and a one-line template with
// two tags. The host's recorded windows, its cancel setting and the spawn hook are shared by the
// whole process, so they are reset here rather than in the tests.
class BatchRunners : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("TMPDIR", tmp_.Path().c_str(), 1);
        HostApp::ForgetProcessWindows();
        // With -1 no cancel is pressed; a number from 0 up presses it after that many phases.
        HostApp::CancelProcessAfterPhases(-1);
        fs::create_directory(out_);
        workbook_ = dir_ / "Projects.xlsx";
        // Each row is a field and each column a project; the first cell of a row is the field's
        // name.
        kxvtest::Grid grid{{"Field Name"}, {"Project Number"}, {"Client"}};
        for (int i = 0; i < 8; ++i) {
            const std::string name = "P" + std::to_string(i);
            grid[0].push_back(name);
            grid[1].push_back("N-" + std::to_string(i));
            grid[2].push_back("Client " + std::to_string(i));
        }
        grid[0].push_back("P0");  // a second column under the same header
        grid[1].push_back("N-last");
        grid[2].push_back("Client last");
        ASSERT_TRUE(kxvtest::WorkbookBuilder().Sheet("Project Info", kxvtest::GridSheetXml(grid)).Write(workbook_));
        template_ = dir_ / "Letter.docx";
        ASSERT_TRUE(kxvtest::MakeDocx(
            template_, kxvtest::MinimalDocx("<w:document " + kW +
                                            "><w:body><w:p><w:r><w:t>{{Project Number}}: {{Client}}</w:t></w:r></w:p>"
                                            "</w:body></w:document>")));
    }
    // Runs after a failed ASSERT too, so a throwing spawn hook or a pending cancel can't reach the
    // next test.
    void TearDown() override
    {
        Seams::SetSpawnHook(nullptr);
        HostApp::CancelProcessAfterPhases(-1);
        unsetenv("TMPDIR");
    }

    // Existing files are left at the setup's default, which the report prints as "skipped"; a test
    // that wants something else changes the returned setup.
    GenerateSetup Setup(Strings projects)
    {
        GenerateSetup s;
        s.workbook = GS::UniString(workbook_.c_str());
        s.templates = {{template_, "Letter"}};
        s.projects = std::move(projects);
        s.folder = out_;
        s.pattern = "{project} - {template}";
        return s;
    }

    // Report lines pile up over batches and tests. A caller therefore notes the line count before
    // its batch and passes it as the start. Alerts get "! " in front, so one string comparison
    // checks both the text and the kind of line.
    static Strings ReportFrom(size_t from)
    {
        Strings lines;
        const std::vector<HostApp::ReportLine> all = HostApp::ReportLines();
        for (size_t i = from; i < all.size(); ++i)
            lines.push_back((all[i].alert ? "! " : "") + all[i].text);
        return lines;
    }

    // Must stay above out_, whose initialiser uses it: members are initialised in the order of
    // their declaration.
    kxvtest::TempDir dir_;
    kxvtest::TempDir tmp_;
    const std::string out_ = dir_ / "out";
    std::string workbook_;
    std::string template_;
};

TEST_F(BatchRunners, GenerateShowsItsProgressReportsAndSummarises)
{
    const size_t from = HostApp::ReportLines().size();
    // The projects are asked for out of workbook order, and the last phase text below shows that
    // the batch keeps the order given.
    const BatchSummary summary = RunGenerateBatch(Setup({"P1", "P0", "P2"}));
    ASSERT_TRUE(summary.ok);
    EXPECT_FALSE(summary.jobFailed);
    EXPECT_EQ(summary.done, 3);
    EXPECT_EQ(summary.folder.ToUtf8(), out_);
    const std::vector<HostApp::ProcessWindowRecord> windows = HostApp::ProcessWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].title, "Generate Documents");
    // One phase per document, not per project or template.
    EXPECT_EQ(windows[0].phases, 3);
    EXPECT_EQ(windows[0].controlType, 1);
    ASSERT_EQ(windows[0].phaseTexts.size(), 3u);
    EXPECT_EQ(windows[0].phaseTexts.back(), "3 of 3: P2 - Letter.docx");
    EXPECT_TRUE(windows[0].closed);
    // The last of two columns with one header.
    EXPECT_NE(kxvtest::ReadPart(out_ + "/P0 - Letter.docx", "word/document.xml").find(">Client last<"),
              std::string::npos);

    const Strings report = ReportFrom(from);
    // Guards the fixed positions and the iterator range below: with fewer lines they would read
    // past the end.
    ASSERT_GE(report.size(), 14u);
    EXPECT_EQ(report[0], "Generate Documents: reading " + workbook_);
    EXPECT_EQ(report[1], "-------------------------------");
    // rfind with position 0 tests for a prefix; the rest of this line is left open.
    EXPECT_EQ(report[2].rfind("Generate Documents \xC2\xB7 ", 0), 0u);
    EXPECT_EQ(Strings(report.begin() + 3, report.begin() + 8),
              (Strings{"Workbook:       " + workbook_, "Templates:      Letter.docx", "Folder:         " + out_,
                       "File names:     {project} - {template}", "Existing files: skipped"}));
    // The two fields are the template's {{Project Number}} and {{Client}}.
    EXPECT_EQ(report[9], "Created      P1 - Letter.docx \xC2\xB7 2 fields");
    EXPECT_EQ(report[report.size() - 2], "3 created.");
    EXPECT_EQ(report.back(), "Report: " + summary.report.ToUtf8());
    const std::string file = kxvtest::FileBytes(summary.report.ToUtf8());
    EXPECT_NE(file.find("Created      P2 - Letter.docx"), std::string::npos);

    // Everything there already and skipped: no window, but a report.
    HostApp::ForgetProcessWindows();
    // P1 was created by the first run, so nothing is left to do and no job window opens, yet the
    // batch still counts as ok and writes its report.
    const BatchSummary again = RunGenerateBatch(Setup({"P1"}));
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.skipped, 1);
    EXPECT_TRUE(HostApp::ProcessWindows().empty());
    EXPECT_FALSE(again.report.IsEmpty());
}

TEST_F(BatchRunners, CancelStopsBetweenDocumentsAndLosesNothing)
{
    Strings projects;
    for (int i = 0; i < 8; ++i)
        projects.push_back("P" + std::to_string(i));
    // P7 is the last of the eight projects and already has a file, so its bytes show whether
    // anything ran after the cancel.
    kxvtest::WriteFile(out_ + "/P7 - Letter.docx", "the user's P7");
    GenerateSetup setup = Setup(projects);
    setup.existing = 1;
    // Pressed while the second document's phase shows: the third is never begun.
    HostApp::CancelProcessAfterPhases(2);
    const BatchSummary summary = RunGenerateBatch(setup);
    ASSERT_TRUE(summary.ok);
    // Documents completed before the cancel stay and count as done; the other 8 - 2 = 6 count as
    // skipped, not failed.
    EXPECT_EQ(summary.done, 2);
    EXPECT_EQ(summary.skipped, 6);  // not run
    EXPECT_TRUE(HostApp::ProcessWindows().at(0).cancelled);
    EXPECT_EQ(kxvtest::FileBytes(out_ + "/P7 - Letter.docx"), "the user's P7");
    Strings written;
    for (const fs::directory_entry& entry : fs::directory_iterator(out_))
        written.push_back(entry.path().filename());
    // A directory iterator gives no fixed order. The comparison takes in the whole folder, so a
    // half-written or temporary file left behind would fail it.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (Strings{"P0 - Letter.docx", "P1 - Letter.docx", "P7 - Letter.docx",
                                fs::path(summary.report.ToUtf8()).filename()}));
    // The report names the documents that were not reached, along with the reason.
    EXPECT_NE(kxvtest::FileBytes(summary.report.ToUtf8()).find("stopped before it"), std::string::npos);
}

// Three refusals: a column that is gone, a pattern with an unknown token and a workbook that
// doesn't exist. Each must end in an alert, with ok false, before a window opens or a file is
// written.
TEST_F(BatchRunners, RefusalsWriteNothing)
{
    struct Case {
        GenerateSetup setup;
        std::string alert;
    };
    // P1 is still in the workbook. One missing project refuses the whole batch, so P1's letter
    // must not appear either.
    GenerateSetup gone = Setup({"P1", "Renamed"});
    GenerateSetup badPattern = Setup({"P1"});
    badPattern.pattern = "{client}";
    GenerateSetup noWorkbook = Setup({"P1"});
    noWorkbook.workbook = GS::UniString((dir_ / "missing.xlsx").c_str());
    // The byte escapes are curly quotation marks in UTF-8.
    const Case cases[] = {
        {gone, "! The workbook no longer has the column \"Renamed\". Open Generate Documents again."},
        {badPattern, "! Generate Documents: \xE2\x80\x9C{client}\xE2\x80\x9D isn't a token. Use {project}, {template}, "
                     "{date} or {{Field Name}}."},
    };
    for (const Case& c : cases) {
        const size_t from = HostApp::ReportLines().size();
        const BatchSummary summary = RunGenerateBatch(c.setup);
        EXPECT_FALSE(summary.ok);
        EXPECT_EQ(ReportFrom(from).back(), c.alert);
    }
    const size_t from = HostApp::ReportLines().size();
    EXPECT_FALSE(RunGenerateBatch(noWorkbook).ok);
    // For the missing workbook the test asks that the last line is an alert and leaves its wording
    // open.
    EXPECT_EQ(ReportFrom(from).back().rfind("! ", 0), 0u);
    // An empty folder also shows that a refused batch leaves no report file there.
    EXPECT_TRUE(fs::is_empty(out_));
    EXPECT_TRUE(HostApp::ProcessWindows().empty());
}

TEST_F(BatchRunners, AJobThatThrowsIsNeverShownAsAResult)
{
    // Made before the hook is set, because the reading and the re-sync below need a document that
    // exists.
    ASSERT_TRUE(RunGenerateBatch(Setup({"P1"})).ok);
    // Stands in for starting a process and throws, so the exception arises inside the job. The
    // return type is spelled out because the body returns nothing from which it could be deduced.
    Seams::SetSpawnHook(
        [](const std::vector<std::string>&, bool) -> std::optional<int> { throw std::runtime_error("spawn failed"); });
    const size_t from = HostApp::ReportLines().size();
    const BatchSummary summary = RunGenerateBatch(Setup({"P2"}));
    // ok alone doesn't mean success: it stays true for a batch that got past its checks and
    // started. A caller has to look at jobFailed before it trusts the counts.
    EXPECT_TRUE(summary.ok);
    EXPECT_TRUE(summary.jobFailed);
    // After the throw the counts are all zero, so no partial figure can pass for a result.
    EXPECT_EQ(summary.done + summary.failed + summary.skipped, 0);
    const Strings report = ReportFrom(from);
    const std::string stopped =
        "Generate Documents stopped on an unexpected error. Check the folder before generating again.";
    EXPECT_NE(std::find(report.begin(), report.end(), "! " + stopped), report.end());
    // The window must close on this path as well, or the host would be left with it open.
    EXPECT_TRUE(HostApp::ProcessWindows().back().closed);
    EXPECT_NE(kxvtest::FileBytes(summary.report.ToUtf8()).find(stopped), std::string::npos);

    std::vector<DocxPackage::Glance> glances;
    GS::UniString message;
    // Reading has no summary, so the same kind of failure comes back as false with a message for
    // the caller to show.
    EXPECT_FALSE(ReadDocuments({out_ + "/P1 - Letter.docx"}, "Project Number", glances, message));
    EXPECT_EQ(message.ToUtf8(), "The documents couldn't be read (an unexpected error).");

    ResyncSetup resync;
    resync.workbook = GS::UniString(workbook_.c_str());
    resync.documents = {{out_ + "/P1 - Letter.docx", "P1 - Letter.docx", "P2", "", false}};
    const size_t before = HostApp::ReportLines().size();
    // Re-sync handles the exception in the same way, with its own wording of the alert.
    EXPECT_TRUE(RunResyncBatch(resync).jobFailed);
    const Strings resyncReport = ReportFrom(before);
    EXPECT_NE(std::find(resyncReport.begin(), resyncReport.end(),
                        "! Re-sync Documents stopped on an unexpected error. Check the documents before re-syncing "
                        "again."),
              resyncReport.end());
}

TEST_F(BatchRunners, ReadingDocumentsShowsAWindowOnlyForMoreThanTwenty)
{
    ASSERT_TRUE(RunGenerateBatch(Setup({"P1"})).ok);
    HostApp::ForgetProcessWindows();
    HostApp::CancelProcessAfterPhases(0);  // pressing cancel changes nothing
    // The two sides of the limit: 20 documents are read without a window, 21 with one.
    for (const size_t count : {size_t(20), size_t(21)}) {
        // The same path is repeated, since the number of paths decides about the window, not the
        // number of different files.
        const Strings paths(count, out_ + "/P1 - Letter.docx");
        std::vector<DocxPackage::Glance> glances;
        GS::UniString message;
        EXPECT_TRUE(ReadDocuments(paths, "Project Number", glances, message));
        // One glance per path, even with the cancel pressed: the caller pairs glances and paths by
        // index, so a shorter list would break it.
        ASSERT_EQ(glances.size(), count);
        EXPECT_TRUE(glances.back().readable);
        EXPECT_EQ(glances.back().info.number, "N-1");
    }
    const std::vector<HostApp::ProcessWindowRecord> windows = HostApp::ProcessWindows();
    // Both rounds together opened one window, and its 21 phases show that it belongs to the
    // second.
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].title, "Reading Documents");
    EXPECT_EQ(windows[0].phases, 21);
    EXPECT_EQ(windows[0].phaseTexts.size(), 21u);
}

TEST_F(BatchRunners, ResyncOfDocumentsChosenOneByOne)
{
    ASSERT_TRUE(RunGenerateBatch(Setup({"P1", "P2"})).ok);
    ResyncSetup setup;
    setup.workbook = GS::UniString(workbook_.c_str());
    // P1's letter is assigned to another project, P2's keeps its own, and the third has a reason
    // instead of a column. x.docx is never created: an entry with a reason is reported as skipped
    // and needs no file.
    setup.documents = {{out_ + "/P1 - Letter.docx", "P1 - Letter.docx", "P0", "", false},
                       {out_ + "/P2 - Letter.docx", "P2 - Letter.docx", "P2", "", false},
                       {dir_ / "x.docx", "x.docx", "", "not made by Pvx", false}};
    const size_t from = HostApp::ReportLines().size();
    const BatchSummary summary = RunResyncBatch(setup);
    ASSERT_TRUE(summary.ok);
    // With a doubled header, re-sync takes the first column (N-0), while Generate takes the last
    // (N-last).
    EXPECT_EQ(summary.done, 1);  // P1's document now follows the first "P0" column
    EXPECT_EQ(summary.upToDate, 1);
    EXPECT_EQ(summary.skipped, 1);
    // The setup names no folder, so the summary's folder is derived from the chosen documents.
    EXPECT_EQ(summary.folder.ToUtf8(), out_);
    const Strings report = ReportFrom(from);
    // Without a folder the report gives the number of documents chosen, skipped ones included.
    EXPECT_EQ(report[4], "Documents: 3 chosen");
    EXPECT_EQ(report[5], "Saved:     in place; each changed document is kept in Pvx Backups first");
    EXPECT_NE(kxvtest::ReadPart(out_ + "/P1 - Letter.docx", "word/document.xml").find("N-0"), std::string::npos);

    // One unknown column refuses the whole re-sync, although the second document's column still
    // exists.
    setup.documents[0].column = "Gone";
    EXPECT_FALSE(RunResyncBatch(setup).ok);
    // Read straight from the host, so the text has no "! " in front as it would from ReportFrom.
    EXPECT_EQ(HostApp::ReportLines().back().text,
              "The workbook no longer has the column \"Gone\". Open Re-sync Documents again.");
}

}  // namespace
}  // namespace Pvx
