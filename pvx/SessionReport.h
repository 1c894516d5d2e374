#pragma once
// The Session Report of a Project Info sync: its lists, written line by line
// to the host's report window with a summary of counts.
#include "gs/Array.h"
#include "gs/UniString.h"

namespace Pvx {

struct SessionReport {
    using List = GS::Array<GS::UniString>;
    List updated;
    List createdGroups;
    List createdFields;
    List cleared;
    List kept;
    List skipped;  // full fields and writes refused as calculated
    List approximate;
    List groupNotes;  // standard groups renamed or deleted: notes, counted nowhere
    List ambiguous;
    List notCreated;
    List notFound;
    List order;
    List customNotInExcel;  // info only, counted nowhere
    List duplicates;
    List warnings;
    List errors;
    int unchanged = 0;
};

// Writes the title with the column's label, every list that has entries, and
// the summary. User texts only ever go in as arguments, never as the format.
void WriteSessionReport(const GS::UniString& columnLabel, const SessionReport& report);

}  // namespace Pvx
