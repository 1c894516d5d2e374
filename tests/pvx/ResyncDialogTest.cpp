// The Re-sync Documents dialog driven as a user would over documents the
// Generate batch made from the sample template, beside one Word document not
// made by Pavox: sources, ticks, the column for documents without their own,
// in place or as copies, and the summary line after each step.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DialogRun.h"
#include "DocxFixture.h"
#include "DocxTestXml.h"
#include "Drawn.h"
#include "pvx/BatchNames.h"
#include "pvx/Settings.h"
#include "pvx/WorkbookSnapshot.h"
#include "seams/FileFlags.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using kxvtest::Check;
using Pvx::ResyncDialog;
using R = ResyncDialog;

// Ends in a slash, so a file name is joined to it directly, as in kResources +
// "sample-workbook.xlsx".
const std::string kResources = std::string(KXV_RESOURCES_DIR) + "/pavox/";
const std::string kForeign = std::string(KXV_CORPUS_DIR) + "/docx/word2010_footnotes.docx";
// The UTF-8 bytes of "…", spelled as escapes so the literal does not depend on how the source file
// is encoded. It is a plain pointer, so the text before it has to be a std::string: two char
// pointers can't be added.
const char* const kEllipsis = "\xE2\x80\xA6";
// Starts with a space and ends with a full stop, so a test puts the count before it and any
// further sentence after it: "3 documents" + kInPlace + " 1 can't be re-synced."
const std::string kInPlace =
    " will be updated in place; each changed one is kept in \xE2\x80\x9CPvx Backups\xE2\x80\x9D first.";

// The summary line as the dialog draws it, and its severity.
std::string Summary(ResyncDialog& d) { return kxvtest::Drawn(d, R::SummaryItem); }
// Checked apart from the text, because the two can vary separately: 500 unreadable documents draw
// as Info, and one file more than the list holds turns the same opening sentence into a Warning.
Pvx::PaletteArt::Severity Kind(ResyncDialog& d) { return kxvtest::DrawnSeverity(d, R::SummaryItem); }
// The column each accepted document is re-synced from.
std::vector<std::string> Columns(const ResyncDialog& d)
{
    // Reads the setup that an accepted dialog leaves behind, not its rows, so it is called after
    // RunDialog has returned true. A document that can't be re-synced adds an empty string, which
    // keeps the result in step with the list: {"Barn Loft", "Harbour Office", "Villa Sol", ""}.
    std::vector<std::string> columns;
    for (const Pvx::ResyncSetup::Document& document : d.setup.documents)
        columns.push_back(document.column);
    return columns;
}

// googletest builds a new fixture for each test, so the snapshot and the paths start afresh.
// Pvx::Settings::Get() is reached globally instead, so a test that depends on a remembered folder
// or choice sets it before it constructs its dialog.
class ResyncDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kxvtest::BootForPavoxDialogs();
        workbook = kResources + "sample-workbook.xlsx";
        // The snapshot is held in memory apart from the workbook file. A test changes its fields
        // to stand for a workbook edited after the letters were made, and the sample file stays as
        // it was.
        snapshot = Pvx::ReadWorkbookSnapshot(GS::UniString(workbook.c_str()));
        // A fatal failure in SetUp keeps googletest from running the test body, so no test indexes
        // the projects of a snapshot that failed to load.
        ASSERT_TRUE(snapshot.ok);
        // Created but left empty: a test that needs documents calls MakeLetters or writes its own.
        // The folder's name matters too, since pop-ups and summaries show "Letters".
        letters = dir / "Letters";
        fs::create_directory(letters);
    }
    // Letters for the three projects from the sample template, and a Word
    // document of someone else's.
    void MakeLetters()
    {
        Pvx::GenerateSetup setup;
        setup.workbook = GS::UniString(workbook.c_str());
        setup.templates = {{kResources + "sample-template.docx", "sample-template"}};
        setup.projects = {"Villa Sol", "Barn Loft", "Harbour Office"};
        setup.folder = letters;
        // {template} takes the name paired with the path above, so the first project becomes
        // "Villa Sol - sample-template.docx". Tests spell these file names out, so a change here
        // has to be carried into them.
        setup.pattern = "{project} - {template}";
        // A failed ASSERT leaves this helper but not the test that called it, so the test would go
        // on without the fourth document and fail on its row count.
        ASSERT_EQ(Pvx::RunGenerateBatch(setup).done, 3);
        // The name sorts after the three letters. The list is in name order, so the rows are 1
        // Barn Loft, 2 Harbour Office, 3 Villa Sol and 4 this document, and the tests rely on
        // those numbers.
        fs::copy_file(kForeign, letters + "/Zeta notes.docx");
    }
    // The column counts from zero in workbook order, so 2 means Harbour Office. Picks in the
    // dialog's pop-ups count from one, where the same project is item 3.
    R::Input Input(const std::string& folder, int column = 0)
    {
        // Passes the address of the fixture's snapshot, not a copy. The fixture outlives a dialog
        // local to a test, and tests finish their changes to the snapshot before they construct
        // the dialog.
        return {GS::UniString(workbook.c_str()), &snapshot, column, GS::UniString(folder.c_str())};
    }
    std::string workbook;
    Pvx::WorkbookSnapshot snapshot;
    kxvtest::TempDir dir;
    std::string letters;
};

// The state with no source at all: the pop-up shows a placeholder, the summary asks for a folder
// and Re-sync is disabled.
TEST_F(ResyncDialogTest, WithoutAFolderTheSummaryAsksForOne)
{
    R dialog(Input(""));
    // The separator "-" is an item of its own and counts in the positions given to Pick: here
    // Choose Folder is item 3 and Choose Documents item 4.
    EXPECT_EQ(kxvtest::PopupItems(dialog, R::SourcePopup),
              (std::vector<std::string>{"No folder", "-", std::string("Choose Folder") + kEllipsis,
                                        std::string("Choose Documents") + kEllipsis}));
    EXPECT_EQ(Summary(dialog), "Choose the folder with the documents, or the documents themselves.");
    // With nothing to re-sync the button carries no number; with three documents ticked it reads
    // "Re-sync 3 Documents".
    EXPECT_EQ(kxvtest::Text(dialog, R::ResyncButton), "Re-sync Documents");
    EXPECT_FALSE(kxvtest::Enabled(dialog, R::ResyncButton));
    EXPECT_EQ(kxvtest::Text(dialog, R::InPlaceRadio),
              "Update in place and keep a backup in \xE2\x80\x9CPvx Backups\xE2\x80\x9D");
    // The projects stand in workbook order, unlike the document list, which is sorted by name.
    // Barn Loft is therefore item 2 here but row 1 in the list.
    EXPECT_EQ(kxvtest::PopupItems(dialog, R::ColumnPopup),
              (std::vector<std::string>{"Villa Sol", "Barn Loft", "Harbour Office"}));
    // The pop-up belongs to the copies choice, so it stays disabled while updating in place is
    // selected.
    EXPECT_FALSE(kxvtest::Enabled(dialog, R::CopiesPopup));
}

