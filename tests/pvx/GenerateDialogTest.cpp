// The Generate Documents dialog driven as a user would: templates, projects,
// folder, pattern and the existing-documents choice, with the summary line
// and the Generate button after each step.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DialogRun.h"
#include "Drawn.h"
#include "app/Host.h"
#include "pvx/BatchNames.h"
#include "pvx/Settings.h"
#include "pvx/WorkbookSnapshot.h"
#include "pvx/ui/DialogKit.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using DG::Host::Action;
using kxvtest::Check;
using Pvx::GenerateDialog;
using G = GenerateDialog;

// Ends with a slash so that file names can be appended directly. The folder column is drawn
// without it, so the test that compares that column cuts the last character off.
const std::string kResources = std::string(KXV_RESOURCES_DIR) + "/pavox/";
const std::string kSampleTemplate = kResources + "sample-template.docx";
// A .dotx next to the .docx above, so the tests that use both cover both extensions in one list.
const std::string kCorpusTemplate = std::string(KXV_CORPUS_DIR) + "/docx/word2010_small_template.dotx";
// The UTF-8 bytes of the ellipsis as a plain char pointer. Two char pointers can't be added, so a
// literal in front of it has to be wrapped in std::string first.
const char* const kEllipsis = "\xE2\x80\xA6";

// The summary line as the dialog draws it, and its severity.
std::string Summary(GenerateDialog& d) { return kxvtest::Drawn(d, G::SummaryItem); }

// The project list as drawn: each row's column after its tick, "+" ticked,
// "-" not ticked.
std::vector<std::string> DrawnProjects(GenerateDialog& d)
{
    std::vector<std::string> rows;
    // List rows and columns count from 1, while the dialog's own vectors (rows, projectTicks)
    // count from 0: Barn Loft is row 2 here and projectTicks[1].
    for (short row = 1; row <= kxvtest::Rows(d, G::ProjectList); ++row) {
        // Reads the icon drawn, not projectTicks, so a list that was not refilled after a change
        // shows up as a wrong result. An icon that is neither of the two gives "?", which makes
        // the comparison fail instead of passing as not ticked.
        const short tick = kxvtest::CellIcon(d, G::ProjectList, row, 1);
        rows.push_back((tick == 29130 ? "+" : tick == 29132 ? "-" : "?") + kxvtest::Cell(d, G::ProjectList, row, 2));
    }
    return rows;
}
Pvx::PaletteArt::Severity Kind(GenerateDialog& d) { return kxvtest::DrawnSeverity(d, G::SummaryItem); }

// Each test gets a new fixture with its own workbook snapshot and output folder, but
// Pvx::Settings::Get() is one shared object. What a test stores there is still there for a second
// dialog opened in the same test.
class GenerateDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kxvtest::BootForPavoxDialogs();
        snapshot = Pvx::ReadWorkbookSnapshot(GS::UniString((kResources + "sample-workbook.xlsx").c_str()));
        // A fatal failure in SetUp keeps the test body from running, so no test works with a
        // workbook that could not be read.
        ASSERT_TRUE(snapshot.ok);
        // The sample workbook holds Villa Sol, Barn Loft and Harbour Office, in that order, as
        // projects 0, 1 and 2. The products and project names expected below depend on this.
        ASSERT_EQ(snapshot.projects.size(), 3u);
    }
    // What the dialog is opened with. The column is the zero-based project to tick at the start,
    // -1 for none; open lists the columns of open projects, also zero-based. Input(1) ticks Barn
    // Loft. Input(0, {2}) ticks Villa Sol and marks Harbour Office as open.
    G::Input Input(int column = -1, std::vector<int> open = {})
    {
        // Hands over the address of the fixture's snapshot. A dialog made in a test body is
        // destroyed before the fixture, so the pointer stays valid as long as the dialog does.
        return {GS::UniString("/w/Projects.xlsx"), &snapshot, std::move(open), column};
    }
    // Recent templates and the output folder in the settings.
    void Remember(std::vector<std::string> templates, bool withFolder = true)
    {
        Pvx::Settings& s = Pvx::Settings::Get();
        // Appends, so the order given is the order of the rows, and a second call adds to what the
        // first one stored. The folders below are replaced instead, which leaves the test's own
        // folder as the sole entry and so the one selected.
        for (const std::string& t : templates)
            s.templates.Push(t.c_str());
        if (withFolder)
            s.folders = {out.Path().c_str()};
    }
    Pvx::WorkbookSnapshot snapshot;
    kxvtest::TempDir out;
    // Built from out, so it has to be declared after it: members are initialised in order of
    // declaration. The folder "gone" is not created by any test, which is what makes this template
    // missing.
    const std::string missing = out / "gone/missing.dotx";
};

