/*
 * Holds the open project's record, its Project Info groups and fields, extra autotexts and the
 * Teamwork reservation, and serves the API calls on them. Project and Project Info reads pass
 * MayRead first and changes pass MayChange, so thread, injected failure and project state are
 * settled before arguments are judged. Each successful change hands OnRollback a function that
 * reverses it. Those functions find groups and fields again by id, because positions and addresses
 * may have changed by then. The HostApp controls write the same state directly, without these
 * checks and without undo.
 */
#include "api/ProjectInfo.h"

#include <algorithm>

#include "api/Undo.h"
#include "api/UndoScope.h"
#include "app/Host.h"
#include "app/Restart.h"

namespace {

// An autotext row that does not come from a Project Info field; its strings are passed on as they
// are, however many there are.
struct AutoTextExtra {
    API_AutotextType type;
    std::vector<std::string> strings;
};

struct ProjectState {
    HostApp::ProjectRecord record{true, false, false, "/Users/me/Projects/Sample House.pln", ""};
    std::vector<HostApp::PIGroup> groups = HostApp::StandardProjectInfo();
    std::vector<AutoTextExtra> extraAutoTexts;
    HostApp::Reservation reservation;
    // Numbers are not handed back when a creation is rolled back, so an id is not issued twice
    // until a restart resets the counter.
    UInt32 nextGuid = 1;
};

// The open project's record and Project Info; scenarios set them through the
// HostApp controls below, the add-on changes them through the API calls.
ProjectState& State()
{
    // A local static is built on first use, so AtRestart or another file's initializer can reach
    // it without depending on initialization order.
    static ProjectState state;
    return state;
}
// Assigning a fresh ProjectState also rebuilds the standard groups and drops the extra autotexts
// and the reservation.
const bool gRestartable = HostApp::AtRestart([] { State() = {}; });

const API_Guid kProjectInfoSet = APIGuidFromString("7D3E1A52-4C8B-4F0E-9B61-2E5A9C0D7F14");

API_Guid NewGuid()
{
    // Host-made ids stand out from the fixed standard ones by their last bytes.
    API_Guid g;
    g.time_low = State().nextGuid++;
    g.time_mid = 0x5049;  // "PI"
    g.node[5] = 0x17;
    return g;
}

// Fills in missing ids only, so a scenario may fix the ids it wants to refer to and leave the rest
// null.
void GiveGuids(std::vector<HostApp::PIGroup>& groups)
{
    for (HostApp::PIGroup& group : groups) {
        if (IsNullGuid(group.guid))
            group.guid = NewGuid();
        for (HostApp::PIField& field : group.fields)
            if (IsNullGuid(field.guid))
                field.guid = NewGuid();
    }
}

// The pointer refers into the groups vector; adding, erasing or reordering groups makes it stale.
HostApp::PIGroup* FindGroup(const API_Guid& id)
{
    for (HostApp::PIGroup& group : State().groups)
        if (group.guid == id)
            return &group;
    return nullptr;
}

// Carries the group and the position as well as the field, because erasing a field or putting it
// back needs both. The group pointer must be set before field() is called, and the index holds
// only until that group's fields change.
struct FieldPlace {
    HostApp::PIGroup* group = nullptr;
    size_t index = 0;
    HostApp::PIField* field() const { return &group->fields[index]; }
};

// Searches across the groups, so a field is still found by its id after it has moved to another
// one.
std::optional<FieldPlace> FindField(const API_Guid& id)
{
    for (HostApp::PIGroup& group : State().groups)
        for (size_t i = 0; i < group.fields.size(); ++i)
            if (group.fields[i].guid == id)
                return FieldPlace{&group, i};
    return std::nullopt;
}

// Decides whether a new name clashes with an existing one: "Notes" and "NOTES" count as the same.
bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    return GS::UniString(a).IsEqual(GS::UniString(b), GS::CaseInsensitive);
}

