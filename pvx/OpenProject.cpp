/*
 * Builds a picture of the open project from the host: autotexts give its number and name, the
 * project information gives its path and whether it is shared, and a shared project's lock status
 * gives the reservation. ReadOpenProject drives the other two functions. A step that fails leaves
 * its fields at their defaults, so a partly filled result is normal.
 */
#include "pvx/OpenProject.h"

#include <memory>

#include "api/ACAPinc.h"

namespace Pvx {

bool ReadProjectPath(GS::UniString& path, bool& teamwork)
{
    path.Clear();
    teamwork = false;
    API_ProjectInfo info;
    if (ACAPI_ProjectOperation_Project(&info) != NoError)
        return false;
    // The host hands over what it allocated.
    std::unique_ptr<IO::Location> location(info.location);
    std::unique_ptr<IO::Location> teamLocation(info.location_team);
    std::unique_ptr<GS::UniString> pathText(info.projectPath);
    std::unique_ptr<GS::UniString> name(info.projectName);
    teamwork = info.teamwork;
    if (info.untitled || location == nullptr) {
        // Without a path text the path stays empty and the result is still true, so callers test
        // the path itself.
        if (pathText != nullptr)
            path = *pathText;
    } else {
        location->ToPath(&path);
    }
    return true;
}

int ProjectInfoLockStatus(GS::Array<short>* holders)
{
    const API_Guid set = ACAPI_Teamwork_FindLockableObjectSet("ProjectInfo");
    // A set that cannot be found has no status, which is never "editable".
    if (IsNullGuid(set))
        return 0;
    return static_cast<int>(ACAPI_Teamwork_GetLockableStatus(set, holders));
}

OpenProject ReadOpenProject()
{
    OpenProject project;
    GS::Array<GS::Array<GS::UniString>> autoTexts;
    if (ACAPI_AutoText_GetAutoTexts(&autoTexts, APIAutoText_Fixed) == NoError) {
        project.autotextsRead = true;
        for (const GS::Array<GS::UniString>& entry : autoTexts) {
            // An entry is used as label, key, value; a shorter one has no entry[2] to read.
            if (entry.GetSize() < 3)
                continue;
            if (entry[1] == GS::UniString("PROJECTNUMBER")) {
                project.numberLabel = entry[0];
                project.number = entry[2];
            } else if (entry[1] == GS::UniString("PROJECTNAME")) {
                project.nameLabel = entry[0];
                project.name = entry[2];
            }
        }
        // Trimmed before the key is chosen, so a number made only of blanks counts as empty and
        // the file path is used instead.
        project.number.Trim();
        project.name.Trim();
    }

    GS::UniString path;
    bool teamwork = false;
    // The call also fills `path` for a project that is not shared, and the key below needs it.
    if (ReadProjectPath(path, teamwork) && teamwork) {
        GS::Array<short> holders;
        // The 0 of a failed lookup matches no case and ends as kUnknown.
        switch (ProjectInfoLockStatus(&holders)) {
        case APILockableStatus_Free:
            project.reservation = OpenProject::kFree;
            break;
        case APILockableStatus_Editable:
            project.reservation = OpenProject::kReservedForMe;
            break;
        case APILockableStatus_Locked:
            project.reservation = OpenProject::kReservedByOther;
            break;
        case APILockableStatus_NotAvailable:
            project.reservation = OpenProject::kServerUnavailable;
            break;
        default:
            project.reservation = OpenProject::kUnknown;
            break;
        }
        GS::UniString user;
        // Only the first holder is looked up; if that fails, reservedBy stays empty.
        if (project.reservation == OpenProject::kReservedByOther && !holders.IsEmpty() &&
            ACAPI_Teamwork_GetUsernameFromId(holders[0], &user) == NoError)
            project.reservedBy = user;
    }

    // The prefixes keep the two kinds of key apart: number 1204 gives "number:1204", which no file
    // path key can equal.
    if (!project.number.IsEmpty())
        project.key = GS::UniString("number:") + project.number;
    else if (!path.IsEmpty())
        project.key = GS::UniString("file:") + path;
    return project;
}

}  // namespace Pvx
