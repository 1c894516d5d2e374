// The page's Generate and Re-sync commands, the whole road through the
// driver: templates chosen from the corpus, projects of the sample workbook
// ticked, generated, a result edited with python-docx, the workbook changed,
// re-synced in place and then into a folder of copies.
#include <gtest/gtest.h>

#include <filesystem>

#include "DialogRun.h"
#include "DocxFixture.h"
#include "Drawn.h"
#include "WorkbookFixture.h"
#include "app/Host.h"
#include "core/MakerServer.h"
#include "pvx/BatchNames.h"
#include "pvx/Settings.h"
#include "pvx/ui/PageState.h"
#include "pvx/ui/PvxPage.h"
#include "seams/ProgramPaths.h"
#include "seams/Spawn.h"
#include "shell/VantorPalette.h"
#include "support/LinkedAddOn.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using kxvtest::Check;
using G = Pvx::GenerateDialog;
using R = Pvx::ResyncDialog;

const std::string kResources = std::string(KXV_RESOURCES_DIR) + "/pavox/";
const std::string kCorpusTemplate = std::string(KXV_CORPUS_DIR) + "/docx/word2016_jinja_tags_split_runs_hdr_ftr.docx";

using kxvtest::PythonText;

class PvxCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        workbook = dir / "Projects.xlsx";
        fs::copy_file(kResources + "sample-workbook.xlsx", workbook);
        letters = dir / "Letters";
        fs::create_directory(letters);
        tmp = std::make_unique<kxvtest::TempDir>();
        setenv("TMPDIR", tmp->Path().c_str(), 1);
    }
    void TearDown() override { unsetenv("TMPDIR"); }
    // The palette on the Pavox page with the workbook and the letters
    // folder remembered; the open project is Barn Loft when `numbered`.
    Pvx::PvxPage& Open(bool numbered = true)
    {
        if (numbered)
            HostApp::SetProjectInfoValue("Project Number", "BL-2025-07");
        else
            HostApp::SetProject({true, true, false, "", ""});
        Pvx::Settings& s = Pvx::Settings::Get();
        s.workbooks = {workbook.c_str()};
        s.folders = {letters.c_str()};
        s.Save();
        kxvtest::BootLinkedAddOn();
        Shell::VantorPalette::ShowTool(Core::Pavox);
        Pvx::PvxPage* page = Pvx::CurrentPage();
        if (page == nullptr)
            throw std::runtime_error("no Pavox page");
        return *page;
    }
    static void Click(Pvx::PvxPage& page, short item, std::vector<DG::Host::Action> steps)
    {
        DG::Host::Script(std::move(steps));
        DG::Host::Apply(page, DG::Host::Click(item));
        EXPECT_EQ(DG::Host::ScriptLeft(), 0u);
        DG::Host::ClearScript();
        EXPECT_FALSE(Pvx::State().busy);
    }
    kxvtest::TempDir dir;
    std::unique_ptr<kxvtest::TempDir> tmp;
    std::string workbook, letters;
};

