// File names, patterns and paths of the document batches.
#include <gtest/gtest.h>

#include <filesystem>

#include "pvx/BatchNames.h"
#include "support/TempDir.h"

namespace Pvx::Batch {
namespace {

namespace fs = std::filesystem;

TEST(BatchNames, SafeFileNames)
{
    const std::string e = "\xC3\xA9";
    std::string manyE;
    for (int i = 0; i < 120; ++i)
        manyE += e;
    const std::pair<std::string, std::string> cases[] = {
        {"  Report: Q1/Q2 . ", "Report- Q1-Q2"},
        {"...", "Document"},
        {std::string(130, 'a'), std::string(120, 'a')},
        {manyE + "x", manyE},
        {"Con", "_Con"},
        {"AUX.final", "_AUX.final"},
        {"com7", "_com7"},
        {"lpt9.x", "_lpt9.x"},
        {"console", "console"},
        {"com0", "com0"},
        {"com10", "com10"},
        {"a\tb\nc", "a b c"},
        {std::string("x\x01y\x7F", 4), std::string("x-y\x7F", 4)},
        {"..", "Document"},
        {".hidden", ".hidden"},  // leading dots stay: the name is still inside its folder
        {"../../etc", "..-..-etc"},
        {std::string(300, 'n') + "/x", std::string(120, 'n')},
    };
    for (const auto& [text, safe] : cases)
        EXPECT_EQ(SafeFileName(text, "Document"), safe) << text;
}

TEST(BatchNames, CheckPattern)
{
    const std::vector<std::string> fields{"Client Name", "Adres\xC4\x83", "client "};
    const std::pair<std::string, std::string> cases[] = {
        {"{project} - {template}", ""},
        {"{project} - {template}.DOCX", ""},
        {"{ Project } }", ""},
        {"{Date}", ""},
        {"{{Client}}", ""},
        {"{{adresa}}", ""},
        {" .docx ", "Enter a pattern for the file names, for example {project} - {template}."},
        {"{{Client", "Close the {{Field Name}} token with }}."},
        {"{{  }}", "Write the Field Name between {{ and }}."},
        {"{{Phone}}", "The workbook has no field \xE2\x80\x9CPhone\xE2\x80\x9D."},
        {"{ date", "Close the token with }."},
        {"{client}",
         "\xE2\x80\x9C{client}\xE2\x80\x9D isn't a token. Use {project}, {template}, {date} or {{Field Name}}."},
        {"a/b", "File names can't contain / \\ : * ? \" < > |"},
        {"a\tb", "File names can't contain / \\ : * ? \" < > |"},
    };
    for (const auto& [pattern, problem] : cases)
        EXPECT_EQ(CheckPattern(pattern, fields), problem) << pattern;
}

TEST(BatchNames, ExpandPattern)
{
    const std::vector<DocxXml::Field> fields{{"client ", "A/B\tCo "}, {"Adresa", "Str. 1"}, {"Empty", ""}};
    NameParts parts;
    parts.project = "Alpha";
    parts.templateName = "Letter";
    parts.date = "2026-01-15";
    parts.fields = &fields;
    const std::pair<std::string, std::string> cases[] = {
        {"{project} - {template}.DOCX", "Alpha - Letter.docx"},
        {"{DATE} {{Client}}", "2026-01-15 A-B Co.docx"},
        {"{{Adres\xC4\x83}}", "Str. 1.docx"},
        {"{{Empty}}", "Document.docx"},
        {"{x} {project", "{x} {project.docx"},
        {"{{..}}/{{..}}", "-.docx"},
    };
    for (const auto& [pattern, name] : cases)
        EXPECT_EQ(ExpandPattern(pattern, parts), name) << pattern;
}

TEST(BatchNames, Paths)
{
    kxvtest::TempDir dir;
    fs::create_directory(dir / "folder");
    fs::create_symlink(dir / "gone", dir / "broken");
    EXPECT_TRUE(FileExists(dir / "folder"));
    EXPECT_FALSE(FileExists(dir / "broken"));
    EXPECT_FALSE(FileExists(""));
    EXPECT_TRUE(FolderExists(dir / "folder"));
    EXPECT_EQ(FileName("a/b/"), "");
    EXPECT_EQ(BaseName("a/Offer.v2.docx"), "Offer.v2");
    EXPECT_EQ(ParentFolder("a/b/c.docx"), "a/b");
    EXPECT_EQ(Join("/x/y", "../z.docx"), "/x/z.docx");
    EXPECT_EQ(Join("/x/y", "/abs.docx"), "/abs.docx");
    EXPECT_EQ(Today().size(), 10u);
    EXPECT_EQ(Timestamp().size(), 16u);
}

}  // namespace
}  // namespace Pvx::Batch