// Two ways to have nothing to list: a missing folder is an error that names the folder, while an
// empty one gets a plain statement whose wording depends on the subfolders choice.
TEST_F(ResyncDialogTest, AFolderThatIsGoneOrEmptySaysSo)
{
    {
        // This folder is never created, so the dialog opens on a path that does not exist, as when
        // a remembered folder has since been deleted.
        R gone(Input(dir / "Old Letters"));
        EXPECT_EQ(Kind(gone), Pvx::PaletteArt::Error);
        EXPECT_EQ(Summary(gone), "\xE2\x80\x9COld Letters\xE2\x80\x9D isn't there any more. Choose the folder again.");
    }
    // Set before the dialog is constructed, because the dialog takes its starting choices from the
    // settings. With subfolders off the message suggests including them.
    Pvx::Settings::Get().resyncSubfolders = false;
    R empty(Input(letters));
    EXPECT_EQ(Summary(empty), "No Word documents (.docx) in this folder. Include subfolders looks further down.");
    // The click turns subfolders on. The folder is scanned again and is still empty, and the hint
    // to include subfolders goes away because it has already been followed.
    kxvtest::RunDialog(empty, {DG::Host::Click(R::SubfoldersCheck),
                               Check<R>([](R& d) { EXPECT_EQ(Summary(d), "No Word documents (.docx) here."); }),
                               DG::Host::Click(R::CancelButton)});
}

