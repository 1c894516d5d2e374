/*
 * Works out the wanted order of groups and fields as lists of ids, moves whatever differs, then
 * compares a new snapshot with those lists. Rows are first resolved to group ids, then everything
 * is planned against a fresh snapshot, so indexes below refer to that snapshot and only ids are
 * carried between snapshots. Groups are moved before fields, and a single failed move is recorded
 * without ending the run.
 */
#include "pvx/OrderMirror.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "api/ACAPinc.h"
#include "pvx/FieldMatching.h"

namespace Pvx {

namespace {

struct OrderedRow {
    API_Guid field{};
    API_Guid group{};
    // False leaves the field in the group it is in now.
    bool groupKnown = false;
};

std::vector<API_Guid> GroupIds(const PISnapshot& snapshot)
{
    std::vector<API_Guid> ids;
    for (const PIGroup& g : snapshot.groups)
        ids.push_back(g.guid);
    return ids;
}

// A group's field ids, parts of full fields left out: those keep their places.
std::vector<API_Guid> MovableOrder(const PISnapshot& snapshot, const PIGroup& group)
{
    std::vector<API_Guid> ids;
    for (size_t f : group.fieldIndexes)
        if (!IsPartOfFullField(snapshot.fields[f].name))
            ids.push_back(snapshot.fields[f].guid);
    return ids;
}

GS::UniString Failure(const char* what, GSErrCode code) { return GS::UniString(what) + ErrID_To_Name(code); }

}  // namespace

const CreatedGroup* FindCreatedGroup(const std::vector<CreatedGroup>& created, const GS::UniString& category)
{
    // The result points into `created`, so it holds only until that vector changes.
    const std::string key = LooseKey(category);
    for (const CreatedGroup& g : created)
        if (g.name.IsEqual(category, GS::CaseInsensitive) || LooseKey(g.name) == key)
            return &g;
    return nullptr;
}

void MirrorWorkbookOrder(const GS::Array<ProjectInfoField>& rows, const std::vector<API_Guid>& rowFields,
                         const PISnapshot& before, const std::vector<CreatedGroup>& createdGroups,
                         GS::Array<GS::UniString>& order, GS::Array<GS::UniString>& errors,
                         GS::Array<GS::UniString>& checks)
{
    std::vector<OrderedRow> ordered;
    for (USize r = 0; r < rows.GetSize(); ++r) {
        // `rowFields` is indexed by row and must be at least as long as `rows`.
        if (IsNullGuid(rowFields[r]))
            continue;
        OrderedRow row;
        row.field = rowFields[r];
        const GS::UniString& category = rows[r].category;
        if (!category.IsEmpty()) {
            // A group that existed before the command wins over one created for the Category. The
            // index belongs to `before`, so the id is stored instead.
            if (const std::optional<size_t> g = MatchGroup(before, category)) {
                row.group = before.groups[*g].guid;
                row.groupKnown = true;
            } else if (const CreatedGroup* created = FindCreatedGroup(createdGroups, category)) {
                row.group = created->guid;
                row.groupKnown = true;
            }
        }
        ordered.push_back(row);
    }

    // Read again because `before` lacks the groups and fields the command has created since.
    const PISnapshot fresh = ReadProjectInfo();
    if (fresh.error != NoError) {
        errors.Push(Failure("Could not read Project Info to mirror the Excel order: ", fresh.error));
        return;
    }

    // Groups: the Categories' order first, then the others as they are.
    std::vector<API_Guid> desiredGroups;
    // insert(...).second is true only the first time an id is seen. Rows naming B, A, B in a
    // project with groups A, B, C therefore give B, A, C.
    std::unordered_set<API_Guid> listed;
    for (const OrderedRow& row : ordered)
        if (row.groupKnown && listed.insert(row.group).second)
            desiredGroups.push_back(row.group);
    for (const PIGroup& g : fresh.groups)
        if (listed.insert(g.guid).second)
            desiredGroups.push_back(g.guid);
    if (desiredGroups != GroupIds(fresh)) {
        // Every group is moved in turn with a null position. This rests on null meaning the last
        // place: moving B, A, C one after the other then leaves exactly B, A, C.
        for (const API_Guid& id : desiredGroups)
            if (const GSErrCode err = ACAPI_ProjectInfo_MoveGroup(id, nullptr); err != NoError)
                errors.Push(Failure("FAILED to move a group: ", err));
        order.Push("Groups put in the order of the Excel's Categories");
    }

    // Fields: each row's field into its Category's group, in row order.
    std::unordered_map<API_Guid, size_t> fieldAt;
    for (size_t i = 0; i < fresh.fields.size(); ++i)
        fieldAt.emplace(fresh.fields[i].guid, i);
    std::unordered_map<API_Guid, size_t> groupAt;
    for (size_t i = 0; i < fresh.groups.size(); ++i)
        groupAt.emplace(fresh.groups[i].guid, i);
    // One list per group, with the same indexes as fresh.groups; `targets` below is laid out the
    // same way.
    std::vector<std::vector<API_Guid>> wanted(fresh.groups.size());
    std::unordered_set<API_Guid> placed;
    for (const OrderedRow& row : ordered) {
        auto f = fieldAt.find(row.field);
        if (f == fieldAt.end())
            continue;
        const PIField& field = fresh.fields[f->second];
        // If two rows lead to the same field, the first row decides its place.
        if (IsPartOfFullField(field.name) || placed.count(field.guid) != 0)
            continue;
        // The present group is the fallback, both for a row without a known group and for a group
        // id absent from the fresh snapshot.
        size_t target = field.group;
        if (row.groupKnown)
            if (auto g = groupAt.find(row.group); g != groupAt.end())
                target = g->second;
        wanted[target].push_back(field.guid);
        placed.insert(field.guid);
    }

    std::vector<std::vector<API_Guid>> targets(fresh.groups.size());
    for (size_t g = 0; g < fresh.groups.size(); ++g) {
        const PIGroup& group = fresh.groups[g];
        const std::vector<API_Guid> current = MovableOrder(fresh, group);
        std::vector<API_Guid>& target = targets[g];
        target = wanted[g];
        // Fields no row placed keep their relative order behind the placed ones. With a, b, c in
        // the group and rows asking for c, a, the target is c, a, b. A field placed in another
        // group drops out here.
        for (const API_Guid& id : current)
            if (placed.count(id) == 0)
                target.push_back(id);
        // Compares the plan with the snapshot, so a group already in order causes no moves.
        if (target == current)
            continue;
        for (const API_Guid& id : target) {
            // at() finds every id, since both sources of `target` are drawn from fresh.fields.
            const PIField& field = fresh.fields[fieldAt.at(id)];
            const GSErrCode err = ACAPI_ProjectInfo_MoveField(id, group.guid, nullptr);
            // A refused move is not listed as an error; if it leaves the order different from the
            // plan, the check at the end reports it.
            if (err == APIERR_REFUSEDPAR)
                continue;
            if (err != NoError) {
                errors.Push(GS::UniString("FAILED to move ") + Quoted(field.name) + ": " + ErrID_To_Name(err));
                continue;
            }
            // field.group is still the index from before the moves, so it names the group the
            // field came from.
            if (field.group != g)
                order.Push(GS::UniString("Moved ") + Quoted(field.name) + " to " + Quoted(group.name) + " (was in " +
                           Quoted(fresh.groups[field.group].name) + ")");
        }
        order.Push(GS::UniString("Fields put in the Excel's row order in ") + Quoted(group.name));
    }

    // Check what came out.
    const PISnapshot after = ReadProjectInfo();
    if (after.error != NoError) {
        checks.Push(Failure("Could not re-read Project Info to check the order: ", after.error));
        return;
    }
    if (GroupIds(after) != desiredGroups)
        checks.Push("The group order could not be made to match the Excel");
    // Groups are paired by id because their positions may have changed. One that has vanished is
    // skipped here but already shows up in the group comparison above.
    for (size_t g = 0; g < fresh.groups.size(); ++g)
        for (const PIGroup& again : after.groups)
            if (again.guid == fresh.groups[g].guid && MovableOrder(after, again) != targets[g])
                checks.Push(GS::UniString("The field order in ") + Quoted(again.name) +
                            " could not be made to match the Excel");
}

}  // namespace Pvx
