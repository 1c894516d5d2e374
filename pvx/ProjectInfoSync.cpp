/*
 * Turns the rows of one workbook column into Project Info changes in two phases: a plan worked out
 * against a snapshot, then one host command that carries it out. RunSync finds the column and
 * reads the rows; ApplyExcelToProjectInfo checks permission, takes the snapshot, plans, asks the
 * user and runs the command. Plan items hold indexes into the rows and the snapshot, so neither
 * may change before the command has ended. One SessionReport gathers entries from planning,
 * writing and the closing comparison, and the counts in the result come from it.
 */
#include "pvx/ProjectInfoSync.h"

#include <optional>
#include <vector>

#include "api/ACAPinc.h"
#include "pvx/FieldMatching.h"
#include "pvx/OpenProject.h"
#include "pvx/OrderMirror.h"
#include "pvx/ProjectInfoSnapshot.h"
#include "pvx/SessionReport.h"

namespace Pvx {

namespace {

// Limits the lines of the creation question, where new groups count as well as fields; the
// clearing question has no such limit.
constexpr int kShownCreations = 30;

// `field` indexes the snapshot's fields and `row` is the name as the workbook spells it. `value`
// is what gets written; it differs from `shownNew` for Name Order fields, which store a code but
// are reported by label.
struct UpdateItem {
    size_t field = 0;
    GS::UniString row;
    GS::UniString value;
    GS::UniString shownNew;
    GS::UniString shownOld;
};

// Holds no new value, since clearing writes an empty text; the old one is kept for the question
// and the report.
struct ClearItem {
    size_t field = 0;
    GS::UniString row;
    GS::UniString shownOld;
};

// `row` indexes the workbook rows. `group` indexes the snapshot's groups and means something only
// when `groupFound` is true; otherwise its 0 must not be read as the first group.
struct CreateItem {
    size_t row = 0;
    size_t group = 0;
    bool groupFound = false;
    GS::UniString groupName;  // only when the group has to be created
    API_Guid newField{};
};

// Filled by PlanChanges without touching the project. Creations the user declines are removed
// before the command runs, while declined clears stay in so that they can be reported as kept.
struct Plan {
    std::vector<UpdateItem> updates;
    std::vector<ClearItem> clears;
    std::vector<CreateItem> creates;
    GS::Array<GS::UniString> newGroups;
    std::vector<API_Guid> rowFields;  // per row: the claimed field, then the created one
    GS::Array<GS::UniString> nameOrderWarnings;
};

// Leaves `ok` false and `unchanged` at -1, which tells callers that no sync ran.
SyncResult Stopped(const GS::UniString& message)
{
    SyncResult result;
    result.message = message;
    return result;
}

// Why Project Info may not be changed now; nothing when it may.
std::optional<GS::UniString> PermissionProblem()
{
    // Fails closed: when the project kind cannot be read, the sync stops rather than assuming a
    // project without reservations.
    GS::UniString path;
    bool teamwork = false;
    if (!ReadProjectPath(path, teamwork))
        return GS::UniString("Could not read whether this is a Teamwork project.");
    if (!teamwork)
        return std::nullopt;
    // Only a Teamwork project gets this far, and only the editable status lets the sync go on; a
    // status not listed here counts as not reserved.
    switch (ProjectInfoLockStatus(nullptr)) {
    case APILockableStatus_Editable:
        return std::nullopt;
    case 0:
        return GS::UniString("Could not determine whether Project Info is reserved.");
    case APILockableStatus_Locked:
        return GS::UniString("Project Info is reserved by another team member.");
    case APILockableStatus_NotAvailable:
        return GS::UniString("The Teamwork server is not available.");
    default:
        return GS::UniString("Project Info is not reserved.");
    }
}

// Two spellings count as one group when they differ only in case or share a loose key, so rows
// that spell a category slightly differently do not create two groups.
bool NewGroupListed(const GS::Array<GS::UniString>& groups, const GS::UniString& category)
{
    const std::string key = LooseKey(category);
    for (const GS::UniString& g : groups)
        if (g.IsEqual(category, GS::CaseInsensitive) || LooseKey(g) == key)
            return true;
    return false;
}

// Sorts each row into an update, a clear, a creation or a report entry. The matcher remembers
// which fields were claimed, so the rows must go through it once and in order, and its claims are
// read again after the command.
Plan PlanChanges(const GS::Array<ProjectInfoField>& rows, const PISnapshot& snapshot, FieldMatcher& matcher,
                 SessionReport& report)
{
    Plan plan;
    // The null Guid marks a row without a field; it stays for rows that claim nothing and whose
    // creation is skipped or fails.
    plan.rowFields.assign(rows.GetSize(), APINULLGuid);
    std::vector<std::string> createdKeys;
    for (USize r = 0; r < rows.GetSize(); ++r) {
        const ProjectInfoField& row = rows[r];
        const FieldMatcher::Result match =
            matcher.Match(row.name, report.approximate, report.ambiguous, report.skipped);
        // Recorded before the outcome is looked at, so that a row with a claim but no further work
        // still has its field when the order is mirrored.
        if (match.claimed)
            plan.rowFields[r] = snapshot.fields[match.field].guid;
        if (match.outcome == FieldMatcher::Outcome::Done)
            continue;
        if (match.outcome == FieldMatcher::Outcome::Matched) {
            const PIField& field = snapshot.fields[match.field];
            // An empty cell never becomes an update: it is either unchanged or a clear, and clears
            // need the user's consent.
            if (row.value.IsEmpty()) {
                if (field.value.IsEmpty())
                    ++report.unchanged;
                else
                    plan.clears.push_back(
                        {match.field, row.name,
                         IsNameOrderField(field.name) ? NameOrderLabelFor(field.value) : field.value});
            } else if (IsNameOrderField(field.name)) {
                // The field stores a code, so the workbook's wording has to be translated first.
                // Wording without a code gives a warning and leaves the field as it is.
                const std::optional<GS::UniString> code = NameOrderCodeFor(row.value);
                if (!code) {
                    plan.nameOrderWarnings.Push(GS::UniString("Name Order value ") + Quoted(row.value) + " for " +
                                                Quoted(row.name) +
                                                " not recognised (use Given Name First or Family Name First) - "
                                                "not written");
                } else {
                    // Labels are compared instead of raw values, so a stored value that shows the
                    // same label as the new code is not written again.
                    const GS::UniString shownNew = NameOrderLabelFor(*code);
                    const GS::UniString shownOld = NameOrderLabelFor(field.value);
                    if (shownNew == shownOld)
                        ++report.unchanged;
                    else
                        plan.updates.push_back({match.field, row.name, *code, shownNew, shownOld});
                }
            } else if (field.value == row.value) {
                ++report.unchanged;
            } else {
                plan.updates.push_back({match.field, row.name, row.value, row.value, field.value});
            }
            continue;
        }
        // No field for the row.
        if (row.kind == ProjectInfoField::kCustom && !row.category.IsEmpty()) {
            // The key is made from the name alone, so a second row of the same name is refused
            // even when it states another category. The first row wins.
            const std::string key = LooseKey(row.name);
            if (std::find(createdKeys.begin(), createdKeys.end(), key) != createdKeys.end()) {
                report.ambiguous.Push(
                    GS::UniString("Several Excel rows would create the same field - only the first is created, not ") +
                    Quoted(row.name));
                continue;
            }
            createdKeys.push_back(key);
            CreateItem item;
            item.row = r;
            // Existing groups are tried first; only a category that matches none of them is added
            // to the new groups, and then just once however many rows use it.
            if (const std::optional<size_t> group = MatchGroup(snapshot, row.category)) {
                item.group = *group;
                item.groupFound = true;
            } else {
                // Keeps this row's own spelling, which may differ from the one listed in
                // `newGroups`; the created group is looked up by this name later.
                item.groupName = row.category;
                if (!NewGroupListed(plan.newGroups, row.category))
                    plan.newGroups.Push(row.category);
            }
            plan.creates.push_back(item);
        } else if (row.kind == ProjectInfoField::kCustom) {
            report.notCreated.Push(GS::UniString("Not created (no Category in the Excel): ") + Quoted(row.name));
        } else if (row.kind == ProjectInfoField::kStandard) {
            report.notFound.Push(GS::UniString("Not in Archicad (Standard rows are never created): ") +
                                 Quoted(row.name) + "  category=" + Quoted(row.category));
        } else {
            report.notFound.Push(GS::UniString("Not in Archicad: ") + Quoted(row.name) + "  custom=" + "Unknown" +
                                 "  (mark the row Custom and give it a Category to have it created)");
        }
    }
    return plan;
}

// Usable before the command runs, when a new group has no Guid yet and only its planned name is
// known.
GS::UniString GroupNameOf(const CreateItem& item, const PISnapshot& snapshot)
{
    return item.groupFound ? snapshot.groups[item.group].name : item.groupName;
}

// Groups come before fields and share the limit: 2 new groups and 33 fields make 35 lines, of
// which 30 are shown, followed by "... and 5 more". True means the user chose Create.
bool AskToCreate(const Plan& plan, const GS::Array<ProjectInfoField>& rows, const PISnapshot& snapshot,
                 const SyncAlerts& alerts)
{
    std::vector<GS::UniString> lines;
    for (const GS::UniString& group : plan.newGroups)
        lines.push_back(GS::UniString("  \xE2\x80\xA2 ") + "new group " + Quoted(group) + "\n");
    for (const CreateItem& item : plan.creates)
        lines.push_back(GS::UniString("  \xE2\x80\xA2 ") + Quoted(rows[item.row].name) + " in " +
                        Quoted(GroupNameOf(item, snapshot)) + "\n");
    GS::UniString text = "These rows are marked Custom in the Excel but don't exist in this project's Project Info. "
                         "They will be created:\n\n";
    for (size_t i = 0; i < lines.size() && i < kShownCreations; ++i)
        text += lines[i];
    if (lines.size() > kShownCreations)
        text += GS::UniString("  ... and ") + std::to_string(lines.size() - kShownCreations) +
                " more (all are listed in the Session Report)\n";
    return alerts.ask("Create missing fields?", text, "Create", "Skip");
}

// Names every field with its current value, without shortening the list, because this answer
// decides whether existing values are lost.
bool AskToClear(const Plan& plan, const SyncAlerts& alerts)
{
    GS::UniString text =
        "These Archicad fields will be CLEARED because the selected project's Excel cell is empty:\n\n";
    for (const ClearItem& item : plan.clears)
        text += GS::UniString("  \xE2\x80\xA2 ") + item.row + "  (current: \"" + item.shownOld + "\")\n";
    return alerts.ask("Clear empty fields?", text, "Clear", "Keep");
}

// The body of the one undoable command. Every failed call is listed and the
// rest goes on.
class SyncCommand {
public:
    // Keeps references only, so the rows, snapshot, plan and report must outlive the command
    // object. The plan is not const because creating fields fills in their Guids.
    SyncCommand(const GS::Array<ProjectInfoField>& rows, const PISnapshot& snapshot, Plan& plan, SessionReport& report)
        : rows_(rows),
          snapshot_(snapshot),
          plan_(plan),
          report_(report)
    {
    }