// What every change asks first: a command to undo it by, and the reservation.
GSErrCode MayChange(const char* call, const std::string& subject)
{
    HostApp::RequireMainThread(call);
    if (const GSErrCode err = HostApp::InjectedFailure(call, subject))
        return err;
    // Asked before the project is looked at, so a call outside an undoable command gets
    // APIERR_NEEDSUNDOSCOPE even when no project is open.
    if (!HostApp::InUndoableCommand())
        return APIERR_NEEDSUNDOSCOPE;
    const ProjectState& s = State();
    if (!s.record.open)
        return APIERR_NOPLAN;
    // Only a teamwork project needs the reservation. There the lockable set must exist and its
    // status must be Editable; any other status refuses the change.
    if (s.record.teamwork && (!s.reservation.setFound || s.reservation.status != APILockableStatus_Editable))
        return APIERR_NOACCESSRIGHT;
    return NoError;
}

// Reading needs neither an undoable command nor a reservation, so another member's hold on Project
// Info does not block it.
GSErrCode MayRead(const char* call, const std::string& subject = std::string())
{
    HostApp::RequireMainThread(call);
    if (const GSErrCode err = HostApp::InjectedFailure(call, subject))
        return err;
    return State().record.open ? NoError : APIERR_NOPLAN;
}

std::string GuidText(const API_Guid& id) { return APIGuidToString(id).ToUtf8(); }

// An empty key keeps the field out of the fixed autotexts, and calculated makes
// ACAPI_ProjectInfo_SetFieldValue refuse it. The id is not set here; StandardProjectInfo numbers
// the fields at the end.
HostApp::PIField Std(const char* name, const char* key = "", bool calculated = false)
{
    HostApp::PIField f;
    f.name = name;
    f.autotextKey = key;
    f.calculated = calculated;
    return f;
}

// For "Client" and "CLIENT" this adds the calculated "Client Full Name" with key CLIENTFULLNAME,
// then six writable parts such as "Client Given Name" that have no key.
void AddPerson(std::vector<HostApp::PIField>& fields, const std::string& who, const std::string& keyPrefix)
{
    fields.push_back(Std((who + " Full Name").c_str(), (keyPrefix + "FULLNAME").c_str(), true));
    for (const char* part : {"Prefix Title", "Given Name", "Middle Name", "Family Name", "Suffix Title", "Name Order"})
        fields.push_back(Std((who + " " + part).c_str()));
}

// Same pattern as AddPerson: one calculated full address that carries a key, then eight writable
// parts without one.
void AddPlace(std::vector<HostApp::PIField>& fields, const std::string& where, const std::string& keyPrefix)
{
    fields.push_back(Std((where + " Full Address").c_str(), (keyPrefix + "FULLADDRESS").c_str(), true));
    for (const char* part : {"Address1", "Address2", "Address3", "Postal Box", "City", "State", "Postcode", "Country"})
        fields.push_back(Std((where + " " + part).c_str()));
}

}  // namespace

// ---- the project record ------------------------------------------------------------------

GSErrCode ACAPI_ProjectOperation_Project(API_ProjectInfo* projectInfo)
{
    if (const GSErrCode err = MayRead("ACAPI_ProjectOperation_Project"))
        return err;
    if (projectInfo == nullptr)
        return APIERR_BADPARS;
    const HostApp::ProjectRecord& r = State().record;
    *projectInfo = API_ProjectInfo();
    projectInfo->untitled = r.untitled;
    projectInfo->teamwork = r.teamwork;
    // An untitled project, or one without a file, reports no location. The objects made with new
    // here are not kept by this function; they go out with the caller's record.
    if (!r.untitled && !r.file.empty()) {
        projectInfo->location = new IO::Location(GS::UniString(r.file));
        if (r.teamwork)
            projectInfo->location_team = new IO::Location(GS::UniString(r.file));
    }
    if (!r.pathText.empty())
        projectInfo->projectPath = new GS::UniString(r.pathText);
    // For "/Work/House.pln" the name is "House.pln". Without a slash, find_last_of gives npos, and
    // npos + 1 wraps to 0, so the whole text is taken.
    const size_t slash = r.file.find_last_of('/');
    projectInfo->projectName = new GS::UniString(r.untitled ? std::string("Untitled") : r.file.substr(slash + 1));
    return NoError;
}