// Follows one dialog from its first listing through ticks and refused copies folders to an
// accepted run, then opens a second dialog to see what was remembered. The steps build on one
// another, so their order matters.
TEST_F(ResyncDialogTest, ListsTicksAndAcceptsCopiesOutsideTheSource)
{
    MakeLetters();
    R dialog(Input(letters));
    // Fatal on a wrong count, since the checks below address rows 1 to 4 directly.
    ASSERT_EQ(kxvtest::Rows(dialog, R::DocumentList), 4);
    EXPECT_EQ(kxvtest::Cell(dialog, R::DocumentList, 1, 2), "Barn Loft - sample-template.docx");
    EXPECT_EQ(kxvtest::Cell(dialog, R::DocumentList, 1, 3), "Barn Loft");
    EXPECT_EQ(kxvtest::Cell(dialog, R::DocumentList, 1, 4), "Will update");
    EXPECT_EQ(kxvtest::CellIcon(dialog, R::DocumentList, 1, 4), 29140);
    // An em dash stands in the project column when no project was found for the document.
    EXPECT_EQ(kxvtest::Cell(dialog, R::DocumentList, 4, 3), "\xE2\x80\x94");
    EXPECT_EQ(kxvtest::Cell(dialog, R::DocumentList, 4, 4), "Not from Pvx");
    // The tick cell of a document that can't be ticked has an icon of its own, different from the
    // 29132 that an unticked document shows further down.
    EXPECT_EQ(kxvtest::CellIcon(dialog, R::DocumentList, 4, 1), 29133);
    EXPECT_EQ(kxvtest::CellIcon(dialog, R::DocumentList, 4, 4), 29142);
    // The header shows the same icon as a ticked row although row 4 is unticked: the header counts
    // the documents that can be ticked, and those three are.
    EXPECT_EQ(kxvtest::HeaderIcon(dialog, R::DocumentList), 29130);
    // The document not made by Pavox is drawn dim; Pavox's own plainly.
    const Pvx::PaletteArt::Theme theme = Pvx::PaletteArt::CurrentTheme(dialog);
    // An empty optional means that the cell sets no colour of its own. The tick column is left
    // out, as it shows its state by icon.
    for (short field : {2, 3, 4}) {
        EXPECT_EQ(kxvtest::CellColor(dialog, R::DocumentList, 4, field), theme.dimText) << field;
        EXPECT_EQ(kxvtest::CellColor(dialog, R::DocumentList, 1, field), std::nullopt) << field;
    }
    EXPECT_EQ(Summary(dialog), "3 documents" + kInPlace + " 1 can't be re-synced.");
    EXPECT_EQ(kxvtest::Text(dialog, R::ResyncButton), "Re-sync 3 Documents");
    // The bar draws its count before its title, so later checks read the count from element 0.
    // Four documents are found and three of them are ticked.
    EXPECT_EQ(kxvtest::DrawnTexts(dialog, R::DocumentsBar),
              (std::vector<std::string>{"4 found \xC2\xB7 3 to re-sync", "Documents"}));
    EXPECT_EQ(kxvtest::DrawnTexts(dialog, R::SavingBar), std::vector<std::string>{"Save"});
    // Element 0 is the path of the folder, which another test compares; here the count of texts
    // and the title are enough.
    const std::vector<std::string> source = kxvtest::DrawnTexts(dialog, R::SourceBar);
    ASSERT_EQ(source.size(), 2u);
    EXPECT_EQ(source[1], "Source");

    const std::string copies = dir / "Copies";
    fs::create_directory(copies);
    // Created after the dialog has listed the source, and left empty, so it adds no row when the
    // folder is scanned again.
    fs::create_directory(letters + "/Inside");
    // RunDialog plays the steps in order, each Check seeing the dialog as the steps before it left
    // it, and returns whether the dialog was accepted.
    const bool accepted = kxvtest::RunDialog(
        dialog,
        {DG::Host::ListClick(R::DocumentList, 4, 1),  // can't be ticked
         DG::Host::HeaderClick(R::DocumentList, 1), Check<R>([](R& d) {
             // The click on row 4 ticked nothing, and the header click cleared the three ticks.
             // With none left the summary asks for a tick and names the one document that can't
             // have one.
             EXPECT_EQ(Summary(d), "Tick the documents to re-sync. 1 document can't be re-synced: see its status.");
             EXPECT_FALSE(kxvtest::Enabled(d, R::ResyncButton));
         }),
         // A click beside the tick column only selects the row.
         DG::Host::ListClick(R::DocumentList, 2, 2),
         Check<R>([](R& d) { EXPECT_EQ(kxvtest::CellIcon(d, R::DocumentList, 2, 1), 29132); }),
         DG::Host::ListClick(R::DocumentList, 3, 4),
         Check<R>([](R& d) { EXPECT_EQ(kxvtest::CellIcon(d, R::DocumentList, 3, 1), 29132); }),
         DG::Host::ListDoubleClick(R::DocumentList, 2, 2), Check<R>([](R& d) {
             // A double click beside the tick column does toggle the tick, where the single clicks
             // just before did not. Row 2 is now the one ticked document.
             EXPECT_EQ(Summary(d), "1 document" + kInPlace + " 1 can't be re-synced.");
             EXPECT_EQ(kxvtest::DrawnTexts(d, R::DocumentsBar)[0], "4 found \xC2\xB7 1 to re-sync");
         }),
         DG::Host::HeaderClick(R::DocumentList, 1), Check<R>([](R& d) {
             // The header click came with one of three ticked. A partly ticked list is completed
             // rather than cleared, and the sum of 3 shows that row 4 stayed unticked.
             EXPECT_EQ(d.rows[0].ticked + d.rows[1].ticked + d.rows[2].ticked + d.rows[3].ticked, 3);
         }),
         // Copies, first into the source itself (with a trailing "/"), then
         // into a folder inside it.
         DG::Host::Click(R::CopiesRadio), Check<R>([](R& d) {
             EXPECT_TRUE(kxvtest::Enabled(d, R::CopiesPopup));
             // No copies folder has been chosen yet, and the source is not offered in its place,
             // so the dialog asks for one.
             EXPECT_EQ(Summary(d), "Choose the folder for the copies.");
         }),
         DG::Host::Pick(R::CopiesPopup, 3), DG::Host::Choose({letters + "/"}), Check<R>([](R& d) {
             // The chosen path differs from the source by its trailing slash alone and still
             // counts as the same folder. Compared as plain text, the two would not match.
             EXPECT_EQ(Kind(d), Pvx::PaletteArt::Error);
             EXPECT_EQ(Summary(d), "Choose another folder for the copies, or update in place.");
         }),
         DG::Host::Pick(R::CopiesPopup, 3), DG::Host::Choose({letters + "/Inside"}), Check<R>([](R& d) {
             EXPECT_EQ(Summary(d), "The copies folder is inside \xE2\x80\x9CLetters\xE2\x80\x9D, so the copies would "
                                   "be listed next time. Choose a folder outside it.");
         }),
         DG::Host::Click(R::SubfoldersCheck), Check<R>([](R& d) {
             EXPECT_TRUE(kxvtest::Enabled(d, R::ResyncButton)) << Summary(d);  // not listed without subfolders
         }),
         DG::Host::Click(R::SubfoldersCheck), DG::Host::Pick(R::CopiesPopup, 4), DG::Host::Choose({copies}),
         Check<R>([](R& d) {
             // The literal is split after \x9C because a hex escape takes in every hex digit that
             // follows, and the C of "Copies" is one. The chooser was item 4 this time, not 3: the
             // folders chosen before had lengthened the pop-up.
             EXPECT_EQ(Summary(d), "3 documents will be saved as copies in \xE2\x80\x9C"
                                   "Copies\xE2\x80\x9D. 1 can't "
                                   "be re-synced.");
         }),
         DG::Host::Click(R::ResyncButton)});
    ASSERT_TRUE(accepted);
    EXPECT_EQ(dialog.setup.folder, letters);
    EXPECT_TRUE(dialog.setup.subfolders);
    EXPECT_TRUE(dialog.setup.copies);
    EXPECT_EQ(dialog.setup.copiesFolder, copies);
    // The setup carries every listed document, also the one that can't be re-synced. That one is
    // told apart by its empty column and the reason beside it.
    ASSERT_EQ(dialog.setup.documents.size(), 4u);
    EXPECT_EQ(dialog.setup.documents[0].column, "Barn Loft");
    EXPECT_EQ(dialog.setup.documents[3].column, "");
    EXPECT_EQ(dialog.setup.documents[3].reason, "not made by Pvx");
    const Pvx::Settings& s = Pvx::Settings::Get();
    // Accepting stores the choices: the copies mode, its folder, and the source among the
    // remembered folders.
    EXPECT_TRUE(s.resyncCopies);
    EXPECT_EQ(s.resyncCopiesFolder.ToUtf8(), copies);
    EXPECT_TRUE(s.folders.Contains(letters.c_str()));

    // The next opening starts with the copies and their folder.
    R again(Input(letters));
    EXPECT_TRUE(DG::RadioButton(again, R::CopiesRadio).IsSelected());
    EXPECT_EQ(again.copiesFolder.ToUtf8(), copies);
}

// The copies folder the dialog offers: the remembered one while it exists,
// else the first remembered folder that is not the source.
TEST_F(ResyncDialogTest, CopiesGoToAnExistingFolderOtherThanTheSource)
{
    MakeLetters();
    const std::string archive = dir / "Archive";
    fs::create_directory(archive);
    Pvx::Settings& s = Pvx::Settings::Get();
    // The source comes first in the remembered folders, so taking the first entry would be wrong.
    // The dialog has to pass over it and reach Archive.
    s.folders = {letters.c_str(), archive.c_str()};
    s.resyncCopies = true;
    // This folder is never created, so the remembered choice can't be used and the dialog has to
    // fall back on the list above.
    s.resyncCopiesFolder = (dir / "Gone").c_str();
    // The trailing slash makes the source differ in spelling from its remembered entry. It still
    // has to be recognised, or "Letters" would be offered for the copies.
    R dialog(Input(letters + "/"));
    EXPECT_TRUE(DG::RadioButton(dialog, R::CopiesRadio).IsSelected());
    EXPECT_EQ(kxvtest::Selected(dialog, R::CopiesPopup), "Archive");
    // The source is passed over as the default but remains an item, so a user can still pick it
    // and be refused.
    EXPECT_EQ(kxvtest::PopupItems(dialog, R::CopiesPopup),
              (std::vector<std::string>{"Letters", "Archive", "-", std::string("Choose Folder") + kEllipsis}));
    EXPECT_EQ(Summary(dialog), "3 documents will be saved as copies in \xE2\x80\x9C"
                               "Archive\xE2\x80\x9D. 1 can't be re-synced.");
    EXPECT_TRUE(kxvtest::Enabled(dialog, R::ResyncButton));
}