    // Creation has to come before mirroring, which needs the created groups and the Guids of the
    // new fields. Once a call has been refused for lack of access, the order is left alone.
    void Run(bool create, bool clear, bool mirror)
    {
        if (create)
            Create();
        Update();
        // Called even when the user chose Keep, since the declined clears are then entered in the
        // report.
        Clear(clear);
        if (mirror && !noAccess_)
            MirrorWorkbookOrder(rows_, plan_.rowFields, snapshot_, createdGroups_, report_.order, report_.errors,
                                orderChecks);
    }

    bool NoAccess() const { return noAccess_; }
    // Filled while the order is mirrored and added to the report's warnings after the command.
    GS::Array<GS::UniString> orderChecks;

private:
    // Reports a failure under `what`, which must read on after "FAILED to". A missing access right
    // is also remembered for the rest of the run; later successes do not reset it.
    bool Succeeded(GSErrCode code, const GS::UniString& what)
    {
        if (code == NoError)
            return true;
        if (code == APIERR_NOACCESSRIGHT)
            noAccess_ = true;
        report_.errors.Push(GS::UniString("FAILED to ") + what + ": " + ErrID_To_Name(code));
        return false;
    }

    void Create()
    {
        // Groups are created first because a field can only be created with its group's Guid. A
        // group that fails is left out of `createdGroups_`, which is how its fields find out
        // below.
        for (const GS::UniString& name : plan_.newGroups) {
            API_Guid id{};
            if (!Succeeded(ACAPI_ProjectInfo_CreateGroup(name, &id), GS::UniString("create group ") + Quoted(name)))
                continue;
            createdGroups_.push_back({name, id});
            report_.createdGroups.Push(GS::UniString("Created group: ") + Quoted(name));
        }
        // Taken by reference because the new field's Guid is stored in the item.
        for (CreateItem& item : plan_.creates) {
            const ProjectInfoField& row = rows_[item.row];
            API_Guid groupId{};
            GS::UniString groupName;
            if (item.groupFound) {
                groupId = snapshot_.groups[item.group].guid;
                groupName = snapshot_.groups[item.group].name;
            } else if (const CreatedGroup* created = FindCreatedGroup(createdGroups_, item.groupName)) {
                groupId = created->guid;
                groupName = created->name;
            } else {
                report_.notCreated.Push(GS::UniString("Not created (its group could not be created): ") +
                                        Quoted(row.name));
                continue;
            }
            if (!Succeeded(ACAPI_ProjectInfo_CreateField(groupId, row.name, &item.newField),
                           GS::UniString("create ") + Quoted(row.name))) {
                // Resets whatever the failed call may have left there, so that a null Guid
                // reliably means no field was created.
                item.newField = APINULLGuid;
                continue;
            }
            // Set only after success, so mirroring sees the new field under its row just like a
            // claimed one.
            plan_.rowFields[item.row] = item.newField;
            GS::UniString entry = GS::UniString("Created: ") + Quoted(row.name) + " in " + Quoted(groupName);
            // An empty value needs no call and is listed as "". When setting the value fails, the
            // field exists all the same: it counts as created, and the failure appears separately
            // among the errors.
            if (!row.value.IsEmpty() && !Succeeded(ACAPI_ProjectInfo_SetFieldValue(item.newField, row.value),
                                                   GS::UniString("set the value of the new field ") + Quoted(row.name)))
                entry += " (value not set, see Errors)";
            else
                entry += GS::UniString(" = ") + Quoted(row.value);
            report_.createdFields.Push(entry);
        }
    }

