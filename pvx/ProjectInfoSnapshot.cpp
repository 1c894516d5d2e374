/*
 * Copies the host's Project Info into two flat lists that refer to each other by index, so callers
 * can name a field or group by its position for as long as the snapshot stays unchanged.
 */
#include "pvx/ProjectInfoSnapshot.h"

#include "api/ACAPinc.h"

namespace Pvx {

PISnapshot ReadProjectInfo()
{
    PISnapshot snapshot;
    GS::Array<API_Guid> groupIds;
    if (const GSErrCode err = ACAPI_ProjectInfo_GetGroups(&groupIds); err != NoError) {
        snapshot.error = err;
        return snapshot;
    }
    snapshot.groups.reserve(groupIds.GetSize());
    for (const API_Guid& groupId : groupIds) {
        PIGroup group;
        group.guid = groupId;
        if (ACAPI_ProjectInfo_GetGroupName(groupId, &group.name) != NoError)
            group.name.Clear();
        GS::Array<API_Guid> fieldIds;
        if (ACAPI_ProjectInfo_GetFields(groupId, &fieldIds) == NoError) {
            for (const API_Guid& fieldId : fieldIds) {
                PIField field;
                field.guid = fieldId;
                // The group is appended only after its fields, so the current size is the index it
                // will get: with two groups stored, these fields carry 2.
                field.group = snapshot.groups.size();
                if (ACAPI_ProjectInfo_GetField(fieldId, &field.name, &field.value) != NoError)
                    continue;
                group.fieldIndexes.push_back(snapshot.fields.size());
                snapshot.fields.push_back(std::move(field));
            }
        }
        snapshot.groups.push_back(std::move(group));
    }
    return snapshot;
}

}  // namespace Pvx