// A document that records no project, found by the Project Number shown in
// it under the open project's own label for the number.
TEST_F(ResyncDialogTest, ADocumentIsFoundByTheNumberUnderTheProjectsLabel)
{
    // The label leads to the bookmark Job_No__1, whose text is Barn Loft's number in the sample
    // workbook. The name bookmark says "Barn", which is no project's full name, so the match can
    // come from the number alone.
    snapshot.numberField = "Job No";
    ASSERT_TRUE(kxvtest::MakeDocx(letters + "/Note.docx",
                                  kxvtest::MinimalDocx(kxvtest::Para(
                                      kxvtest::Bookmark(1, "Job_No__1", kxvtest::TextRun("BL-2025-07")) +
                                      kxvtest::Bookmark(2, "Project_Name__2", kxvtest::TextRun("Barn"))))));
    R dialog(Input(letters));
    ASSERT_EQ(kxvtest::Rows(dialog, R::DocumentList), 1);
    EXPECT_EQ(kxvtest::Cell(dialog, R::DocumentList, 1, 3), "Barn Loft");
    // The status tells how the column was found: a document matched through its number says so
    // instead of "Will update".
    EXPECT_EQ(kxvtest::Cell(dialog, R::DocumentList, 1, 4), "By Project Number");
    EXPECT_EQ(Summary(dialog), "1 document" + kInPlace);
    // Unticked, with no document it can't re-sync, the summary only asks.
    kxvtest::RunDialog(dialog, {DG::Host::ListClick(R::DocumentList, 1, 1),
                                Check<R>([](R& d) { EXPECT_EQ(Summary(d), "Tick the documents to re-sync."); }),
                                DG::Host::Click(R::CancelButton)});
}

// Picked documents and a folder are alternative sources. Taking documents narrows the list to
// them, and choosing a folder drops them again.
TEST_F(ResyncDialogTest, PickedDocumentsReplaceTheFolderUntilOneIsChosen)
{
    MakeLetters();
    // Remembering Letters keeps it in the pop-up once picked documents have become the current
    // source, which the later Pick needs.
    Pvx::Settings::Get().folders = {letters.c_str()};
    R dialog(Input(letters));
    kxvtest::RunDialog(dialog, {DG::Host::Pick(R::SourcePopup, 4),
                                DG::Host::Choose({letters + "/Villa Sol - sample-template.docx"}), Check<R>([&](R& d) {
                                    // Choosers() records the choosers opened, and the last one's
                                    // title shows that item 4 asked for documents and not for a
                                    // folder.
                                    EXPECT_EQ(DG::Host::Choosers().back().title.ToUtf8(),
                                              "Choose the Documents to Re-sync (.docx)");
                                    EXPECT_EQ(kxvtest::Selected(d, R::SourcePopup), "1 chosen document");
                                    // Subfolders mean nothing for documents picked one by one, so
                                    // the check box is disabled until a folder is the source
                                    // again.
                                    EXPECT_FALSE(kxvtest::Enabled(d, R::SubfoldersCheck));
                                    // The rows vector counts from zero while list cells count from
                                    // one. The fatal check leaves this lambda before rows[0] is
                                    // read from an empty vector.
                                    ASSERT_EQ(d.rows.size(), 1u);
                                    EXPECT_EQ(d.rows[0].name, "Villa Sol - sample-template.docx");
                                    EXPECT_EQ(Summary(d), "1 document" + kInPlace);
                                }),
                                DG::Host::Pick(R::SourcePopup, 2), Check<R>([](R& d) {
                                    // The picked documents had taken item 1, so Letters was item
                                    // 2. Choosing it clears the picked paths and lists the whole
                                    // folder.
                                    EXPECT_TRUE(d.chosenDocuments.IsEmpty());
                                    EXPECT_EQ(d.rows.size(), 4u);
                                    EXPECT_TRUE(kxvtest::Enabled(d, R::SubfoldersCheck));
                                }),
                                DG::Host::Click(R::CancelButton)});
}

