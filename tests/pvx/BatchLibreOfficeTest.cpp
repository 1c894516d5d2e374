// LibreOffice reads a generated batch: every document converts to text that
// holds its project's values. Skips when LibreOffice is not installed.
#include <gtest/gtest.h>

#include <filesystem>

#include "DocxFixture.h"
#include "pvx/BatchRunners.h"
#include "support/Soffice.h"
#include "support/TempDir.h"

namespace Pvx {
namespace {

namespace fs = std::filesystem;

// Runs the batch code end to end and lets LibreOffice, as a second reader of the documents,
// confirm the result. The fixture keeps the documents in one folder and points TMPDIR at another,
// and skips the test when no LibreOffice is found. One test generates three letters and searches
// their text export for each project's values. The other generates a letter, passes it through
// LibreOffice, edits the workbook and re-syncs, so each of its steps needs the file the step
// before left behind.
class BatchLibreOffice : public testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, so TMPDIR is not set and the test body doesn't run.
        // TearDown still runs, and unsetting a variable that isn't there does nothing.
        if (kxvtest::FindSoffice().empty())
            GTEST_SKIP() << "LibreOffice is not installed";
        setenv("TMPDIR", tmp.Path().c_str(), 1);
    }
    void TearDown() override { unsetenv("TMPDIR"); }

    // Fixture members are built before SetUp and destroyed after TearDown, so TMPDIR is unset
    // before tmp goes away.
    kxvtest::TempDir dir;
    kxvtest::TempDir tmp;
};

TEST_F(BatchLibreOffice, AGeneratedBatchConvertsToItsValues)
{
    const std::string resources = std::string(KXV_RESOURCES_DIR) + "/pavox/";
    GenerateSetup setup;
    setup.workbook = GS::UniString((resources + "sample-workbook.xlsx").c_str());
    setup.templates = {{resources + "sample-template.docx", "Letter"}};
    setup.projects = {"Villa Sol", "Barn Loft", "Harbour Office"};
    setup.folder = dir.Path();
    // Each document is named after its project alone, for example "Villa Sol.docx". The paths
    // built below rely on that.
    setup.pattern = "{project}";
    const BatchSummary summary = RunGenerateBatch(setup);
    ASSERT_EQ(summary.done, 3);
    // One LibreOffice run converts all three letters. The UTF8 filter option fixes the encoding,
    // so the exported bytes can be searched directly; texts names the file expected from each
    // letter.
    std::vector<std::string> args{"--convert-to", "txt:Text (encoded):UTF8", "--outdir", dir / "txt"}, texts;
    for (const char* name : {"Villa Sol", "Barn Loft", "Harbour Office"}) {
        args.push_back(dir / (std::string(name) + ".docx"));
        texts.push_back(dir / ("txt/" + std::string(name) + ".txt"));
    }
    ASSERT_TRUE(kxvtest::RunSoffice(args, texts));
    // The values differ from project to project, so a letter filled from another project's data
    // fails here.
    const std::pair<const char*, std::vector<std::string>> expected[] = {
        {"Villa Sol", {"Dear Ana Moreau,", "12 Chemin des Vignes, Lausanne", "VD-88123"}},
        {"Barn Loft", {"Dear Tom Hale,", "3 Old Mill Lane, Hexham", "NB/25/0117"}},
        {"Harbour Office", {"Dear Ingrid Dahl,", "Pier 4, Bergen", "Nordvik AS"}},
    };
    for (const auto& [name, values] : expected) {
        const std::string text = kxvtest::FileBytes(dir / ("txt/" + std::string(name) + ".txt"));
        for (const std::string& value : values)
            EXPECT_NE(text.find(value), std::string::npos) << value << " in:\n" << text;
    }
}