// Opens with empty settings and no project ticked, which shows the dialog's defaults, then
// supplies the folder alone and cancels.
TEST_F(GenerateDialogTest, WithoutTemplatesOrFolderTheSummaryAsksForThem)
{
    G dialog(Input());
    // Both the folder and the templates are missing here, and the folder is asked for first. Once
    // it is chosen, the same line asks for the templates.
    EXPECT_EQ(Summary(dialog), "Choose the folder for the documents.");
    EXPECT_EQ(Kind(dialog), Pvx::PaletteArt::Info);
    EXPECT_EQ(kxvtest::Text(dialog, G::GenerateButton), "Generate Documents");
    EXPECT_FALSE(kxvtest::Enabled(dialog, G::GenerateButton));
    EXPECT_FALSE(kxvtest::Enabled(dialog, G::RemoveButton));
    EXPECT_FALSE(kxvtest::Enabled(dialog, G::OnlyThisButton));  // no open project's column, none chosen
    EXPECT_EQ(kxvtest::Text(dialog, G::AddButton), std::string("Add Templates") + kEllipsis);
    for (const auto& [button, icon] : {std::pair<short, short>{G::AddButton, 29105},
                                       {G::RemoveButton, 29106},
                                       {G::SelectAllButton, 29108},
                                       {G::OnlyThisButton, 29107}}) {
        EXPECT_EQ(dialog.FindItem(button)->icon, icon) << button;
        EXPECT_EQ(dialog.FindItem(button)->alignment, DG::ButtonItem::Left) << button;
    }
    EXPECT_EQ(kxvtest::Text(dialog, G::TokenText),
              "Tokens: {project}  {template}  {date}, and any Excel field as {{Field Name}}");
    // The dialog supplies this pattern itself when none is stored. Cancelling does not write it
    // back: the stored pattern is still empty at the end of the test.
    EXPECT_EQ(kxvtest::Text(dialog, G::PatternEdit), "{project} - {template}");
    // With no template and no project ticked there is no name to show, so a dash stands in its
    // place.
    EXPECT_EQ(kxvtest::Text(dialog, G::ExampleText), "Example: \xE2\x80\x94");
    EXPECT_EQ(kxvtest::PopupItems(dialog, G::ExistingPopup),
              (std::vector<std::string>{"Skip them", "Replace, keep a backup", "Add a number"}));
    // The separator counts as an item, which is why Choose Folder is picked as number 3 below.
    // With folders remembered, "No folder" is absent and the numbers shift.
    EXPECT_EQ(kxvtest::PopupItems(dialog, G::FolderPopup),
              (std::vector<std::string>{"No folder", "-", std::string("Choose Folder") + kEllipsis}));
    EXPECT_EQ(kxvtest::Rows(dialog, G::ProjectList), 3);
    EXPECT_EQ(kxvtest::Cell(dialog, G::ProjectList, 2, 2), "Barn Loft");
    EXPECT_EQ(kxvtest::Cell(dialog, G::ProjectList, 2, 3), "BL-2025-07");

    // The folder from the chooser: now the templates are what is missing.
    const bool accepted = kxvtest::RunDialog(
        dialog, {DG::Host::Pick(G::FolderPopup, 3), DG::Host::Choose({out.Path()}), Check<G>([&](G& d) {
                     // The chooser has been answered by the Choose step by now, so its title is
                     // read from the list of choosers shown.
                     EXPECT_EQ(DG::Host::Choosers().back().title.ToUtf8(), "Choose the Folder for the Documents");
                     EXPECT_EQ(d.folder.ToUtf8(), out.Path());
                     EXPECT_EQ(Summary(d), std::string("Add the templates to fill with Add Templates") + kEllipsis);
                     // The pop-up shows the last part of the path only, while d.folder holds the
                     // whole path.
                     EXPECT_EQ(kxvtest::Selected(d, G::FolderPopup), fs::path(out.Path()).filename().string());
                 }),
                 DG::Host::Click(G::CancelButton)});
    EXPECT_FALSE(accepted);
    // The chosen folder was remembered at once; nothing else was stored.
    Pvx::Settings stored;
    // Loads into a separate object instead of asking Settings::Get(), so the checks below see what
    // was written out and not just what is in memory.
    ASSERT_TRUE(stored.Load());
    ASSERT_EQ(stored.folders.GetSize(), 1u);
    EXPECT_EQ(stored.folders[0].ToUtf8(), out.Path());
    EXPECT_TRUE(stored.generatePattern.IsEmpty());
}

