#pragma once
// What the page knows of the chosen workbook: whether it can be read, its
// project columns, and which of them belong to the open project.
#include "gs/Array.h"
#include "gs/GSTypes.h"
#include "gs/UniString.h"
#include "pvx/OpenProject.h"

namespace Pvx {

// No project column chosen.
constexpr int kNoColumn = -1;

struct WorkbookInfo {
    // Values of state.
    static constexpr UInt8 kNoWorkbook = 0;  // none chosen
    static constexpr UInt8 kRead = 1;
    static constexpr UInt8 kMissing = 2;     // not there
    static constexpr UInt8 kOnlineOnly = 3;  // only in the cloud
    static constexpr UInt8 kUnreadable = 4;

    UInt8 state = kNoWorkbook;
    GS::UniString path;
    GS::UniString error;                // kUnreadable: why
    GS::Array<GS::UniString> projects;  // project column names, sheet order
    int fieldCount = 0;                 // field rows of the first project column
    GS::Array<int> matchingColumns;     // indexes into `projects`, column order
    GS::UniString matchRow;             // the label of the row that found them
    GS::UniString matchValue;           // the open project's value found there
    GS::UniString warning;              // the project could not be recognised
};

// Reads the workbook at `path` (a fresh reader, closed again) and finds the
// open project's columns by its number, else by its name.
WorkbookInfo ReadWorkbook(const GS::UniString& path, const OpenProject& project);

// False for an empty path; otherwise whether the host's file system reports
// an item there.
bool FileExists(const GS::UniString& path);
bool IsOnlineOnly(const GS::UniString& path);

}  // namespace Pvx
