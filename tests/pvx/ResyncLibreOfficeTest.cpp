// Letters saved again by LibreOffice, then re-synced: LibreOffice may move a
// field bookmark's end into the value it holds. Skips without LibreOffice.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "DocxFixture.h"
#include "pvx/BatchRunners.h"
#include "pvx/DocxXml.h"
#include "pvx/ValueDigest.h"
#include "support/Soffice.h"
#include "support/TempDir.h"

namespace Pvx {
namespace {

namespace fs = std::filesystem;

// A letter of two sections, portrait and landscape, with the client in the
// first section's footer. Saved by LibreOffice, the body's field bookmark
// loses a last character of its value per save (with the section break in
// an empty paragraph of its own, from the second save on); Re-sync then
// writes the whole new value and nothing of the old one is left. Letters
// whose records keep nothing of what followed the value get it only where
// the moved rest ends its paragraph (the footer).
TEST(ResyncLibreOffice, ALetterWhoseBookmarkLibreOfficeShortenedGetsTheWholeNewValue)
{
    if (kxvtest::FindSoffice().empty())
        GTEST_SKIP() << "LibreOffice is not installed";
    kxvtest::TempDir dir;
    const std::string workbook = dir / "Projects.xlsx";
    fs::copy_file(std::string(KXV_RESOURCES_DIR) + "/pavox/sample-workbook.xlsx", workbook);
    ASSERT_TRUE(
        kxvtest::ReplaceInWorkbook(workbook, "Ana Moreau", "Kundin &amp; Co &lt;GmbH&gt; \xE2\x80\x93 Gen\xC3\xA8ve"));

    const std::string w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
    const std::string r = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::string portrait = "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rId9\"/>"
                                 "<w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr>";
    const std::string line = "<w:r><w:t>Page one for {{Client Full Name}}.</w:t></w:r>";
    const std::string rest = "<w:p><w:r><w:t>Site plan</w:t></w:r></w:p><w:sectPr><w:pgSz w:w=\"16838\" "
                             "w:h=\"11906\" w:orient=\"landscape\"/></w:sectPr></w:body></w:document>";
    const auto letter = [&](const std::string& body) {
        return kxvtest::DocxWithFooter("<w:document xmlns:w=\"" + w + "\" xmlns:r=\"" + r + "\"><w:body>" + body + rest,
                                       "Client: {{Client Full Name}}");
    };
    fs::create_directories(dir / "t");
    // The section break as Word stores it, and as python-docx writes it.
    ASSERT_TRUE(
        kxvtest::MakeDocx(dir / "t/Word.docx", letter("<w:p><w:pPr>" + portrait + "</w:pPr>" + line + "</w:p>")));
    ASSERT_TRUE(kxvtest::MakeDocx(dir / "t/Python.docx",
                                  letter("<w:p>" + line + "</w:p><w:p><w:pPr>" + portrait + "</w:pPr></w:p>")));
    // A template LibreOffice saved.
    ASSERT_TRUE(
        kxvtest::RunSoffice({"--convert-to", "docx:MS Word 2007 XML", "--outdir", dir / "lo", dir / "t/Word.docx"},
                            {dir / "lo/Word.docx"}));
    fs::copy_file(dir / "lo/Word.docx", dir / "t/Saved.docx");

    GenerateSetup generate;
    generate.workbook = GS::UniString(workbook.c_str());
    for (const char* name : {"Word", "Python", "Saved"})
        generate.templates.push_back({dir / ("t/" + std::string(name) + ".docx"), name});
    generate.projects = {"Villa Sol"};
    generate.folder = dir / "s0";
    fs::create_directory(generate.folder);
    generate.pattern = "{template}";
    ASSERT_EQ(RunGenerateBatch(generate).done, 3);
    // Saved once, twice, and through .odt and back.
    for (const char* save : {"s1", "s2"}) {
        const std::string from = dir / (save == std::string("s1") ? "s0/" : "s1/");
        ASSERT_TRUE(
            kxvtest::RunSoffice({"--convert-to", "docx:MS Word 2007 XML", "--outdir", dir / save, from + "Word.docx",
                                 from + "Python.docx", from + "Saved.docx"},
                                {dir / save + "/Word.docx", dir / save + "/Python.docx", dir / save + "/Saved.docx"}));
    }
    ASSERT_TRUE(kxvtest::RunSoffice({"--convert-to", "odt", "--outdir", dir / "odt", dir / "s0/Word.docx"},
                                    {dir / "odt/Word.odt"}));
    ASSERT_TRUE(
        kxvtest::RunSoffice({"--convert-to", "docx:MS Word 2007 XML", "--outdir", dir / "back", dir / "odt/Word.odt"},
                            {dir / "back/Word.docx"}));

    const std::pair<const char*, const char*> saves[] = {
        {"s1/Word.docx", "Word once"},      {"s2/Word.docx", "Word twice"},  {"s1/Python.docx", "Python once"},
        {"s2/Python.docx", "Python twice"}, {"s1/Saved.docx", "Saved once"}, {"s2/Saved.docx", "Saved twice"},
        {"back/Word.docx", "Word odt"},
    };
    // Each letter also as earlier letters keep their records: the digest
    // and the length, or the digest alone, without what followed the value.
    std::vector<std::pair<std::string, std::string>> letters;
    for (const auto& [saved, name] : saves) {
        letters.emplace_back(saved, name + std::string(".docx"));
        letters.emplace_back(saved, name + std::string(", length.docx"));
        letters.emplace_back(saved, name + std::string(", digest alone.docx"));
    }
    const std::string made = "Kundin & Co <GmbH> \xE2\x80\x93 Gen\xC3\xA8ve";
    fs::create_directory(dir / "Letters");
    ResyncSetup resync;
    resync.workbook = GS::UniString(workbook.c_str());
    std::map<std::string, std::string> moved;  // earlier letters whose body's bookmark LibreOffice moved
    for (const auto& [saved, name] : letters) {
        const std::string path = dir / ("Letters/" + name);
        fs::copy_file(dir / saved, path);
        const bool length = name.find(", length") != std::string::npos;
        if (length || name.find("digest alone") != std::string::npos) {
            ASSERT_GE(kxvtest::AsEarlierRecords(path, made, length), 2) << name;  // the body's and the footer's
            const std::string body = kxvtest::ReadPart(path, "word/document.xml");
            if (DocxXml::BookmarkText(body, "Client Full Name") != made)
                moved[name] = body;
        }
        resync.documents.push_back({path, name, "Villa Sol", "", false});
    }
    // At least one save moved the bookmark's end.
    EXPECT_EQ(DocxXml::BookmarkText(kxvtest::ReadPart(dir / "Letters/Word twice.docx", "word/document.xml"),
                                    "Client Full Name"),
              "Kundin & Co <GmbH> \xE2\x80\x93 Gen\xC3\xA8");

    ASSERT_TRUE(
        kxvtest::ReplaceInWorkbook(workbook, "Kundin &amp; Co &lt;GmbH&gt; \xE2\x80\x93 Gen\xC3\xA8ve", "Neue Kundin"));
    const BatchSummary summary = RunResyncBatch(resync);
    EXPECT_EQ(summary.done, 21);
    const std::string report = kxvtest::FileBytes(summary.report.ToUtf8());
    for (const auto& [saved, name] : letters) {
        const std::string text = kxvtest::PythonText(dir / ("Letters/" + name));
        EXPECT_NE(report.find(name + " \xC2\xB7 1 updated, 0 unchanged"), std::string::npos) << name << ":\n" << report;
        EXPECT_NE(text.find("Client: Neue Kundin"), std::string::npos) << name << ":\n" << text;
        const auto earlier = moved.find(name);
        if (earlier == moved.end()) {
            EXPECT_EQ(text.substr(0, text.find('\n')), "Page one for Neue Kundin.") << name << ":\n" << text;
            EXPECT_EQ(text.find("Gen"), std::string::npos) << name << ":\n" << text;
            continue;
        }
        // An earlier record can't tell LibreOffice's move from the user's
        // typing where text follows the value: the paragraph is left alone.
        const std::string body = kxvtest::ReadPart(dir / ("Letters/" + name), "word/document.xml");
        const auto paragraph = [](const std::string& xml) { return xml.substr(0, xml.find("</w:p>")); };
        EXPECT_EQ(paragraph(body), paragraph(earlier->second)) << name;
        EXPECT_NE(report.find("not updated: Client Full Name: the bookmark's text was changed since Pavox wrote it"),
                  std::string::npos)
            << name << ":\n"
            << report;
    }
    EXPECT_EQ(moved.count("Word twice, length.docx"), 1u);
    // The letters remember the new value: a second re-sync finds nothing to do.
    const BatchSummary again = RunResyncBatch(resync);
    EXPECT_EQ(again.upToDate, 21) << kxvtest::FileBytes(again.report.ToUtf8());
}

// Two fields that touch, "{{Client Full Name}}{{Site City}}.": saved by
// LibreOffice, the second one's start stands before the first one's end.
// Re-sync writes both new values, each in its own bookmark. Beside them a
// letter whose client the user cut short and retyped longer after the
// bookmark, then saved in LibreOffice: it is left as the user left it.
TEST(ResyncLibreOffice, TwoFieldsThatTouchBothGetTheirNewValues)
{
    if (kxvtest::FindSoffice().empty())
        GTEST_SKIP() << "LibreOffice is not installed";
    kxvtest::TempDir dir;
    const std::string workbook = dir / "Projects.xlsx";
    fs::copy_file(std::string(KXV_RESOURCES_DIR) + "/pavox/sample-workbook.xlsx", workbook);
    ASSERT_TRUE(kxvtest::ReplaceInWorkbook(workbook, "Ana Moreau", "Bauherrin Alt"));

    const std::string document = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/"
                                 "main\"><w:body>";
    fs::create_directories(dir / "t");
    ASSERT_TRUE(kxvtest::MakeDocx(
        dir / "t/Touching.docx",
        kxvtest::MinimalDocx(document +
                             "<w:p><w:r><w:t xml:space=\"preserve\">Page one for {{Client Full Name}}{{Site City}}."
                             "</w:t></w:r></w:p></w:body></w:document>")));
    ASSERT_TRUE(kxvtest::MakeDocx(
        dir / "t/Owner.docx",
        kxvtest::MinimalDocx(document +
                             "<w:p><w:r><w:t xml:space=\"preserve\">Owner: {{Client Full Name}} (owner)</w:t></w:r>"
                             "</w:p></w:body></w:document>")));
    GenerateSetup generate;
    generate.workbook = GS::UniString(workbook.c_str());
    generate.templates = {{dir / "t/Touching.docx", "Touching"}, {dir / "t/Owner.docx", "Owner"}};
    generate.projects = {"Villa Sol"};
    generate.folder = dir / "s0";
    fs::create_directory(generate.folder);
    generate.pattern = "{template}";
    ASSERT_EQ(RunGenerateBatch(generate).done, 2);
    // The owner's letter: "Bauherrin " left in the bookmark, "Altmann" typed after it.
    const std::string owner = dir / "s0/Owner.docx";
    const std::string made = kxvtest::ReadPart(owner, "word/document.xml");
    ASSERT_TRUE(
        kxvtest::ReplaceInPart(owner, "word/document.xml", made, kxvtest::CutShort(made, "Bauherrin ", "Altmann")));

    // Saved once, twice, and through .odt and back.
    ASSERT_TRUE(kxvtest::RunSoffice({"--convert-to", "docx:MS Word 2007 XML", "--outdir", dir / "s1",
                                     dir / "s0/Touching.docx", owner},
                                    {dir / "s1/Touching.docx", dir / "s1/Owner.docx"}));
    ASSERT_TRUE(
        kxvtest::RunSoffice({"--convert-to", "docx:MS Word 2007 XML", "--outdir", dir / "s2", dir / "s1/Touching.docx"},
                            {dir / "s2/Touching.docx"}));
    ASSERT_TRUE(kxvtest::RunSoffice({"--convert-to", "odt", "--outdir", dir / "odt", dir / "s0/Touching.docx"},
                                    {dir / "odt/Touching.odt"}));
    ASSERT_TRUE(kxvtest::RunSoffice({"--convert-to", "docx:MS Word 2007 XML", "--outdir", dir / "back",
                                     dir / "odt/Touching.odt"},
                                    {dir / "back/Touching.docx"}));

    const std::pair<const char*, const char*> saves[] = {
        {"s0/Touching.docx", "As made.docx"}, {"s1/Touching.docx", "Once.docx"}, {"s2/Touching.docx", "Twice.docx"},
        {"back/Touching.docx", "Odt.docx"},   {"s1/Owner.docx", "Owner.docx"},
    };
    fs::create_directory(dir / "Letters");
    ResyncSetup resync;
    resync.workbook = GS::UniString(workbook.c_str());
    for (const auto& [saved, name] : saves) {
        fs::copy_file(dir / saved, dir / ("Letters/" + std::string(name)));
        resync.documents.push_back({dir / ("Letters/" + std::string(name)), name, "Villa Sol", "", false});
    }
    const std::string ownerBefore = kxvtest::ReadPart(dir / "Letters/Owner.docx", "word/document.xml");
    const std::string shown = kxvtest::PythonText(dir / "Letters/Owner.docx");
    ASSERT_EQ(shown.substr(0, shown.find('\n')), "Owner: Bauherrin Altmann (owner)");

    ASSERT_TRUE(kxvtest::ReplaceInWorkbook(workbook, "Bauherrin Alt", "Neue Bauherrin"));
    ASSERT_TRUE(kxvtest::ReplaceInWorkbook(workbook, "Lausanne", "Basel"));
    const BatchSummary summary = RunResyncBatch(resync);
    EXPECT_EQ(summary.done, 4);
    const std::string report = kxvtest::FileBytes(summary.report.ToUtf8());
    for (const auto& [saved, name] : saves) {
        if (name == std::string("Owner.docx"))
            continue;
        const std::string text = kxvtest::PythonText(dir / ("Letters/" + std::string(name)));
        EXPECT_EQ(text.substr(0, text.find('\n')), "Page one for Neue BauherrinBasel.") << name << ":\n" << text;
        EXPECT_NE(report.find(name + std::string(" \xC2\xB7 2 updated, 0 unchanged")), std::string::npos)
            << name << ":\n"
            << report;
    }
    EXPECT_EQ(report.find("overlaps"), std::string::npos) << report;
    EXPECT_EQ(kxvtest::ReadPart(dir / "Letters/Owner.docx", "word/document.xml"), ownerBefore);
    EXPECT_NE(report.find("not updated: Client Full Name: the bookmark's text was changed since Pavox wrote it"),
              std::string::npos)
        << report;

    // The touching fields hold the new values as written: nothing to do.
    const BatchSummary again = RunResyncBatch(resync);
    EXPECT_EQ(again.upToDate, 5) << kxvtest::FileBytes(again.report.ToUtf8());
}

}  // namespace
}  // namespace Pvx