// Follows one plan from the opening through ticks, each choice for existing documents, a refused
// pattern and a repaired one, to the accepted setup and the settings it leaves.
TEST_F(GenerateDialogTest, PlansAsTheUserTicksAndAcceptsIntoTheSetup)
{
    Remember({kSampleTemplate, kCorpusTemplate});
    // A document that exists already: Barn Loft's letter.
    std::ofstream(out / "Barn Loft - sample-template.docx") << "x";
    G dialog(Input(1));
    // No remembered set: the first row, whose file exists, is ticked; the
    // page's column is ticked.
    EXPECT_EQ(kxvtest::CellIcon(dialog, G::TemplateList, 1, 1), 29130);
    // The second template exists too but stays unticked: without a remembered set, the first row
    // alone is ticked.
    EXPECT_EQ(kxvtest::CellIcon(dialog, G::TemplateList, 2, 1), 29132);
    // The header's icon for a mixed list, with one row of two ticked. The other tests expect 29130
    // when all rows that can be ticked are, and 29132 when none is.
    EXPECT_EQ(kxvtest::HeaderIcon(dialog, G::TemplateList), 29131);
    EXPECT_EQ(kxvtest::Cell(dialog, G::TemplateList, 1, 2), "sample-template.docx");
    EXPECT_EQ(kxvtest::Cell(dialog, G::TemplateList, 1, 3), kResources.substr(0, kResources.size() - 1));
    EXPECT_EQ(dialog.projectTicks, (std::vector<bool>{false, true, false}));
    // One template times one project plans "Barn Loft - sample-template.docx" from the default
    // pattern. That file was written above, so skipping it leaves 1 - 1 = 0 documents, which makes
    // this a warning and turns the button off.
    EXPECT_EQ(Summary(dialog), "1 template \xC3\x97 1 project = 1 document. 1 already exists and will be skipped. "
                               "Nothing to generate.");
    EXPECT_EQ(Kind(dialog), Pvx::PaletteArt::Warning);
    EXPECT_EQ(kxvtest::Text(dialog, G::GenerateButton), "Generate 0 Documents");
    EXPECT_FALSE(kxvtest::Enabled(dialog, G::GenerateButton));

    // Barn Loft and the first template are ticked already. The three steps add the second template
    // by its tick, Villa Sol by a double-click on its name, and Harbour Office by its tick, which
    // gives 2 templates and 3 projects.
    const bool accepted = kxvtest::RunDialog(
        dialog,
        {DG::Host::ListClick(G::TemplateList, 2, 1), DG::Host::ListDoubleClick(G::ProjectList, 1, 2),
         DG::Host::ListClick(G::ProjectList, 3, 1), Check<G>([](G& d) {
             EXPECT_EQ(Summary(d), "2 templates \xC3\x97 3 projects = 6 documents. 1 already exists and will be "
                                   "skipped.");
             EXPECT_EQ(Kind(d), Pvx::PaletteArt::Info);
             // 2 x 3 = 6 planned, less the one letter that exists and is skipped, is 5.
             EXPECT_EQ(kxvtest::Text(d, G::GenerateButton), "Generate 5 Documents");
             // The example is made from the first ticked project and the first ticked template in
             // list order. Villa Sol has now taken the place of Barn Loft although it was ticked
             // later.
             EXPECT_EQ(kxvtest::Text(d, G::ExampleText), "Example: Villa Sol - sample-template.docx");
             EXPECT_EQ(kxvtest::HeaderIcon(d, G::ProjectList), 29130);
         }),
         DG::Host::Pick(G::ExistingPopup, 2), Check<G>([](G& d) {
             EXPECT_EQ(Summary(d), "2 templates \xC3\x97 3 projects = 6 documents. 1 already exists: replaced, the "
                                   "old files kept in \xE2\x80\x9CPvx Backups\xE2\x80\x9D.");
             // A document that will be replaced counts as one to generate, so the number goes from
             // 5 back to 6.
             EXPECT_EQ(kxvtest::Text(d, G::GenerateButton), "Generate 6 Documents");
         }),
         DG::Host::Pick(G::ExistingPopup, 3), Check<G>([](G& d) {
             EXPECT_EQ(Summary(d), "2 templates \xC3\x97 3 projects = 6 documents. 1 already exists: the new ones "
                                   "get a number.");
         }),
         // Two templates under one name: the plan refuses, the button keeps its caption.
         DG::Host::Type(G::PatternEdit, "{date} {project}"), Check<G>([](G& d) {
             // Without {template}, both templates would give each project the same file name, so
             // three names would have to serve six documents.
             EXPECT_EQ(Kind(d), Pvx::PaletteArt::Error);
             EXPECT_NE(Summary(d).find("Add {template} to the file names"), std::string::npos) << Summary(d);
             // The count is that of the last plan that held, from before the pattern was typed.
             // The button is turned off, not recaptioned.
             EXPECT_EQ(kxvtest::Text(d, G::GenerateButton), "Generate 6 Documents");
             EXPECT_FALSE(kxvtest::Enabled(d, G::GenerateButton));
         }),
         DG::Host::Click(G::SubfoldersCheck), DG::Host::Type(G::PatternEdit, "{date} {template}"), Check<G>([](G& d) {
             // This pattern has no {project}, so in one folder the three projects would share
             // their names. The subfolder per project, switched on just before, keeps them apart,
             // and the example shows it in front of the name.
             EXPECT_EQ(kxvtest::Text(d, G::ExampleText),
                       "Example: Villa Sol/" + Pvx::Batch::Today() + " sample-template.docx");
         }),
         DG::Host::Click(G::GenerateButton)});
    ASSERT_TRUE(accepted);
    EXPECT_EQ(dialog.setup.workbook.ToUtf8(), "/w/Projects.xlsx");
    ASSERT_EQ(dialog.setup.templates.size(), 2u);
    // The name is the file name without its folder and extension, the form that {template} takes
    // in a pattern. Index 1 is the second row of the list.
    EXPECT_EQ(dialog.setup.templates[1].name, "word2010_small_template");
    // Projects come in the workbook's order, not in the order ticked, which was Barn Loft, Villa
    // Sol, Harbour Office.
    EXPECT_EQ(dialog.setup.projects, (std::vector<std::string>{"Villa Sol", "Barn Loft", "Harbour Office"}));
    EXPECT_EQ(dialog.setup.folder, out.Path());
    EXPECT_TRUE(dialog.setup.subfolders);
    EXPECT_EQ(dialog.setup.pattern, "{date} {template}");
    // Zero-based, while the pop-up counts from 1: the last pick was item 3, "Add a number", stored
    // as 2.
    EXPECT_EQ(dialog.setup.existing, 2);
    // Accepting also writes the choices to the shared settings, which is where the second dialog
    // below reads them from.
    const Pvx::Settings& s = Pvx::Settings::Get();
    EXPECT_EQ(s.generatePattern.ToUtf8(), "{date} {template}");
    EXPECT_TRUE(s.generateSubfolders);
    EXPECT_EQ(s.generateExisting, 2);
    EXPECT_EQ(s.generateTemplates.GetSize(), 2u);

    // The stored choices come back on the next opening.
    G again(Input());
    // The stored 2 has to come back as the pop-up's third item, so this covers the conversion in
    // the other direction.
    EXPECT_EQ(kxvtest::Selected(again, G::ExistingPopup), "Add a number");
    EXPECT_TRUE(kxvtest::Checked(again, G::SubfoldersCheck));
    EXPECT_EQ(kxvtest::Text(again, G::PatternEdit), "{date} {template}");
}

// A tick clicked in either list redraws that list: the host shows the new
// tick only then.
TEST_F(GenerateDialogTest, ATickClickRedrawsItsList)
{
    Remember({kSampleTemplate, kCorpusTemplate});
    G dialog(Input(1));
    // The number of redraws the item has counted so far. Only differences mean anything, because
    // opening the dialog may already have drawn the lists.
    const auto redraws = [](G& d, short list) { return d.FindItem(list)->redraws; };
    int templates = 0, projects = 0;
    // The first check asserts nothing. It takes the counts once the dialog is running, and the
    // later checks, which capture them by reference, compare against them.
    kxvtest::RunDialog(dialog, {Check<G>([&](G& d) {
                                    templates = redraws(d, G::TemplateList);
                                    projects = redraws(d, G::ProjectList);
                                }),
                                DG::Host::ListClick(G::TemplateList, 2, 1), Check<G>([&](G& d) {
                                    EXPECT_GT(redraws(d, G::TemplateList), templates);
                                    // A click in the template list must leave the project list's
                                    // count exactly as it was. For the clicked list any increase
                                    // will do, so an extra redraw there does not break the test.
                                    EXPECT_EQ(redraws(d, G::ProjectList), projects);
                                }),
                                DG::Host::ListClick(G::ProjectList, 3, 1), Check<G>([&](G& d) {
                                    EXPECT_GT(redraws(d, G::ProjectList), projects);
                                    EXPECT_EQ(kxvtest::CellIcon(d, G::ProjectList, 3, 1), 29130);
                                }),
                                DG::Host::Click(G::CancelButton)});
}

