#pragma once
// The open project as the tool sees it: its number and name from the host's
// autotexts, the project file, Teamwork's reservation of Project Info, and
// the key the tool files its per-project memory under.
#include "gs/Array.h"
#include "gs/UniString.h"

namespace Pvx {

struct OpenProject {
    bool autotextsRead = false;  // the host listed its autotexts
    GS::UniString name;          // "PROJECTNAME", trimmed
    GS::UniString number;        // "PROJECTNUMBER", trimmed
    GS::UniString nameLabel;     // the autotexts' labels in the host's language
    GS::UniString numberLabel;
    // Values of reservation: Teamwork's reservation of Project Info.
    static constexpr int kNotShared = 0;  // not Teamwork, or no project information
    static constexpr int kReservedForMe = 1;
    static constexpr int kFree = 2;  // reserved by nobody
    static constexpr int kReservedByOther = 3;
    static constexpr int kServerUnavailable = 4;
    static constexpr int kUnknown = 5;  // anything else

    int reservation = kNotShared;
    GS::UniString reservedBy;  // kReservedByOther: the holder's user name
    // "number:" + number, else "file:" + the project file's path, else empty.
    GS::UniString key;
};

OpenProject ReadOpenProject();

// The project file's path from the host: the path text for an untitled
// project or one without a file, else the file's path. Empty when the host
// gives no project information; `teamwork` tells whether it is shared.
bool ReadProjectPath(GS::UniString& path, bool& teamwork);

// The Project Info lockable set's Teamwork status (1 free, 2 editable by this
// user, 3 locked by another member, 4 not available); 0 when the set or its
// status cannot be looked up. Holders go to `holders` when given.
int ProjectInfoLockStatus(GS::Array<short>* holders);

}  // namespace Pvx