// Two kinds of document start unticked yet can be ticked: one open in Word and one whose column is
// no longer in the workbook. Neither counts among those that can't be re-synced.
TEST_F(ResyncDialogTest, DocumentsWithoutTheirColumnAndOpenInWord)
{
    MakeLetters();
    // Word holds Barn Loft's letter open.
    std::ofstream(letters + "/~$rn Loft - sample-template.docx") << "owner";
    // Villa Sol's column is renamed and renumbered in the workbook.
    snapshot.projects[0].column = "Villa Sun";
    // Both the name and the number have to change. With the old number left in place the letter
    // could still be matched by it.
    snapshot.projects[0].number = "VS-2027-01";
    // Column 2 makes Harbour Office the pop-up's choice, the column offered to a document without
    // its own.
    R dialog(Input(letters, 2));
    // Word marks an open document with an owner file whose name starts with "~$" in place of the
    // first two letters, so "~$rn Loft…" stands for "Barn Loft…". The owner file itself adds no
    // document to the counts below.
    EXPECT_EQ(kxvtest::Cell(dialog, R::DocumentList, 1, 4), "Open in Word");
    EXPECT_EQ(kxvtest::CellIcon(dialog, R::DocumentList, 1, 4), 29143);
    EXPECT_EQ(kxvtest::Cell(dialog, R::DocumentList, 3, 4), "Not in the workbook");
    EXPECT_EQ(kxvtest::Cell(dialog, R::DocumentList, 3, 3), "\xE2\x80\x94");
    // Without its own column only the project is drawn dim.
    const Pvx::PaletteArt::Theme theme = Pvx::PaletteArt::CurrentTheme(dialog);
    EXPECT_EQ(kxvtest::CellColor(dialog, R::DocumentList, 3, 3), theme.dimText);
    EXPECT_EQ(kxvtest::CellColor(dialog, R::DocumentList, 3, 2), std::nullopt);
    EXPECT_EQ(kxvtest::CellColor(dialog, R::DocumentList, 2, 3), std::nullopt);
    // Harbour Office is the one document ticked at first. The document that can't be re-synced is
    // Zeta notes; the other two are merely left unticked and go unmentioned.
    EXPECT_EQ(Summary(dialog), "1 document" + kInPlace + " 1 can't be re-synced.");
    const bool accepted = kxvtest::RunDialog(
        dialog,
        {DG::Host::ListClick(R::DocumentList, 1, 1), DG::Host::ListClick(R::DocumentList, 3, 1), Check<R>([](R& d) {
             // Ticking the row replaced its dash with the pop-up's column, so the list shows which
             // project's values the document will get.
             EXPECT_EQ(kxvtest::Cell(d, R::DocumentList, 3, 3), "Harbour Office");
             // Three are ticked: Barn Loft and Harbour Office with their own columns, and Villa
             // Sol's letter with the borrowed one, which the summary names.
             EXPECT_EQ(Summary(d), "3 documents" + kInPlace +
                                       " 1 without its own column uses "
                                       "\xE2\x80\x9CHarbour Office\xE2\x80\x9D. 1 can't be re-synced.");
         }),
         DG::Host::Pick(R::ColumnPopup, 2),
         Check<R>([](R& d) { EXPECT_EQ(kxvtest::Cell(d, R::DocumentList, 3, 3), "Barn Loft"); }),
         // The default set is ticked, so the header unticks all, also
         // the rows ticked beyond it; the next click ticks the set only.
         DG::Host::HeaderClick(R::DocumentList, 1), Check<R>([](R& d) {
             EXPECT_EQ(Summary(d), "Tick the documents to re-sync. 1 document can't be re-synced: see its "
                                   "status.");
         }),
         DG::Host::HeaderClick(R::DocumentList, 1), Check<R>([](R& d) {
             // Rows 1 and 3 stay unticked although they could be ticked: the header restores the
             // set ticked at opening and no more.
             EXPECT_FALSE(d.rows[0].ticked || d.rows[2].ticked || d.rows[3].ticked);
             EXPECT_TRUE(d.rows[1].ticked);
         }),
         DG::Host::ListClick(R::DocumentList, 1, 1), DG::Host::ListClick(R::DocumentList, 3, 1), DG::Host::Enter()});
    ASSERT_TRUE(accepted);
    // An open document that the user ticked is passed on with its flag set, so the batch can tell
    // it from the others.
    EXPECT_TRUE(dialog.setup.documents[0].openInWord);
    EXPECT_EQ(dialog.setup.documents[0].column, "Barn Loft");
    // Villa Sol's letter takes the column picked last, Barn Loft, not the Harbour Office the
    // dialog opened with.
    EXPECT_EQ(dialog.setup.documents[2].column, "Barn Loft");
    EXPECT_FALSE(dialog.setup.documents[2].openInWord);
    EXPECT_FALSE(dialog.setup.copies);
}

// The pop-up's first column serves the documents without their own as the
// others do, and a double click on the first row ticks it as on any other.
TEST_F(ResyncDialogTest, TheFirstColumnAndTheFirstRowAnswerAsTheOthers)
{
    MakeLetters();
    // Villa Sol's letter finds its column neither by name nor by number.
    snapshot.projects[0].column = "Villa Sun";
    // Changed along with the name above, so the letter in row 3 has no column of its own and
    // depends on the pop-up.
    snapshot.projects[0].number = "VS-2027-01";
    R dialog(Input(letters, 2));
    const std::string uses = " 1 without its own column uses \xE2\x80\x9C";
    // Each tick draws the summary and the documents' bar again.
    std::vector<int> redraws;
    // Reads how often the two items have been redrawn so far. The drawn text alone would not show
    // whether the dialog asked for a redraw.
    const auto counts = [](R& d) {
        return std::vector<int>{d.FindItem(R::SummaryItem)->redraws, d.FindItem(R::DocumentsBar)->redraws};
    };
    // The first step stores the counts just before the double click, so redraws from opening the
    // dialog are not credited to the tick.
    const bool accepted = kxvtest::RunDialog(
        dialog,
        {Check<R>([&](R& d) { redraws = counts(d); }), DG::Host::ListDoubleClick(R::DocumentList, 3, 2),
         Check<R>([&](R& d) {
             EXPECT_EQ(kxvtest::Cell(d, R::DocumentList, 3, 3), "Harbour Office");
             const std::vector<int> now = counts(d);
             // Asks for more redraws than before, not for an exact number, so drawing an item
             // twice does not fail the test.
             EXPECT_GT(now[0], redraws[0]);
             EXPECT_GT(now[1], redraws[1]);
             EXPECT_EQ(kxvtest::DrawnTexts(d, R::DocumentsBar)[0], "4 found \xC2\xB7 3 to re-sync");
         }),
         DG::Host::Pick(R::ColumnPopup, 1), Check<R>([&](R& d) {
             // The first project has index 0 in the workbook, so this catches a zero index being
             // taken for no choice.
             EXPECT_EQ(kxvtest::Cell(d, R::DocumentList, 3, 3), "Villa Sun");
             EXPECT_EQ(Summary(d), "3 documents" + kInPlace + uses + "Villa Sun\xE2\x80\x9D. 1 can't be re-synced.");
         }),
         DG::Host::ListDoubleClick(R::DocumentList, 1, 3), Check<R>([&](R& d) {
             // Row 1 was ticked at opening, so a double click in its project column unticks it and
             // the count falls from three to two. The next double click, in the status column,
             // ticks it again.
             EXPECT_EQ(kxvtest::CellIcon(d, R::DocumentList, 1, 1), 29132);
             EXPECT_EQ(Summary(d), "2 documents" + kInPlace + uses + "Villa Sun\xE2\x80\x9D. 1 can't be re-synced.");
         }),
         DG::Host::ListDoubleClick(R::DocumentList, 1, 4),
         Check<R>([](R& d) { EXPECT_EQ(kxvtest::CellIcon(d, R::DocumentList, 1, 1), 29130); }),
         DG::Host::Click(R::ResyncButton)});
    ASSERT_TRUE(accepted);
    // In list order: the two letters with their own columns, the borrowed first column, and an
    // empty entry for Zeta notes.
    EXPECT_EQ(Columns(dialog), (std::vector<std::string>{"Barn Loft", "Harbour Office", "Villa Sun", ""}));
}