// Covers how an open document changes the plan: it matters for Replace alone, where the old file
// would have to be moved, and it is looked up again with each new plan.
TEST_F(GenerateDialogTest, DocumentsOpenInWordAreNamedAndSkippedWhenReplacing)
{
    Remember({kSampleTemplate});
    // Two letters exist already, and Word holds Barn Loft's open.
    for (const char* name :
         {"Villa Sol - sample-template.docx", "Barn Loft - sample-template.docx", "~$rn Loft - sample-template.docx"})
        std::ofstream(out / name) << "x";
    // The third file above is the lock file Word keeps beside an open document, with the first two
    // characters of the name replaced by "~$": "Barn Loft" becomes "~$rn Loft". It is not counted
    // as an existing document, so the plan still finds two.
    G dialog(Input());
    // The start shared by the summaries below: 1 x 3 = 3 documents, of which Villa Sol's and Barn
    // Loft's exist. What follows it depends on the choice for existing documents.
    const std::string planned = "1 template \xC3\x97 3 projects = 3 documents. 2 already exist";
    kxvtest::RunDialog(
        dialog,
        {DG::Host::Click(G::SelectAllButton), Check<G>([&](G& d) {
             // The open letter is not mentioned, since skipping leaves both existing files alone
             // whether Word holds them or not.
             EXPECT_EQ(Summary(d), planned + " and will be skipped.");
             // 3 - 2 = 1: only Harbour Office's letter is new.
             EXPECT_EQ(kxvtest::Text(d, G::GenerateButton), "Generate 1 Document");
             EXPECT_EQ(kxvtest::DrawnTexts(d, G::TemplatesBar),
                       (std::vector<std::string>{"1 of 1 ticked", "Templates"}));
             EXPECT_EQ(kxvtest::DrawnTexts(d, G::ProjectsBar), (std::vector<std::string>{"3 of 3 ticked", "Projects"}));
         }),
         DG::Host::Pick(G::ExistingPopup, 2), Check<G>([&](G& d) {
             EXPECT_EQ(Summary(d), planned + ": replaced, the old files kept in \xE2\x80\x9CPvx Backups\xE2\x80\x9D. "
                                             "1 is open in Word and will be skipped.");
             EXPECT_EQ(Kind(d), Pvx::PaletteArt::Warning);
             // Villa Sol's letter is replaced and Harbour Office's is new. Barn Loft's is open and
             // left out, so 3 - 1 = 2, and leaving it out makes the summary a warning.
             EXPECT_EQ(kxvtest::Text(d, G::GenerateButton), "Generate 2 Documents");
         }),
         DG::Host::Pick(G::ExistingPopup, 3),
         Check<G>([&](G& d) { EXPECT_EQ(Summary(d), planned + ": the new ones get a number."); }),
         // Word closes the letter.
         DG::Host::Call([&] { fs::remove(out / "~$rn Loft - sample-template.docx"); }),
         DG::Host::Pick(G::ExistingPopup, 2), Check<G>([&](G& d) {
             // Picking Replace again makes a new plan that looks at the folder afresh. With the
             // lock file gone, the note on Word disappears, the warning turns back into
             // information and all 3 documents count.
             EXPECT_EQ(Summary(d), planned + ": replaced, the old files kept in \xE2\x80\x9CPvx Backups\xE2\x80\x9D.");
             EXPECT_EQ(Kind(d), Pvx::PaletteArt::Info);
             EXPECT_EQ(kxvtest::Text(d, G::GenerateButton), "Generate 3 Documents");
         }),
         // Back to the first choice.
         DG::Host::Pick(G::ExistingPopup, 1), Check<G>([&](G& d) {
             EXPECT_EQ(Summary(d), planned + " and will be skipped.");
             EXPECT_EQ(kxvtest::Text(d, G::GenerateButton), "Generate 1 Document");
         }),
         DG::Host::Click(G::CancelButton)});
}

// A missing file stays in the list but takes no part in ticking, neither by its own tick nor
// through the header. The test also shows which changes outlive a cancel.
TEST_F(GenerateDialogTest, MissingTemplatesCannotBeTickedAndTheHeaderTicksTheOthers)
{
    Remember({missing, kSampleTemplate, kCorpusTemplate});
    // A remembered set overrides the rule that ticks the first row: the second row opens ticked
    // although the first is missing.
    Pvx::Settings::Get().generateTemplates = {kSampleTemplate.c_str()};
    G dialog(Input(0));
    EXPECT_EQ(kxvtest::Cell(dialog, G::TemplateList, 1, 3), "Not found: remove it, then add it again");
    // A third icon, neither ticked nor unticked, for a row whose tick can't be turned on.
    EXPECT_EQ(kxvtest::CellIcon(dialog, G::TemplateList, 1, 1), 29133);
    const bool accepted =
        kxvtest::RunDialog(dialog,
                           {DG::Host::ListClick(G::TemplateList, 1, 1), DG::Host::ListClick(G::TemplateList, 3, 1),
                            Check<G>([](G& d) {
                                // Of the two clicks before this, the one on the missing row had no
                                // effect and the one on row 3 ticked the corpus template.
                                EXPECT_FALSE(d.rows[0].ticked);
                                EXPECT_EQ(kxvtest::HeaderIcon(d, G::TemplateList), 29130);  // 2 of 2 existing
                            }),
                            DG::Host::HeaderClick(G::TemplateList, 1), Check<G>([](G& d) {
                                // The header saw everything that can be ticked as ticked, so its
                                // click unticked both rows. Had it counted the missing row, it
                                // would have tried to tick the rest instead.
                                EXPECT_EQ(Summary(d), "Tick at least one template and one project.");
                                // With nothing to plan, the caption drops its number. A refused
                                // plan, by contrast, keeps the last one.
                                EXPECT_EQ(kxvtest::Text(d, G::GenerateButton), "Generate Documents");
                            }),
                            DG::Host::HeaderClick(G::TemplateList, 1), Check<G>([](G& d) {
                                EXPECT_FALSE(d.rows[0].ticked);
                                EXPECT_TRUE(d.rows[1].ticked && d.rows[2].ticked);
                            }),
                            // Remove the missing row; the row now first is selected.
                            DG::Host::Pick(G::TemplateList, 1), DG::Host::Click(G::RemoveButton), Check<G>([](G& d) {
                                // Remove works on the selected row, hence the Pick before it; the
                                // ticks play no part in what is removed.
                                EXPECT_EQ(d.rows.size(), 2u);
                                EXPECT_EQ(DG::ListBox(d, G::TemplateList).GetSelectedItem(), 1);
                            }),
                            DG::Host::Click(G::CancelButton)});
    EXPECT_FALSE(accepted);
    const Pvx::Settings& s = Pvx::Settings::Get();
    // The dialog was cancelled, yet the removal and the new ticks are in the settings: these are
    // stored while the dialog is open, not on accepting.
    EXPECT_EQ(s.templates.GetSize(), 2u);
    EXPECT_FALSE(s.templates.Contains(missing));
    // Started as one template and is now the two that the header ticked last.
    EXPECT_EQ(s.generateTemplates.GetSize(), 2u);
}