// ---- autotexts ---------------------------------------------------------------------------------

GSErrCode ACAPI_AutoText_GetAutoTexts(GS::Array<GS::Array<GS::UniString>>* autoTexts, API_AutotextType type)
{
    if (const GSErrCode err = MayRead("ACAPI_AutoText_GetAutoTexts", std::to_string(type)))
        return err;
    if (autoTexts == nullptr || (type != APIAutoText_Fixed && type != APIAutoText_Custom))
        return APIERR_BADPARS;
    // Emptied only after the checks, so a refused call leaves the caller's array as it was.
    autoTexts->Clear();
    for (const HostApp::PIGroup& group : State().groups)
        for (const HostApp::PIField& field : group.fields) {
            // A row is name, key, value. Fixed rows use the field's autotext key.
            if (type == APIAutoText_Fixed && !field.autotextKey.empty())
                autoTexts->Push(
                    {GS::UniString(field.name), GS::UniString(field.autotextKey), GS::UniString(field.value)});
            // Custom fields are keyed by their id in angle brackets, so the key survives a move to
            // another group.
            if (type == APIAutoText_Custom && field.custom)
                autoTexts->Push({GS::UniString(field.name), GS::UniString("<" + GuidText(field.guid) + ">"),
                                 GS::UniString(field.value)});
        }
    for (const AutoTextExtra& extra : State().extraAutoTexts)
        if (extra.type == type) {
            GS::Array<GS::UniString> entry;
            for (const std::string& s : extra.strings)
                entry.Push(GS::UniString(s));
            autoTexts->Push(entry);
        }
    return NoError;
}

// ---- Project Info reads ---------------------------------------------------------------------------

GSErrCode ACAPI_ProjectInfo_GetGroups(GS::Array<API_Guid>* groupIds)
{
    if (const GSErrCode err = MayRead("ACAPI_ProjectInfo_GetGroups"))
        return err;
    if (groupIds == nullptr)
        return APIERR_BADPARS;
    groupIds->Clear();
    // The order of the vector is the order of the groups, which ACAPI_ProjectInfo_MoveGroup
    // changes.
    for (const HostApp::PIGroup& group : State().groups)
        groupIds->Push(group.guid);
    return NoError;
}

GSErrCode ACAPI_ProjectInfo_GetGroupName(const API_Guid& groupId, GS::UniString* name)
{
    if (const GSErrCode err = MayRead("ACAPI_ProjectInfo_GetGroupName", GuidText(groupId)))
        return err;
    const HostApp::PIGroup* group = FindGroup(groupId);
    // When both arguments are bad, the unknown id is reported rather than the null output.
    if (group == nullptr || name == nullptr)
        return group == nullptr ? APIERR_BADID : APIERR_BADPARS;
    *name = GS::UniString(group->name);
    return NoError;
}

GSErrCode ACAPI_ProjectInfo_GetFields(const API_Guid& groupId, GS::Array<API_Guid>* fieldIds)
{
    if (const GSErrCode err = MayRead("ACAPI_ProjectInfo_GetFields", GuidText(groupId)))
        return err;
    const HostApp::PIGroup* group = FindGroup(groupId);
    if (group == nullptr || fieldIds == nullptr)
        return group == nullptr ? APIERR_BADID : APIERR_BADPARS;
    fieldIds->Clear();
    for (const HostApp::PIField& field : group->fields)
        fieldIds->Push(field.guid);
    return NoError;
}

GSErrCode ACAPI_ProjectInfo_GetField(const API_Guid& fieldId, GS::UniString* name, GS::UniString* value)
{
    if (const GSErrCode err = MayRead("ACAPI_ProjectInfo_GetField", GuidText(fieldId)))
        return err;
    const std::optional<FieldPlace> place = FindField(fieldId);
    if (!place)
        return APIERR_BADID;
    // Either output may be null when the caller wants just the other one.
    if (name != nullptr)
        *name = GS::UniString(place->field()->name);
    if (value != nullptr)
        *value = GS::UniString(place->field()->value);
    return NoError;
}

