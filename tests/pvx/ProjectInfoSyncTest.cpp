/*
 * Runs complete syncs of Excel rows against a simulated host and compares the report, the alerts,
 * the stored fields and the undo steps. A typical test seeds groups and fields, queues the button
 * answers, applies the rows and then reads the host's state. Answers are used up in the order the
 * questions come, so they must be queued before the sync starts. Reports from several syncs gather
 * in one host, which is why some tests remember the line count and read from there.
 */
#include "pvx/ProjectInfoSync.h"

#include "SyncFixture.h"
#include "dg/DGHost.h"
#include "pvx/ui/WarningAlerts.h"

using kxvtest::Layout;
using Strings = std::vector<std::string>;

namespace {

class ProjectInfoSync : public kxvtest::SyncTest {
protected:
    // Turns the standard containers into the host's arrays and starts the sync. The project name
    // is fixed to "Villa", which comes back in the report's title. The alerts passed in are the
    // ones that reach DG, so tests can read them from DG::Host and answer them by button number.
    Pvx::SyncResult Apply(const std::vector<Pvx::ProjectInfoField>& rows, Strings duplicates = {},
                          Strings warnings = {})
    {
        GS::Array<Pvx::ProjectInfoField> r;
        for (const auto& row : rows)
            r.Push(row);
        GS::Array<GS::UniString> d, w;
        for (const std::string& s : duplicates)
            d.Push(s.c_str());
        for (const std::string& s : warnings)
            w.Push(s.c_str());
        return Pvx::ApplyExcelToProjectInfo(r, d, w, "Villa", Pvx::WarningAlerts());
    }
};

const char* const kRule = "===============================================";
const char* const kLine = "-----------------------------------------------";

// Builds the closing block of the report from counts given in the order of the names below. There
// are fifteen names, so the list must not be longer. The names are padded so that the numbers line
// up, and the spaces are part of the comparison.
Strings Summary(std::vector<int> counts)
{
    const char* names[] = {"updated:        ", "unchanged:      ", "created groups: ", "created fields: ",
                           "cleared:        ", "kept empty:     ", "skipped (full): ", "approximate:    ",
                           "ambiguous:      ", "not created:    ", "not found:      ", "reordered:      ",
                           "duplicates:     ", "warnings:       ", "errors:         "};
    Strings lines{kLine, "Summary:"};
    for (size_t i = 0; i < counts.size(); ++i)
        lines.push_back(std::string("   ") + names[i] + std::to_string(counts[i]));
    return lines;
}

// Puts the sections of an expected report one after the other, so the fixed text and the built
// summary can be compared as one list.
Strings Join(std::initializer_list<Strings> parts)
{
    Strings all;
    for (const Strings& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

}  // namespace

TEST_F(ProjectInfoSync, WritesValuesAndReportsEveryRow)
{
    // Brackets open a group, and the lines after it are its fields, with or without a value. A
    // trailing "+" marks a custom field, and "*" one the sync must not write. The marks do not
    // appear when the project is listed again.
    const Layout seed = {"[Project Details]",
                         "Project Name = Old Villa",
                         "Project Number = P-1",
                         "Project Status = Draft",
                         "Notes = keep me",
                         "Keywords",
                         "[Client Details]",
                         "Client Full Name* = Ann Lee",
                         "Client Name Order",
                         "Client Given Name = Ann",
                         "[Contact Details]",
                         "Contact Name Order = p-f-g-m-s",
                         "[Extras]",
                         "Permit+ = A1",
                         "dup+",
                         "Dup+",
                         "Orphan+ = x"};
    Seed(seed);
    // Taken from the host and not from the seed, because the listing drops the marks and would not
    // equal it.
    const Layout before = ProjectInfoLines();
    Answer({1});  // Clear
    // Three rows write: the name, the status, whose trailing space counts as a difference, and the
    // client's name order. Three change nothing: the equal number, the equal permit and Keywords,
    // which is empty on both sides. Emptying Notes needs the user's consent. "DUP" fits two fields
    // and "Project name" repeats the first row's field, so neither is written.
    const Pvx::SyncResult result =
        Apply({Row("Project Name", "New Villa"), Row("Project Number", "P-1"), Row("PROJECT STATUS", "Draft "),
               Row("Notes", ""), Row("Keywords", ""), Row("Client Full Name", "X"),
               Row("Client Name Order", "family name first"), Row("Contact Name Order", "Surname first"),
               Row("DUP", "v"), Row("Project name", "again"), Row("Site Area", "120"), Row("Permit", "A1")},
              {"Notes"}, {"Row 14 has no Field Name"});

    // Sections without entries are left out of the report, while the summary lists its counts even
    // when they are zero. Both fields that "DUP" could mean are still listed as not found in
    // Excel, since an ambiguous row belongs to neither. The two warnings are the one passed in and
    // the one for the unknown name order.
    EXPECT_EQ(Report(), Join({{kRule,
                               "Project Info sync \xE2\x80\x94 Villa",
                               kRule,
                               "Updated fields:",
                               "   Updated: \"Project Name\" = \"New Villa\"  (was \"Old Villa\")",
                               "   Updated: \"PROJECT STATUS\" = \"Draft \"  (was \"Draft\")",
                               "   Updated: \"Client Name Order\" = \"Family Name First\"  (was \"Given Name First\")",
                               "Deleted / cleared fields:",
                               "   Deleted: \"Notes\" = \"keep me\"",
                               "Skipped (concatenated / Archicad-generated):",
                               "   Skipped (concatenated / Archicad-generated): \"Client Full Name\"",
                               "Approximate matches (name differs in case, diacritics or spaces \xE2\x80\x94 consider "
                               "correcting the Excel):",
                               "   \"PROJECT STATUS\" -> Archicad field \"Project Status\"",
                               "Ambiguous field names:",
                               "   Ambiguous (several Archicad fields match, none synced): \"DUP\"",
                               "   Several Excel rows match the Archicad field \"Project Name\" - only the first is "
                               "synced, not \"Project name\"",
                               "Not found in Archicad:",
                               "   Not in Archicad: \"Site Area\"  custom=Unknown  (mark the row Custom and give it "
                               "a Category to have it created)",
                               "Existing Archicad custom fields not in Excel (info only):",
                               "   Existing custom field not found in Excel: \"dup\" in \"Extras\"",
                               "   Existing custom field not found in Excel: \"Dup\" in \"Extras\"",
                               "   Existing custom field not found in Excel: \"Orphan\" in \"Extras\"",
                               "Duplicate Field Name values (only the first kept):",
                               "   Notes",
                               "Validation warnings:",
                               "   Row 14 has no Field Name",
                               "   Name Order value \"Surname first\" for \"Contact Name Order\" not recognised (use "
                               "Given Name First or Family Name First) - not written"},
                              Summary({3, 3, 0, 0, 1, 0, 1, 1, 2, 0, 1, 0, 1, 2, 0})}));

    // Skipped, ambiguous or unknown rows do not make a sync fail.
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.updated, 3);
    EXPECT_EQ(result.unchanged, 3);
    EXPECT_EQ(result.created, 0);
    EXPECT_EQ(result.cleared, 1);
    EXPECT_EQ(result.toCheck, 7);
    EXPECT_EQ(result.errors, 0);

    ASSERT_EQ(DG::Host::Alerts().size(), 1u);  // no alert after a sync without errors
    const DG::Host::AlertRecord& question = DG::Host::Alerts()[0];
    EXPECT_EQ(question.large.ToUtf8(), "Clear empty fields?");
    // The question shows the value that would be lost. Keywords is not in it, because there is
    // nothing to clear.
    EXPECT_EQ(question.small.ToUtf8(),
              "These Archicad fields will be CLEARED because the selected project's Excel cell is empty:\n\n"
              "  \xE2\x80\xA2 Notes  (current: \"keep me\")\n");
    EXPECT_EQ(question.buttons, (std::vector<GS::UniString>{"Clear", "Keep"}));

    // The name order is stored as a code, not as the label from Excel: "family name first" becomes
    // p-f-g-m-s. The contact's order keeps its old code, as its row held no known label.
    EXPECT_EQ(ProjectInfoLines(),
              (Layout{"[Project Details]", "Project Name = New Villa", "Project Number = P-1",
                      "Project Status = Draft ", "Notes", "Keywords", "[Client Details]", "Client Full Name = Ann Lee",
                      "Client Name Order = p-f-g-m-s", "Client Given Name = Ann", "[Contact Details]",
                      "Contact Name Order = p-f-g-m-s", "[Extras]", "Permit = A1", "dup", "Dup", "Orphan = x"}));
    // One step takes the whole sync back.
    EXPECT_EQ(HostApp::UndoSteps(), Strings{"Sync Project Info from Excel"});
    ASSERT_TRUE(HostApp::Undo());
    EXPECT_EQ(ProjectInfoLines(), before);
    EXPECT_EQ(HostApp::UndoSteps(), Strings{});
}

TEST_F(ProjectInfoSync, KeepLeavesEmptiedValuesAndNameOrderShowsLabels)
{
    // The stored code must be shown to the user as its label, both in the question and in the
    // report.
    Seed({"[Client Details]", "Client Name Order = p-f-g-m-s", "Client Company = Acme"});
    Answer({2});  // Keep
    const Pvx::SyncResult result = Apply({Row("Client Name Order", ""), Row("Client Company", "")});
    EXPECT_EQ(DG::Host::Alerts().at(0).small.ToUtf8(),
              "These Archicad fields will be CLEARED because the selected project's Excel cell is empty:\n\n"
              "  \xE2\x80\xA2 Client Name Order  (current: \"Family Name First\")\n"
              "  \xE2\x80\xA2 Client Company  (current: \"Acme\")\n");
    const Strings report = Report();
    // The first three lines are the title with its rules, so the first section starts at index 3:
    // one heading and two entries.
    EXPECT_EQ(Strings(report.begin() + 3, report.begin() + 6),
              (Strings{"Kept fields (empty in Excel):",
                       "   Kept (empty in Excel, left unchanged): \"Client Name Order\" = \"Family Name First\"",
                       "   Kept (empty in Excel, left unchanged): \"Client Company\" = \"Acme\""}));
    // The report ends with fifteen counts and this is the sixth, so it stands at size - 15 + 5 =
    // size - 10.
    EXPECT_EQ(report[report.size() - 10], "   kept empty:     2");
    EXPECT_EQ(result.cleared, 0);
    EXPECT_EQ(ProjectInfoLines(),
              (Layout{"[Client Details]", "Client Name Order = p-f-g-m-s", "Client Company = Acme"}));

    // An empty stored order reads as Given Name First: nothing to write.
    Seed({"[Client Details]", "Client Name Order"});
    // Case and outer spaces do not matter when a label is read. As nothing is cleared here, no
    // question comes up and no answer is queued.
    EXPECT_EQ(Apply({Row("Client Name Order", " Given name first ")}).unchanged, 1);
}

TEST_F(ProjectInfoSync, CreatesCustomRowsInTheirGroupsWhenAsked)
{
    Seed({"[Project Details]", "Project Name = A", "[Extras]", "Permit+"});
    Answer({1});  // Create
    // The last two arguments are the category and the row's kind: 1 for Standard, 2 for Custom.
    // "BUDGET " would create the same field as "Budget", so the first one wins. "finance" means
    // the group "Finance" that is created in the same sync. "Loose" has no category and so no
    // group to go to, and "Site Area" is a Standard row, which is never created.
    const Pvx::SyncResult result =
        Apply({Row("Project Name", "B", "Project Details", 1), Row("Budget", "100", "Finance", 2),
               Row("BUDGET ", "x", "Finance", 2), Row("Phase", "", "finance", 2), Row("Tag", "t", "Extras", 2),
               Row("Loose", "1", "", 2), Row("Site Area", "9", "Site Details", 1)});
    EXPECT_EQ(DG::Host::Alerts().at(0).large.ToUtf8(), "Create missing fields?");
    // The question spells the category as the Excel does, "finance", while the report names the
    // group that took the field, "Finance". Rows that cannot be created are not offered.
    EXPECT_EQ(DG::Host::Alerts().at(0).small.ToUtf8(),
              "These rows are marked Custom in the Excel but don't exist in this project's Project Info. They will be "
              "created:\n\n"
              "  \xE2\x80\xA2 new group \"Finance\"\n"
              "  \xE2\x80\xA2 \"Budget\" in \"Finance\"\n"
              "  \xE2\x80\xA2 \"Phase\" in \"finance\"\n"
              "  \xE2\x80\xA2 \"Tag\" in \"Extras\"\n");
    EXPECT_EQ(DG::Host::Alerts().at(0).buttons, (std::vector<GS::UniString>{"Create", "Skip"}));
    // "Phase" has an empty cell and is created without a value; that is not a clearing and asks no
    // second question. The two reordered entries are the groups and the fields of "Extras".
    EXPECT_EQ(Report(),
              Join({{kRule,
                     "Project Info sync \xE2\x80\x94 Villa",
                     kRule,
                     "Updated fields:",
                     "   Updated: \"Project Name\" = \"B\"  (was \"A\")",
                     "Created groups:",
                     "   Created group: \"Finance\"",
                     "Created fields:",
                     "   Created: \"Budget\" in \"Finance\" = \"100\"",
                     "   Created: \"Phase\" in \"Finance\" = \"\"",
                     "   Created: \"Tag\" in \"Extras\" = \"t\"",
                     "Standard groups renamed or deleted in Archicad:",
                     "   Category \"Site Details\": the standard group no longer exists in this project",
                     "Ambiguous field names:",
                     "   Several Excel rows would create the same field - only the first is created, not \"BUDGET \"",
                     "Not created:",
                     "   Not created (no Category in the Excel): \"Loose\"",
                     "Not found in Archicad:",
                     "   Not in Archicad (Standard rows are never created): \"Site Area\"  category=\"Site Details\"",
                     "Order (mirrored from the Excel):",
                     "   Groups put in the order of the Excel's Categories",
                     "   Fields put in the Excel's row order in \"Extras\"",
                     "Existing Archicad custom fields not in Excel (info only):",
                     "   Existing custom field not found in Excel: \"Permit\" in \"Extras\""},
                    Summary({1, 0, 1, 3, 0, 0, 0, 0, 1, 1, 1, 2, 0, 0, 0})}));
    // One group and three fields: the result adds up what the summary counts on two lines.
    EXPECT_EQ(result.created, 4);
    // The new group stands before "Extras" and "Tag" before "Permit", as in the rows. "Permit" has
    // no row and goes behind the fields that have one.
    EXPECT_EQ(ProjectInfoLines(), (Layout{"[Project Details]", "Project Name = B", "[Finance]", "Budget = 100", "Phase",
                                          "[Extras]", "Tag = t", "Permit"}));
    // New fields are the user's own from now on.
    EXPECT_TRUE(HostApp::FindProjectInfoField("Budget")->custom);
    // Creating, filling and reordering are taken back together, in a single step.
    ASSERT_TRUE(HostApp::Undo());
    EXPECT_EQ(ProjectInfoLines(), (Layout{"[Project Details]", "Project Name = A", "[Extras]", "Permit"}));
}

TEST_F(ProjectInfoSync, SkipCreatesNothingAndLongQuestionsAreCut)
{
    Seed({"[Extras]", "Permit+"});
    std::vector<Pvx::ProjectInfoField> rows;
    std::vector<std::string> names;
    // Thirty-one fields and their new group make 32 lines for the question, more than it shows.
    for (int i = 1; i <= 31; ++i)
        names.push_back("Field " + std::to_string(i));
    for (const std::string& n : names)
        rows.push_back(Row(n.c_str(), "v", "Costs", 2));
    Answer({2});  // Skip
    const Pvx::SyncResult result = Apply(rows);
    const std::string text = DG::Host::Alerts().at(0).small.ToUtf8();
    EXPECT_NE(text.find("  \xE2\x80\xA2 new group \"Costs\"\n  \xE2\x80\xA2 \"Field 1\" in \"Costs\"\n"),
              std::string::npos);
    // The question stops after 30 lines, the group and fields 1 to 29, and counts fields 30 and 31
    // as "2 more".
    EXPECT_NE(text.find("\"Field 29\" in \"Costs\"\n  ... and 2 more (all are listed in the Session Report)\n"),
              std::string::npos);
    EXPECT_EQ(text.find("Field 30"), std::string::npos);
    const Strings report = Report();
    EXPECT_EQ(report[3], "Not created:");
    // The report is not shortened. The heading stands at index 3, field 1 at 4 and field 31 at 4 +
    // 30 = 34.
    EXPECT_EQ(report[4], "   Not created (Skip chosen): \"Field 1\"  category=\"Costs\"");
    EXPECT_EQ(report[34], "   Not created (Skip chosen): \"Field 31\"  category=\"Costs\"");
    // Counts the 31 fields; the group that was not created adds nothing.
    EXPECT_EQ(result.toCheck, 31);
    EXPECT_EQ(result.created, 0);
    EXPECT_EQ(ProjectInfoLines(), (Layout{"[Extras]", "Permit"}));
}

TEST_F(ProjectInfoSync, FailedCallsAreListedAndTheRestGoesOn)
{
    Seed({"[Project Details]", "Project Name = A", "Project Status* = S", "Notes = n", "[Extras]", "Permit+ = p"});
    // A failure is tied to the names in its list, so the same call can fail in different ways for
    // different fields and succeed for the rest.
    HostApp::FailCall("ACAPI_ProjectInfo_SetFieldValue", APIERR_GENERAL, {"Project Name"});
    HostApp::FailCall("ACAPI_ProjectInfo_SetFieldValue", APIERR_NOACCESSRIGHT, {"Notes"});
    HostApp::FailCall("ACAPI_ProjectInfo_SetFieldValue", APIERR_GENERAL, {"New3"});
    HostApp::FailCall("ACAPI_ProjectInfo_CreateField", APIERR_BADNAME, {"New"});
    HostApp::FailCall("ACAPI_ProjectInfo_CreateGroup", APIERR_GENERAL, {"Extras2"});
    // Creation is asked about before clearing, so the first answer belongs to the new fields.
    Answer({1, 1});  // Create, Clear
    const Pvx::SyncResult result =
        Apply({Row("Project Name", "B"), Row("Project Status", "T"), Row("Notes", ""), Row("New", "1", "Extras", 2),
               Row("New2", "2", "Extras2", 2), Row("New3", "v", "Extras", 2), Row("Permit", "p", "Extras", 2)});
    const Strings report = Report();
    // Returns the entries under a heading, without their three leading spaces, up to the first
    // line that is not indented. The heading must be in the report, as the loop steps over it
    // before it looks at anything.
    auto section = [&](const std::string& header) {
        Strings entries;
        auto it = std::find(report.begin(), report.end(), header);
        for (++it; it < report.end() && it->rfind("   ", 0) == 0; ++it)
            entries.push_back(it->substr(3));
        return entries;
    };
    // Five calls fail, and the missing right adds a line of advice that counts as an error too,
    // which gives six. The order is that of the work: groups, new fields, updates, clearing.
    EXPECT_EQ(section("Errors / API failures:"),
              (Strings{"FAILED to create group \"Extras2\": APIERR_GENERAL", "FAILED to create \"New\": APIERR_BADNAME",
                       "FAILED to set the value of the new field \"New3\": APIERR_GENERAL",
                       "FAILED to update \"Project Name\": APIERR_GENERAL",
                       "FAILED to clear \"Notes\": APIERR_NOACCESSRIGHT",
                       "No permission to modify Project Info (Teamwork): reserve Project Info, then run Sync "
                       "again."}));
    // The field exists by the time its value is refused, so it stays and is listed as created,
    // with a pointer to the errors.
    EXPECT_EQ(section("Created fields:"), Strings{"Created: \"New3\" in \"Extras\" (value not set, see Errors)"});
    // "New2" itself met no error; it is listed here because its group could not be made.
    EXPECT_EQ(section("Not created:"), Strings{"Not created (its group could not be created): \"New2\""});
    EXPECT_EQ(section("Skipped (concatenated / Archicad-generated):"),
              Strings{"Skipped (calculated by Archicad): \"Project Status\""});
    // A refusal for lack of rights leaves the order alone.
    EXPECT_EQ(std::count(report.begin(), report.end(), "Order (mirrored from the Excel):"), 0);
    EXPECT_EQ(report.back(), "   errors:         6");
    // Single failures do not turn the whole sync into a failed one; they show in the error count
    // and in the closing alert.
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.errors, 6);
    EXPECT_EQ(AlertTitles(),
              (Strings{"Create missing fields?", "Clear empty fields?", "Project Info sync finished with errors."}));
    EXPECT_EQ(DG::Host::Alerts().back().small.ToUtf8(),
              "Some changes could not be applied. See \"Errors / API failures\" in the Session Report.");
    // The refused changes left the old values in place. "New3" is there without a value and still
    // behind "Permit", although its row comes first, because the order was not touched.
    EXPECT_EQ(ProjectInfoLines(), (Layout{"[Project Details]", "Project Name = A", "Project Status = S", "Notes = n",
                                          "[Extras]", "Permit = p", "New3"}));
}

