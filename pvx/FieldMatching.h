#pragma once
// Which Project Info field a workbook row means, and which group a workbook
// Category means. Names typed by people are compared exactly first, then
// ignoring case, then by a loose key; more than one candidate is never
// guessed between, and every forgiving match is reported.
#include <optional>
#include <string>
#include <vector>

#include "api/APIdefs_Base.h"
#include "gs/Array.h"
#include "gs/UniString.h"
#include "pvx/ProjectInfoSnapshot.h"

namespace Pvx {

struct ProjectInfoField;

// Lower-cased, white space collapsed to single blanks and trimmed, common
// Latin diacritics folded to their base letters (UTF-8).
std::string LooseKey(const GS::UniString& text);
// The text between two straight double quotes, nothing escaped.
GS::UniString Quoted(const GS::UniString& text);

// Fields the host composes from others: never written.
bool IsFullField(const GS::UniString& name);
// The name and address parts those are composed of: never moved.
bool IsPartOfFullField(const GS::UniString& name);
bool IsNameOrderField(const GS::UniString& name);
// "Family Name First" for "p-f-g-m-s"; "Given Name First" for "p-g-m-f-s"
// and for an empty value; any other value unchanged.
GS::UniString NameOrderLabelFor(const GS::UniString& stored);
// The code a workbook's Name Order cell means; none when not recognised.
std::optional<GS::UniString> NameOrderCodeFor(const GS::UniString& cell);

// The fixed GUID of the standard group of that (loosely compared) name.
std::optional<API_Guid> StandardGroupGuid(const GS::UniString& name);
// The group a Category names: by name ignoring case, else the standard
// group's GUID, else by loose key; the first in snapshot order each time.
std::optional<size_t> MatchGroup(const PISnapshot& snapshot, const GS::UniString& name);

// The matching pass over one snapshot, one row after another in row order.
class FieldMatcher {
public:
    enum class Outcome {
        Matched,    // the row claimed `field`
        Unmatched,  // no field: the creation rules decide
        Done,       // ambiguous, lost to an earlier row, or a full field
    };
    struct Result {
        Outcome outcome = Outcome::Unmatched;
        size_t field = 0;
        bool claimed = false;  // the row took `field` (also when it is then skipped)
    };

    explicit FieldMatcher(const PISnapshot& snapshot);

    // Entries go to the lists of the Session Report.
    Result Match(const GS::UniString& rowName, GS::Array<GS::UniString>& approximate,
                 GS::Array<GS::UniString>& ambiguous, GS::Array<GS::UniString>& skipped);

    const std::vector<bool>& Claimed() const { return claimed_; }

private:
    const PISnapshot& snapshot_;
    std::vector<std::string> keys_;  // LooseKey of each field's name
    std::vector<bool> claimed_;
};

// Notes on Categories that name a standard group which was renamed or
// deleted in this project; once per distinct loose key, in row order.
GS::Array<GS::UniString> StandardGroupNotes(const GS::Array<ProjectInfoField>& rows, const PISnapshot& snapshot);

}  // namespace Pvx