// With no remembered set, the tick meant for the first row is not passed on to the next one when
// that file is gone.
TEST_F(GenerateDialogTest, AFirstTemplateThatIsGoneLeavesEverythingUnticked)
{
    Remember({missing, kSampleTemplate});
    G dialog(Input());
    EXPECT_FALSE(dialog.rows[0].ticked);
    EXPECT_FALSE(dialog.rows[1].ticked);
}

TEST_F(GenerateDialogTest, OnlyThisProjectTicksTheOpenProjectsColumn)
{
    Remember({kSampleTemplate});
    // The page shows project 0 while the open project is in column 2. The two differ on purpose,
    // so the checks can tell which of them decides the first ticks and which one the button uses.
    G dialog(Input(0, {2}));
    EXPECT_TRUE(kxvtest::Enabled(dialog, G::OnlyThisButton));
    EXPECT_EQ(kxvtest::Cell(dialog, G::ProjectList, 3, 4), "Open project");
    EXPECT_EQ(kxvtest::CellIcon(dialog, G::ProjectList, 3, 4), 29122);
    using Drawn = std::vector<std::string>;
    // At opening the page's column is ticked, not the open project's. That one is only marked in
    // the fourth column.
    EXPECT_EQ(DrawnProjects(dialog), (Drawn{"+Villa Sol", "-Barn Loft", "-Harbour Office"}));
    // Each button refills the list: one row per project, pressed twice too.
    kxvtest::RunDialog(dialog,
                       {DG::Host::Click(G::SelectAllButton), DG::Host::Click(G::SelectAllButton), Check<G>([](G& d) {
                            // The second press neither turns the ticks off again nor appends the
                            // rows a second time. DrawnProjects reads all rows, so a doubled list
                            // would give six entries.
                            EXPECT_EQ(DrawnProjects(d), (Drawn{"+Villa Sol", "+Barn Loft", "+Harbour Office"}));
                            EXPECT_EQ(kxvtest::HeaderIcon(d, G::ProjectList), 29130);
                            EXPECT_EQ(kxvtest::Cell(d, G::ProjectList, 3, 4), "Open project");
                        }),
                        DG::Host::Click(G::OnlyThisButton), DG::Host::Click(G::OnlyThisButton), Check<G>([](G& d) {
                            // The button unticks the others as well as ticking the open project,
                            // since all three were ticked just before.
                            EXPECT_EQ(DrawnProjects(d), (Drawn{"-Villa Sol", "-Barn Loft", "+Harbour Office"}));
                            EXPECT_EQ(kxvtest::Cell(d, G::ProjectList, 3, 4), "Open project");
                            EXPECT_EQ(kxvtest::Cell(d, G::ProjectList, 1, 4), "");
                            EXPECT_EQ(Summary(d), "1 template \xC3\x97 1 project = 1 document.");
                            EXPECT_EQ(kxvtest::Text(d, G::GenerateButton), "Generate 1 Document");
                        }),
                        // The other headers tick nothing.
                        DG::Host::HeaderClick(G::ProjectList, 2), DG::Host::HeaderClick(G::TemplateList, 2),
                        Check<G>([](G& d) {
                            // A click on the second column's header, where the names are, leaves
                            // the counts of both lists as they were. The first text drawn in a bar
                            // is its count, the second its title.
                            EXPECT_EQ(kxvtest::DrawnTexts(d, G::ProjectsBar)[0], "1 of 3 ticked");
                            EXPECT_EQ(kxvtest::DrawnTexts(d, G::TemplatesBar)[0], "1 of 1 ticked");
                        }),
                        // The header's tick: all projects while some are not ticked, then none.
                        DG::Host::HeaderClick(G::ProjectList, 1), Check<G>([](G& d) {
                            // From a mixed list, 1 of 3, the header goes to all and not to none.
                            // The next click starts from a full list and clears it.
                            EXPECT_EQ(kxvtest::DrawnTexts(d, G::ProjectsBar)[0], "3 of 3 ticked");
                            EXPECT_EQ(DrawnProjects(d), (Drawn{"+Villa Sol", "+Barn Loft", "+Harbour Office"}));
                        }),
                        DG::Host::HeaderClick(G::ProjectList, 1), Check<G>([](G& d) {
                            EXPECT_EQ(DrawnProjects(d), (Drawn{"-Villa Sol", "-Barn Loft", "-Harbour Office"}));
                            EXPECT_EQ(kxvtest::DrawnTexts(d, G::ProjectsBar)[0], "0 of 3 ticked");
                            EXPECT_EQ(Summary(d), "Tick at least one template and one project.");
                        }),
                        DG::Host::Click(G::CancelButton)});
    // The open project's column is past the workbook's last (a column
    // removed since the page read it): there is nothing to tick.
    G beyond(Input(-1, {3}));
    // The workbook's columns are 0 to 2, so 3 points past them. The button has to be off, not just
    // do nothing when clicked.
    EXPECT_FALSE(kxvtest::Enabled(beyond, G::OnlyThisButton));
}

