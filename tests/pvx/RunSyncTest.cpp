/*
 * Runs a sync from a workbook file into the Project Info fields and checks the outcome in three
 * places: the returned result, the report lines and the field layout. Tests seed the project,
 * write a small grid as a workbook and pass Pvx::RunSync both a column index and a column name.
 * The index and the name may disagree, and much of what is checked here is which one decides.
 */
#include "pvx/ProjectInfoSync.h"

#include "SyncFixture.h"
#include "WorkbookFixture.h"
#include "pvx/ui/WarningAlerts.h"
#include "support/TempDir.h"

using kxvtest::Grid;
using kxvtest::Layout;
using Strings = std::vector<std::string>;

namespace {

class RunSync : public kxvtest::SyncTest {
protected:
    // Numbers the files book1.xlsx, book2.xlsx and so on, so a test that writes several workbooks
    // gets a new path each time. A failed write is recorded as a test failure, but the path is
    // still returned.
    std::string Write(const Grid& grid)
    {
        const std::string path = dir_ / ("book" + std::to_string(++count_) + ".xlsx");
        EXPECT_TRUE(kxvtest::WorkbookBuilder().Sheet("Project Info", kxvtest::GridSheetXml(grid)).Write(path));
        return path;
    }
    kxvtest::TempDir dir_;
    int count_ = 0;
};

}  // namespace

TEST_F(RunSync, FollowsAMovedColumnByItsName)
{
    Seed({"[Project Details]", "Project Name = A"});
    const std::string book = Write({{"Field Name", "Barn", "Villa"}, {"Project Name", "Barn", "Villa"}});
    // Index 0 is "Barn" here, as the index counts the columns after "Field Name" from zero. The
    // name "Villa" no longer matches it, so the sync goes to index 1.
    const Pvx::SyncResult result =
        Pvx::RunSync(book.c_str(), 0, "Villa", "Syncing Villa into this project.", Pvx::WarningAlerts());
    EXPECT_TRUE(result.ok);
    const Strings report = Report();
    EXPECT_EQ(Strings(report.begin(), report.begin() + 3),
              (Strings{"Opening Excel file: " + book, "Syncing Villa into this project.",
                       "==============================================="}));
    EXPECT_EQ(report[3], "Project Info sync \xE2\x80\x94 Villa");
    EXPECT_EQ(ProjectInfoLines(), (Layout{"[Project Details]", "Project Name = Villa"}));
}

TEST_F(RunSync, StopsWhenTheColumnOrItsRowsAreGone)
{
    // In the first case index 1 lies past the only project column; in the last the column is found
    // but has no rows under its header.
    struct Case {
        Grid grid;
        int index;
        const char* alert;
        const char* message;
    } cases[] = {
        {{{"Field Name", "Barn"}, {"Project Name", "x"}},
         1,
         "The workbook no longer has the column \"Villa\". Choose the column again in the palette.",
         "The workbook no longer has the column \"Villa\"."},
        // A stale index and two columns of the name: never guessed between.
        {{{"Field Name", "Villa", "Barn", "Villa"}, {"Project Name", "x", "y", "z"}},
         1,
         "The workbook has more than one column \"Villa\". Choose the column again in the palette.",
         "The workbook has more than one column \"Villa\"."},
        {{{"Field Name", "Villa"}},
         0,
         "No data rows found for the selected project.",
         "No data rows found for the selected project."},
    };
    Seed({"[Project Details]", "Project Name = A"});
    for (const Case& c : cases) {
        const std::string book = Write(c.grid);
        // Report lines pile up over the cases, so each case compares only those added after this
        // point.
        const size_t from = HostApp::ReportLines().size();
        const Pvx::SyncResult result = Pvx::RunSync(book.c_str(), c.index, "Villa", "check", Pvx::WarningAlerts());
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.unchanged, -1);
        EXPECT_EQ(result.message.ToUtf8(), c.message);
        // The whole list is compared: the caller's "check" line must not appear when the sync
        // stops early.
        EXPECT_EQ(Report(from), (Strings{"Opening Excel file: " + book, std::string("[alert] ") + c.alert}));
    }
    // The index wins while its column still has the name.
    const std::string twins = Write({{"Field Name", "Villa", "Villa"}, {"Project Name", "first", "second"}});
    EXPECT_TRUE(Pvx::RunSync(twins.c_str(), 1, "Villa", "", Pvx::WarningAlerts()).ok);
    EXPECT_EQ(ProjectInfoLines(), (Layout{"[Project Details]", "Project Name = second"}));
}

TEST_F(RunSync, AWorkbookThatCannotBeReadStopsWithTheReadersSentence)
{
    const std::string path = std::string(KXV_CORPUS_DIR) + "/xlsx/google_sheets_iris.xlsx";
    const Pvx::SyncResult result = Pvx::RunSync(path.c_str(), 0, "Villa", "", Pvx::WarningAlerts());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(Report(), (Strings{"Opening Excel file: " + path, "[alert] " + result.message.ToUtf8()}));
    EXPECT_NE(result.message.ToUtf8().find("\"Field Name\" column header."), std::string::npos);
    // A workbook that is refused must leave no undo step behind.
    EXPECT_TRUE(HostApp::UndoSteps().empty());
}
