// The sample workbook saved again by LibreOffice syncs exactly as openpyxl's
// original: the same Session Report and the same Project Info.
#include "SyncFixture.h"
#include "pvx/ProjectInfoSync.h"
#include "pvx/ui/WarningAlerts.h"
#include "support/Soffice.h"
#include "support/TempDir.h"

using Strings = std::vector<std::string>;

namespace {

// Adds nothing to SyncTest; it gives the test a suite name of its own and keeps the protected
// helpers in reach.
class SyncLibreOffice : public kxvtest::SyncTest { };

}  // namespace

TEST_F(SyncLibreOffice, ResavedWorkbookSyncsTheSame)
{
    if (kxvtest::FindSoffice().empty())
        GTEST_SKIP() << "LibreOffice is not installed";
    kxvtest::TempDir dir;
    const std::string sample = std::string(KXV_RESOURCES_DIR) + "/pavox/sample-workbook.xlsx";
    // The conversion keeps the base name, so the copy goes to a folder of its own and its path is
    // known in advance.
    const std::string resaved = dir / "lo/sample-workbook.xlsx";
    ASSERT_TRUE(kxvtest::RunSoffice({"--convert-to", "xlsx:Calc MS Excel 2007 XML", "--outdir", dir / "lo", sample},
                                    {resaved}));

    // Notes starts with a value so that the sync has something to replace; the last check expects
    // the workbook's text there.
    std::vector<HostApp::PIGroup> groups = HostApp::StandardProjectInfo();
    for (HostApp::PIGroup& g : groups)
        for (HostApp::PIField& f : g.fields)
            if (f.name == "Notes")
                f.value = "Check the roof pitch";
    HostApp::SetProjectInfo(groups);
    const std::string before = HostApp::ProjectInfoText();

    // Hands its results back through references, because the ASSERT macros need a function that
    // returns void. Each run is undone and compared with the starting text, so the second workbook
    // meets the same project as the first.
    auto sync = [&](const std::string& path, Strings& report, std::string& projectInfo) {
        Answer({1, 1});
        const size_t from = HostApp::ReportLines().size() + 1;  // without the "Opening" line
        const Pvx::SyncResult result = Pvx::RunSync(path.c_str(), 1, "Barn Loft", "", Pvx::WarningAlerts());
        ASSERT_TRUE(result.ok) << result.message.ToUtf8();
        report = Report(from);
        projectInfo = HostApp::ProjectInfoText();
        ASSERT_TRUE(HostApp::Undo());
        ASSERT_EQ(HostApp::ProjectInfoText(), before);
    };
    Strings fromOpenpyxl, fromLibreOffice;
    std::string infoOpenpyxl, infoLibreOffice;
    sync(sample, fromOpenpyxl, infoOpenpyxl);
    sync(resaved, fromLibreOffice, infoLibreOffice);
    EXPECT_EQ(fromLibreOffice, fromOpenpyxl);
    EXPECT_EQ(infoLibreOffice, infoOpenpyxl);
    // Equality alone would also hold if both runs wrote nothing, so two values from the workbook's
    // column are checked as well.
    EXPECT_NE(infoOpenpyxl.find("Permit Date = \"2 September 2025\""), std::string::npos) << infoOpenpyxl;
    EXPECT_NE(infoOpenpyxl.find("Notes = \"Listed building\""), std::string::npos);
}
