/*
 * Checks how the project open in the host is described and then found among the columns of an
 * Excel workbook. Each test first sets the fake host's state through HostApp, then calls
 * Pvx::ReadOpenProject, whose result ReadWorkbook compares with a grid written to a temporary xlsx
 * file. ReadWorkbookSnapshot is given just a path, yet still takes the label of the number row
 * from the host. Host state therefore has to be set before the read it is meant to affect.
 */
#include "pvx/WorkbookState.h"

#include <gtest/gtest.h>

#include "WorkbookFixture.h"
#include "api/ACAPinc.h"
#include "app/Host.h"
#include "pvx/WorkbookSnapshot.h"
#include "seams/FileFlags.h"
#include "support/TempDir.h"

using kxvtest::Grid;
using kxvtest::GridSheetXml;
using kxvtest::WorkbookBuilder;

namespace {

// Renames the standard field that the autotext of that key shows, as a host
// in another language would label it.
void Relabel(const std::string& key, const std::string& label)
{
    // The edits are made on a local copy, so the host sees the new label only once SetProjectInfo
    // hands the whole list back.
    std::vector<HostApp::PIGroup> groups = HostApp::ProjectInfo();
    for (HostApp::PIGroup& g : groups)
        for (HostApp::PIField& f : g.fields)
            if (f.autotextKey == key)
                f.name = label;
    HostApp::SetProjectInfo(groups);
}

// Copies into a std::vector so that a list can be compared with a brace-written expectation.
std::vector<int> Ints(const GS::Array<int>& list) { return {list.begin(), list.end()}; }

class WorkbookStateTest : public ::testing::Test {
protected:
    // A failed write is reported without ending the test, and the path is returned all the same,
    // so a later read may fail as a consequence.
    std::string WriteGrid(const Grid& grid)
    {
        // The counter rises before use, giving book1.xlsx, book2.xlsx and so on, so one test can
        // write several workbooks without overwriting an earlier one.
        const std::string path = dir_ / ("book" + std::to_string(++count_) + ".xlsx");
        EXPECT_TRUE(WorkbookBuilder().Sheet("Project Info", GridSheetXml(grid)).Write(path));
        return path;
    }
    // The open project is read afresh on every call, so the same file can give another result
    // after the host has changed.
    Pvx::WorkbookInfo Read(const std::string& path) { return Pvx::ReadWorkbook(path.c_str(), Pvx::ReadOpenProject()); }

    kxvtest::TempDir dir_;
    int count_ = 0;
};

}  // namespace

// The number is trimmed and wins over the file; without a number the file path is used, then the
// path text of an untitled project. With none of these the key is empty.
TEST_F(WorkbookStateTest, ProjectKeyRestsOnTheNumberThenTheFile)
{
    struct Case {
        const char* number;
        bool untitled;
        const char* file;
        const char* pathText;
        const char* key;
    } cases[] = {
        {"  AB-12 ", false, "/p/House.pln", "", "number:AB-12"},
        {"", false, "/p/House.pln", "", "file:/p/House.pln"},
        {"", true, "", "", ""},
        {"", true, "", "Untitled 3", "file:Untitled 3"},
    };
    HostApp::SetProjectInfoValue("Project Name", "House");  // the name is never part of the key
    for (const Case& c : cases) {
        HostApp::SetProjectInfoValue("Project Number", c.number);
        // The third value marks a shared project. It is false here, hence kNotShared below, and
        // true in the reservation test.
        HostApp::SetProject({true, c.untitled, false, c.file, c.pathText});
        const Pvx::OpenProject p = Pvx::ReadOpenProject();
        EXPECT_EQ(p.key.ToUtf8(), c.key) << c.number << c.file;
        EXPECT_TRUE(p.autotextsRead);
        EXPECT_EQ(p.name.ToUtf8(), "House");
        EXPECT_EQ(p.numberLabel.ToUtf8(), "Project Number");
        EXPECT_EQ(p.reservation, Pvx::OpenProject::kNotShared);
    }
    // A project the host cannot describe keeps its number as its key.
    HostApp::SetProjectInfoValue("Project Number", "");
    // With the number empty and the project call failing, no source for a key is left; "Untitled
    // 3" from the last case must not show through.
    HostApp::FailCall("ACAPI_ProjectOperation_Project", APIERR_GENERAL);
    EXPECT_EQ(Pvx::ReadOpenProject().key.ToUtf8(), "");
}