TEST_F(PvxCommandsTest, GenerateEditChangeTheWorkbookAndResyncFromThePage)
{
    if (PythonText(kResources + "sample-template.docx") == "(skipped)")
        GTEST_SKIP() << "python-docx is not installed";
    Pvx::PvxPage& page = Open();
    ASSERT_TRUE(page.CanMakeDocuments());
    EXPECT_TRUE(kxvtest::Enabled(page, Pvx::PvxPage::GenerateButton));

    // Generate: two templates added from the chooser, every project.
    Click(page, Pvx::PvxPage::GenerateButton,
          {Check<G>([](G& d) {
               EXPECT_EQ(d.projectTicks, (std::vector<bool>{false, true, false}));  // the open project's column
               EXPECT_TRUE(kxvtest::Enabled(d, G::OnlyThisButton));
           }),
           DG::Host::Click(G::AddButton), DG::Host::Choose({kResources + "sample-template.docx", kCorpusTemplate}),
           DG::Host::Click(G::SelectAllButton),
           Check<G>([](G& d) { EXPECT_EQ(kxvtest::Text(d, G::GenerateButton), "Generate 6 Documents"); }),
           DG::Host::Click(G::GenerateButton)});
    const std::vector<std::string> logged = kxvtest::EventLogTexts("Pvx: Generate");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].rfind("Pvx: Generate done: 6 made, 0 skipped, 0 failed, ", 0), 0u) << logged[0];
    const Pvx::Settings::ProjectRecord* record = Pvx::Settings::Get().FindProject("number:BL-2025-07");
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(record->hasDocument);
    EXPECT_EQ(record->documentMade, 6);
    EXPECT_FALSE(record->documentResynced);
    EXPECT_EQ(record->documentPath.ToUtf8(), letters);
    EXPECT_TRUE(fs::exists(record->documentReport.ToUtf8()));
    // The settings file holds the result too, for the next Archicad session.
    Pvx::Settings stored;
    ASSERT_TRUE(stored.Load());
    const Pvx::Settings::ProjectRecord* onDisk = stored.FindProject("number:BL-2025-07");
    ASSERT_NE(onDisk, nullptr);
    EXPECT_TRUE(onDisk->hasDocument);
    EXPECT_EQ(onDisk->documentMade, 6);
    EXPECT_EQ(onDisk->documentReport, record->documentReport);
    EXPECT_EQ(page.ResultContent().headline.ToUtf8(), "6 documents");
    EXPECT_TRUE(kxvtest::Enabled(page, Pvx::PvxPage::ShowButton));
    const std::string villa = letters + "/Villa Sol - sample-template.docx";
    EXPECT_NE(PythonText(villa).find("Dear Ana Moreau,"), std::string::npos);

    // The user edits a letter in Word and the workbook in Excel.
    bool skip = false;
    ASSERT_TRUE(kxvtest::PythonDocxEdit(villa, skip));
    ASSERT_TRUE(kxvtest::ReplaceInWorkbook(workbook, "Ana Moreau<", "Ana Moreau-Diaz<"));

    // Re-sync in place: the dialog opens on the letters folder.
    Click(page, Pvx::PvxPage::ResyncButton,
          {Check<R>([&](R& d) {
               EXPECT_EQ(d.sourceFolder.ToUtf8(), letters);
               EXPECT_EQ(d.rows.size(), 6u);
               EXPECT_EQ(kxvtest::Text(d, R::ResyncButton), "Re-sync 6 Documents");
           }),
           DG::Host::Click(R::ResyncButton)});
    EXPECT_EQ(kxvtest::EventLogTexts("Pvx: Re-sync").back(),
              "Pvx: Re-sync done: 1 updated, 5 up to date, 0 skipped, 0 failed");
    EXPECT_EQ(page.ResultContent().headline.ToUtf8(), "1 updated \xC2\xB7 5 up to date");
    const std::string after = PythonText(villa);
    for (const std::string wanted :
         {"Note added by the user", "Dear Ana Moreau-Diaz,", "Closing line added by the user"})
        EXPECT_NE(after.find(wanted), std::string::npos) << wanted << " in:\n" << after;
    EXPECT_TRUE(fs::exists(letters + "/Pvx Backups/" + Pvx::Batch::Today() + "/Villa Sol - sample-template.docx"));
    record = Pvx::Settings::Get().FindProject("number:BL-2025-07");
    EXPECT_TRUE(record->documentResynced);
    const std::string report = kxvtest::FileBytes(record->documentReport.ToUtf8());
    EXPECT_NE(report.find("Villa Sol - sample-template.docx"), std::string::npos);
    EXPECT_NE(report.find("1 updated, 5 up to date."), std::string::npos) << report;

    // Two picked documents of one name saved as copies in one folder: the
    // second copy replaces the first, which is kept as a backup.
    fs::create_directories(dir / "A");
    fs::create_directories(dir / "B");
    fs::create_directories(dir / "Copies");
    fs::copy_file(villa, dir / "A/Letter.docx");
    fs::copy_file(letters + "/Barn Loft - sample-template.docx", dir / "B/Letter.docx");
    Click(page, Pvx::PvxPage::ResyncButton,
          {DG::Host::Pick(R::SourcePopup, 4), DG::Host::Choose({dir / "A/Letter.docx", dir / "B/Letter.docx"}),
           DG::Host::Click(R::CopiesRadio), DG::Host::Pick(R::CopiesPopup, 3), DG::Host::Choose({dir / "Copies"}),
           Check<R>([](R& d) {
               EXPECT_EQ(kxvtest::Selected(d, R::SourcePopup), "2 chosen documents");
               EXPECT_TRUE(kxvtest::Enabled(d, R::ResyncButton)) << kxvtest::Drawn(d, R::SummaryItem);
           }),
           DG::Host::Click(R::ResyncButton)});
    EXPECT_NE(PythonText(dir / "Copies/Letter.docx").find("Barn Loft"), std::string::npos);
    const std::string kept = dir / ("Copies/Pvx Backups/" + Pvx::Batch::Today() + "/Letter.docx");
    ASSERT_TRUE(fs::exists(kept));
    EXPECT_NE(PythonText(kept).find("Villa Sol"), std::string::npos);
    record = Pvx::Settings::Get().FindProject("number:BL-2025-07");
    EXPECT_EQ(record->documentPath.ToUtf8(), dir / "Copies");
    const std::string copies = kxvtest::FileBytes(record->documentReport.ToUtf8());
    EXPECT_NE(copies.find("backup Pvx Backups/" + Pvx::Batch::Today() + "/Letter.docx"), std::string::npos) << copies;
}

