#include "pvx/SessionReport.h"

#include "api/ACAPinc.h"

namespace Pvx {

namespace {

void WriteList(const char* header, const SessionReport::List& list)
{
    if (list.IsEmpty())
        return;
    ACAPI_WriteReport("%s", false, header);
    for (const GS::UniString& entry : list)
        ACAPI_WriteReport("   %s", false, entry);
}

int Count(const SessionReport::List& list) { return static_cast<int>(list.GetSize()); }

}  // namespace

void WriteSessionReport(const GS::UniString& columnLabel, const SessionReport& r)
{
    const char* const rule = "===============================================";
    ACAPI_WriteReport("%s", false, rule);
    ACAPI_WriteReport("Project Info sync \xE2\x80\x94 %s", false, columnLabel);
    ACAPI_WriteReport("%s", false, rule);

    WriteList("Updated fields:", r.updated);
    WriteList("Created groups:", r.createdGroups);
    WriteList("Created fields:", r.createdFields);
    WriteList("Deleted / cleared fields:", r.cleared);
    WriteList("Kept fields (empty in Excel):", r.kept);
    WriteList("Skipped (concatenated / Archicad-generated):", r.skipped);
    WriteList("Approximate matches (name differs in case, diacritics or spaces \xE2\x80\x94 consider correcting the "
              "Excel):",
              r.approximate);
    WriteList("Standard groups renamed or deleted in Archicad:", r.groupNotes);
    WriteList("Ambiguous field names:", r.ambiguous);
    WriteList("Not created:", r.notCreated);
    WriteList("Not found in Archicad:", r.notFound);
    WriteList("Order (mirrored from the Excel):", r.order);
    WriteList("Existing Archicad custom fields not in Excel (info only):", r.customNotInExcel);
    WriteList("Duplicate Field Name values (only the first kept):", r.duplicates);
    WriteList("Validation warnings:", r.warnings);
    WriteList("Errors / API failures:", r.errors);

    ACAPI_WriteReport("%s", false, "-----------------------------------------------");
    ACAPI_WriteReport("%s", false, "Summary:");
    ACAPI_WriteReport("   updated:        %d", false, Count(r.updated));
    ACAPI_WriteReport("   unchanged:      %d", false, r.unchanged);
    ACAPI_WriteReport("   created groups: %d", false, Count(r.createdGroups));
    ACAPI_WriteReport("   created fields: %d", false, Count(r.createdFields));
    ACAPI_WriteReport("   cleared:        %d", false, Count(r.cleared));
    ACAPI_WriteReport("   kept empty:     %d", false, Count(r.kept));
    ACAPI_WriteReport("   skipped (full): %d", false, Count(r.skipped));
    ACAPI_WriteReport("   approximate:    %d", false, Count(r.approximate));
    ACAPI_WriteReport("   ambiguous:      %d", false, Count(r.ambiguous));
    ACAPI_WriteReport("   not created:    %d", false, Count(r.notCreated));
    ACAPI_WriteReport("   not found:      %d", false, Count(r.notFound));
    ACAPI_WriteReport("   reordered:      %d", false, Count(r.order));
    ACAPI_WriteReport("   duplicates:     %d", false, Count(r.duplicates));
    ACAPI_WriteReport("   warnings:       %d", false, Count(r.warnings));
    ACAPI_WriteReport("   errors:         %d", false, Count(r.errors));
}

}  // namespace Pvx