TEST_F(WorkbookStateTest, AutotextEntriesAreTakenByKeyAndShortOnesIgnored)
{
    // This entry has a label and a key but no value, so it is skipped and the name keeps its label
    // "Project Name".
    HostApp::AddAutoTextEntry(APIAutoText_Fixed, {"Projektname", "PROJECTNAME"});
    HostApp::AddAutoTextEntry(APIAutoText_Fixed, {"Projektnummer", "PROJECTNUMBER", " 7 "});
    const Pvx::OpenProject p = Pvx::ReadOpenProject();
    EXPECT_EQ(p.numberLabel.ToUtf8(), "Projektnummer");  // the later entry wins
    EXPECT_EQ(p.number.ToUtf8(), "7");
    EXPECT_EQ(p.nameLabel.ToUtf8(), "Project Name");

    // autotextsRead tells a failed read apart from a project whose fields are merely empty.
    HostApp::FailCall("ACAPI_AutoText_GetAutoTexts", APIERR_GENERAL);
    const Pvx::OpenProject none = Pvx::ReadOpenProject();
    EXPECT_FALSE(none.autotextsRead);
    EXPECT_EQ(none.numberLabel.ToUtf8(), "");
}

TEST_F(WorkbookStateTest, ReservationOfProjectInfoInATeamworkProject)
{
    // The holders are user ids, looked up in the id and name pairs passed below. With holders 4
    // and 9 the first one, "Ana", is reported; a locked set without holders is still reserved by
    // another, with an empty name. Status values outside the handled ones, such as 0 and 17, give
    // kUnknown.
    struct Case {
        bool setFound;
        int status;
        std::vector<short> holders;
        int reservation;
        const char* by;
    } cases[] = {
        {true, APILockableStatus_Free, {}, Pvx::OpenProject::kFree, ""},
        {true, APILockableStatus_Editable, {}, Pvx::OpenProject::kReservedForMe, ""},
        {true, APILockableStatus_Locked, {4, 9}, Pvx::OpenProject::kReservedByOther, "Ana"},
        {true, APILockableStatus_Locked, {}, Pvx::OpenProject::kReservedByOther, ""},
        {true, APILockableStatus_NotAvailable, {}, Pvx::OpenProject::kServerUnavailable, ""},
        {true, 0, {}, Pvx::OpenProject::kUnknown, ""},
        {true, 17, {}, Pvx::OpenProject::kUnknown, ""},
        {false, APILockableStatus_Editable, {}, Pvx::OpenProject::kUnknown, ""},  // no set: never "mine"
    };
    HostApp::SetProject({true, false, true, "/p/Team.pln", ""});
    for (const Case& c : cases) {
        HostApp::SetProjectInfoReservation({c.setFound, c.status, c.holders, {{4, "Ana"}, {9, "Ben"}}});
        const Pvx::OpenProject p = Pvx::ReadOpenProject();
        EXPECT_EQ(p.reservation, c.reservation) << c.status;
        EXPECT_EQ(p.reservedBy.ToUtf8(), c.by) << c.status;
    }
}

TEST_F(WorkbookStateTest, FindsTheOpenProjectsColumnsByNumberThenName)
{
    HostApp::SetProjectInfoValue("Project Number", " ab-12 ");
    HostApp::SetProjectInfoValue("Project Name", "Villa Sol");
    // The row label and the values are compared without regard to case or outer blanks, so " ab-12
    // " matches columns A and C. Column indexes count from 0 at the first project column, giving 0
    // and 2.
    const Grid byNumber = {{"Field Name", "A", "B", "C"},
                           {"Project Name", "x", "y", "z"},
                           {"project number ", "AB-12", "AB-13", " Ab-12"}};
    Pvx::WorkbookInfo info = Read(WriteGrid(byNumber));
    EXPECT_EQ(info.state, Pvx::WorkbookInfo::kRead);
    EXPECT_EQ(info.projects.GetSize(), 3u);
    EXPECT_EQ(info.fieldCount, 2);
    EXPECT_EQ(Ints(info.matchingColumns), (std::vector<int>{0, 2}));
    // The row is reported under the host's label, not as the sheet spells it, and the value is the
    // open project's own, trimmed but with its case kept.
    EXPECT_EQ(info.matchRow.ToUtf8(), "Project Number");
    EXPECT_EQ(info.matchValue.ToUtf8(), "ab-12");
    EXPECT_EQ(info.warning.ToUtf8(), "");

    // The number row holds other numbers: the name decides.
    const Grid byName = {{"Field Name", "A", "B", "C", "D"},
                         {"Project Number", "1", "2", "3", "4"},
                         {"Project Name", "x", "y", "z", "villa sol"}};
    info = Read(WriteGrid(byName));
    EXPECT_EQ(Ints(info.matchingColumns), std::vector<int>{3});
    EXPECT_EQ(info.matchRow.ToUtf8(), "Project Name");

    // A row that exists but matches nothing gives no warning.
    info = Read(WriteGrid({{"Field Name", "A"}, {"Project Number", "1"}, {"Project Name", "x"}}));
    EXPECT_TRUE(info.matchingColumns.IsEmpty());
    EXPECT_EQ(info.matchRow.ToUtf8(), "");
    EXPECT_EQ(info.warning.ToUtf8(), "");
}