    void Update()
    {
        for (const UpdateItem& item : plan_.updates) {
            const GSErrCode err = ACAPI_ProjectInfo_SetFieldValue(snapshot_.fields[item.field].guid, item.value);
            // Tested before Succeeded, which would list it as an error. A refused parameter is
            // taken to mean a calculated field, so the row counts as skipped.
            if (err == APIERR_REFUSEDPAR)
                report_.skipped.Push(GS::UniString("Skipped (calculated by Archicad): ") + Quoted(item.row));
            else if (Succeeded(err, GS::UniString("update ") + Quoted(item.row)))
                report_.updated.Push(GS::UniString("Updated: ") + Quoted(item.row) + " = " + Quoted(item.shownNew) +
                                     "  (was " + Quoted(item.shownOld) + ")");
        }
    }

    // Without consent nothing is written and each planned clear becomes a "Kept" entry; with it,
    // refusals are handled as in Update.
    void Clear(bool clear)
    {
        for (const ClearItem& item : plan_.clears) {
            if (!clear) {
                report_.kept.Push(GS::UniString("Kept (empty in Excel, left unchanged): ") + Quoted(item.row) + " = " +
                                  Quoted(item.shownOld));
                continue;
            }
            const GSErrCode err = ACAPI_ProjectInfo_SetFieldValue(snapshot_.fields[item.field].guid, "");
            if (err == APIERR_REFUSEDPAR)
                report_.skipped.Push(GS::UniString("Skipped (calculated by Archicad): ") + Quoted(item.row));
            else if (Succeeded(err, GS::UniString("clear ") + Quoted(item.row)))
                report_.cleared.Push(GS::UniString("Deleted: ") + Quoted(item.row) + " = " + Quoted(item.shownOld));
        }
    }

