// LibreOffice as a second reader: our documents convert to text that holds
// the filled values. Skips when LibreOffice is not installed.
#include <gtest/gtest.h>

#include "DocxFixture.h"
#include "pvx/DocxPackage.h"
#include "pvx/ProcessRunner.h"
#include "support/Soffice.h"
#include "support/TempDir.h"

namespace Pvx {
namespace {

TEST(DocxLibreOffice, FilledAndResyncedDocumentsConvertToTheirValues)
{
    const std::string soffice = kxvtest::FindSoffice();
    if (soffice.empty())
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
    const std::vector<std::string> argv{soffice,
                                        "-env:UserInstallation=file://" + dir.Path() + "/profile",
                                        "--headless",
                                        "--convert-to",
                                        "txt:Text (encoded):UTF8",
                                        "--outdir",
                                        dir / "txt",
                                        dir / "Filled.docx",
                                        dir / "Synced.docx"};
    ASSERT_EQ(ProcessRunner::Run(argv, dir.Path()), 0);
    const std::string filled = kxvtest::FileBytes(dir / "txt/Filled.txt");
    const std::string synced = kxvtest::FileBytes(dir / "txt/Synced.txt");
    EXPECT_NE(filled.find("Hello Ada Lovelace!"), std::string::npos) << filled;
    EXPECT_NE(filled.find("Your age is 36 years"), std::string::npos) << filled;
    EXPECT_NE(synced.find("Hello Grace Hopper!"), std::string::npos) << synced;
    EXPECT_EQ(synced.find("Ada Lovelace"), std::string::npos) << synced;
}

}  // namespace
}  // namespace Pvx