// Word keeps a brace typed in a later session in a run of its own: the
// letters get the values, and what cannot be joined is named in the report.
TEST_F(PvxCommandsTest, BracesInRunsOfTheirOwnAreFilledByGenerateAndResync)
{
    if (PythonText(kResources + "sample-template.docx") == "(skipped)")
        GTEST_SKIP() << "python-docx is not installed";
    const std::string welcome = dir / "Welcome.docx";
    ASSERT_TRUE(kxvtest::MakeDocx(
        welcome, kxvtest::MinimalDocx(
                     "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
                     "<w:p><w:r><w:t xml:space=\"preserve\">Dear {</w:t></w:r><w:r><w:rPr><w:b/></w:rPr>"
                     "<w:t>{Client Full Name}},</w:t></w:r></w:p>"
                     "<w:p><w:r><w:t>{{Project Name}</w:t></w:r><w:r><w:t>}</w:t></w:r></w:p>"
                     "<w:p><w:r><w:t>{</w:t><w:tab/><w:t>{Site City}}</w:t></w:r></w:p></w:body></w:document>")));
    Pvx::PvxPage& page = Open();
    Pvx::Settings::Get().templates = {welcome.c_str()};
    Click(page, Pvx::PvxPage::GenerateButton,
          {DG::Host::Click(G::SelectAllButton), DG::Host::Click(G::GenerateButton)});
    EXPECT_EQ(kxvtest::EventLogTexts("Pvx: Generate").back(),
              "Pvx: Generate done: 3 made, 0 skipped, 0 failed, 3 to check");
    const std::string villa = letters + "/Villa Sol - Welcome.docx";
    EXPECT_EQ(PythonText(villa), "Dear Ana Moreau,\nVilla Sol\n{\t{Site City}}");
    const std::string report =
        kxvtest::FileBytes(Pvx::Settings::Get().FindProject("number:BL-2025-07")->documentReport.ToUtf8());
    EXPECT_NE(report.find("Created      Villa Sol - Welcome.docx \xC2\xB7 2 fields\n"
                          "             split by formatting, retype each in one go: {{Site City}}\n"),
              std::string::npos)
        << report;
    EXPECT_NE(kxvtest::Drawn(page, Pvx::PvxPage::ResultLine).find("3 documents 3 to check \xC2\xB7 "),
              std::string::npos)
        << kxvtest::Drawn(page, Pvx::PvxPage::ResultLine);

    // In Word the user adds a line whose first brace stays in the run before.
    ASSERT_TRUE(kxvtest::ReplaceInPart(villa, "word/document.xml", "</w:body>",
                                       "<w:p><w:r><w:t xml:space=\"preserve\">Permit {</w:t></w:r>"
                                       "<w:r><w:t>{Permit Number}}</w:t></w:r></w:p></w:body>"));
    Click(page, Pvx::PvxPage::ResyncButton, {DG::Host::Click(R::ResyncButton)});
    EXPECT_EQ(kxvtest::EventLogTexts("Pvx: Re-sync").back(),
              "Pvx: Re-sync done: 1 updated, 2 up to date, 0 skipped, 0 failed");
    EXPECT_EQ(PythonText(villa), "Dear Ana Moreau,\nVilla Sol\n{\t{Site City}}\nPermit VD-88123");
    const std::string resynced =
        kxvtest::FileBytes(Pvx::Settings::Get().FindProject("number:BL-2025-07")->documentReport.ToUtf8());
    EXPECT_NE(resynced.find("Updated      Villa Sol - Welcome.docx \xC2\xB7 1 updated, 2 unchanged"), std::string::npos)
        << resynced;
    EXPECT_NE(resynced.find("split by formatting, retype each in one go: {{Site City}}"), std::string::npos);
}

// A workbook renamed .docx, still among the recent templates, makes no
// letters: the report names the file as no Word document.
TEST_F(PvxCommandsTest, ATemplateThatIsNoWordDocumentMakesNoLetters)
{
    const std::string book = dir / "Book.docx";
    fs::copy_file(kResources + "sample-workbook.xlsx", book);
    Pvx::PvxPage& page = Open();
    Pvx::Settings::Get().templates = {book.c_str()};
    Click(page, Pvx::PvxPage::GenerateButton,
          {DG::Host::Click(G::SelectAllButton), DG::Host::Click(G::GenerateButton)});
    EXPECT_EQ(kxvtest::EventLogTexts("Pvx: Generate").back(),
              "Pvx: Generate done: 0 made, 0 skipped, 3 failed, 0 to check");
    const std::string report =
        kxvtest::FileBytes(Pvx::Settings::Get().FindProject("number:BL-2025-07")->documentReport.ToUtf8());
    EXPECT_NE(report.find("Couldn't open \xE2\x80\x9C"
                          "Book.docx\xE2\x80\x9D as a Word document."),
              std::string::npos)
        << report;
    std::vector<std::string> letterFiles;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(letters))
        if (e.path().extension() == ".docx")
            letterFiles.push_back(e.path().filename());
    EXPECT_TRUE(letterFiles.empty()) << letterFiles.front();
}

TEST_F(PvxCommandsTest, AWorkbookThatCannotBeReadStopsWithAnAlert)
{
    Pvx::PvxPage& page = Open();
    fs::remove(workbook);
    kxvtest::WriteFile(workbook, "not a workbook");
    Click(page, Pvx::PvxPage::GenerateButton, {DG::Host::AnswerAlert(1)});
    ASSERT_FALSE(DG::Host::Alerts().empty());
    EXPECT_EQ(DG::Host::Alerts().back().large.ToUtf8(), "The workbook can't be read.");
    EXPECT_FALSE(DG::Host::Alerts().back().small.IsEmpty());
    EXPECT_TRUE(kxvtest::EventLogTexts("Pvx: Generate").empty());
}

