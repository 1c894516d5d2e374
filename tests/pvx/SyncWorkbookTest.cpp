// The sample workbook shipped with the add-on (written by openpyxl), and the
// same workbook saved again by LibreOffice, synced into a seeded project.
#include <cstdlib>
#include <filesystem>

#include "SyncFixture.h"
#include "dg/DGHost.h"
#include "pvx/ProjectInfoSync.h"
#include "pvx/WorkbookState.h"
#include "pvx/ui/WarningAlerts.h"
#include "support/TempDir.h"

using Strings = std::vector<std::string>;

namespace {

const std::string kSample = std::string(KXV_RESOURCES_DIR) + "/pavox/sample-workbook.xlsx";

class SyncWorkbook : public kxvtest::SyncTest {
protected:
    // Runs before each test. Project Number is the value the first test expects the workbook's
    // column to be matched by; the draft project name is there to be updated and Notes to be
    // cleared.
    void SetUp() override
    {
        std::vector<HostApp::PIGroup> groups = HostApp::StandardProjectInfo();
        for (HostApp::PIGroup& g : groups)
            for (HostApp::PIField& f : g.fields) {
                if (f.name == "Project Number")
                    f.value = "VS-2026-01";
                if (f.name == "Project Name")
                    f.value = "Villa Sol (draft)";
                if (f.name == "Notes")
                    f.value = "Check the roof pitch";
                if (f.name == "Site City")
                    f.value = "Lausanne";
            }
        // A group added after the standard ones, with null GUIDs. The first test expects it to end
        // up last once the groups are reordered.
        groups.push_back(
            {APINULLGuid, "Office", {{APINULLGuid, "Internal Reference", "K-117", "", false, false, true}}});
        HostApp::SetProjectInfo(groups);
    }

    // The report's entries under a header.
    static Strings Section(const Strings& report, const std::string& header)
    {
        Strings entries;
        // A header that is absent and a header without entries both give an empty list, so a test
        // can expect an empty section without knowing whether the header was written.
        auto it = std::find(report.begin(), report.end(), header);
        if (it == report.end())
            return entries;
        // Entries are the lines indented by three spaces, and the first line without that indent
        // ends the section. The indent is cut off: "   Created: x" becomes "Created: x".
        for (++it; it < report.end() && it->rfind("   ", 0) == 0; ++it)
            entries.push_back(it->substr(3));
        return entries;
    }
};

}  // namespace