// Enter follows the Generate button's state: ignored while a plan is refused, the same as a click
// once the plan holds again.
TEST_F(GenerateDialogTest, ARefusedPlanKeepsTheButtonsCaptionAndEnterDoesNothing)
{
    Remember({kSampleTemplate});
    G dialog(Input(1));
    const bool accepted =
        kxvtest::RunDialog(dialog, {DG::Host::Type(G::PatternEdit, ""), Check<G>([](G& d) {
                                        EXPECT_EQ(Kind(d), Pvx::PaletteArt::Error);
                                        EXPECT_FALSE(Summary(d).empty());
                                        // One template and one project gave 1 document before the
                                        // pattern was emptied, and that caption stays under the
                                        // error.
                                        EXPECT_EQ(kxvtest::Text(d, G::GenerateButton), "Generate 1 Document");
                                        EXPECT_FALSE(kxvtest::Enabled(d, G::GenerateButton));
                                    }),
                                    DG::Host::Enter(), Check<G>([](G& d) { EXPECT_TRUE(d.IsRunning()); }),
                                    DG::Host::Type(G::PatternEdit, "{project}"), DG::Host::Enter()});
    // Enter once Generate is on accepts as its click does.
    ASSERT_TRUE(accepted);
    // The Enter sent while the button was off left the dialog running, so it was the second one
    // that accepted. "{project}" alone is enough here: a single template can't give a project two
    // equal names.
    EXPECT_EQ(dialog.setup.pattern, "{project}");
    EXPECT_EQ(dialog.setup.projects, std::vector<std::string>{"Barn Loft"});
}

TEST_F(GenerateDialogTest, AddedTemplatesGoFirstAndAreTicked)
{
    Remember({kSampleTemplate});
    Pvx::Settings::Get().generateTemplates = {kSampleTemplate.c_str()};
    G dialog(Input(0));
    // The chooser returns a new template together with one that is listed already, which covers
    // both cases in one step.
    kxvtest::RunDialog(dialog, {DG::Host::Click(G::AddButton), DG::Host::Choose({kCorpusTemplate, kSampleTemplate}),
                                Check<G>([](G& d) {
                                    EXPECT_EQ(DG::Host::Choosers().back().title.ToUtf8(),
                                              "Add Templates (.dotx, .docx)");
                                    ASSERT_EQ(d.rows.size(), 2u);
                                    // The new template goes above the old row. The other one was
                                    // in the list, so it is not added twice and there are two
                                    // rows, not three.
                                    EXPECT_EQ(d.rows[0].path.ToUtf8(), kCorpusTemplate);
                                    EXPECT_TRUE(d.rows[0].ticked && d.rows[1].ticked);
                                }),
                                DG::Host::Click(G::CancelButton)});
    // The additions were saved at once, the cancel kept them.
    Pvx::Settings fresh;
    // A separate object loaded from storage, so additions kept in memory alone would fail here.
    ASSERT_TRUE(fresh.Load());
    ASSERT_EQ(fresh.templates.GetSize(), 2u);
    EXPECT_EQ(fresh.templates[0].ToUtf8(), kCorpusTemplate);
    // The ticks were saved along with the list: one template was remembered at the start, both are
    // now.
    EXPECT_EQ(fresh.generateTemplates.GetSize(), 2u);
}

// A workbook renamed .docx is no template: it is not added, the summary
// says why, and a Word template chosen with it is added as usual. The next
// click redraws the summary as the plan; the report window still holds the
// refusal.
TEST_F(GenerateDialogTest, AFileThatIsNoWordDocumentIsNotAdded)
{
    // No templates at all, just the output folder, so each row seen later comes from the Add step.
    Remember({});
    // The extension passes as a template's, so only looking into the file can refuse it. Workbooks
    // and Word documents are both ZIP packages, so the outer format doesn't tell them apart
    // either.
    const std::string book = out / "Book.docx";
    fs::copy_file(kResources + "sample-workbook.xlsx", book);
    kxvtest::TempDir tmp;
    // Points temporary files at a folder of this test's own, set before the dialog opens anything.
    // That folder must be empty at the end, which shows that checking the files left nothing
    // behind.
    setenv("TMPDIR", tmp.Path().c_str(), 1);
    // The literal is split after \x9C because a hex escape takes in all hex digits that follow,
    // and the B of "Book" is one. In one piece it would no longer be the closing byte of the
    // quotation mark.
    const std::string refusal = "Couldn't open \xE2\x80\x9C"
                                "Book.docx\xE2\x80\x9D as a Word document.";
    // The report is shared by the whole process and may hold lines from before, so the lines
    // counted are those added from here on.
    const size_t reported = HostApp::ReportLines().size();
    const auto refusalsReported = [&] {
        std::vector<std::string> lines;
        const std::vector<HostApp::ReportLine> all = HostApp::ReportLines();
        // Marks alerts in the text, so a refusal raised as an alert would not equal the expected
        // line.
        for (size_t i = reported; i < all.size(); ++i)
            lines.push_back(all[i].text + (all[i].alert ? " (alert)" : ""));
        return lines;
    };
    // Exactly one line is expected at each check below: the refusal is reported once, later clicks
    // do not repeat it, and it stays after the summary has moved on.
    const std::vector<std::string> expected{"Generate Documents: " + refusal};
    G dialog(Input(0));
    kxvtest::RunDialog(dialog,
                       {DG::Host::Click(G::AddButton), DG::Host::Choose({book, kSampleTemplate}), Check<G>([&](G& d) {
                            EXPECT_EQ(Summary(d), refusal);
                            EXPECT_EQ(Kind(d), Pvx::PaletteArt::Error);
                            // A refused file does not stop the rest of the selection: the sample
                            // chosen after it still got its row.
                            ASSERT_EQ(kxvtest::Rows(d, G::TemplateList), 1);
                            EXPECT_EQ(kxvtest::Cell(d, G::TemplateList, 1, 2), "sample-template.docx");
                            EXPECT_EQ(refusalsReported(), expected);
                        }),
                        DG::Host::Click(G::SelectAllButton), Check<G>([&](G& d) {
                            // 1 x 3 = 3 also shows that the added template arrived ticked, since
                            // Select All only touches the projects.
                            EXPECT_EQ(Summary(d), "1 template \xC3\x97 3 projects = 3 documents.");
                            EXPECT_EQ(Kind(d), Pvx::PaletteArt::Info);
                            EXPECT_EQ(refusalsReported(), expected);
                        }),
                        DG::Host::ListClick(G::TemplateList, 1, 1), Check<G>([&](G& d) {
                            EXPECT_EQ(Summary(d), "Tick at least one template and one project.");
                            EXPECT_EQ(refusalsReported(), expected);
                        }),
                        DG::Host::Click(G::CancelButton)});
    unsetenv("TMPDIR");
    // The dialog still exists here, so the folder has to be empty without help from its
    // destructor.
    EXPECT_TRUE(fs::is_empty(tmp.Path()));
    Pvx::Settings fresh;
    ASSERT_TRUE(fresh.Load());
    ASSERT_EQ(fresh.templates.GetSize(), 1u);
    EXPECT_EQ(fresh.templates[0].ToUtf8(), kSampleTemplate);
}

