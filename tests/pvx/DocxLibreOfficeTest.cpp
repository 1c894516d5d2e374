// LibreOffice as a second reader: our documents convert to text that holds
// the filled values. Skips when LibreOffice is not installed.
#include <gtest/gtest.h>

#include "DocxFixture.h"
#include "pvx/DocxPackage.h"
#include "support/Soffice.h"
#include "support/TempDir.h"

namespace Pvx {
namespace {

TEST(DocxLibreOffice, FilledAndResyncedDocumentsConvertToTheirValues)
{
    if (kxvtest::FindSoffice().empty())
        GTEST_SKIP() << "LibreOffice is not installed";
    kxvtest::TempDir dir;
    const std::string source = std::string(KXV_CORPUS_DIR) + "/docx/word2016_jinja_tags_split_runs_hdr_ftr.docx";
    const std::vector<DocxXml::Field> fields{{" name ", "Ada Lovelace"}, {" age ", "36"}, {" author ", "Kim Ödegaard"}};
    {
        DocxPackage package;
        ASSERT_TRUE(package.Open(source, DocxPackage::Generate)) << package.error;
        ASSERT_TRUE(package.Save(fields, {"C", "", "", ""}, dir / "Filled.docx").ok);
    }
    {
        // The second document is a re-sync of the first with a new name.
        std::vector<DocxXml::Field> changed = fields;
        changed[0].value = "Grace Hopper";
        DocxPackage package;
        ASSERT_TRUE(package.Open(dir / "Filled.docx", DocxPackage::Resync)) << package.error;
        ASSERT_TRUE(package.Save(changed, {"C", "", "", ""}, dir / "Synced.docx").written);
    }
    ASSERT_TRUE(kxvtest::RunSoffice({"--convert-to", "txt:Text (encoded):UTF8", "--outdir", dir / "txt",
                                     dir / "Filled.docx", dir / "Synced.docx"},
                                    {dir / "txt/Filled.txt", dir / "txt/Synced.txt"}));
    const std::string filled = kxvtest::FileBytes(dir / "txt/Filled.txt");
    const std::string synced = kxvtest::FileBytes(dir / "txt/Synced.txt");
    EXPECT_NE(filled.find("Hello Ada Lovelace!"), std::string::npos) << filled;
    EXPECT_NE(filled.find("Your age is 36 years"), std::string::npos) << filled;
    EXPECT_NE(synced.find("Hello Grace Hopper!"), std::string::npos) << synced;
    EXPECT_EQ(synced.find("Ada Lovelace"), std::string::npos) << synced;
}

// What a failed start printed, how it ended and how long it took are in the
// failure message, with the second start it had in a fresh profile.
TEST(DocxLibreOffice, AFailedConversionReportsWhatSofficePrinted)
{
    if (kxvtest::FindSoffice().empty())
        GTEST_SKIP() << "LibreOffice is not installed";
    kxvtest::TempDir dir;
    const testing::AssertionResult run =
        kxvtest::RunSoffice({"--convert-to", "txt:Text (encoded):UTF8", "--outdir", dir / "txt", dir / "Missing.docx"},
                            {dir / "txt/Missing.txt"});
    ASSERT_FALSE(run);
    const std::string message = run.message();
    for (const std::string& part :
         {std::string("source file could not be loaded"), std::string("First start:"),
          std::string("Second start, in a fresh profile:"), std::string("exit status "), std::string(" s; output:"),
          std::string("'--norestore'"), std::string("Files it did not write:\n  ") + dir / "txt/Missing.txt"})
        EXPECT_NE(message.find(part), std::string::npos) << part << " in:\n" << message;
}

}  // namespace
}  // namespace Pvx