// Back to updating in place after choosing copies: the summary and the
// copies pop-up follow. Cancel closes the dialog at once: the step after it
// is never taken.
TEST_F(ResyncDialogTest, InPlaceChosenAgainAndCancel)
{
    MakeLetters();
    R dialog(Input(letters));
    // The script is set and the dialog invoked directly, because one step is meant to be left over
    // after Cancel.
    DG::Host::Script({DG::Host::Click(R::CopiesRadio), DG::Host::Click(R::InPlaceRadio), Check<R>([](R& d) {
                          EXPECT_EQ(Summary(d), "3 documents" + kInPlace + " 1 can't be re-synced.");
                          EXPECT_FALSE(kxvtest::Enabled(d, R::CopiesPopup));
                          EXPECT_TRUE(kxvtest::Enabled(d, R::ResyncButton));
                      }),
                      DG::Host::Click(R::CancelButton), DG::Host::Call([] {})});
    EXPECT_FALSE(dialog.Invoke());
    // The one step left is the empty Call placed after Cancel. A count of 0 would mean the dialog
    // kept taking steps after it was cancelled.
    EXPECT_EQ(DG::Host::ScriptLeft(), 1u);
    // Removes the step left over, so that a dialog opened later does not start with it.
    DG::Host::ClearScript();
}

// Clicks that hit no row, a double click on the tick column (whose click
// ticks already) and a click on another header change no tick. Each
// ticked document keeps its own column whatever the pop-up names.
TEST_F(ResyncDialogTest, ClicksBesideTheRowsChangeNothingAndDocumentsKeepTheirColumns)
{
    MakeLetters();
    R dialog(Input(letters, 2));
    // With four rows, 0 and 5 lie just outside the list on either side. None of these steps may
    // change a tick, so a single check after them covers them together.
    const bool accepted =
        kxvtest::RunDialog(dialog,
                           {DG::Host::ListClick(R::DocumentList, 0, 1), DG::Host::ListClick(R::DocumentList, 5, 1),
                            DG::Host::ListDoubleClick(R::DocumentList, 1, 1),
                            DG::Host::ListDoubleClick(R::DocumentList, 0, 2),
                            // Only the tick column's header ticks.
                            DG::Host::HeaderClick(R::DocumentList, 3), Check<R>([](R& d) {
                                // The tick column toggles on the click. A double click sent alone
                                // must leave row 1 ticked, or a real one would toggle it once too
                                // often.
                                EXPECT_EQ(kxvtest::CellIcon(d, R::DocumentList, 1, 1), 29130);
                                EXPECT_EQ(Summary(d), "3 documents" + kInPlace + " 1 can't be re-synced.");
                            }),
                            DG::Host::Click(R::ResyncButton)});
    ASSERT_TRUE(accepted);
    // The pop-up names Harbour Office, yet Barn Loft's and Villa Sol's letters keep their own
    // columns.
    EXPECT_EQ(Columns(dialog), (std::vector<std::string>{"Barn Loft", "Harbour Office", "Villa Sol", ""}));
}

// The flagged letter is a complete one from the batch, so reading it would have given "Will
// update". The status "Online only" shows that the flag was heeded first.
TEST_F(ResyncDialogTest, AnOnlineOnlyDocumentIsListedButNotRead)
{
    MakeLetters();
    // Set after the letters are made and before the dialog is constructed, since the constructor
    // already lists the documents.
    Seams::SetFileFlags(letters + "/Harbour Office - sample-template.docx", Seams::kDatalessFlag);
    R dialog(Input(letters));
    EXPECT_EQ(kxvtest::Cell(dialog, R::DocumentList, 2, 4), "Online only");
    EXPECT_EQ(kxvtest::CellIcon(dialog, R::DocumentList, 2, 4), 29144);
    EXPECT_EQ(kxvtest::CellIcon(dialog, R::DocumentList, 2, 1), 29133);
    // The two left out are the online-only letter and Zeta notes.
    EXPECT_EQ(Summary(dialog), "2 documents" + kInPlace + " 2 can't be re-synced.");
}

// Files that only look like documents: nothing is made of them but the list.
TEST_F(ResyncDialogTest, TheListStopsAt500DocumentsWithAWarning)
{
    // Writes 1001.docx to 1500.docx, exactly as many as the list holds. One letter "x" is no Word
    // document, so each file is listed as unreadable.
    for (int i = 1; i <= 500; ++i)
        std::ofstream(letters + "/" + std::to_string(1000 + i) + ".docx") << "x";
    {
        R full(Input(letters));
        EXPECT_EQ(full.rows.size(), 500u);
        // Exactly 500 is still a complete list: the limit is passed by the 501st document, not
        // reached by the 500th.
        EXPECT_FALSE(full.truncated);
        EXPECT_EQ(Kind(full), Pvx::PaletteArt::Info);
        EXPECT_EQ(kxvtest::Cell(full, R::DocumentList, 1, 4), "Can't be read");
        EXPECT_EQ(Summary(full), "Tick the documents to re-sync. 500 documents can't be re-synced: see their status.");
    }
    // The 501st document. The list stays at 500 rows, and the summary gains a sentence and the
    // Warning severity.
    std::ofstream(letters + "/2000.docx") << "x";
    R cut(Input(letters));
    EXPECT_EQ(cut.rows.size(), 500u);
    EXPECT_EQ(Kind(cut), Pvx::PaletteArt::Warning);
    EXPECT_EQ(Summary(cut), "Tick the documents to re-sync. 500 documents can't be re-synced: see their status. "
                            "Only the first 500 documents are listed.");
}

// When the documents can't be read for want of a temporary folder, the list still shows them and
// the summary gives the cause as an error.
TEST_F(ResyncDialogTest, DocumentsThatCannotBeReadAreListedWithTheReason)
{
    MakeLetters();
    // Set around the constructor alone, because that is where the documents are read. setenv
    // copies the value, so the temporary path string may end with this statement.
    setenv("TMPDIR", (dir / "no such folder").c_str(), 1);
    R dialog(Input(letters));
    unsetenv("TMPDIR");
    EXPECT_EQ(Kind(dialog), Pvx::PaletteArt::Error);
    // Looks for the sentence that matters and leaves the rest of the summary open; a failure
    // prints the whole text.
    EXPECT_NE(Summary(dialog).find("There is no temporary folder"), std::string::npos) << Summary(dialog);
    ASSERT_EQ(dialog.rows.size(), 4u);
    EXPECT_EQ(kxvtest::Cell(dialog, R::DocumentList, 1, 4), "Can't be read");
    EXPECT_FALSE(kxvtest::Enabled(dialog, R::ResyncButton));
}