TEST_F(PvxCommandsTest, ARefusedBatchLeavesThePreviousResultAndAProjectWithoutKeyKeepsItsOwn)
{
    Pvx::PvxPage& page = Open(false);  // untitled, no Project Number: no key
    ASSERT_TRUE(page.project.key.IsEmpty());
    Pvx::Settings::Get().templates = {(kResources + "sample-template.docx").c_str()};
    Click(page, Pvx::PvxPage::GenerateButton,
          {DG::Host::Click(G::SelectAllButton), DG::Host::Click(G::GenerateButton)});
    ASSERT_TRUE(Pvx::State().lastBatch.valid);
    EXPECT_EQ(Pvx::State().lastBatch.made, 3);
    EXPECT_EQ(page.ResultContent().headline.ToUtf8(), "3 documents");

    // The workbook goes away while the dialog is open: the batch refuses.
    Click(page, Pvx::PvxPage::GenerateButton,
          {DG::Host::Click(G::SelectAllButton), DG::Host::Pick(G::ExistingPopup, 2),
           DG::Host::Call([&] { fs::remove(workbook); }), DG::Host::Click(G::GenerateButton)});
    EXPECT_EQ(kxvtest::EventLogTexts("Pvx: Generate").back(), "Pvx: Generate: nothing was done");
    EXPECT_EQ(Pvx::State().lastBatch.made, 3);
    EXPECT_EQ(page.ResultContent().headline.ToUtf8(), "3 documents");
}

// Generate opened from the page marks the open project's columns, whichever
// column the page shows, and Only This Project ticks the first of them.
TEST_F(PvxCommandsTest, GenerateFromThePageMarksTheOpenProjectsColumns)
{
    const std::string twice = dir / "Twice.xlsx";
    ASSERT_TRUE(
        kxvtest::WorkbookBuilder()
            .Sheet("Project Info", kxvtest::GridSheetXml({{"Field Name", "First", "Middle", "Last"},
                                                          {"Project Number", "BL-2025-07", "X-1", "BL-2025-07"}}))
            .Write(twice));
    using Rows = std::vector<std::string>;
    const struct {
        std::string workbook;  // chosen on the page when not the first
        short picked;          // the column chosen on the page, a pop-up entry
        Rows marks;            // each row's column and its "Open project" mark
        Rows ticked;           // after Only This Project: "+" ticked, "-" not
    } cases[] = {
        {workbook, 1, {"Villa Sol ", "Barn Loft Open project", "Harbour Office "}, {"-", "+", "-"}},
        {twice, 2, {"First Open project", "Middle ", "Last Open project"}, {"+", "-", "-"}},
    };
    Pvx::PvxPage& page = Open();
    // The project opens: the page reads it afresh, whatever it showed before.
    HostApp::RaiseProjectEvent(APINotify_Open);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.workbook);
        if (c.workbook != workbook) {
            // "Choose Workbook…", after the remembered one and a separator.
            DG::Host::Script({DG::Host::Choose({c.workbook})});
            ASSERT_TRUE(DG::Host::Apply(page, DG::Host::Pick(Pvx::PvxPage::WorkbookPopup, 3)));
            DG::Host::ClearScript();
        }
        ASSERT_TRUE(DG::Host::Apply(page, DG::Host::Pick(Pvx::PvxPage::ColumnPopup, c.picked)));
        ASSERT_TRUE(page.IsOtherProjectsColumn());
        Rows marks, ticked;
        Click(page, Pvx::PvxPage::GenerateButton,
              {Check<G>([&marks](G& d) {
                   for (short row = 1; row <= kxvtest::Rows(d, G::ProjectList); ++row) {
                       const std::string mark = kxvtest::Cell(d, G::ProjectList, row, 4);
                       marks.push_back(kxvtest::Cell(d, G::ProjectList, row, 2) + " " + mark);
                       EXPECT_EQ(kxvtest::CellIcon(d, G::ProjectList, row, 4), mark.empty() ? 0 : 29122) << row;
                   }
               }),
               DG::Host::Click(G::OnlyThisButton), Check<G>([&ticked](G& d) {
                   for (short row = 1; row <= kxvtest::Rows(d, G::ProjectList); ++row)
                       ticked.push_back(kxvtest::CellIcon(d, G::ProjectList, row, 1) == 29130 ? "+" : "-");
               }),
               DG::Host::Click(G::CancelButton)});
        EXPECT_EQ(marks, c.marks);
        EXPECT_EQ(ticked, c.ticked);
    }
}

// Templates and folders chosen in Generate or Re-sync are remembered at
// once; the page's pop-ups show them when the dialog closes, cancelled too.
TEST_F(PvxCommandsTest, TemplatesAndFoldersChosenInTheDialogsShowOnThePage)
{
    const std::string reports = dir / "Reports";
    fs::create_directory(reports);
    Pvx::Settings::Get().templates.Clear();
    Pvx::Settings::Get().generateTemplates.Clear();
    Pvx::PvxPage& page = Open();
    // The dialog's folder pop-up: Letters, a separator, "Choose Folder…".
    Click(page, Pvx::PvxPage::GenerateButton,
          {DG::Host::Click(G::AddButton), DG::Host::Choose({kResources + "sample-template.docx"}),
           DG::Host::Pick(G::FolderPopup, 3), DG::Host::Choose({reports}), DG::Host::Click(G::CancelButton)});
    EXPECT_EQ(kxvtest::PopupItems(page, Pvx::PvxPage::TemplatesPopup),
              (std::vector<std::string>{"sample-template.docx", "-", "sample-template.docx", "-",
                                        "Choose Templates\xE2\x80\xA6"}));
    EXPECT_EQ(kxvtest::PopupItems(page, Pvx::PvxPage::FolderPopup),
              (std::vector<std::string>{"Reports", "Letters", "-", "Choose Folder\xE2\x80\xA6"}));
    // Re-sync's folder for the copies joins the remembered ones after the first.
    const std::string copies = dir / "Copies";
    fs::create_directory(copies);
    Click(page, Pvx::PvxPage::ResyncButton,
          {DG::Host::Click(R::CopiesRadio), DG::Host::Pick(R::CopiesPopup, 4), DG::Host::Choose({copies}),
           DG::Host::Click(R::CancelButton)});
    EXPECT_EQ(kxvtest::PopupItems(page, Pvx::PvxPage::FolderPopup),
              (std::vector<std::string>{"Reports", "Copies", "Letters", "-", "Choose Folder\xE2\x80\xA6"}));
}