// Remove refills the list: the rows left are drawn in order, the row at the
// removed place (or the new last one) is selected, and a tick click on the
// first row reaches the template drawn there.
TEST_F(GenerateDialogTest, RemoveRefillsTheListAndTicksReachTheRowsDrawn)
{
    kxvtest::TempDir templates;
    const std::vector<std::string> names = {"A.dotx", "B.dotx", "C.dotx"};
    // The files hold a single letter, not a document. That is enough because they reach the list
    // through the settings, where a template only has to exist to be ticked; the Add button would
    // look inside them.
    for (const std::string& name : names)
        kxvtest::WriteFile(templates / name, "x");
    // One removal from A, B, C: the row removed and the row selected afterwards, both counted from
    // 1, and the names left. Removing row 2 selects C, which moved up to 2; removing row 3 leaves
    // no row there, so the new last one, 2, is selected.
    struct Case {
        short removed;
        std::vector<std::string> left;
        short selected;
    };
    for (const Case& c :
         {Case{1, {"B.dotx", "C.dotx"}, 1}, Case{2, {"A.dotx", "C.dotx"}, 2}, Case{3, {"A.dotx", "B.dotx"}, 2}}) {
        SCOPED_TRACE(c.removed);
        Pvx::Settings& s = Pvx::Settings::Get();
        // The settings carry over from one case to the next and Remember appends, so without this
        // the second case would start with the two rows left by the first plus three more.
        s.templates.Clear();
        Remember({templates / "A.dotx", templates / "B.dotx", templates / "C.dotx"});
        // Puts the tick back on A alone, since the case before ended by changing the ticks.
        s.generateTemplates = {(templates / "A.dotx").c_str()};
        G dialog(Input(0));
        kxvtest::RunDialog(dialog, {DG::Host::Pick(G::TemplateList, c.removed), DG::Host::Click(G::RemoveButton),
                                    Check<G>([&](G& d) {
                                        std::vector<std::string> drawn;
                                        for (short row = 1; row <= kxvtest::Rows(d, G::TemplateList); ++row)
                                            drawn.push_back(kxvtest::Cell(d, G::TemplateList, row, 2));
                                        EXPECT_EQ(drawn, c.left);
                                        EXPECT_EQ(DG::ListBox(d, G::TemplateList).GetSelectedItem(), c.selected);
                                        // A is the only one ticked. Removing row 1 takes that tick
                                        // away with it, 0 of 2; removing B or C leaves it, 1 of 2.
                                        EXPECT_EQ(kxvtest::DrawnTexts(d, G::TemplatesBar)[0],
                                                  c.removed == 1 ? "0 of 2 ticked" : "1 of 2 ticked");
                                    }),
                                    // The first row's tick turns that of the template drawn there.
                                    DG::Host::ListClick(G::TemplateList, 1, 1), Check<G>([&](G& d) {
                                        // After removing A, row 1 is B, which was unticked and
                                        // becomes ticked, 1 of 2. In the other cases it is still
                                        // A, which loses its tick, 0 of 2. A click that reached
                                        // the row's old template would give other numbers.
                                        const bool wasTicked = c.left[0] == "A.dotx";
                                        EXPECT_EQ(kxvtest::CellIcon(d, G::TemplateList, 1, 1),
                                                  wasTicked ? 29132 : 29130);
                                        EXPECT_EQ(kxvtest::DrawnTexts(d, G::TemplatesBar)[0],
                                                  wasTicked ? "0 of 2 ticked" : "1 of 2 ticked");
                                    }),
                                    DG::Host::Click(G::CancelButton)});
        // The settings lost the removed template only.
        std::vector<std::string> stored;
        // Reads the order as well as the names, so a removal that shuffled the remaining templates
        // would fail too.
        for (const GS::UniString& t : Pvx::Settings::Get().templates)
            stored.push_back(fs::path(t.ToUtf8()).filename().string());
        EXPECT_EQ(stored, c.left);
    }
}

// The empty list is the edge case for the selection, the header and the count, all of which
// otherwise rely on there being a row.
TEST_F(GenerateDialogTest, RemovingTheLastTemplateEmptiesTheListAndTurnsRemoveOff)
{
    Remember({kSampleTemplate});
    G dialog(Input(0));
    kxvtest::RunDialog(dialog,
                       {DG::Host::Pick(G::TemplateList, 1), DG::Host::Click(G::RemoveButton), Check<G>([](G& d) {
                            EXPECT_EQ(kxvtest::Rows(d, G::TemplateList), 0);
                            EXPECT_FALSE(kxvtest::Enabled(d, G::RemoveButton));
                            // An empty list counts as none ticked. Testing only that no row is
                            // unticked would show the full tick for 0 of 0.
                            EXPECT_EQ(kxvtest::HeaderIcon(d, G::TemplateList), 29132);
                            EXPECT_EQ(kxvtest::DrawnTexts(d, G::TemplatesBar)[0], "0 of 0 ticked");
                            // The same request as when no template was ever added, not the one to
                            // tick something, because there is nothing left to tick.
                            EXPECT_EQ(Summary(d),
                                      std::string("Add the templates to fill with Add Templates") + kEllipsis);
                            EXPECT_EQ(kxvtest::Text(d, G::GenerateButton), "Generate Documents");
                        }),
                        DG::Host::Click(G::CancelButton)});
    Pvx::Settings fresh;
    ASSERT_TRUE(fresh.Load());
    EXPECT_TRUE(fresh.templates.IsEmpty());
    EXPECT_TRUE(fresh.generateTemplates.IsEmpty());
}