// ---- Project Info changes ----------------------------------------------------------------------------

GSErrCode ACAPI_ProjectInfo_CreateGroup(const GS::UniString& name, API_Guid* groupId)
{
    // Converted before the checks because the name is also the subject by which an injected
    // failure is matched.
    const std::string text = name.ToUtf8();
    if (const GSErrCode err = MayChange("ACAPI_ProjectInfo_CreateGroup", text))
        return err;
    if (groupId == nullptr)
        return APIERR_BADPARS;
    GS::UniString trimmed = name;
    // The trimmed copy serves to refuse blank names; the stored name keeps its spaces as given.
    trimmed.Trim();
    if (trimmed.IsEmpty())
        return APIERR_BADNAME;
    for (const HostApp::PIGroup& group : State().groups)
        if (SameIgnoringCase(group.name, text))
            return APIERR_BADNAME;
    HostApp::PIGroup group;
    group.guid = NewGuid();
    group.name = text;
    State().groups.push_back(group);
    *groupId = group.guid;
    // The rollback captures the id alone, since the position may differ by then and groupId is the
    // caller's memory.
    const API_Guid id = group.guid;
    HostApp::OnRollback([id] {
        auto& groups = State().groups;
        groups.erase(std::remove_if(groups.begin(), groups.end(), [&](const auto& g) { return g.guid == id; }),
                     groups.end());
    });
    HostApp::AddJournal("ACAPI_ProjectInfo_CreateGroup \"" + text + "\"");
    return NoError;
}

GSErrCode ACAPI_ProjectInfo_CreateField(const API_Guid& groupId, const GS::UniString& name, API_Guid* fieldId)
{
    const std::string text = name.ToUtf8();
    if (const GSErrCode err = MayChange("ACAPI_ProjectInfo_CreateField", text))
        return err;
    HostApp::PIGroup* group = FindGroup(groupId);
    if (group == nullptr)
        return APIERR_BADID;
    if (fieldId == nullptr)
        return APIERR_BADPARS;
    GS::UniString trimmed = name;
    trimmed.Trim();
    if (trimmed.IsEmpty())
        return APIERR_BADNAME;
    // Names are compared within the target group alone, so another group may hold a field of the
    // same name.
    for (const HostApp::PIField& field : group->fields)
        if (SameIgnoringCase(field.name, text))
            return APIERR_BADNAME;
    HostApp::PIField field;
    field.guid = NewGuid();
    field.name = text;
    // This flag is what lists the field among the custom autotexts.
    field.custom = true;
    // Growing the group's own field list does not move the group, so the group pointer is still
    // good for the journal line below.
    group->fields.push_back(field);
    *fieldId = field.guid;
    const API_Guid id = field.guid;
    // Looks the field up again because it may sit in another group by then; if it is gone, nothing
    // happens.
    HostApp::OnRollback([id] {
        if (const std::optional<FieldPlace> place = FindField(id))
            place->group->fields.erase(place->group->fields.begin() + static_cast<std::ptrdiff_t>(place->index));
    });
    HostApp::AddJournal("ACAPI_ProjectInfo_CreateField \"" + text + "\" in \"" + group->name + "\"");
    return NoError;
}

GSErrCode ACAPI_ProjectInfo_SetFieldValue(const API_Guid& fieldId, const GS::UniString& value)
{
    // Looked up before MayChange to name the field in a possible injected failure; an unknown id
    // goes in as its text. The APIERR_BADID answer still waits until the permission checks have
    // passed.
    const std::optional<FieldPlace> place = FindField(fieldId);
    const std::string subject = place ? place->field()->name : GuidText(fieldId);
    if (const GSErrCode err = MayChange("ACAPI_ProjectInfo_SetFieldValue", subject))
        return err;
    if (!place)
        return APIERR_BADID;
    HostApp::PIField& field = *place->field();
    if (field.calculated)
        return APIERR_REFUSEDPAR;
    // The old text is copied before it is overwritten, and the rollback carries that copy.
    const std::string old = field.value;
    field.value = value.ToUtf8();
    const API_Guid id = fieldId;
    HostApp::OnRollback([id, old] {
        if (const std::optional<FieldPlace> p = FindField(id))
            p->field()->value = old;
    });
    return NoError;
}

