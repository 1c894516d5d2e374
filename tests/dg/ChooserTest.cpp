// File and folder choosers: recorded, answered from the script, cancelled
// when unscripted.
#include <gtest/gtest.h>

#include "dg/DGFileDialogs.h"
#include "dg/DGHost.h"
#include "support/TempDir.h"

namespace {

namespace Host = DG::Host;

// Gives the path as UTF-8, so that it can be compared with plain string literals.
std::string PathOf(const IO::Location& location)
{
    GS::UniString path;
    location.ToPath(&path);
    return path.ToUtf8();
}

// Each chooser takes the next action of the script. The first call uses up the only one, so the
// folder chooser finds none and is cancelled; the third is cancelled by an explicit action.
// Cancelled choosers are recorded as well, hence three records, the second with an empty answer.
TEST(DgChoosers, OneFileOrFolderFromTheScriptElseCancelled)
{
    IO::Location file;
    Host::Script({Host::Choose({"/surveys/site.dxf"})});
    const IO::Location start("/surveys");
    ASSERT_TRUE(DGGetOpenFile(&file, "Select DXF Survey File", {"DXF Files (*.dxf)", "dxf"}, &start));
    EXPECT_EQ(PathOf(file), "/surveys/site.dxf");

    IO::Location folder;
    EXPECT_FALSE(DGBrowseForFolder(&folder, "Choose the Output Folder for Documents"));  // unscripted
    Host::Script({Host::CancelChooser()});
    EXPECT_FALSE(DGGetOpenFile(&file, "Choose the Project Info Workbook", {"Excel Files (*.xlsx)", "xlsx"}));

    const auto& records = Host::Choosers();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].title, GS::UniString("Select DXF Survey File"));
    EXPECT_EQ(records[0].startFolder, "/surveys");
    EXPECT_EQ(records[0].filters, (std::vector<std::string>{"DXF Files (*.dxf)", "dxf"}));
    EXPECT_EQ(records[1].kind, "folder");
    EXPECT_TRUE(records[1].answer.empty());
    EXPECT_EQ(Host::ScriptLeft(), 0u);
}

// The script names "/b.dotx" before "/a.docx" so that a sorted result would fail the test.
TEST(DgChoosers, MultipleFilesComeInSelectionOrderWithTheGroupsExtensions)
{
    kxvtest::TempDir dir;
    FTM::FileTypeManager types("KESTRIX Pavox");
    const FTM::GroupID group = types.AddGroup("Pvx Word");
    types.AddType(FTM::FileType("Word document", "docx"), group);
    types.AddType(FTM::FileType("Word template", "dotx"), group);

    DG::FileDialog dialog(DG::FileDialog::OpenMultiFile);
    dialog.SetTitle("Choose Word Templates");
    // A folder that does not exist is refused, while the temporary folder that does exist is taken
    // and later shows up as the start folder.
    EXPECT_FALSE(dialog.SetFolder(IO::Location((dir / "missing").c_str())));
    EXPECT_TRUE(dialog.SetFolder(IO::Location(dir.Path().c_str())));
    // AddFilter gives the index that SetFilterText needs. In the record the filter's text comes
    // first, then the extensions of the types added to the group.
    dialog.SetFilterText(dialog.AddFilter(group), "Word Templates and Documents (.dotx, .docx)");
    Host::Script({Host::Choose({"/b.dotx", "/a.docx"})});
    ASSERT_TRUE(dialog.Invoke());
    ASSERT_EQ(dialog.GetSelectionCount(), 2u);
    EXPECT_EQ(PathOf(dialog.GetSelectedFile(0)), "/b.dotx");
    EXPECT_EQ(PathOf(dialog.GetSelectedFile(1)), "/a.docx");
    EXPECT_EQ(Host::Choosers().back().filters,
              (std::vector<std::string>{"Word Templates and Documents (.dotx, .docx)", "docx", "dotx"}));
    EXPECT_EQ(Host::Choosers().back().startFolder, dir.Path());

    EXPECT_FALSE(dialog.Invoke());  // unscripted: cancelled, nothing selected
    // The second Invoke clears the two files of the first, so a cancelled run leaves no old
    // selection behind.
    EXPECT_EQ(dialog.GetSelectionCount(), 0u);
}

}  // namespace