// Each remembered folder of both pop-ups, the first and the last, chosen
// while the other is current: the dialog lists, and copies into, the one
// the pop-up shows.
TEST_F(ResyncDialogTest, EachRememberedFolderOfTheSourceAndCopiesPopupsCanBeChosen)
{
    MakeLetters();
    const std::string archive = dir / "Archive", spare = dir / "Spare";
    fs::create_directory(archive);
    fs::create_directory(spare);
    Pvx::Settings& s = Pvx::Settings::Get();
    // The order fixes the items of both pop-ups: 1 Letters, 2 Archive, 3 Spare. Letters alone
    // holds documents.
    s.folders = {letters.c_str(), archive.c_str(), spare.c_str()};
    s.resyncCopies = true;
    R dialog(Input(archive));
    EXPECT_EQ(kxvtest::Selected(dialog, R::SourcePopup), "Archive");
    EXPECT_EQ(Summary(dialog), "No Word documents (.docx) here.");
    // The copies go by default to the first folder that is not the source.
    EXPECT_EQ(kxvtest::Selected(dialog, R::CopiesPopup), "Letters");
    // Builds a check for a given copies folder. The name is captured by value because the step
    // runs later, after this lambda and its argument are gone.
    const auto copiesIn = [](const std::string& name) {
        return Check<R>([name](R& d) {
            EXPECT_EQ(kxvtest::Selected(d, R::CopiesPopup), name);
            EXPECT_EQ(Summary(d), "3 documents will be saved as copies in \xE2\x80\x9C" + name +
                                      "\xE2\x80\x9D. 1 can't be re-synced.");
        });
    };
    const bool accepted =
        kxvtest::RunDialog(dialog,
                           {DG::Host::Pick(R::SourcePopup, 1), Check<R>([&](R& d) {
                                // Letters was already the copies folder by default, so making it
                                // the source brings the two together. The dialog reports that and
                                // does not move the copies elsewhere by itself.
                                EXPECT_EQ(kxvtest::Selected(d, R::SourcePopup), "Letters");
                                EXPECT_EQ(kxvtest::Rows(d, R::DocumentList), 4);
                                EXPECT_EQ(kxvtest::DrawnTexts(d, R::SourceBar)[0], letters);
                                // Copies into the source itself are refused.
                                EXPECT_EQ(Summary(d), "Choose another folder for the copies, or update in place.");
                            }),
                            DG::Host::Pick(R::CopiesPopup, 3), copiesIn("Spare"), DG::Host::Pick(R::CopiesPopup, 2),
                            copiesIn("Archive"), DG::Host::Pick(R::SourcePopup, 3), Check<R>([](R& d) {
                                EXPECT_EQ(kxvtest::Selected(d, R::SourcePopup), "Spare");
                                // Spare is source and holds no documents. The steps after this go
                                // back to Letters and choose Spare for the copies again.
                                EXPECT_EQ(kxvtest::Rows(d, R::DocumentList), 0);
                            }),
                            DG::Host::Pick(R::SourcePopup, 1), DG::Host::Pick(R::CopiesPopup, 3), copiesIn("Spare"),
                            DG::Host::Click(R::ResyncButton)});
    ASSERT_TRUE(accepted);
    EXPECT_EQ(dialog.setup.folder, letters);
    EXPECT_EQ(dialog.setup.copiesFolder, spare);
    EXPECT_EQ(Pvx::Settings::Get().resyncCopiesFolder.ToUtf8(), spare);
}

// The first remembered folder of the copies pop-up chosen back after
// another.
TEST_F(ResyncDialogTest, TheFirstCopiesFolderCanBeChosenBack)
{
    MakeLetters();
    const std::string archive = dir / "Archive", spare = dir / "Spare";
    fs::create_directory(archive);
    fs::create_directory(spare);
    Pvx::Settings& s = Pvx::Settings::Get();
    // The source Letters is not a remembered folder here, so the copies pop-up starts with
    // Archive, which is also the default.
    s.folders = {archive.c_str(), spare.c_str()};
    s.resyncCopies = true;
    R dialog(Input(letters));
    // The source is listed first, the copies' first remembered folder second.
    EXPECT_EQ(kxvtest::PopupItems(dialog, R::CopiesPopup),
              (std::vector<std::string>{"Archive", "Spare", "-", std::string("Choose Folder") + kEllipsis}));
    // Moves to Spare first, so that picking item 1 is a real change. Picking Archive at once would
    // prove nothing, as it is selected from the start.
    const bool accepted =
        kxvtest::RunDialog(dialog, {DG::Host::Pick(R::CopiesPopup, 2),
                                    Check<R>([](R& d) { EXPECT_EQ(kxvtest::Selected(d, R::CopiesPopup), "Spare"); }),
                                    DG::Host::Pick(R::CopiesPopup, 1), Check<R>([](R& d) {
                                        EXPECT_EQ(kxvtest::Selected(d, R::CopiesPopup), "Archive");
                                        EXPECT_EQ(Summary(d), "3 documents will be saved as copies in \xE2\x80\x9C"
                                                              "Archive\xE2\x80\x9D. 1 can't be re-synced.");
                                    }),
                                    DG::Host::Click(R::ResyncButton)});
    ASSERT_TRUE(accepted);
    EXPECT_EQ(dialog.setup.copiesFolder, archive);
}

// A folder taken from either pop-up's "Choose Folder…" is remembered in the
// settings file at once: a cancel of the dialog keeps it.
TEST_F(ResyncDialogTest, AFolderFromChooseFolderIsInTheSettingsFileEvenAfterACancel)
{
    MakeLetters();
    const std::string other = dir / "Other";
    fs::create_directory(other);
    // One round for each pop-up. The steps in "before" make the pop-up usable: the copies pop-up
    // is disabled until its radio button is clicked.
    struct Case {
        const char* name;
        std::vector<DG::Host::Action> before;
        short popup;
    };
    for (const Case& c :
         {Case{"source", {}, R::SourcePopup}, Case{"copies", {DG::Host::Click(R::CopiesRadio)}, R::CopiesPopup}}) {
        SCOPED_TRACE(c.name);
        // Starts each round from default settings. Otherwise "Other" from the first round would
        // still be remembered, and item 3 would be the separator instead of Choose Folder.
        Pvx::Settings::Get() = Pvx::Settings();
        Pvx::Settings::Get().folders = {letters.c_str()};
        // Brings the file back to Letters alone, so that finding Other in it later is the work of
        // this round's dialog.
        Pvx::Settings::Get().Save();
        R dialog(Input(letters));
        std::vector<DG::Host::Action> steps = c.before;
        // Items: Letters, a separator, Choose Folder…
        steps.push_back(DG::Host::Pick(c.popup, 3));
        // The answer for the chooser that the pick before it opens, so it has to follow that pick
        // directly.
        steps.push_back(DG::Host::Choose({other}));
        steps.push_back(Check<R>([&](R& d) { EXPECT_EQ(kxvtest::Selected(d, c.popup), "Other"); }));
        steps.push_back(DG::Host::Click(R::CancelButton));
        EXPECT_FALSE(kxvtest::RunDialog(dialog, steps));
        // Loaded from disk into an object of its own, because the shared settings would show the
        // folder even if it had never been saved.
        Pvx::Settings stored;
        ASSERT_TRUE(stored.Load());
        std::vector<std::string> folders;
        for (const GS::UniString& f : stored.folders)
            folders.push_back(f.ToUtf8());
        EXPECT_EQ(folders, (std::vector<std::string>{letters, other}));
    }
}

