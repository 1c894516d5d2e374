#pragma once
// Writes one project column of the workbook into the open project's Project
// Info in one undoable command, after asking before it creates fields or
// clears values, and writes the Session Report. Never deletes or renames a
// field or a group.
#include <functional>

#include "gs/Array.h"
#include "gs/UniString.h"
#include "pvx/ExcelReader.h"

namespace Pvx {

struct SyncResult {
    bool ok = false;        // the sync ran (even when single changes failed)
    GS::UniString message;  // why it stopped, when not ok
    int updated = 0;
    int unchanged = -1;  // -1 until a sync has run
    int created = 0;     // groups and fields
    int cleared = 0;
    int toCheck = 0;  // approximate, ambiguous, not created, not found, duplicates, warnings
    int errors = 0;
};

// How the sync asks and tells the user: `ask` shows a question with two
// answers and is true for the first, `tell` shows a notice with OK. The page
// passes alerts (pvx/ui/WarningAlerts.h); the engine shows no dialog itself.
struct SyncAlerts {
    std::function<bool(const GS::UniString& title, const GS::UniString& text, const GS::UniString& yes,
                       const GS::UniString& no)>
        ask;
    std::function<void(const GS::UniString& title, const GS::UniString& text)> tell;
};

// Reads column `columnIndex` (or, when it moved, the column of that name)
// and applies it. `checkLine`, when not empty, goes to the report first.
SyncResult RunSync(const GS::UniString& path, int columnIndex, const GS::UniString& columnName,
                   const GS::UniString& checkLine, const SyncAlerts& alerts);

SyncResult ApplyExcelToProjectInfo(const GS::Array<ProjectInfoField>& rows, const GS::Array<GS::UniString>& duplicates,
                                   const GS::Array<GS::UniString>& warnings, const GS::UniString& columnLabel,
                                   const SyncAlerts& alerts);

}  // namespace Pvx