GSErrCode ACAPI_ProjectInfo_MoveGroup(const API_Guid& groupId, const API_Guid* beforeGroupId)
{
    const HostApp::PIGroup* found = FindGroup(groupId);
    if (const GSErrCode err = MayChange("ACAPI_ProjectInfo_MoveGroup", found ? found->name : GuidText(groupId)))
        return err;
    auto& groups = State().groups;
    auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.guid == groupId; });
    if (it == groups.end())
        return APIERR_BADID;
    // Validated before anything is taken out, so a bad id leaves the order untouched. A group
    // cannot go before itself, because it will be absent from the list when the target is
    // searched.
    if (beforeGroupId != nullptr &&
        (*beforeGroupId == groupId ||
         std::none_of(groups.begin(), groups.end(), [&](const auto& g) { return g.guid == *beforeGroupId; })))
        return APIERR_BADID;
    // Snapshot of the complete order by id, from which the rollback rebuilds it.
    std::vector<API_Guid> before;
    for (const HostApp::PIGroup& g : groups)
        before.push_back(g.guid);
    HostApp::PIGroup moving = std::move(*it);
    groups.erase(it);
    // Searched after the erase, which invalidates earlier iterators. A null beforeGroupId leaves
    // it at the end: A, B, C with A moved and no target becomes B, C, A.
    auto at = groups.end();
    if (beforeGroupId != nullptr)
        at = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.guid == *beforeGroupId; });
    groups.insert(at, std::move(moving));
    HostApp::OnRollback([before] {
        auto& gs = State().groups;
        // Sorts by position in the snapshot. A group that is not in it compares as past the end,
        // so it goes last, and the stable sort keeps such groups in their present order.
        std::stable_sort(gs.begin(), gs.end(), [&](const auto& a, const auto& b) {
            return std::find(before.begin(), before.end(), a.guid) < std::find(before.begin(), before.end(), b.guid);
        });
    });
    return NoError;
}

GSErrCode ACAPI_ProjectInfo_MoveField(const API_Guid& fieldId, const API_Guid& groupId, const API_Guid* beforeFieldId)
{
    const std::optional<FieldPlace> place = FindField(fieldId);
    if (const GSErrCode err =
            MayChange("ACAPI_ProjectInfo_MoveField", place ? place->field()->name : GuidText(fieldId)))
        return err;
    // The target may be the field's own group, in which case the call reorders within it.
    HostApp::PIGroup* target = FindGroup(groupId);
    if (!place || target == nullptr)
        return APIERR_BADID;
    if (place->field()->immovable)
        return APIERR_REFUSEDPAR;
    size_t at = target->fields.size();
    if (beforeFieldId != nullptr) {
        auto it = std::find_if(target->fields.begin(), target->fields.end(),
                               [&](const auto& f) { return f.guid == *beforeFieldId; });
        // The field to insert before has to be in the target group and must not be the moving
        // field itself.
        if (it == target->fields.end() || *beforeFieldId == fieldId)
            return APIERR_BADID;
        at = static_cast<size_t>(it - target->fields.begin());
    }
    // Group id and index are noted before the move, as they describe the place to return to.
    const API_Guid oldGroup = place->group->guid;
    const size_t oldIndex = place->index;
    HostApp::PIField moving = std::move(*place->field());
    place->group->fields.erase(place->group->fields.begin() + static_cast<std::ptrdiff_t>(oldIndex));
    // Taking the field out shifts its later neighbours down by one. Moving A before D in A, B, C,
    // D starts with at 3; after the erase D is at 2, so at becomes 2 and the result is B, C, A, D.
    // Without this step A would land after D.
    if (place->group == target && at > oldIndex)
        --at;
    target->fields.insert(target->fields.begin() + static_cast<std::ptrdiff_t>(at), std::move(moving));
    const API_Guid id = fieldId;
    HostApp::OnRollback([id, oldGroup, oldIndex] {
        const std::optional<FieldPlace> p = FindField(id);
        HostApp::PIGroup* back = FindGroup(oldGroup);
        if (!p || back == nullptr)
            return;
        HostApp::PIField f = std::move(*p->field());
        p->group->fields.erase(p->group->fields.begin() + static_cast<std::ptrdiff_t>(p->index));
        // The index is capped at the present size, so the field is appended if its old group has
        // become shorter.
        back->fields.insert(back->fields.begin() + static_cast<std::ptrdiff_t>(std::min(oldIndex, back->fields.size())),
                            std::move(f));
    });
    return NoError;
}

