// Batches over real templates and the sample workbook, checked by python-docx:
// generate for three projects, edit outside the fields, change the workbook,
// find and classify the documents, re-sync.
#include <gtest/gtest.h>

#include <filesystem>

#include "DocxFixture.h"
#include "app/Host.h"
#include "pvx/BatchNames.h"
#include "pvx/BatchRunners.h"
#include "pvx/DocumentSearch.h"
#include "pvx/OnlineOnly.h"
#include "pvx/ProcessRunner.h"
#include "pvx/WorkbookSnapshot.h"
#include "support/TempDir.h"

namespace Pvx {
namespace {

namespace fs = std::filesystem;

// Both prefixes come from build macros and end in a slash, so a file name can be appended
// directly.
const std::string kCorpus = std::string(KXV_CORPUS_DIR) + "/docx/";
const std::string kResources = std::string(KXV_RESOURCES_DIR) + "/pavox/";

using kxvtest::PythonText;

// Runs the whole cycle on three templates and three projects: nine documents are generated, two of
// them get text outside their fields, one client name changes in the workbook, and the re-sync
// must then write exactly one document and leave the user's text in both edited ones.
TEST(BatchRealDocuments, GenerateEditChangeTheWorkbookAndResync)
{
    // A first read serves as the probe for python-docx, before any folder is made or the
    // environment is changed.
    if (PythonText(kResources + "sample-template.docx") == "(skipped)")
        GTEST_SKIP() << "python-docx is not installed";
    kxvtest::TempDir dir;
    kxvtest::TempDir tmp;
    setenv("TMPDIR", tmp.Path().c_str(), 1);
    const std::string workbook = dir / "Projects.xlsx";
    // The workbook is edited in place further down, so the test works on a copy and the resource
    // stays as it is.
    fs::copy_file(kResources + "sample-workbook.xlsx", workbook);
    const std::string out = dir / "Letters";
    fs::create_directory(out);

    GenerateSetup generate;
    generate.workbook = GS::UniString(workbook.c_str());
    // The second value of each pair fills {template} in the file names. The .dotx template also
    // yields documents ending in .docx, as the paths checked below show.
    for (const std::string& path :
         {kResources + "sample-template.docx", kCorpus + "word2016_jinja_tags_split_runs_hdr_ftr.docx",
          kCorpus + "word2010_small_template.dotx"})
        generate.templates.push_back({path, Batch::BaseName(path)});
    generate.projects = {"Villa Sol", "Barn Loft", "Harbour Office"};
    generate.folder = out;
    generate.subfolders = true;
    generate.pattern = "{project} - {template}";
    const BatchSummary made = RunGenerateBatch(generate);
    ASSERT_TRUE(made.ok);
    // Three templates times three projects.
    EXPECT_EQ(made.done, 9);
    EXPECT_EQ(made.attention, 6);  // {{Office Contact}} and the corpus template's own names
    for (const std::string project : {"Villa Sol", "Barn Loft", "Harbour Office"}) {
        for (const std::string templ :
             {"sample-template", "word2016_jinja_tags_split_runs_hdr_ftr", "word2010_small_template"}) {
            const std::string path = out + "/" + project + "/" + project + " - " + templ + ".docx";
            EXPECT_NE(PythonText(path), "(unreadable)") << path;
        }
    }
    const std::string villa = out + "/Villa Sol/Villa Sol - sample-template.docx";
    const std::string text = PythonText(villa);
    // \xC2\xB7 is the middle dot in UTF-8. A tag the workbook can't fill stays in the text as
    // written, so {{Office Contact}} is expected literally.
    for (const std::string wanted : {"Villa Sol \xC2\xB7 VS-2026-01", "Dear Ana Moreau,",
                                     "next stage of Villa Sol at 12 Chemin des Vignes, Lausanne.", "412.5",
                                     "KESTRIX Atelier", "{{Office Contact}}"})
        EXPECT_NE(text.find(wanted), std::string::npos) << wanted << " in:\n" << text;

    bool skip = false;
    // Villa Sol's letter has a value that will change, Barn Loft's has none, so the added text is
    // tested both in a rewritten document and in one left alone.
    for (const std::string project : {"Villa Sol", "Barn Loft"})
        ASSERT_TRUE(kxvtest::PythonDocxEdit(out + "/" + project + "/" + project + " - sample-template.docx", skip));
    // The "<" ties the match to the end of a cell's text in the XML, so a longer text that merely
    // contains the name is not touched.
    ASSERT_TRUE(kxvtest::ReplaceInWorkbook(workbook, "Ana Moreau<", "Ana Moreau-Diaz<"));

    // What the Re-sync dialog does: find, read, classify, tick.
    bool truncated = false;
    const std::vector<Batch::FoundDocument> found = Batch::FindDocuments(out, true, 500, truncated);
    ASSERT_EQ(found.size(), 9u);
    std::vector<std::string> paths;
    for (const Batch::FoundDocument& f : found)
        paths.push_back(f.path);
    const WorkbookSnapshot snapshot = ReadWorkbookSnapshot(GS::UniString(workbook.c_str()));
    ASSERT_TRUE(snapshot.ok);
    std::vector<DocxPackage::Glance> glances;
    GS::UniString message;
    // The glances come back in the order of the paths, and the loop below relies on it when it
    // pairs glances[i] with found[i].
    ASSERT_TRUE(ReadDocuments(paths, snapshot.numberField, glances, message));
    std::vector<Batch::Column> columns;
    for (const Batch::Project& p : snapshot.projects)
        columns.push_back({p.column, p.number});
    ResyncSetup resync;
    resync.workbook = generate.workbook;
    resync.folder = out;
    resync.subfolders = true;
    for (size_t i = 0; i < found.size(); ++i) {
        const Batch::Classified c =
            Batch::Classify(glances[i], Batch::IsOnlineOnly(found[i].path),
                            DocxPackage::WordOwnerFileExists(found[i].path), columns, snapshot.projects.front().fields);
        // WillUpdate means that the document was matched to a column and can run, not that a value
        // differs: all nine have this status, yet one is written.
        EXPECT_EQ(c.status, Batch::WillUpdate) << found[i].name;
        // The column index is used only for a ticked document. The others go in with an empty
        // column and the reason they don't run.
        resync.documents.push_back({found[i].path, found[i].name,
                                    c.ticked ? columns[static_cast<size_t>(c.column)].name : "",
                                    c.ticked ? "" : Batch::NotRunReason(c), false});
    }
    const BatchSummary synced = RunResyncBatch(resync);
    ASSERT_TRUE(synced.ok);
    // Of the nine, Villa Sol's sample letter alone shows the changed name. Barn Loft's edited
    // letter counts among the eight up to date, since text added outside the fields is no change
    // of value.
    EXPECT_EQ(synced.done, 1);
    EXPECT_EQ(synced.upToDate, 8);
    const std::string after = PythonText(villa);
    for (const std::string wanted : {"Note added by the user", "Dear Ana Moreau-Diaz,", "Villa Sol \xC2\xB7 VS-2026-01",
                                     "Closing line added by the user"})
        EXPECT_NE(after.find(wanted), std::string::npos) << wanted << " in:\n" << after;
    // The backup lies beside the document, in its project's subfolder, not at the top of the
    // folder given to the batch.
    EXPECT_TRUE(fs::exists(out + "/Villa Sol/Pvx Backups/" + Batch::Today() + "/Villa Sol - sample-template.docx"));
    EXPECT_NE(PythonText(out + "/Barn Loft/Barn Loft - sample-template.docx").find("Note added by the user"),
              std::string::npos);
    unsetenv("TMPDIR");
}

}  // namespace
}  // namespace Pvx
