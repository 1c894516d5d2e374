/*
 * Prints the outcome of one sync to the host's report window as titled sections followed by a
 * block of counts. WriteSessionReport passes each list to WriteList, which skips an empty one
 * together with its header, so sections show up only when they have entries. The summary prints
 * its rows even when a count is zero. The report is only read, and nothing is kept between calls.
 */
#include "pvx/SessionReport.h"

#include <utility>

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

// The counts go to %d through a variable argument list, which reads an int, so the array's own
// size type is converted here.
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
    // The blank after \x94 also ends the hex escape: a "c" directly behind it would be read as one
    // more hex digit.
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
    // Each format must hold exactly one %d, since the loop passes it a single int. Three entries
    // in r.updated print as "updated:" and 3; unchanged is the one row that comes from a plain
    // number instead of a list.
    const std::pair<const char*, int> counters[] = {
        {"   updated:        %d", Count(r.updated)},       {"   unchanged:      %d", r.unchanged},
        {"   created groups: %d", Count(r.createdGroups)}, {"   created fields: %d", Count(r.createdFields)},
        {"   cleared:        %d", Count(r.cleared)},       {"   kept empty:     %d", Count(r.kept)},
        {"   skipped (full): %d", Count(r.skipped)},       {"   approximate:    %d", Count(r.approximate)},
        {"   ambiguous:      %d", Count(r.ambiguous)},     {"   not created:    %d", Count(r.notCreated)},
        {"   not found:      %d", Count(r.notFound)},      {"   reordered:      %d", Count(r.order)},
        {"   duplicates:     %d", Count(r.duplicates)},    {"   warnings:       %d", Count(r.warnings)},
        {"   errors:         %d", Count(r.errors)},
    };
    for (const auto& [format, count] : counters)
        ACAPI_WriteReport(format, false, count);
}

}  // namespace Pvx