// ---- Teamwork ---------------------------------------------------------------------------------------

API_Guid ACAPI_Teamwork_FindLockableObjectSet(const GS::UniString& objectSetName)
{
    HostApp::RequireMainThread("ACAPI_Teamwork_FindLockableObjectSet");
    const std::string name = objectSetName.ToUtf8();
    // The call has no error code to return, so an injected failure shows as a null id, just like a
    // set that is not found.
    if (HostApp::InjectedFailure("ACAPI_Teamwork_FindLockableObjectSet", name) != NoError)
        return APINULLGuid;
    if (name != "ProjectInfo" || !State().reservation.setFound)
        return APINULLGuid;
    return kProjectInfoSet;
}

API_LockableStatus ACAPI_Teamwork_GetLockableStatus(const API_Guid& objectId, GS::Array<short>* conflicts)
{
    HostApp::RequireMainThread("ACAPI_Teamwork_GetLockableStatus");
    // Cleared before any early return, so a failed query does not leave old member ids behind.
    if (conflicts != nullptr)
        conflicts->Clear();
    if (HostApp::InjectedFailure("ACAPI_Teamwork_GetLockableStatus", GuidText(objectId)) != NoError)
        return static_cast<API_LockableStatus>(0);
    const HostApp::Reservation& r = State().reservation;
    // An id other than the Project Info set, or a missing set, gives status 0 like an injected
    // failure, with conflicts left empty.
    if (objectId != kProjectInfoSet || !r.setFound)
        return static_cast<API_LockableStatus>(0);
    // The holders are reported whatever the status is.
    if (conflicts != nullptr)
        for (short member : r.holders)
            conflicts->Push(member);
    return static_cast<API_LockableStatus>(r.status);
}

GSErrCode ACAPI_Teamwork_GetUsernameFromId(short userId, GS::UniString* username)
{
    HostApp::RequireMainThread("ACAPI_Teamwork_GetUsernameFromId");
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_Teamwork_GetUsernameFromId", std::to_string(userId)))
        return err;
    const auto& names = State().reservation.userNames;
    auto it = names.find(userId);
    // As with group names, an unknown id is reported before a null output.
    if (it == names.end() || username == nullptr)
        return it == names.end() ? APIERR_BADID : APIERR_BADPARS;
    *username = GS::UniString(it->second);
    return NoError;
}

// ---- scenario controls ---------------------------------------------------------------------------------