TEST_F(PvxCommandsTest, ACancelledDialogChangesNothing)
{
    Pvx::PvxPage& page = Open();
    Click(page, Pvx::PvxPage::ResyncButton, {DG::Host::Click(R::CancelButton)});
    Click(page, Pvx::PvxPage::GenerateButton, {DG::Host::CloseBox()});
    EXPECT_TRUE(kxvtest::EventLogTexts("Pvx: Generate").empty());
    EXPECT_TRUE(kxvtest::EventLogTexts("Pvx: Re-sync").empty());
    EXPECT_EQ(Pvx::Settings::Get().FindProject("number:BL-2025-07"), nullptr);
    EXPECT_TRUE(page.ResultContent().empty);
}

// A Generate whose documents are made, skipped and failed logs each count
// in its place; after it, and after a Re-sync, the result line and the
// Documentation bar are drawn again with what the batch left.
TEST_F(PvxCommandsTest, BatchCountsAreLoggedInTheirPlacesAndTheResultIsDrawnAgain)
{
    Pvx::PvxPage& page = Open();
    const std::string broken = dir / "Broken.docx";
    kxvtest::WriteFile(broken, "not a zip");
    const std::string letter = kResources + "sample-template.docx";
    Pvx::Settings::Get().templates = {letter.c_str(), broken.c_str()};
    Pvx::Settings::Get().generateTemplates = {letter.c_str(), broken.c_str()};
    kxvtest::WriteFile(letters + "/Barn Loft - sample-template.docx", "the user's own");
    using P = Pvx::PvxPage;
    std::vector<int> during;
    // The redraws each item had when the batch's last document was written.
    Seams::SetSpawnHook([&](const std::vector<std::string>&, bool) -> std::optional<int> {
        during = {page.FindItem(P::ResultLine)->redraws, page.FindItem(P::DocumentationBar)->redraws};
        return std::nullopt;
    });
    const auto redrawnSince = [&] {
        EXPECT_FALSE(during.empty());
        EXPECT_GT(page.FindItem(P::ResultLine)->redraws, during.at(0));
        EXPECT_GT(page.FindItem(P::DocumentationBar)->redraws, during.at(1));
    };
    Click(page, P::GenerateButton, {DG::Host::Click(G::SelectAllButton), DG::Host::Click(G::GenerateButton)});
    EXPECT_EQ(kxvtest::EventLogTexts("Pvx: Generate"),
              std::vector<std::string>{"Pvx: Generate done: 2 made, 1 skipped, 3 failed, 2 to check"});
    redrawnSince();
    EXPECT_EQ(kxvtest::Drawn(page, P::ResultLine).rfind("2 documents", 0), 0u) << kxvtest::Drawn(page, P::ResultLine);

    during.clear();
    Click(page, P::ResyncButton, {DG::Host::Click(R::ResyncButton)});
    EXPECT_EQ(kxvtest::EventLogTexts("Pvx: Re-sync"),
              std::vector<std::string>{"Pvx: Re-sync done: 0 updated, 2 up to date, 1 skipped, 0 failed"});
    redrawnSince();
    EXPECT_EQ(kxvtest::Drawn(page, P::ResultLine).rfind("0 updated \xC2\xB7 2 up to date", 0), 0u)
        << kxvtest::Drawn(page, P::ResultLine);
    Seams::SetSpawnHook(nullptr);
}