// A template file that is gone: its name is drawn dim and its note in the
// warning colour; a row that moves up into its place is drawn plainly.
TEST_F(GenerateDialogTest, AMissingTemplateIsDrawnDimAndItsNoteInTheWarningColour)
{
    Remember({missing, kSampleTemplate});
    G dialog(Input(0));
    // The expected colours come from the theme current for this dialog, so the test does not
    // depend on fixed colour values.
    const Pvx::PaletteArt::Theme theme = Pvx::PaletteArt::CurrentTheme(dialog);
    EXPECT_EQ(kxvtest::Cell(dialog, G::TemplateList, 1, 2), "missing.dotx");
    EXPECT_EQ(kxvtest::CellColor(dialog, G::TemplateList, 1, 2), theme.dimText);
    EXPECT_EQ(kxvtest::CellColor(dialog, G::TemplateList, 1, 3), theme.warning);
    // Nullopt means that the cell has no colour of its own and is drawn in the list's default.
    for (short field : {2, 3})
        EXPECT_EQ(kxvtest::CellColor(dialog, G::TemplateList, 2, field), std::nullopt) << field;
    kxvtest::RunDialog(dialog,
                       {DG::Host::HeaderClick(G::TemplateList, 1), Check<G>([&](G& d) {
                            // The header click changes ticks across the list. The missing row must
                            // keep both its dim name and its own icon through that.
                            EXPECT_EQ(kxvtest::CellColor(d, G::TemplateList, 1, 2), theme.dimText);
                            EXPECT_EQ(kxvtest::CellIcon(d, G::TemplateList, 1, 1), 29133);
                        }),
                        DG::Host::Pick(G::TemplateList, 1), DG::Host::Click(G::RemoveButton), Check<G>([](G& d) {
                            EXPECT_EQ(kxvtest::Cell(d, G::TemplateList, 1, 2), "sample-template.docx");
                            // Row 1 was drawn in colour until the removal. These checks fail if
                            // the colours stay with the row number instead of going away with the
                            // template.
                            for (short field : {2, 3})
                                EXPECT_EQ(kxvtest::CellColor(d, G::TemplateList, 1, field), std::nullopt) << field;
                        }),
                        DG::Host::Click(G::CancelButton)});
}

// The folder pop-up's remembered folders, the first and the last, each
// chosen while the other is current; Generate writes into the one shown.
TEST_F(GenerateDialogTest, EachRememberedFolderCanBeChosenAgain)
{
    Remember({kSampleTemplate});
    kxvtest::TempDir other;
    // Replaces the folder set by Remember with two, the first of which is the one current at
    // opening.
    Pvx::Settings::Get().folders = {out.Path().c_str(), other.Path().c_str()};
    const std::string first = fs::path(out.Path()).filename().string();
    const std::string last = fs::path(other.Path()).filename().string();
    G dialog(Input(0));
    // Two folders take items 1 and 2, with no "No folder" entry in front, so the picks below
    // address them directly.
    EXPECT_EQ(kxvtest::PopupItems(dialog, G::FolderPopup),
              (std::vector<std::string>{first, last, "-", std::string("Choose Folder") + kEllipsis}));
    EXPECT_EQ(kxvtest::Selected(dialog, G::FolderPopup), first);
    // Captures name and path by value: the check runs later, inside RunDialog, when the references
    // passed to this lambda may no longer be valid.
    const auto shows = [](const std::string& name, const std::string& path) {
        return Check<G>([name, path](G& d) {
            EXPECT_EQ(kxvtest::Selected(d, G::FolderPopup), name);
            // The bar shows the full path, which tells two folders with the same last part from
            // each other, as the pop-up could not.
            EXPECT_EQ(kxvtest::DrawnTexts(d, G::OutputBar)[0], path);
        });
    };
    // Goes to the last, back to the first and to the last again. The item numbers hold throughout,
    // so choosing a folder does not reorder the pop-up while the dialog is open.
    const bool accepted = kxvtest::RunDialog(dialog, {DG::Host::Pick(G::FolderPopup, 2), shows(last, other.Path()),
                                                      DG::Host::Pick(G::FolderPopup, 1), shows(first, out.Path()),
                                                      DG::Host::Pick(G::FolderPopup, 2), shows(last, other.Path()),
                                                      DG::Host::Click(G::GenerateButton)});
    ASSERT_TRUE(accepted);
    EXPECT_EQ(dialog.setup.folder, other.Path());
    // Generating puts the folder used in front.
    Pvx::Settings fresh;
    ASSERT_TRUE(fresh.Load());
    // Still two entries: the folder used was moved to the front, not added a second time.
    ASSERT_EQ(fresh.folders.GetSize(), 2u);
    EXPECT_EQ(fresh.folders[0].ToUtf8(), other.Path());
}

// Generate plans again when clicked: a document that appeared meanwhile is
// skipped, and with nothing left to make the dialog stays open.
TEST_F(GenerateDialogTest, GenerateChecksThePlanAgainWhenClicked)
{
    Remember({kSampleTemplate});
    // The output folder is empty at this point, so the first plan has one document and Generate is
    // on.
    G dialog(Input(1));
    // The file is written behind the dialog's back, with no event that would make it plan again.
    // The click therefore meets an outdated plan, which only a check made at the click itself can
    // correct.
    const bool accepted =
        kxvtest::RunDialog(dialog,
                           {DG::Host::Call([&] { std::ofstream(out / "Barn Loft - sample-template.docx") << "x"; }),
                            DG::Host::Click(G::GenerateButton), Check<G>([](G& d) {
                                // The new plan has 1 - 1 = 0 documents left, so the click does not
                                // accept. It updates the summary and turns the button off, and the
                                // dialog has to be ended by Cancel.
                                EXPECT_TRUE(d.IsRunning());
                                EXPECT_EQ(Summary(d),
                                          "1 template \xC3\x97 1 project = 1 document. 1 already exists and will "
                                          "be skipped. Nothing to generate.");
                                EXPECT_FALSE(kxvtest::Enabled(d, G::GenerateButton));
                            }),
                            DG::Host::Click(G::CancelButton)});
    EXPECT_FALSE(accepted);
}

}  // namespace
