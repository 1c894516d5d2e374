/*
 * Copies the workbook column by column into UTF-8 records that no longer need the reader, which is
 * opened and closed within the one call. The label that marks a project's number is settled first,
 * because the rows of each column are compared with it. A failed open hands back the reader's
 * error, and a workbook without project columns gets its own message.
 */
#include "pvx/WorkbookSnapshot.h"

#include "pvx/ExcelReader.h"
#include "pvx/OpenProject.h"
#include "pvx/U8.h"

namespace Pvx {

const char* const kNoProjectColumns = "The workbook has no project columns to the right of the \"Field Name\" column.";

WorkbookSnapshot ReadWorkbookSnapshot(const GS::UniString& path)
{
    WorkbookSnapshot snapshot;
    const OpenProject project = ReadOpenProject();
    snapshot.numberField = project.numberLabel.IsEmpty() ? GS::UniString("Project Number") : project.numberLabel;

    ExcelReader reader;
    if (!reader.Open(path)) {
        snapshot.message = reader.lastError;
        return snapshot;
    }
    const GS::Array<GS::UniString> columns = reader.ReadProjectNames();
    for (USize i = 0; i < columns.GetSize(); ++i) {
        const GS::Array<ProjectInfoField> rows = reader.ReadProjectInfoForColumn(static_cast<int>(i));
        Batch::Project column;
        column.column = U8(columns[i]);
        bool numberFound = false;
        column.fields.reserve(rows.GetSize());
        for (const ProjectInfoField& row : rows) {
            // Only the first matching row counts, so a repeated label cannot replace the number.
            // The trimming is for `number` alone.
            if (!numberFound && row.name.IsEqual(snapshot.numberField, GS::CaseInsensitive)) {
                GS::UniString number = row.value;
                number.Trim();
                column.number = U8(number);
                numberFound = true;
            }
            column.fields.push_back({U8(row.name), U8(row.value)});
            if (i == 0)
                snapshot.fieldNames.push_back(U8(row.name));
        }
        snapshot.projects.push_back(std::move(column));
    }
    reader.Close();
    if (snapshot.projects.empty())
        snapshot.message = kNoProjectColumns;
    else
        snapshot.ok = true;
    return snapshot;
}

}  // namespace Pvx