namespace HostApp {

void SetProjectInfo(const std::vector<PIGroup>& groups)
{
    State().groups = groups;
    // Ids go into the stored copy, so a caller that needs the generated ones has to read them back
    // through ProjectInfo().
    GiveGuids(State().groups);
}

std::vector<PIGroup> ProjectInfo() { return State().groups; }

std::vector<PIGroup> StandardProjectInfo()
{
    PIGroup project{APIGuidFromString("5063BA69-BE4B-4AA3-A3E9-AA6703BF0667"), "Project Details", {}};
    project.fields = {Std("Project Name", "PROJECTNAME"), Std("Project Number", "PROJECTNUMBER"),
                      Std("Project Status", "PROJECTSTATUS"), Std("Keywords", "KEYWORDS"), Std("Notes", "NOTES")};
    PIGroup site{APIGuidFromString("443E5C0B-F6C2-4140-883C-7B64D5212CB1"), "Site Details", {}};
    AddPlace(site.fields, "Site", "SITE");
    site.fields.push_back(Std("Site Description", "SITEDESCRIPTION"));
    PIGroup building{APIGuidFromString("CA065647-E4F1-41F6-B17A-BE1BE01CB37D"), "Building Details", {}};
    building.fields = {Std("Building Name", "BUILDINGNAME"), Std("Building Number", "BUILDINGNUMBER")};
    PIGroup contact{APIGuidFromString("8423F49E-8C17-4039-BF01-59B00506FD12"), "Contact Details", {}};
    AddPerson(contact.fields, "Contact", "CONTACT");
    AddPerson(contact.fields, "CAD Technician", "CADTECHNICIAN");
    AddPlace(contact.fields, "Contact", "CONTACT");
    contact.fields.push_back(Std("Contact Company", "CONTACTCOMPANY"));
    contact.fields.push_back(Std("Contact Phone", "CONTACTPHONE"));
    contact.fields.push_back(Std("Contact Email", "CONTACTEMAIL"));
    PIGroup client{APIGuidFromString("2677D262-95E5-41DE-AE41-707693E7F741"), "Client Details", {}};
    AddPerson(client.fields, "Client", "CLIENT");
    AddPlace(client.fields, "Client", "CLIENT");
    client.fields.push_back(Std("Client Company", "CLIENTCOMPANY"));
    // The groups are copied here, so the numbering below must run on this vector and not on the
    // locals above.
    std::vector<PIGroup> groups{project, site, building, contact, client};
    // The standard fields' ids are the host's own, the same in every project.
    UInt32 n = 0xF000;
    for (PIGroup& g : groups)
        for (PIField& f : g.fields) {
            // Counts on across groups: the five project fields get 0xF001 to 0xF005 and "Site Full
            // Address" gets 0xF006. Inserting or reordering a standard field therefore changes the
            // ids of the fields after it.
            f.guid.time_low = ++n;
            f.guid.time_mid = 0x5354;  // "ST"
        }
    return groups;
}

// Matches the exact name and writes each field that bears it, in whichever group. Calculated
// fields are written too, which the API call refuses. False means no field had the name.
bool SetProjectInfoValue(const std::string& name, const std::string& value)
{
    bool found = false;
    for (PIGroup& group : State().groups)
        for (PIField& field : group.fields)
            if (field.name == name) {
                field.value = value;
                found = true;
            }
    return found;
}

// Returns a copy of the first match in group order, so changing it does not touch the project.
std::optional<PIField> FindProjectInfoField(const std::string& name)
{
    for (const PIGroup& group : State().groups)
        for (const PIField& field : group.fields)
            if (field.name == name)
                return field;
    return std::nullopt;
}

// One bracketed line per group, then an indented line per field, such as Notes = "". Quotes and
// line breaks inside values are not escaped.
std::string ProjectInfoText()
{
    std::string text;
    for (const PIGroup& group : State().groups) {
        text += "[" + group.name + "]\n";
        for (const PIField& field : group.fields)
            text += "  " + field.name + " = \"" + field.value + "\"\n";
    }
    return text;
}

void SetProject(const ProjectRecord& project) { State().record = project; }
ProjectRecord Project() { return State().record; }

void AddAutoTextEntry(API_AutotextType type, const std::vector<std::string>& strings)
{
    // Added after any earlier entries; the autotext query lists these behind the rows made from
    // fields.
    State().extraAutoTexts.push_back({type, strings});
}

// Replaces status, holders and user names together. It restricts changes only while the project
// record says teamwork.
void SetProjectInfoReservation(const Reservation& reservation) { State().reservation = reservation; }

// Gives the id even when the reservation says the set is not found, unlike
// ACAPI_Teamwork_FindLockableObjectSet.
API_Guid ProjectInfoLockableSet() { return kProjectInfoSet; }

}  // namespace HostApp
