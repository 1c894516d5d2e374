/*
 * Turns a workbook path into a state, running the checks that need no open file first and opening
 * the workbook only when they pass. The reader stays open through the header, field count and
 * project lookups, and is closed before the result goes back. The open project is looked up by
 * number, and by name only if the number matched no column. The finder counts tried labels and
 * found rows so that a warning can follow.
 */
#include "pvx/WorkbookState.h"

#include "io/FileSystem.h"
#include "pvx/ExcelReader.h"
#include "pvx/OnlineOnly.h"
#include "pvx/U8.h"
#include "pvx/WorkbookSnapshot.h"

namespace Pvx {

namespace {

// Looks for the open project's value in the row of that label.
class ColumnFinder {
public:
    ColumnFinder(ExcelReader& reader, WorkbookInfo& info) : reader_(reader), info_(info) { }

    // Without a label or a value there is nothing to compare, and such a call does not count as
    // tried. Each column with a matching value is recorded, so one project may have several.
    void Lookup(const GS::UniString& label, const GS::UniString& value)
    {
        if (label.IsEmpty() || value.IsEmpty())
            return;
        ++tried_;
        const GS::Array<GS::UniString> values = reader_.ReadFieldForAllProjects(label);
        if (values.IsEmpty())
            return;
        ++found_;
        // Both sides are trimmed and case is ignored: " a-12" in the sheet matches "A-12".
        const GS::UniString wanted = Trimmed(value);
        bool matched = false;
        for (USize i = 0; i < values.GetSize(); ++i)
            if (Trimmed(values[i]).IsEqual(wanted, GS::CaseInsensitive)) {
                info_.matchingColumns.Push(static_cast<int>(i));
                matched = true;
            }
        if (matched) {
            info_.matchRow = label;
            info_.matchValue = value;
        }
    }

    bool TriedButFoundNoRow() const { return tried_ > 0 && found_ == 0; }

private:
    ExcelReader& reader_;
    WorkbookInfo& info_;
    int tried_ = 0;
    int found_ = 0;
};

void FindProjectColumns(ExcelReader& reader, const OpenProject& project, WorkbookInfo& info)
{
    if (!project.autotextsRead) {
        info.warning = "Archicad's Project Number and Project Name could not be read";
        return;
    }
    ColumnFinder finder(reader, info);
    finder.Lookup(project.numberLabel, project.number);
    if (info.matchingColumns.IsEmpty())
        finder.Lookup(project.nameLabel, project.name);
    // A row that exists but holds no matching value gives no warning; the tried rows must all be
    // absent.
    if (finder.TriedButFoundNoRow()) {
        const GS::UniString& label = project.number.IsEmpty() ? project.nameLabel : project.numberLabel;
        info.warning = GS::UniString("the Excel has no \"") + label + "\" row to recognise this project by";
    }
}

}  // namespace

bool FileExists(const GS::UniString& path)
{
    if (path.IsEmpty())
        return false;
    bool found = false;
    // The flag counts only when the call itself succeeded.
    return IO::fileSystem.Contains(IO::Location(path), &found) == NoError && found;
}

bool IsOnlineOnly(const GS::UniString& path) { return Batch::IsOnlineOnly(U8(path)); }

WorkbookInfo ReadWorkbook(const GS::UniString& path, const OpenProject& project)
{
    WorkbookInfo info;
    info.path = path;
    if (path.IsEmpty())
        return info;
    if (!FileExists(path)) {
        info.state = WorkbookInfo::kMissing;
        return info;
    }
    // Not opened: opening would download the cloud copy.
    if (IsOnlineOnly(path)) {
        info.state = WorkbookInfo::kOnlineOnly;
        return info;
    }
    ExcelReader reader;
    if (!reader.Open(path)) {
        info.state = WorkbookInfo::kUnreadable;
        info.error = reader.lastError;
        return info;
    }
    info.projects = reader.ReadProjectNames();
    if (info.projects.IsEmpty()) {
        reader.Close();
        info.state = WorkbookInfo::kUnreadable;
        info.error = kNoProjectColumns;
        return info;
    }
    info.fieldCount = static_cast<int>(reader.ReadProjectInfoForColumn(0).GetSize());
    FindProjectColumns(reader, project, info);
    reader.Close();
    info.state = WorkbookInfo::kRead;
    return info;
}

}  // namespace Pvx
