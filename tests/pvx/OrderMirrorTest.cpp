/*
 * Checks how a sync carries the workbook's category and row order over into Project Info. The
 * cases seed a layout of bracketed group lines and field lines, run the sync through the fixture
 * and compare the report entries; those without injected failures also compare the resulting
 * layout. The entries come back in report order, so the expected lists hold moves first, then
 * warnings, then errors.
 */
#include "pvx/ProjectInfoSync.h"

#include "SyncFixture.h"
#include "pvx/ui/WarningAlerts.h"

using kxvtest::Layout;
using Strings = std::vector<std::string>;

namespace {

class OrderMirror : public kxvtest::SyncTest {
protected:
    // The sync's order and warning entries.
    Strings Sync(const std::vector<Pvx::ProjectInfoField>& rows)
    {
        GS::Array<Pvx::ProjectInfoField> r;
        for (const auto& row : rows)
            r.Push(row);
        // The report grows from sync to sync, so this count must be taken before the call to leave
        // out the lines of earlier ones.
        const size_t from = HostApp::ReportLines().size();
        Pvx::ApplyExcelToProjectInfo(r, {}, {}, "Villa", Pvx::WarningAlerts());
        Strings entries;
        bool in = false;
        for (const std::string& line : Report(from)) {
            // Headings have no indent, entries start with three blanks. Each heading sets the flag
            // anew, so entries under a heading not listed here are dropped.
            if (line.rfind("   ", 0) != 0)
                in = line == "Order (mirrored from the Excel):" || line == "Validation warnings:" ||
                     line == "Errors / API failures:";
            else if (in)
                entries.push_back(line.substr(3));
        }
        return entries;
    }

    static const Layout kSeed;
    static std::vector<Pvx::ProjectInfoField> Rows()
    {
        // First use gives Site, Project, Client, while the seed has Project, Site, Client. The
        // lower-case "site details" must match the existing group and takes Client Company out of
        // Client Details.
        return {Row("Site Area", "", "Site Details", 1), Row("Project Number", "", "Project Details", 1),
                Row("Client Company", "", "site details", 1), Row("Client Given Name", "", "Client Details", 1)};
    }
};

const Layout OrderMirror::kSeed = {"[Project Details]", "Project Name",      "Project Number",
                                   "[Site Details]",    "Site City",         "Site Area+",
                                   "[Client Details]",  "Client Given Name", "Client Company"};

}  // namespace

TEST_F(OrderMirror, GroupsAndFieldsFollowTheWorkbook)
{
    Seed(kSeed);
    // The field entries follow the seed's group order, Project before Site, although the groups
    // themselves end up the other way round.
    EXPECT_EQ(Sync(Rows()), (Strings{"Groups put in the order of the Excel's Categories",
                                     "Fields put in the Excel's row order in \"Project Details\"",
                                     "Moved \"Client Company\" to \"Site Details\" (was in \"Client Details\")",
                                     "Fields put in the Excel's row order in \"Site Details\"",
                                     "Fields put in the Excel's row order in \"Client Details\""}));
    // Parts of full fields keep their places, first in their groups.
    const Layout mirrored = {"[Site Details]", "Site City",         "Site Area",
                             "Client Company", "[Project Details]", "Project Number",
                             "Project Name",   "[Client Details]",  "Client Given Name"};
    // Project Number has a row and Project Name has none, so the listed field goes ahead of the
    // unlisted one.
    EXPECT_EQ(ProjectInfoLines(), mirrored);
    // Unchanged workbook, nothing to move.
    EXPECT_EQ(Sync(Rows()), Strings{});
    EXPECT_EQ(ProjectInfoLines(), mirrored);
    // One undo per sync, values and order together.
    ASSERT_TRUE(HostApp::Undo());
    ASSERT_TRUE(HostApp::Undo());
    EXPECT_EQ(ProjectInfoLines(),
              (Layout{"[Project Details]", "Project Name", "Project Number", "[Site Details]", "Site City", "Site Area",
                      "[Client Details]", "Client Given Name", "Client Company"}));
}

TEST_F(OrderMirror, ThreeCategoriesInFirstUseOrder)
{
    Seed({"[Project Details]", "Project Name", "[Site Details]", "Site Area", "[Client Details]", "Client Company"});
    // Site Details is named twice and counts from its first use. Client Details has no row and
    // stays behind the others. With one field in each group, no field entry can be due.
    const Strings entries =
        Sync({Row("Site Area", "", "Site Details", 1), Row("Project Name", "", "Project Details", 1),
              Row("Site Area", "", "Site Details", 1)});
    EXPECT_EQ(entries, Strings{"Groups put in the order of the Excel's Categories"});
    EXPECT_EQ(ProjectInfoLines(), (Layout{"[Site Details]", "Site Area", "[Project Details]", "Project Name",
                                          "[Client Details]", "Client Company"}));
}

TEST_F(OrderMirror, WithoutStructureNothingMoves)
{
    Seed(kSeed);
    EXPECT_EQ(Sync({Row("Site Area", ""), Row("Project Number", ""), Row("Client Company", "")}), Strings{});
    EXPECT_EQ(ProjectInfoLines(),
              (Layout{"[Project Details]", "Project Name", "Project Number", "[Site Details]", "Site City", "Site Area",
                      "[Client Details]", "Client Given Name", "Client Company"}));
}

TEST_F(OrderMirror, RefusedAndFailedMovesAreReportedByTheCheck)
{
    Layout seed = kSeed;
    seed[1] = "Project Name!";
    Seed(seed);
    // The last argument limits each failure to one field or group. The failed field move leaves no
    // "Moved" entry, but the ordering entries still appear, and the mismatch shows only in the
    // warnings that follow.
    HostApp::FailCall("ACAPI_ProjectInfo_MoveField", APIERR_GENERAL, {"Client Company"});
    HostApp::FailCall("ACAPI_ProjectInfo_MoveGroup", APIERR_BADID, {"Client Details"});
    EXPECT_EQ(Sync(Rows()),
              (Strings{"Groups put in the order of the Excel's Categories",
                       "Fields put in the Excel's row order in \"Project Details\"",
                       "Fields put in the Excel's row order in \"Site Details\"",
                       "Fields put in the Excel's row order in \"Client Details\"",
                       // warnings come before errors in the report
                       "The group order could not be made to match the Excel",
                       "The field order in \"Project Details\" could not be made to match the Excel",
                       "The field order in \"Site Details\" could not be made to match the Excel",
                       "The field order in \"Client Details\" could not be made to match the Excel",
                       "FAILED to move a group: APIERR_BADID", "FAILED to move \"Client Company\": APIERR_GENERAL"}));
}

TEST_F(OrderMirror, AFailedReadEndsOnlyTheStep)
{
    Seed(kSeed);
    // The snapshot before the command reads first; then the step's own reads.
    HostApp::FailCall("ACAPI_ProjectInfo_GetGroups", APIERR_GENERAL, {"", 1});
    EXPECT_EQ(Sync(Rows()), Strings{"Could not read Project Info to mirror the Excel order: APIERR_GENERAL"});
    // The number is how many reads pass before one fails. With 1 the second read fails, and no
    // move is reported. With 2 the step gets its layout, and the third read, the one for the
    // check, fails after the moves.
    HostApp::FailCall("ACAPI_ProjectInfo_GetGroups", APIERR_MEMFULL, {"", 2});
    const Strings entries = Sync(Rows());
    EXPECT_EQ(entries.back(), "Could not re-read Project Info to check the order: APIERR_MEMFULL");
}
