#pragma once
// Arranges Project Info like the workbook at the end of the sync command:
// groups in the order the Categories first appear, fields in row order in
// the group their row's Category names; then reads Project Info back and
// reports every order that did not come out as planned.
#include <vector>

#include "api/APIdefs_Base.h"
#include "gs/Array.h"
#include "gs/UniString.h"
#include "pvx/ExcelReader.h"
#include "pvx/ProjectInfoSnapshot.h"

namespace Pvx {

struct CreatedGroup {
    GS::UniString name;
    API_Guid guid{};
};

// The group this sync created for a Category: equal ignoring case or by loose key.
const CreatedGroup* FindCreatedGroup(const std::vector<CreatedGroup>& created, const GS::UniString& category);

// `rowFields` holds, per workbook row, the id of its matched or newly created
// field, or the null GUID. `before` is the snapshot taken before the command.
// Runs inside the command; failures are listed and the step goes on.
void MirrorWorkbookOrder(const GS::Array<ProjectInfoField>& rows, const std::vector<API_Guid>& rowFields,
                         const PISnapshot& before, const std::vector<CreatedGroup>& createdGroups,
                         GS::Array<GS::UniString>& order, GS::Array<GS::UniString>& errors,
                         GS::Array<GS::UniString>& checks);

}  // namespace Pvx