// What Re-sync was accepted with is in the settings file on disk, whatever
// the batch does next: the subfolders, the copies and their folder, and the
// source among the remembered folders.
TEST_F(ResyncDialogTest, TheAcceptedChoicesAreInTheSettingsFile)
{
    MakeLetters();
    const std::string copies = dir / "Copies";
    fs::create_directory(copies);
    Pvx::Settings& s = Pvx::Settings::Get();
    s.folders = {copies.c_str()};
    s.resyncSubfolders = true;
    // The file starts with subfolders on and Copies as its one folder, so the differences found
    // below come from accepting the dialog.
    s.Save();
    R dialog(Input(letters));
    // The click turns subfolders off, as they were on. Copies is selected without a pick, being a
    // remembered folder that is not the source.
    ASSERT_TRUE(
        kxvtest::RunDialog(dialog, {DG::Host::Click(R::SubfoldersCheck), DG::Host::Click(R::CopiesRadio),
                                    Check<R>([](R& d) { EXPECT_EQ(kxvtest::Selected(d, R::CopiesPopup), "Copies"); }),
                                    DG::Host::Click(R::ResyncButton)}));
    Pvx::Settings stored;
    ASSERT_TRUE(stored.Load());
    EXPECT_FALSE(stored.resyncSubfolders);
    EXPECT_TRUE(stored.resyncCopies);
    EXPECT_EQ(stored.resyncCopiesFolder.ToUtf8(), copies);
    ASSERT_EQ(stored.folders.GetSize(), 2u);
    // The source is added after the folders already remembered, so Copies stays first.
    EXPECT_EQ(stored.folders[1].ToUtf8(), letters);
}

// After picked documents, a folder from "Choose Folder…" replaces them; a
// cancelled chooser, of either kind, keeps what was listed.
TEST_F(ResyncDialogTest, AFolderChosenAfterPickedDocumentsReplacesThem)
{
    MakeLetters();
    const std::string other = dir / "Other";
    fs::create_directory(other);
    // The copies get shorter names, yet both can still be re-synced: what ties a letter to its
    // project is inside the document, not in its file name.
    fs::copy_file(letters + "/Villa Sol - sample-template.docx", other + "/Villa Sol.docx");
    fs::copy_file(letters + "/Barn Loft - sample-template.docx", other + "/Barn Loft.docx");
    Pvx::Settings::Get().folders = {letters.c_str()};
    R dialog(Input(letters));
    // Run twice, once after the document is picked and once after a cancelled folder chooser, to
    // show that the cancel changed nothing.
    const auto picked = Check<R>([](R& d) {
        EXPECT_EQ(kxvtest::Selected(d, R::SourcePopup), "1 chosen document");
        EXPECT_EQ(kxvtest::DrawnTexts(d, R::SourceBar)[0], "1 chosen document");
        EXPECT_EQ(kxvtest::Rows(d, R::DocumentList), 1);
        EXPECT_FALSE(kxvtest::Enabled(d, R::SubfoldersCheck));
    });
    const bool accepted = kxvtest::RunDialog(
        dialog,
        {DG::Host::Pick(R::SourcePopup, 4), DG::Host::CancelChooser(), Check<R>([](R& d) {
             // The cancelled documents chooser leaves both the folder shown by the pop-up and its
             // four rows as they were.
             EXPECT_EQ(kxvtest::Selected(d, R::SourcePopup), "Letters");
             EXPECT_EQ(kxvtest::Rows(d, R::DocumentList), 4);
         }),
         DG::Host::Pick(R::SourcePopup, 4), DG::Host::Choose({letters + "/Villa Sol - sample-template.docx"}), picked,
         // Items now: the picked documents, Letters, a separator, Choose Folder…
         DG::Host::Pick(R::SourcePopup, 4), DG::Host::CancelChooser(), picked, DG::Host::Pick(R::SourcePopup, 4),
         DG::Host::Choose({other}), Check<R>([&](R& d) {
             // Item 4 opened a folder chooser this time, since the entry for picked documents had
             // moved each item down by one.
             EXPECT_EQ(DG::Host::Choosers().back().title.ToUtf8(), "Choose the Folder with the Documents");
             EXPECT_EQ(kxvtest::Selected(d, R::SourcePopup), "Other");
             // The entry for the picked document is gone, and Other follows Letters as a newly
             // remembered folder.
             EXPECT_EQ(kxvtest::PopupItems(d, R::SourcePopup),
                       (std::vector<std::string>{"Letters", "Other", "-", std::string("Choose Folder") + kEllipsis,
                                                 std::string("Choose Documents") + kEllipsis}));
             EXPECT_EQ(kxvtest::DrawnTexts(d, R::SourceBar)[0], other);
             EXPECT_EQ(kxvtest::Rows(d, R::DocumentList), 2);
             EXPECT_EQ(kxvtest::Cell(d, R::DocumentList, 1, 2), "Barn Loft.docx");
             EXPECT_TRUE(kxvtest::Enabled(d, R::SubfoldersCheck));
             EXPECT_EQ(Summary(d), "2 documents" + kInPlace);
         }),
         DG::Host::Click(R::ResyncButton)});
    ASSERT_TRUE(accepted);
    EXPECT_EQ(dialog.setup.folder, other);
    ASSERT_EQ(dialog.setup.documents.size(), 2u);
    // Documents follow the list's name order, so "Villa Sol.docx" comes second, after "Barn
    // Loft.docx", and its path lies in the new folder.
    EXPECT_EQ(dialog.setup.documents[1].path, other + "/Villa Sol.docx");
}

}  // namespace
