// LibreOffice reads a generated batch: every document converts to text that
// holds its project's values. Skips when LibreOffice is not installed.
#include <gtest/gtest.h>

#include <filesystem>

#include "DocxFixture.h"
#include "pvx/BatchRunners.h"
#include "pvx/ProcessRunner.h"
#include "support/TempDir.h"

namespace Pvx {
namespace {

namespace fs = std::filesystem;

TEST(BatchLibreOffice, AGeneratedBatchConvertsToItsValues)
{
    const std::string soffice = "/usr/bin/soffice";
    if (!fs::exists(soffice))
        GTEST_SKIP() << "LibreOffice is not installed";
    kxvtest::TempDir dir;
    kxvtest::TempDir tmp;
    setenv("TMPDIR", tmp.Path().c_str(), 1);
    const std::string resources = std::string(KXV_RESOURCES_DIR) + "/pavox/";
    GenerateSetup setup;
    setup.workbook = GS::UniString((resources + "sample-workbook.xlsx").c_str());
    setup.templates = {{resources + "sample-template.docx", "Letter"}};
    setup.projects = {"Villa Sol", "Barn Loft", "Harbour Office"};
    setup.folder = dir.Path();
    setup.pattern = "{project}";
    const BatchSummary summary = RunGenerateBatch(setup);
    unsetenv("TMPDIR");
    ASSERT_EQ(summary.done, 3);
    std::vector<std::string> argv{soffice,
                                  "-env:UserInstallation=file://" + dir.Path() + "/profile",
                                  "--headless",
                                  "--convert-to",
                                  "txt:Text (encoded):UTF8",
                                  "--outdir",
                                  dir / "txt"};
    for (const char* name : {"Villa Sol", "Barn Loft", "Harbour Office"})
        argv.push_back(dir / (std::string(name) + ".docx"));
    ASSERT_EQ(ProcessRunner::Run(argv, dir.Path()), 0);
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

}  // namespace
}  // namespace Pvx
