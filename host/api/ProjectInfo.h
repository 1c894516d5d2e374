#pragma once
// The open project's record, its Project Info (groups of named fields with
// values), the autotexts that show them, and Teamwork's reservation of the
// Project Info. Changes to Project Info run only inside an undoable command.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "api/APIdefs_Base.h"
#include "gs/Array.h"
#include "gs/UniString.h"
#include "io/Location.h"

// ---- the project record ------------------------------------------------------------
// The host allocates the pointed-to members; the caller deletes them.
struct API_ProjectInfo {
    bool untitled = false;
    bool teamwork = false;
    Int32 userId = 0;
    IO::Location* location = nullptr;       // the project file; null when untitled
    IO::Location* location_team = nullptr;  // Teamwork: the server project
    GS::UniString* projectPath = nullptr;   // the path as the host shows it
    GS::UniString* projectName = nullptr;
};

// APIERR_NOPLAN when no project is open.
GSErrCode ACAPI_ProjectOperation_Project(API_ProjectInfo* projectInfo);

// ---- autotexts ----------------------------------------------------------------------
enum API_AutotextType : Int32 {
    APIAutoText_Fixed = 1,   // the standard ones: label, key, value
    APIAutoText_Custom = 2,  // one per user-created Project Info field: name, key, value
};

GSErrCode ACAPI_AutoText_GetAutoTexts(GS::Array<GS::Array<GS::UniString>>* autoTexts, API_AutotextType type);

// ---- Project Info -------------------------------------------------------------------
// Groups and fields in display order.
GSErrCode ACAPI_ProjectInfo_GetGroups(GS::Array<API_Guid>* groupIds);
GSErrCode ACAPI_ProjectInfo_GetGroupName(const API_Guid& groupId, GS::UniString* name);
GSErrCode ACAPI_ProjectInfo_GetFields(const API_Guid& groupId, GS::Array<API_Guid>* fieldIds);
GSErrCode ACAPI_ProjectInfo_GetField(const API_Guid& fieldId, GS::UniString* name, GS::UniString* value);
// Changes: APIERR_NOACCESSRIGHT in a Teamwork project whose Project Info this
// user has not reserved; APIERR_NEEDSUNDOSCOPE outside an undoable command.
// A new group goes to the end of the groups, a new field to the end of its group.
GSErrCode ACAPI_ProjectInfo_CreateGroup(const GS::UniString& name, API_Guid* groupId);
GSErrCode ACAPI_ProjectInfo_CreateField(const API_Guid& groupId, const GS::UniString& name, API_Guid* fieldId);
// APIERR_REFUSEDPAR for a field the host calculates.
GSErrCode ACAPI_ProjectInfo_SetFieldValue(const API_Guid& fieldId, const GS::UniString& value);
// Without a reference: to the end of the groups, or of the group.
GSErrCode ACAPI_ProjectInfo_MoveGroup(const API_Guid& groupId, const API_Guid* beforeGroupId = nullptr);
// APIERR_REFUSEDPAR for a field that may not move.
GSErrCode ACAPI_ProjectInfo_MoveField(const API_Guid& fieldId, const API_Guid& groupId,
                                      const API_Guid* beforeFieldId = nullptr);

// ---- Teamwork -------------------------------------------------------------------------
enum API_LockableStatus : Int32 {
    APILockableStatus_Free = 1,
    APILockableStatus_Editable = 2,
    APILockableStatus_Locked = 3,
    APILockableStatus_NotAvailable = 4,
};

// The null GUID when there is no such set.
API_Guid ACAPI_Teamwork_FindLockableObjectSet(const GS::UniString& objectSetName);
// Members holding the object go to `conflicts` when given; 0 for an unknown object.
API_LockableStatus ACAPI_Teamwork_GetLockableStatus(const API_Guid& objectId, GS::Array<short>* conflicts = nullptr);
GSErrCode ACAPI_Teamwork_GetUsernameFromId(short userId, GS::UniString* username);

// ---- scenario controls and records of the stand-in ------------------------------------
namespace HostApp {

struct PIField {
    API_Guid guid{};   // zero: the host gives one
    std::string name;  // UTF-8
    std::string value;
    std::string autotextKey;  // the standard autotext that shows it ("PROJECTNAME"); may be empty
    bool calculated = false;  // composed by the host: writes are refused
    bool immovable = false;   // moves are refused
    bool custom = false;      // created by a user: listed in the custom autotexts
};

struct PIGroup {
    API_Guid guid{};  // zero: the host gives one
    std::string name;
    std::vector<PIField> fields;
};

// Replaces Project Info.
void SetProjectInfo(const std::vector<PIGroup>& groups);
// Project Info as it is now.
std::vector<PIGroup> ProjectInfo();
// The five standard groups with their fixed GUIDs and the host's standard
// fields (names in English, the full name and address fields calculated).
std::vector<PIGroup> StandardProjectInfo();
// Sets the value of every field of that name; false when there is none.
bool SetProjectInfoValue(const std::string& name, const std::string& value);
// The field of that name (first in display order).
std::optional<PIField> FindProjectInfoField(const std::string& name);
// Plain text of Project Info, one line per group and per field.
std::string ProjectInfoText();

struct ProjectRecord {
    bool open = true;
    bool untitled = false;
    bool teamwork = false;
    std::string file;      // the project file's path; empty when untitled
    std::string pathText;  // the path the host shows; empty: none
};
void SetProject(const ProjectRecord& project);
ProjectRecord Project();

// An extra autotext entry as the host lists it (any number of strings).
void AddAutoTextEntry(API_AutotextType type, const std::vector<std::string>& strings);

// Teamwork reservation of the Project Info set ("ProjectInfo").
struct Reservation {
    bool setFound = true;  // the lockable set can be looked up
    int status = APILockableStatus_Editable;
    std::vector<short> holders;  // member ids
    std::map<short, std::string> userNames;
};
void SetProjectInfoReservation(const Reservation& reservation);
// The GUID of the Project Info set (the one lock-change notices carry).
API_Guid ProjectInfoLockableSet();

}  // namespace HostApp
