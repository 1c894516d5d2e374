// Letters whose field bookmark the user emptied, with or without typing
// after it: Re-sync leaves the paragraph as the user left it and names the
// bookmark in the report, whatever text follows the emptied bookmark.
#include <gtest/gtest.h>

#include <filesystem>

#include "DocxFixture.h"
#include "WorkbookFixture.h"
#include "pvx/BatchRunners.h"
#include "support/TempDir.h"

namespace Pvx {
namespace {

namespace fs = std::filesystem;

const std::string kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

bool WriteWorkbook(const std::string& path, const std::string& client)
{
    fs::remove(path);
    return kxvtest::WorkbookBuilder()
        .Sheet("Project Info", kxvtest::GridSheetXml({{"Field Name", "Villa Sol"}, {"Client", client}}))
        .Write(path);
}

// The document part with the client's bookmark emptied and `typed` written
// in a run of its own right after the bookmark's end.
std::string Emptied(const std::string& xml, const std::string& typed)
{
    const size_t start = xml.find("<w:bookmarkStart ");
    if (start == std::string::npos)
        return "";
    const size_t from = xml.find("/>", start) + 2;
    const size_t to = xml.find("<w:bookmarkEnd ", from);
    if (to == std::string::npos)
        return "";
    const size_t after = xml.find("/>", to) + 2;
    const std::string run = typed.empty() ? "" : "<w:r><w:t>" + typed + "</w:t></w:r>";
    return xml.substr(0, from) + xml.substr(to, after - to) + run + xml.substr(after);
}

// Whether python-docx's text has that line.
// Generates Letters/Letter.docx for Villa Sol from t/Letter.docx in `dir`;
// the count of letters made.
int GenerateLetter(const kxvtest::TempDir& dir, const std::string& workbook)
{
    GenerateSetup generate;
    generate.workbook = GS::UniString(workbook.c_str());
    generate.templates = {{dir / "t/Letter.docx", "Letter"}};
    generate.projects = {"Villa Sol"};
    generate.folder = dir / "Letters";
    fs::create_directory(generate.folder);
    generate.pattern = "{template}";
    return RunGenerateBatch(generate).done;
}

bool HasLine(const std::string& text, const std::string& line)
{
    return ("\n" + text + "\n").find("\n" + line + "\n") != std::string::npos;
}

// The user deleted the end of the value (not all of it) and typed a longer
// text after the bookmark that begins with the deleted characters: what the
// bookmark holds and what follows it complete the old value as LibreOffice's
// move of the end would, but what follows them is not what followed the
// value. Re-sync leaves the paragraph as the user left it and names the
// bookmark, whatever the letter's record keeps; typing exactly the deleted
// characters is LibreOffice's shape, and that letter is re-synced.
TEST(ResyncEditedLetter, AValueCutShortAndRetypedLongerKeepsTheUsersParagraph)
{
    const std::string kundin = "Kundin & Co <GmbH> \xE2\x80\x93 Gen\xC3\xA8ve";
    const std::string kundinStart = "Kundin &amp; Co &lt;GmbH&gt; \xE2\x80\x93 ";  // as the part holds it
    const std::string cell = "<w:tbl><w:tblGrid><w:gridCol w:w=\"5000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t "
                             "xml:space=\"preserve\">{{Client}} (owner)</w:t></w:r>"
                             "</w:p></w:tc></w:tr></w:tbl><w:p/>";
    const std::string line = "<w:p><w:r><w:t xml:space=\"preserve\">Page one for {{Client}}.</w:t></w:r></w:p>";
    enum Record { Today, Length, DigestAlone };
    struct Case {
        const char* what;
        std::string body;    // the template's body; "" for a letter whose client is in the footer
        std::string old;     // the client when the letter was made
        std::string kept;    // what the bookmark keeps of it
        std::string typed;   // what the user typed after it
        std::string shown;   // the paragraph the user left
        Record record;       // the record's form
        std::string synced;  // the paragraph after Re-sync; "" when left alone
    };
    const Case cases[] = {
        {"in a table cell", cell, "Bauherrin Alt", "Bauherrin ", "Altmann", "Bauherrin Altmann (owner)", Today, ""},
        {"one character cut", cell, "Bauherrin Alt", "Bauherrin Al", "t GmbH", "Bauherrin Alt GmbH (owner)", Today, ""},
        {"one character cut, the length recorded before what followed", cell, "Bauherrin Alt", "Bauherrin Al", "t GmbH",
         "Bauherrin Alt GmbH (owner)", Length, ""},
        {"in the body", line, kundin, kundinStart, "Gen\xC3\xA8ve-Carouge", "Page one for " + kundin + "-Carouge.",
         Today, ""},
        {"in the footer", "", kundin, kundinStart, "Gen\xC3\xA8ve-Carouge", "Client: " + kundin + "-Carouge.", Today,
         ""},
        {"in the footer, the digest alone recorded", "", kundin, kundinStart, "Gen\xC3\xA8ve-Carouge",
         "Client: " + kundin + "-Carouge.", DigestAlone, ""},
        {"exactly the characters cut typed after it", cell, "Bauherrin Alt", "Bauherrin Al", "t",
         "Bauherrin Alt (owner)", Today, "Neue Kundin (owner)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kxvtest::TempDir dir;
        const std::string workbook = dir / "Projects.xlsx";
        ASSERT_TRUE(WriteWorkbook(workbook, c.old));
        fs::create_directories(dir / "t");
        const std::string part = c.body.empty() ? "word/footer1.xml" : "word/document.xml";
        const std::string document = "<w:document " + kW + " xmlns:r=\"http://schemas.openxmlformats.org/" +
                                     "officeDocument/2006/relationships\"><w:body>" + c.body +
                                     (c.body.empty() ? "<w:p/><w:sectPr><w:footerReference w:type=\"default\" "
                                                       "r:id=\"rId9\"/></w:sectPr>"
                                                     : "") +
                                     "</w:body></w:document>";
        ASSERT_TRUE(kxvtest::MakeDocx(dir / "t/Letter.docx",
                                      c.body.empty() ? kxvtest::DocxWithFooter(document, "Client: {{Client}}.")
                                                     : kxvtest::MinimalDocx(document)));
        ASSERT_EQ(GenerateLetter(dir, workbook), 1);

        const std::string letter = dir / "Letters/Letter.docx";
        if (c.record != Today) {
            ASSERT_EQ(kxvtest::AsEarlierRecords(letter, c.old, c.record == Length), 1);
        }
        const std::string made = kxvtest::ReadPart(letter, part);
        const std::string edited = kxvtest::CutShort(made, c.kept, c.typed);
        ASSERT_FALSE(edited.empty()) << made;
        ASSERT_TRUE(kxvtest::ReplaceInPart(letter, part, made, edited));
        const std::string shown = kxvtest::PythonText(letter);
        if (shown == "(skipped)")
            GTEST_SKIP() << "python-docx is missing";
        ASSERT_TRUE(HasLine(shown, c.shown)) << shown;

        ASSERT_TRUE(WriteWorkbook(workbook, "Neue Kundin"));
        ResyncSetup resync;
        resync.workbook = GS::UniString(workbook.c_str());
        resync.documents = {{letter, "Letter.docx", "Villa Sol", "", false}};
        const BatchSummary summary = RunResyncBatch(resync);
        const std::string report = kxvtest::FileBytes(summary.report.ToUtf8());
        if (!c.synced.empty()) {
            EXPECT_EQ(summary.done, 1) << report;
            const std::string text = kxvtest::PythonText(letter);
            EXPECT_TRUE(HasLine(text, c.synced)) << text;
            EXPECT_EQ(text.find("Bauherrin"), std::string::npos) << text;
            continue;
        }
        EXPECT_EQ(summary.done, 0);
        EXPECT_EQ(kxvtest::ReadPart(letter, part), edited);
        EXPECT_FALSE(fs::exists(dir / "Letters/Pvx Backups"));  // nothing was written over the letter
        EXPECT_NE(report.find("not updated: Client: the bookmark's text was changed since Pavox wrote it"),
                  std::string::npos)
            << report;
        EXPECT_EQ(report.find(" updated, "), std::string::npos) << report;
    }
}

TEST(ResyncEditedLetter, AnEmptiedBookmarkKeepsTheUsersParagraphAndIsNamed)
{
    const std::string kundin = "Kundin & Co <GmbH> \xE2\x80\x93 Gen\xC3\xA8ve";
    const std::string typedKundin = "Kundin &amp; Co &lt;GmbH&gt; \xE2\x80\x93 Gen\xC3\xA8ve";  // as the part holds it
    struct Case {
        const char* what;
        std::string line;  // the template's paragraph
        std::string old;   // the client when the letter was made
        std::string typed;
        std::string value;  // the client at Re-sync
        std::string shown;  // the paragraph the user left
    };
    const Case cases[] = {
        {"retyped with a letter more", "Page one for {{Client}}.", "Ann", "Anna", "Bob", "Page one for Anna."},
        {"retyped with more after it", "Client: {{Client}}, city Z\xC3\xBCrich.", kundin, typedKundin + "-Carouge",
         "Neue Kundin", "Client: " + kundin + "-Carouge, city Z\xC3\xBCrich."},
        {"the template's text after it starts with the value", "Page one for {{Client}}Annex 2.", "Ann", "", "Bob",
         "Page one for Annex 2."},
        {"nothing typed", "Page one for {{Client}}.", "Ann", "", "Bob", "Page one for ."},
        {"nothing typed, the value as it was", "Page one for {{Client}}.", "Ann", "", "Ann", "Page one for ."},
        {"the value typed again after it, the value as it was", "Page one for {{Client}}.", "Ann", "Ann", "Ann",
         "Page one for Ann."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kxvtest::TempDir dir;
        const std::string workbook = dir / "Projects.xlsx";
        ASSERT_TRUE(WriteWorkbook(workbook, c.old));
        fs::create_directories(dir / "t");
        ASSERT_TRUE(kxvtest::MakeDocx(dir / "t/Letter.docx",
                                      kxvtest::MinimalDocx("<w:document " + kW +
                                                           "><w:body><w:p><w:r><w:t xml:space=\"preserve\">" + c.line +
                                                           "</w:t></w:r></w:p></w:body></w:document>")));
        ASSERT_EQ(GenerateLetter(dir, workbook), 1);

        const std::string letter = dir / "Letters/Letter.docx";
        const std::string made = kxvtest::ReadPart(letter, "word/document.xml");
        const std::string edited = Emptied(made, c.typed);
        ASSERT_FALSE(edited.empty()) << made;
        ASSERT_TRUE(kxvtest::ReplaceInPart(letter, "word/document.xml", made, edited));
        const std::string shown = kxvtest::PythonText(letter);
        if (shown == "(skipped)")
            GTEST_SKIP() << "python-docx is missing";
        ASSERT_EQ(shown.substr(0, shown.find('\n')), c.shown);

        ASSERT_TRUE(WriteWorkbook(workbook, c.value));
        ResyncSetup resync;
        resync.workbook = GS::UniString(workbook.c_str());
        resync.documents = {{letter, "Letter.docx", "Villa Sol", "", false}};
        const BatchSummary summary = RunResyncBatch(resync);
        EXPECT_EQ(summary.done, 0);
        EXPECT_EQ(kxvtest::ReadPart(letter, "word/document.xml"), edited);
        EXPECT_FALSE(fs::exists(dir / "Letters/Pvx Backups"));  // nothing was written over the letter
        const std::string report = kxvtest::FileBytes(summary.report.ToUtf8());
        EXPECT_NE(report.find("not updated: Client: the bookmark's text was changed since Pavox wrote it"),
                  std::string::npos)
            << report;
        EXPECT_EQ(report.find(" updated, "), std::string::npos) << report;
    }
}

}  // namespace
}  // namespace Pvx