TEST_F(WorkbookStateTest, WarnsWhenTheProjectCannotBeRecognised)
{
    Relabel("PROJECTNUMBER", "Projektnummer");
    HostApp::SetProjectInfoValue("Projektnummer", "42");
    // The value 42 would match, but the row is looked up by the host's label, which is now
    // "Projektnummer".
    const std::string book = WriteGrid({{"Field Name", "A"}, {"Project Number", "42"}});
    EXPECT_EQ(Read(book).warning.ToUtf8(), "the Excel has no \"Projektnummer\" row to recognise this project by");

    HostApp::FailCall("ACAPI_AutoText_GetAutoTexts", APIERR_GENERAL);
    const Pvx::WorkbookInfo info = Read(book);
    // Missing labels prevent recognition, not reading: the state stays kRead and the problem
    // appears as a warning.
    EXPECT_EQ(info.state, Pvx::WorkbookInfo::kRead);
    EXPECT_EQ(info.warning.ToUtf8(), "Archicad's Project Number and Project Name could not be read");
}

TEST_F(WorkbookStateTest, StatesOfAWorkbookThatCannotBeRead)
{
    // An empty path means no workbook was chosen, which is a different state from a path where no
    // file exists.
    EXPECT_EQ(Read("").state, Pvx::WorkbookInfo::kNoWorkbook);
    EXPECT_EQ(Read(dir_ / "missing.xlsx").state, Pvx::WorkbookInfo::kMissing);
    EXPECT_FALSE(Pvx::FileExists(""));

    const std::string cloud = WriteGrid({{"Field Name", "A"}, {"Project Name", "x"}});
    // The file itself is a complete workbook; the flag alone turns the state into kOnlineOnly.
    Seams::SetFileFlags(cloud, Seams::kDatalessFlag);
    EXPECT_EQ(Read(cloud).state, Pvx::WorkbookInfo::kOnlineOnly);

    // "Custom" stands left of "Field Name", so it does not count as a project column.
    Pvx::WorkbookInfo info = Read(WriteGrid({{"Custom", "Field Name"}, {"x", "Project Name"}}));
    EXPECT_EQ(info.state, Pvx::WorkbookInfo::kUnreadable);
    EXPECT_EQ(info.error.ToUtf8(), "The workbook has no project columns to the right of the \"Field Name\" column.");

    const std::string junk = dir_ / "junk.xlsx";
    kxvtest::WriteFile(junk, "not a zip");
    info = Read(junk);
    EXPECT_EQ(info.state, Pvx::WorkbookInfo::kUnreadable);
    EXPECT_FALSE(info.error.IsEmpty());
}

TEST_F(WorkbookStateTest, SnapshotHoldsEveryColumnWithItsNumber)
{
    const Grid grid = {{"Field Name", "Villa", "Barn", "Shed"},
                       {"Project Name", "Villa", "Barn", ""},
                       {"PROJECT NUMBER", " P-1 ", "", "P-3"},
                       {"Notes", "a ", "", "c"}};
    Pvx::WorkbookSnapshot s = Pvx::ReadWorkbookSnapshot(WriteGrid(grid).c_str());
    // Fatal, because the lines below index into the projects.
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.numberField.ToUtf8(), "Project Number");
    ASSERT_EQ(s.projects.size(), 3u);
    EXPECT_EQ(s.projects[0].column, "Villa");
    // The number is trimmed for its own member, unlike the field values.
    EXPECT_EQ(s.projects[0].number, "P-1");
    EXPECT_EQ(s.projects[1].number, "");
    EXPECT_EQ(s.projects[2].number, "P-3");
    ASSERT_EQ(s.projects[0].fields.size(), 3u);
    EXPECT_EQ(s.projects[0].fields[2].name, "Notes");
    EXPECT_EQ(s.projects[0].fields[2].value, "a ");  // values stay untrimmed
    // Field names keep the sheet's spelling and order, while numberField carries the host's label.
    EXPECT_EQ(s.fieldNames, (std::vector<std::string>{"Project Name", "PROJECT NUMBER", "Notes"}));

    // The number row is the one the host's label names.
    Relabel("PROJECTNUMBER", "Projektnummer");
    s = Pvx::ReadWorkbookSnapshot(WriteGrid(grid).c_str());
    EXPECT_EQ(s.numberField.ToUtf8(), "Projektnummer");
    // The grid still has its "PROJECT NUMBER" row, but the label no longer names it, so the number
    // stays empty.
    EXPECT_EQ(s.projects[0].number, "");

    s = Pvx::ReadWorkbookSnapshot(WriteGrid({{"Field Name"}, {"Project Name"}}).c_str());
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.message.ToUtf8(), "The workbook has no project columns to the right of the \"Field Name\" column.");
    s = Pvx::ReadWorkbookSnapshot((dir_ / "missing.xlsx").c_str());
    EXPECT_FALSE(s.ok);
    EXPECT_FALSE(s.message.IsEmpty());
}