TEST_F(ProjectInfoSync, ACommandTheHostDoesNotRunChangesNothing)
{
    Seed({"[Project Details]", "Project Name = A"});
    // The changes run inside a host command. If the host refuses it, none of them is made, one
    // error is reported and no undo step is left behind.
    HostApp::FailCall("ACAPI_CallCommand", APIERR_REFUSEDCMD);
    const Pvx::SyncResult result = Apply({Row("Project Name", "B")});
    EXPECT_EQ(result.errors, 1);
    const Strings report = Report();
    EXPECT_NE(std::find(report.begin(), report.end(), "   The Project Info command failed: APIERR_REFUSEDCMD"),
              report.end());
    EXPECT_EQ(ProjectInfoLines(), (Layout{"[Project Details]", "Project Name = A"}));
    EXPECT_TRUE(HostApp::UndoSteps().empty());
}

TEST_F(ProjectInfoSync, StopsBeforeAnyChangeWithoutTheReservation)
{
    // What the host says about the reservation, and the reason the user must then be given.
    struct Case {
        bool setFound;
        int status;
        const char* reason;
    } cases[] = {
        {false, APILockableStatus_Editable, "Could not determine whether Project Info is reserved."},
        {true, 0, "Could not determine whether Project Info is reserved."},
        {true, APILockableStatus_Free, "Project Info is not reserved."},
        {true, APILockableStatus_Locked, "Project Info is reserved by another team member."},
        {true, APILockableStatus_NotAvailable, "The Teamwork server is not available."},
        {true, 9, "Project Info is not reserved."},
    };
    Seed({"[Project Details]", "Project Name = A"});
    HostApp::SetProject({true, false, true, "/p/Team.pln", ""});
    for (const Case& c : cases) {
        HostApp::SetProjectInfoReservation({c.setFound, c.status, {}, {}});
        // The report grows from case to case, so the check below reads from this line on.
        const size_t before = HostApp::ReportLines().size();
        const Pvx::SyncResult result = Apply({Row("Project Name", "B")});
        EXPECT_FALSE(result.ok);
        // The count is -1 and not 0 when the sync stopped before comparing, so "nothing compared"
        // differs from "nothing unchanged".
        EXPECT_EQ(result.unchanged, -1);
        // The result carries the bare reason; the alert adds what to do and that nothing was
        // changed.
        EXPECT_EQ(result.message.ToUtf8(), c.reason);
        EXPECT_EQ(Report(before), Strings{std::string("[alert] ") + c.reason +
                                          " Reserve Project Info (for example in File > Info > Project Info), then "
                                          "run Sync again. Nothing was changed."});
    }
    // The same project with the reservation held: the sync now goes through, so the stops above
    // came from the reservation alone.
    HostApp::SetProjectInfoReservation({true, APILockableStatus_Editable, {}, {}});
    EXPECT_TRUE(Apply({Row("Project Name", "B")}).ok);
    EXPECT_EQ(ProjectInfoLines(), (Layout{"[Project Details]", "Project Name = B"}));
}