TEST_F(SyncWorkbook, SampleFindsTheProjectAndSyncsItsColumn)
{
    const std::string before = HostApp::ProjectInfoText();
    const Pvx::WorkbookInfo info = Pvx::ReadWorkbook(kSample.c_str(), Pvx::ReadOpenProject());
    ASSERT_EQ(info.state, Pvx::WorkbookInfo::kRead);
    EXPECT_EQ(info.projects.GetSize(), 3u);
    EXPECT_EQ(info.fieldCount, 15);
    // Of the three projects in the workbook just one may match, at index 0. That is the index
    // handed to RunSync below.
    ASSERT_EQ(info.matchingColumns.GetSize(), 1u);
    EXPECT_EQ(info.matchingColumns[0], 0);
    EXPECT_EQ(info.matchRow.ToUtf8(), "Project Number");

    Answer({1, 1});  // Create, Clear
    const Pvx::SyncResult result = Pvx::RunSync(kSample.c_str(), 0, "Villa Sol", "", Pvx::WarningAlerts());
    ASSERT_TRUE(result.ok) << result.message.ToUtf8();
    const Strings report = Report();
    EXPECT_EQ(Section(report, "Updated fields:"),
              (Strings{"Updated: \"Project Name\" = \"Villa Sol\"  (was \"Villa Sol (draft)\")",
                       "Updated: \"Project Status\" = \"Design Development\"  (was \"\")",
                       "Updated: \"Site Address1\" = \"12 Chemin des Vignes\"  (was \"\")",
                       "Updated: \"Site  postcode\" = \"1003\"  (was \"\")",
                       "Updated: \"Client Given Name\" = \"Ana\"  (was \"\")",
                       "Updated: \"Client Family Name\" = \"Moreau\"  (was \"\")",
                       "Updated: \"Client Name Order\" = \"Family Name First\"  (was \"Given Name First\")"}));
    EXPECT_EQ(Section(report, "Created fields:"),
              (Strings{"Created: \"Permit Number\" in \"Permits\" = \"VD-88123\"",
                       "Created: \"Permit Date\" in \"Permits\" = \"14 March 2026\"",
                       "Created: \"Floor Area m2\" in \"Permits\" = \"412.5\"",
                       "Created: \"Architect of Record\" in \"Project Details\" = \"KESTRIX Atelier\""}));
    // The Excel name has two spaces and a small "p", so it meets the Archicad field only
    // approximately. The value is still written, and the report names both spellings.
    EXPECT_EQ(Section(report, "Approximate matches (name differs in case, diacritics or spaces \xE2\x80\x94 consider "
                              "correcting the Excel):"),
              Strings{"\"Site  postcode\" -> Archicad field \"Site Postcode\""});
    EXPECT_EQ(Section(report, "Order (mirrored from the Excel):"),
              (Strings{"Groups put in the order of the Excel's Categories",
                       "Fields put in the Excel's row order in \"Project Details\""}));
    // The summary is found by its distance from the end: five lines, starting fifteen from the
    // last. Lines added to or removed from the report's tail shift this window. The counts agree
    // with the sections above: seven updated and four created entries, with "Permits" as the one
    // new group.
    EXPECT_EQ(Strings(report.end() - 15, report.end() - 10),
              (Strings{"   updated:        7", "   unchanged:      2", "   created groups: 1", "   created fields: 4",
                       "   cleared:        1"}));
    EXPECT_EQ(result.toCheck, 1);

    std::vector<std::string> groups;
    for (const HostApp::PIGroup& g : HostApp::ProjectInfo())
        groups.push_back(g.name);
    // "Permits" is new and has to stand between existing groups, so this checks that the created
    // group was moved into place and not just appended.
    EXPECT_EQ(groups, (Strings{"Project Details", "Site Details", "Client Details", "Permits", "Building Details",
                               "Contact Details", "Office"}));
    // The stored value is a code, while the report above shows the readable "Family Name First".
    EXPECT_EQ(HostApp::FindProjectInfoField("Client Name Order")->value, "p-f-g-m-s");
    // Looked up by the project's own spelling: the approximate match filled the existing field and
    // did not rename it.
    EXPECT_EQ(HostApp::FindProjectInfoField("Site Postcode")->value, "1003");
    EXPECT_EQ(HostApp::FindProjectInfoField("Notes")->value, "");
    EXPECT_EQ(HostApp::FindProjectInfoField("Client Full Name")->value, "");

    // Synced again: nothing left to change, nothing to move.
    const std::string after = HostApp::ProjectInfoText();
    // Marks where the second run's lines begin. Section stops at the first matching header, so
    // with the whole report it would find the first run's Order entries again.
    const size_t from = HostApp::ReportLines().size();
    // No new answers are queued, as this run is expected to have nothing to create or clear.
    const Pvx::SyncResult again = Pvx::RunSync(kSample.c_str(), 0, "Villa Sol", "", Pvx::WarningAlerts());
    EXPECT_EQ(again.updated + again.created + again.cleared, 0);
    EXPECT_EQ(Section(Report(from), "Order (mirrored from the Excel):"), Strings{});
    EXPECT_EQ(HostApp::ProjectInfoText(), after);

    // One undo for each of the two syncs. The first is expected to succeed even though the second
    // sync changed nothing, and after both the project is back at its seeded text.
    ASSERT_TRUE(HostApp::Undo());
    ASSERT_TRUE(HostApp::Undo());
    EXPECT_EQ(HostApp::ProjectInfoText(), before);
}

TEST_F(SyncWorkbook, AReservedProjectInfoIsLeftAlone)
{
    HostApp::SetProject({true, false, true, "/Team/Villa Sol.pln", ""});
    // The reservation names its holder by the number 3, and the list of members maps that to
    // "Ben", the name ReadOpenProject has to report.
    HostApp::SetProjectInfoReservation({true, APILockableStatus_Locked, {3}, {{3, "Ben"}}});
    const std::string before = HostApp::ProjectInfoText();
    EXPECT_EQ(Pvx::ReadOpenProject().reservedBy.ToUtf8(), "Ben");
    // No answers are queued here: the sync has to fail before it asks anything.
    const Pvx::SyncResult result = Pvx::RunSync(kSample.c_str(), 0, "Villa Sol", "", Pvx::WarningAlerts());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message.ToUtf8(), "Project Info is reserved by another team member.");
    EXPECT_TRUE(DG::Host::Alerts().empty());  // no question before the reservation is known
    EXPECT_EQ(HostApp::ProjectInfoText(), before);
}