// The Re-sync dialog's choices reach the settings file on disk when the
// page itself writes nothing after the batch: in an untitled project, and
// after a batch that was refused.
TEST_F(PvxCommandsTest, ResyncChoicesAreInTheSettingsFileWhateverTheBatchDoes)
{
    for (const bool untitled : {true, false}) {
        SCOPED_TRACE(untitled ? "untitled" : "refused batch");
        Pvx::Settings::Get() = Pvx::Settings();
        Pvx::PvxPage& page = Open(!untitled);
        Pvx::Settings::Get().resyncSubfolders = true;
        Pvx::Settings::Get().Save();
        fs::copy_file(kResources + "sample-workbook.xlsx", workbook, fs::copy_options::overwrite_existing);
        Pvx::GenerateSetup letter;
        letter.workbook = workbook.c_str();
        letter.templates = {{kResources + "sample-template.docx", "sample-template"}};
        letter.projects = {"Villa Sol"};
        letter.folder = letters;
        letter.pattern = "{project}";
        letter.existing = 1;
        ASSERT_EQ(Pvx::RunGenerateBatch(letter).done, 1);
        std::vector<DG::Host::Action> steps = {DG::Host::Click(R::SubfoldersCheck)};
        if (!untitled)
            steps.push_back(DG::Host::Call([&] { fs::remove(workbook); }));
        steps.push_back(DG::Host::Click(R::ResyncButton));
        Click(page, Pvx::PvxPage::ResyncButton, steps);
        const std::vector<std::string> logged = kxvtest::EventLogTexts("Pvx: Re-sync");
        ASSERT_FALSE(logged.empty());
        EXPECT_EQ(logged.back(), untitled ? "Pvx: Re-sync done: 0 updated, 1 up to date, 0 skipped, 0 failed"
                                          : "Pvx: Re-sync: nothing was done");
        Pvx::Settings stored;
        ASSERT_TRUE(stored.Load());
        EXPECT_FALSE(stored.resyncSubfolders);
        // The report names the folder as searched: without its subfolders.
        if (untitled) {
            const std::string report = kxvtest::FileBytes(Pvx::State().lastBatch.report.ToUtf8());
            EXPECT_NE(report.find("Documents: " + letters + "\n"), std::string::npos) << report;
        }
    }
}

// While the batch runs (its thread starts unzip and zip), the page's
// controls are off; afterwards Show reveals the report and help opens the
// tool's course page.
TEST_F(PvxCommandsTest, ThePageIsOffWhileABatchRunsAndShowRevealsTheReport)
{
    Pvx::PvxPage& page = Open();
    Pvx::Settings::Get().templates = {(kResources + "sample-template.docx").c_str()};
    std::vector<std::vector<bool>> during;
    std::vector<std::vector<std::string>> opened;
    Seams::SetSpawnHook([&](const std::vector<std::string>& argv, bool) -> std::optional<int> {
        if (argv[0] == Seams::ProgramPath(Seams::Program::Open)) {
            opened.push_back(argv);
            return 0;
        }
        std::vector<bool> on;
        for (short item : {Pvx::PvxPage::SyncButton, Pvx::PvxPage::GenerateButton, Pvx::PvxPage::ResyncButton,
                           Pvx::PvxPage::WorkbookPopup, Pvx::PvxPage::ColumnPopup, Pvx::PvxPage::HelpButton})
            on.push_back(page.FindItem(item)->enabled);
        during.push_back(on);
        return std::nullopt;
    });
    Click(page, Pvx::PvxPage::GenerateButton,
          {DG::Host::Click(G::SelectAllButton), DG::Host::Click(G::GenerateButton)});
    ASSERT_FALSE(during.empty());
    for (const std::vector<bool>& on : during)
        EXPECT_EQ(on, std::vector<bool>(6, false));
    EXPECT_TRUE(kxvtest::Enabled(page, Pvx::PvxPage::GenerateButton));
    EXPECT_TRUE(kxvtest::Enabled(page, Pvx::PvxPage::SyncButton));

    const std::string report = Pvx::Settings::Get().FindProject("number:BL-2025-07")->documentReport.ToUtf8();
    ASSERT_TRUE(fs::exists(report));
    ASSERT_TRUE(DG::Host::Apply(page, DG::Host::Click(Pvx::PvxPage::ShowButton)));
    ASSERT_TRUE(DG::Host::Apply(page, DG::Host::Click(Pvx::PvxPage::HelpButton)));
    const std::string open = Seams::ProgramPath(Seams::Program::Open);
    EXPECT_EQ(opened,
              (std::vector<std::vector<std::string>>{{open, "-R", report},
                                                     {open, Core::MakerServer::DownloadServer() + "/courses/pavox/"}}));
    // With the report gone, Show reveals the batch's folder.
    fs::remove(report);
    page.Refresh();
    ASSERT_TRUE(DG::Host::Apply(page, DG::Host::Click(Pvx::PvxPage::ShowButton)));
    EXPECT_EQ(opened.back(), (std::vector<std::string>{open, "-R", letters}));
    Seams::SetSpawnHook(nullptr);
}

// ---- Sync ---------------------------------------------------------------------------------------------

void ChooseColumn(Pvx::PvxPage& page, short item)
{
    DG::PopUp columns(page, Pvx::PvxPage::ColumnPopup);
    columns.SelectItem(item);
    page.PopUpChanged(DG::PopUpChangeEvent(&columns));
}

// In Excel, Villa Sol and Harbour Office change places.
bool SwapColumns(const std::string& workbook)
{
    return kxvtest::ReplaceInWorkbook(workbook, ">Villa Sol<", ">(moving)<") &&
           kxvtest::ReplaceInWorkbook(workbook, ">Harbour Office<", ">Villa Sol<") &&
           kxvtest::ReplaceInWorkbook(workbook, ">(moving)<", ">Harbour Office<");
}