// A letter of two sections, the second a landscape page whose footer is
// linked to the first one's: LibreOffice gives that section a footer of its
// own and renames the field bookmarks it copies there with "_Copy_". Re-sync
// updates the copy too and counts the field.
TEST_F(BatchLibreOffice, ALetterSavedOnceInLibreOfficeIsResyncedInItsLaterSection)
{
    // Works on a copy, because the client's name is changed in the workbook later on.
    const std::string workbook = dir / "Projects.xlsx";
    fs::copy_file(std::string(KXV_RESOURCES_DIR) + "/pavox/sample-workbook.xlsx", workbook);
    const std::string w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
    const std::string r = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // A sectPr inside a paragraph closes the first section, and the one at the end of the body
    // describes the last. That last one has no footerReference, which is how the format links its
    // footer to the previous section's.
    ASSERT_TRUE(kxvtest::MakeDocx(
        dir / "Letter.docx",
        kxvtest::DocxWithFooter("<w:document xmlns:w=\"" + w + "\" xmlns:r=\"" + r +
                                    "\"><w:body><w:p><w:r><w:t>Dear {{Client Full Name}},</w:t></w:r></w:p>"
                                    "<w:p><w:pPr><w:sectPr><w:footerReference w:type=\"default\" r:id=\"rId9\"/>"
                                    "<w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:pPr></w:p>"
                                    "<w:p><w:r><w:t>Site plan</w:t></w:r></w:p>"
                                    "<w:sectPr><w:pgSz w:w=\"16838\" w:h=\"11906\" "
                                    "w:orient=\"landscape\"/></w:sectPr></w:body></w:document>",
                                "Client: {{Client Full Name}}")));
    GenerateSetup generate;
    generate.workbook = GS::UniString(workbook.c_str());
    generate.templates = {{dir / "Letter.docx", "Letter"}};
    generate.projects = {"Villa Sol"};
    generate.folder = dir / "Letters";
    fs::create_directory(generate.folder);
    generate.pattern = "{project}";
    ASSERT_EQ(RunGenerateBatch(generate).done, 1);

    // Saved once in LibreOffice, in place.
    const std::string letter = dir / "Letters/Villa Sol.docx";
    // LibreOffice keeps the file's name, so it writes to a folder of its own. The copy below then
    // puts the result back at the letter's path; copy_file would fail on the existing letter
    // without overwrite_existing.
    ASSERT_TRUE(kxvtest::RunSoffice({"--convert-to", "docx:MS Word 2007 XML", "--outdir", dir / "saved", letter},
                                    {dir / "saved/Villa Sol.docx"}));
    fs::copy_file(dir / "saved/Villa Sol.docx", letter, fs::copy_options::overwrite_existing);
    std::vector<std::string> footers;
    // ReadPart gives an empty string for a part that isn't there. Three names are tried although
    // two footers are expected, so an extra one would be noticed.
    for (const char* part : {"word/footer1.xml", "word/footer2.xml", "word/footer3.xml"})
        if (const std::string xml = kxvtest::ReadPart(letter, part); !xml.empty())
            footers.push_back(xml);
    ASSERT_EQ(footers.size(), 2u);
    // Without a renamed bookmark in the second footer the re-sync below would not meet the case
    // this test is about, so the test stops here.
    ASSERT_NE(footers[1].find("_Copy_"), std::string::npos) << footers[1];

    ASSERT_TRUE(kxvtest::ReplaceInWorkbook(workbook, "Ana Moreau", "Eva Lind"));
    ResyncSetup resync;
    resync.workbook = GS::UniString(workbook.c_str());
    resync.documents = {{letter, "Villa Sol.docx", "Villa Sol", "", false}};
    const BatchSummary summary = RunResyncBatch(resync);
    EXPECT_EQ(summary.done, 1);
    // The body, the first footer and its copy must all carry the new name, with no trace of the
    // old one.
    for (const char* part : {"word/document.xml", "word/footer1.xml", "word/footer2.xml"}) {
        const std::string xml = kxvtest::ReadPart(letter, part);
        EXPECT_NE(xml.find("Eva Lind"), std::string::npos) << part << ": " << xml;
        EXPECT_EQ(xml.find("Ana Moreau"), std::string::npos) << part << ": " << xml;
    }
    const std::string report = kxvtest::FileBytes(summary.report.ToUtf8());
    // The two escaped bytes are a middle dot in UTF-8. The report says 1 although three places
    // changed: it counts the field, not its occurrences.
    EXPECT_NE(report.find("Villa Sol.docx \xC2\xB7 1 updated"), std::string::npos) << report;
}

}  // namespace
}  // namespace Pvx