TEST_F(ProjectInfoSync, StopsWhenTheProjectCannotBeRead)
{
    // The sync must know whether this is a Teamwork project before anything else. If that cannot
    // be read, it stops rather than taking the project for a solo one.
    HostApp::FailCall("ACAPI_ProjectOperation_Project", APIERR_GENERAL);
    Pvx::SyncResult result = Apply({Row("Project Name", "B")});
    EXPECT_EQ(result.message.ToUtf8(), "Could not read whether this is a Teamwork project.");

    // This sync gets past the Teamwork check and stops at reading the groups.
    HostApp::FailCall("ACAPI_ProjectInfo_GetGroups", APIERR_BADDATABASE);
    const size_t before = HostApp::ReportLines().size();
    result = Apply({Row("Project Name", "B")});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message.ToUtf8(), "Archicad's Project Info could not be read.");
    // The error code goes to the report, while the message in the result stays without it. No undo
    // step may remain, since nothing was changed.
    EXPECT_EQ(Report(before), Strings{"[alert] Could not read Archicad's Project Info: APIERR_BADDATABASE"});
    EXPECT_TRUE(HostApp::UndoSteps().empty());
}

// The engine asks and tells only through the alerts it is given.
TEST_F(ProjectInfoSync, AsksAndTellsThroughTheGivenAlerts)
{
    Seed({"[Extras]", "Tag = a"});
    Strings asked;
    Pvx::SyncAlerts alerts;
    // True stands for the first button. This one refuses to create and agrees to clear, so the two
    // answers can be seen to act independently.
    alerts.ask = [&](const GS::UniString& title, const GS::UniString&, const GS::UniString& yes,
                     const GS::UniString& no) {
        asked.push_back(title.ToUtf8() + " " + yes.ToUtf8() + "/" + no.ToUtf8());
        return title == "Clear empty fields?";
    };
    alerts.tell = [&](const GS::UniString& title, const GS::UniString&) { asked.push_back(title.ToUtf8()); };
    GS::Array<Pvx::ProjectInfoField> rows;
    rows.Push(Row("Tag", "", "Extras", 2));
    rows.Push(Row("Budget", "100", "Finance", 2));
    // Called directly, because the fixture's Apply always passes the DG alerts.
    const Pvx::SyncResult result = Pvx::ApplyExcelToProjectInfo(rows, {}, {}, "Villa", alerts);
    // Two questions and nothing more: without errors there is no closing message, so the tell
    // function adds no entry.
    EXPECT_EQ(asked, (Strings{"Create missing fields? Create/Skip", "Clear empty fields? Clear/Keep"}));
    EXPECT_TRUE(DG::Host::Alerts().empty());
    EXPECT_EQ(result.created, 0);
    EXPECT_EQ(result.cleared, 1);
    // The agreed clearing emptied "Tag", and the refused creation left no "Finance" group behind.
    EXPECT_EQ(ProjectInfoLines(), (Layout{"[Extras]", "Tag"}));
}