TEST_F(PvxCommandsTest, SyncAColumnThatIsGoneFromTheWorkbookSaysSo)
{
    Pvx::PvxPage& page = Open();
    ASSERT_EQ(page.ColumnName().ToUtf8(), "Barn Loft");
    ASSERT_TRUE(kxvtest::ReplaceInWorkbook(workbook, ">Barn Loft<", ">Barn Loft (old)<"));
    Click(page, Pvx::PvxPage::SyncButton, {DG::Host::AnswerAlert(1)});
    const DG::Host::AlertRecord& alert = DG::Host::Alerts().back();
    EXPECT_EQ(alert.large.ToUtf8(), "The column isn't in the workbook any more.");
    EXPECT_EQ(alert.small.ToUtf8(), "\"Barn Loft\" was not found. Choose the column again, then sync.");
    EXPECT_TRUE(HostApp::UndoSteps().empty());
}

TEST_F(PvxCommandsTest, SyncFindsAChosenColumnThatMovedByItsHeader)
{
    Pvx::PvxPage& page = Open();
    ChooseColumn(page, 1);  // Villa Sol, chosen by hand
    ASSERT_EQ(Pvx::State().column, 0);
    ASSERT_TRUE(SwapColumns(workbook));
    Click(page, Pvx::PvxPage::SyncButton, {DG::Host::AnswerAlert(2)});  // Cancel at the project check
    EXPECT_EQ(page.column, 2);
    EXPECT_EQ(Pvx::State().column, 2);
    EXPECT_EQ(kxvtest::Selected(page, Pvx::PvxPage::ColumnPopup), "Villa Sol");
    EXPECT_EQ(HostApp::ReportLines().back().text,
              "Project Info sync cancelled: the open project is \"Barn Loft\" in the Excel, not \"Villa Sol\". "
              "Nothing was changed.");
}

// The switch to the matching column draws the page again beyond the
// reading every Sync starts with, as a Cancel does not.
TEST_F(PvxCommandsTest, SyncUsesTheMatchingColumnWhenAskedTo)
{
    using P = Pvx::PvxPage;
    Pvx::PvxPage& page = Open();
    ChooseColumn(page, 1);  // Villa Sol, another project's column
    const short items[] = {P::Card, P::MessageLine};
    // The redraws of each item during a Sync answered with `answer`.
    const auto redrawn = [&](short answer) {
        std::vector<int> counts;
        for (short item : items)
            counts.push_back(-page.FindItem(item)->redraws);
        Click(page, P::SyncButton, {DG::Host::AnswerAlert(answer)});
        for (std::size_t i = 0; i < counts.size(); ++i)
            counts[i] += page.FindItem(items[i])->redraws;
        return counts;
    };
    const std::vector<int> cancelled = redrawn(2);
    EXPECT_EQ(kxvtest::Drawn(page, P::MessageLine), "This project is in the Barn Loft column. Sync asks first.");
    const std::vector<int> switched = redrawn(1);
    for (std::size_t i = 0; i < switched.size(); ++i)
        EXPECT_GT(switched[i], cancelled[i]) << i;
    EXPECT_EQ(kxvtest::Selected(page, P::ColumnPopup), "Barn Loft");
    EXPECT_EQ(kxvtest::Drawn(page, P::MessageLine), "Sync writes 15 rows into Project Info. It can't be undone.");
    EXPECT_EQ(page.CardContent().detail.ToUtf8(), "Not synced yet");
    EXPECT_EQ(page.column, 1);
    EXPECT_EQ(Pvx::State().column, -1);
    EXPECT_EQ(kxvtest::EventLogTexts("Pvx: Sync").back(), "Pvx: Sync: switched to the matching column");
    EXPECT_TRUE(HostApp::UndoSteps().empty());
}

// An untitled project's column picked by hand is followed by its header
// when it moves in the workbook, the first column as any other, also
// after a sync that stopped before writing.
TEST_F(PvxCommandsTest, AnUntitledProjectFollowsItsFirstColumnWhenItMoves)
{
    Pvx::PvxPage& page = Open(false);
    ChooseColumn(page, 3);  // after "Choose a column…" and its separator: Villa Sol
    ASSERT_EQ(page.ColumnName().ToUtf8(), "Villa Sol");
    ASSERT_TRUE(SwapColumns(workbook));
    HostApp::FailCall("ACAPI_ProjectInfo_GetGroups", APIERR_GENERAL);
    Click(page, Pvx::PvxPage::SyncButton, {});
    ASSERT_EQ(kxvtest::EventLogTexts("Pvx: Sync").back(),
              "Pvx: Sync stopped before writing: Archicad's Project Info could not be read.");
    EXPECT_EQ(kxvtest::Selected(page, Pvx::PvxPage::ColumnPopup), "Villa Sol");
    // Read again, as after any change in the project.
    HostApp::RaiseProjectEvent(APINotify_ReceiveChanges);
    EXPECT_EQ(kxvtest::Selected(page, Pvx::PvxPage::ColumnPopup), "Villa Sol");
}