    const GS::Array<ProjectInfoField>& rows_;
    const PISnapshot& snapshot_;
    Plan& plan_;
    SessionReport& report_;
    std::vector<CreatedGroup> createdGroups_;
    bool noAccess_ = false;
};

// Reports custom fields that no row claimed. `claimed` must run parallel to the snapshot's fields,
// and if the host's custom list cannot be read, the section is left out without an error.
void ListCustomFieldsNotInWorkbook(const PISnapshot& snapshot, const std::vector<bool>& claimed, SessionReport& report)
{
    GS::Array<GS::Array<GS::UniString>> custom;
    if (ACAPI_AutoText_GetAutoTexts(&custom, APIAutoText_Custom) != NoError)
        return;
    for (size_t f = 0; f < snapshot.fields.size(); ++f) {
        if (claimed[f])
            continue;
        const PIField& field = snapshot.fields[f];
        // The snapshot does not say which fields are custom, so a field counts as custom when its
        // name equals the first text of an entry. Leaving the loop at the first hit keeps a field
        // from being listed twice.
        for (const GS::Array<GS::UniString>& entry : custom)
            if (!entry.IsEmpty() && entry[0] == field.name) {
                report.customNotInExcel.Push(GS::UniString("Existing custom field not found in Excel: ") +
                                             Quoted(field.name) + " in " + Quoted(snapshot.groups[field.group].name));
                break;
            }
    }
}

// Converts the host's unsigned size to the int that SyncResult uses.
int Count(const GS::Array<GS::UniString>& list) { return static_cast<int>(list.GetSize()); }

void Append(GS::Array<GS::UniString>& to, const GS::Array<GS::UniString>& from)
{
    for (const GS::UniString& entry : from)
        to.Push(entry);
}

}  // namespace

// Stops with a message, before Project Info is touched, when the file cannot be opened, the column
// is not clear or there are no rows.
SyncResult RunSync(const GS::UniString& path, int columnIndex, const GS::UniString& columnName,
                   const GS::UniString& checkLine, const SyncAlerts& alerts)
{
    ACAPI_WriteReport("Opening Excel file: %s", false, path);
    ExcelReader reader;
    if (!reader.Open(path)) {
        ACAPI_WriteReport("%s", true, reader.lastError);
        return Stopped(reader.lastError);
    }
    const GS::Array<GS::UniString> columns = reader.ReadProjectNames();
    int column = -1;
    // The index counts only while the column there still has the expected name. If columns were
    // inserted since the choice was made, the index alone would pick another project's values.
    if (columnIndex >= 0 && static_cast<USize>(columnIndex) < columns.GetSize() && columns[columnIndex] == columnName) {
        column = columnIndex;
    } else {
        // The column moved: follow its name, but never guess between two.
        int namesakes = 0;
        // Runs through all columns instead of stopping at the first hit, because `column` may be
        // used only when exactly one name matches. If "A" moved from index 2 to 3 and is unique, 3
        // is taken; with two of them the sync stops.
        for (USize i = 0; i < columns.GetSize(); ++i)
            if (columns[i] == columnName) {
                column = static_cast<int>(i);
                ++namesakes;
            }
        if (namesakes != 1) {
            reader.Close();
            const GS::UniString message =
                namesakes == 0 ? GS::UniString("The workbook no longer has the column ") + Quoted(columnName) + "."
                               : GS::UniString("The workbook has more than one column ") + Quoted(columnName) + ".";
            ACAPI_WriteReport("%s Choose the column again in the palette.", true, message);
            return Stopped(message);
        }
    }
    const GS::Array<ProjectInfoField> rows = reader.ReadProjectInfoForColumn(column);
    // Copied out so that the rest of the sync does not depend on the reader, which is closed next.
    const GS::Array<GS::UniString> duplicates = reader.duplicates;
    const GS::Array<GS::UniString> warnings = reader.warnings;
    reader.Close();
    if (rows.IsEmpty()) {
        const GS::UniString message = "No data rows found for the selected project.";
        ACAPI_WriteReport("%s", true, message);
        return Stopped(message);
    }
    if (!checkLine.IsEmpty())
        ACAPI_WriteReport("%s", false, checkLine);
    return ApplyExcelToProjectInfo(rows, duplicates, warnings, columnName, alerts);
}

// Can be called without RunSync when the rows are already at hand; `columnLabel` serves only as
// the heading passed to the Session Report.
SyncResult ApplyExcelToProjectInfo(const GS::Array<ProjectInfoField>& rows, const GS::Array<GS::UniString>& duplicates,
                                   const GS::Array<GS::UniString>& warnings, const GS::UniString& columnLabel,
                                   const SyncAlerts& alerts)
{
    // Checked before the snapshot and the questions, so the user is not asked to confirm changes
    // that could not be made.
    if (const std::optional<GS::UniString> problem = PermissionProblem()) {
        ACAPI_WriteReport(
            "%s Reserve Project Info (for example in File > Info > Project Info), then run Sync again. Nothing was "
            "changed.",
            true, *problem);
        return Stopped(*problem);
    }
    const PISnapshot snapshot = ReadProjectInfo();
    if (snapshot.error != NoError) {
        ACAPI_WriteReport("Could not read Archicad's Project Info: %s", true, ErrID_To_Name(snapshot.error));
        return Stopped("Archicad's Project Info could not be read.");
    }
    // One row with a category or a stated kind is enough. Without any, the workbook says nothing
    // about structure and the order in Project Info is not mirrored.
    bool statesStructure = false;
    for (const ProjectInfoField& row : rows)
        statesStructure = statesStructure || !row.category.IsEmpty() || row.kind != ProjectInfoField::kNotStated;

    SessionReport report;
    FieldMatcher matcher(snapshot);
    // Planning also fills the report with unchanged, ambiguous and not found rows, so those
    // entries stand whatever the user answers.
    Plan plan = PlanChanges(rows, snapshot, matcher, report);
    report.groupNotes = StandardGroupNotes(rows, snapshot);

    bool create = false;
    if (!plan.creates.empty()) {
        // Both questions are put before the command starts, so no dialog is open while it runs.
        create = AskToCreate(plan, rows, snapshot, alerts);
        if (!create)
            for (const CreateItem& item : plan.creates)
                report.notCreated.Push(GS::UniString("Not created (Skip chosen): ") + Quoted(rows[item.row].name) +
                                       "  category=" + Quoted(rows[item.row].category));
    }
    if (!create)
        plan.creates.clear();
    // The new groups go together with the fields that needed them; otherwise Skip could still
    // leave a plan with groups to create.
    if (!create)
        plan.newGroups.Clear();
    // With nothing to clear, the question is not shown.
    const bool clear = !plan.clears.empty() && AskToClear(plan, alerts);

    SyncCommand command(rows, snapshot, plan, report);
    // The body returns NoError whatever single calls did, since their failures are already in the
    // report; `err` therefore concerns the command as a whole.
    const GSErrCode err = ACAPI_CallCommand("Sync Project Info from Excel", [&]() -> GSErrCode {
        command.Run(create, clear, statesStructure);
        return NoError;
    });
    if (err != NoError)
        report.errors.Push(GS::UniString("The Project Info command failed: ") + ErrID_To_Name(err));
    if (command.NoAccess())
        report.errors.Push(
            "No permission to modify Project Info (Teamwork): reserve Project Info, then run Sync again.");

    // Uses the snapshot from before the command, so fields created just now are not listed as
    // absent from the workbook.
    ListCustomFieldsNotInWorkbook(snapshot, matcher.Claimed(), report);
    report.duplicates = duplicates;
    // This assignment replaces the list, so it must come before the two appends.
    report.warnings = warnings;
    Append(report.warnings, plan.nameOrderWarnings);
    Append(report.warnings, command.orderChecks);
    WriteSessionReport(columnLabel, report);

    SyncResult result;
    // Stays true even when single changes failed; callers have to look at `errors` for those.
    result.ok = true;
    result.updated = Count(report.updated);
    result.unchanged = report.unchanged;
    result.created = Count(report.createdGroups) + Count(report.createdFields);
    result.cleared = Count(report.cleared);
    // Skipped and kept rows are left out of this sum, as are the group notes; they appear only in
    // the report.
    result.toCheck = Count(report.approximate) + Count(report.ambiguous) + Count(report.notCreated) +
                     Count(report.notFound) + Count(report.duplicates) + Count(report.warnings);
    result.errors = Count(report.errors);
    if (result.errors > 0)
        alerts.tell("Project Info sync finished with errors.",
                    "Some changes could not be applied. See \"Errors / API failures\" in the Session Report.");
    return result;
}

}  // namespace Pvx