TEST_F(PvxCommandsTest, SyncAnywayFilesTheResultUnderTheNewProjectNumber)
{
    Pvx::PvxPage& page = Open();
    ChooseColumn(page, 1);
    const size_t from = HostApp::ReportLines().size();
    // Sync Anyway, then Create.
    Click(page, Pvx::PvxPage::SyncButton, {DG::Host::AnswerAlert(3), DG::Host::AnswerAlert(1)});
    EXPECT_EQ(HostApp::FindProjectInfoField("Project Number")->value, "VS-2026-01");
    bool checkLine = false;
    for (size_t i = from; i < HostApp::ReportLines().size(); ++i)
        checkLine |= HostApp::ReportLines()[i].text ==
                     "Project check: the open project is \"Barn Loft\" in the Excel; Sync Anyway was chosen for "
                     "\"Villa Sol\".";
    EXPECT_TRUE(checkLine);
    const std::vector<std::string> logged = kxvtest::EventLogTexts("Pvx: Sync");
    ASSERT_GE(logged.size(), 2u);
    EXPECT_EQ(logged[logged.size() - 2], "Pvx: Sync Anyway into another project's column");
    // The counts as the Session Report's summary gives them: 9 updated, a group and 4 fields created, the
    // loosely matched postcode to check.
    EXPECT_EQ(logged.back(), "Pvx: Sync done: 9 updated, 5 created, 0 cleared, 1 to check, 0 errors");
    EXPECT_EQ(Pvx::Settings::Get().FindProject("number:BL-2025-07"), nullptr);
    const Pvx::Settings::ProjectRecord* record = Pvx::Settings::Get().FindProject("number:VS-2026-01");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->syncColumn.ToUtf8(), "Villa Sol");
    EXPECT_EQ(Pvx::State().lastSyncKey.ToUtf8(), "number:VS-2026-01");
    EXPECT_EQ(Pvx::State().syncedKeys.count("number:VS-2026-01"), 1u);
}

TEST_F(PvxCommandsTest, SyncOfAProjectWithoutKeyFilesItUnderTheNumberItGot)
{
    Pvx::PvxPage& page = Open(false);
    ChooseColumn(page, 5);  // after "Choose a column…" and its separator: Harbour Office
    ASSERT_EQ(page.ColumnName().ToUtf8(), "Harbour Office");
    HostApp::SetProjectInfoValue("Project Number", "");
    Click(page, Pvx::PvxPage::SyncButton, {DG::Host::AnswerAlert(1)});  // Create
    EXPECT_TRUE(Pvx::State().lastSync.ok);
    // The sync wrote Harbour Office's number: that is the project's key now.
    EXPECT_EQ(Pvx::State().lastSyncKey.ToUtf8(), "number:HO-2026-03");
    ASSERT_NE(Pvx::Settings::Get().FindProject("number:HO-2026-03"), nullptr);
    EXPECT_TRUE(Pvx::Settings::Get().FindProject("number:HO-2026-03")->hasSync);
    // The card shows the project under its new number, synced.
    const std::vector<std::string> card = kxvtest::DrawnTexts(page, Pvx::PvxPage::Card);
    ASSERT_GE(card.size(), 3u);
    EXPECT_EQ(card[1], "Project No. HO-2026-03");
    EXPECT_EQ(card[2].rfind("Synced today ", 0), 0u) << card[2];
}

// A workbook whose column is recognised by the Project Name: the column
// chosen by hand for a Sync Anyway is not kept after it.
TEST_F(PvxCommandsTest, AColumnChosenByHandIsForgottenAfterItsSync)
{
    ASSERT_TRUE(kxvtest::ReplaceInWorkbook(workbook, ">Project Number<", ">Job Code<"));
    HostApp::SetProjectInfoValue("Project Name", "Barn Loft");
    Pvx::PvxPage& page = Open();
    ASSERT_EQ(kxvtest::Selected(page, Pvx::PvxPage::ColumnPopup), "Barn Loft");
    ChooseColumn(page, 1);                                                                        // Villa Sol
    Click(page, Pvx::PvxPage::SyncButton, {DG::Host::AnswerAlert(3), DG::Host::AnswerAlert(1)});  // Sync Anyway, Create
    ASSERT_EQ(HostApp::FindProjectInfoField("Project Name")->value, "Villa Sol");
    // The user names the project back: the page follows the name again.
    HostApp::SetProjectInfoValue("Project Name", "Barn Loft");
    HostApp::RaiseProjectEvent(APINotify_ReceiveChanges);
    EXPECT_EQ(kxvtest::Selected(page, Pvx::PvxPage::ColumnPopup), "Barn Loft");
}

// When Archicad's autotexts can't be read the project check is skipped, and
// the Session Report says so before the sync.
TEST_F(PvxCommandsTest, ASkippedProjectCheckIsNamedInTheReport)
{
    HostApp::FailCall("ACAPI_AutoText_GetAutoTexts", APIERR_GENERAL, {"", 0, -1});
    Pvx::PvxPage& page = Open();
    ChooseColumn(page, 4);  // after "Choose a column…" and its separator: Barn Loft
    ASSERT_EQ(page.ColumnName().ToUtf8(), "Barn Loft");
    const size_t from = HostApp::ReportLines().size();
    Click(page, Pvx::PvxPage::SyncButton, {DG::Host::AnswerAlert(1)});  // Create
    std::vector<std::string> lines;
    for (size_t i = from; i < HostApp::ReportLines().size(); ++i)
        lines.push_back(HostApp::ReportLines()[i].text);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Project check skipped: Archicad's Project Number and Project Name could not be read."),
              lines.end());
    EXPECT_EQ(HostApp::FindProjectInfoField("Project Name")->value, "Barn Loft");
}

}  // namespace
