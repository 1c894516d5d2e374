/*
 * Decides which Archicad Project Info field and group a workbook row belongs to, tolerating
 * differences in case, accents and blanks. Closer comparisons run before LooseKey, so a loose
 * likeness cannot displace a better match for the same row. FieldMatcher carries state from row to
 * row: a field goes to the first row that matches it, so results depend on the order of the calls.
 * Match and StandardGroupNotes report doubtful, skipped or renamed cases as text in lists. The
 * other functions are lookups in fixed name tables and the conversion between name order codes and
 * labels.
 */
#include "pvx/FieldMatching.h"

#include <set>

#include "pvx/ExcelReader.h"

namespace Pvx {

namespace {

// The GUID still finds the group after it was renamed in the project; the name is what a
// workbook's category is compared with.
struct StandardGroup {
    const char* name;
    const char* guid;
};
constexpr StandardGroup kStandardGroups[] = {
    {"Project Details", "5063BA69-BE4B-4AA3-A3E9-AA6703BF0667"},
    {"Site Details", "443E5C0B-F6C2-4140-883C-7B64D5212CB1"},
    {"Building Details", "CA065647-E4F1-41F6-B17A-BE1BE01CB37D"},
    {"Contact Details", "8423F49E-8C17-4039-BF01-59B00506FD12"},
    {"Client Details", "2677D262-95E5-41DE-AE41-707693E7F741"},
};

// Match reports these as skipped and does not hand them on for syncing.
constexpr const char* kFullFields[] = {"Site Full Address",        "Contact Full Name", "Contact Full Address",
                                       "CAD Technician Full Name", "Client Full Name",  "Client Full Address"};
// The trailing blank is part of the prefix, because IsPartOfFullField joins prefix and part
// directly: "Client " and "Given Name".
constexpr const char* kPeople[] = {"Contact ", "CAD Technician ", "Client "};
constexpr const char* kPersonParts[] = {"Prefix Title", "Given Name",   "Middle Name",
                                        "Family Name",  "Suffix Title", "Name Order"};
constexpr const char* kPlaces[] = {"Site ", "Contact ", "Client "};
constexpr const char* kPlaceParts[] = {"Address1", "Address2", "Address3", "Postal Box",
                                       "City",     "State",    "Postcode", "Country"};
constexpr const char* kNameOrderFields[] = {"Contact Name Order", "CAD Technician Name Order", "Client Name Order"};

constexpr const char* kFamilyFirstCode = "p-f-g-m-s";
constexpr const char* kGivenFirstCode = "p-g-m-f-s";
constexpr const char* kFamilyFirstLabel = "Family Name First";
constexpr const char* kGivenFirstLabel = "Given Name First";

struct Fold {
    char32_t from;
    char32_t to;  // inclusive
    char letter;
};
// Lower-case letters only, since LooseKey lower-cases its text before looking here. The ranges do
// not overlap, so their order has no effect. An entry yields one letter, so ß (223) becomes a
// single s.
constexpr Fold kFolds[] = {
    {224, 229, 'a'}, {259, 259, 'a'}, {231, 231, 'c'}, {263, 263, 'c'}, {269, 269, 'c'}, {273, 273, 'd'},
    {232, 235, 'e'}, {283, 283, 'e'}, {236, 239, 'i'}, {322, 322, 'l'}, {241, 241, 'n'}, {324, 324, 'n'},
    {242, 246, 'o'}, {248, 248, 'o'}, {337, 337, 'o'}, {345, 345, 'r'}, {223, 223, 's'}, {347, 347, 's'},
    {351, 351, 's'}, {353, 353, 's'}, {537, 537, 's'}, {355, 355, 't'}, {539, 539, 't'}, {249, 252, 'u'},
    {367, 367, 'u'}, {369, 369, 'u'}, {253, 253, 'y'}, {378, 378, 'z'}, {380, 380, 'z'}, {382, 382, 'z'},
};

char FoldedLetter(char32_t cp)
{
    // 223 is the lowest code point in kFolds, so ASCII leaves here without a search. Adding a
    // lower entry to the table means lowering this bound too.
    if (cp < 223)
        return 0;
    for (const Fold& f : kFolds)
        if (cp >= f.from && cp <= f.to)
            return f.letter;
    return 0;
}

// Line breaks inside a cell and the no-break space (160) count as blanks.
bool IsLooseSpace(char32_t cp) { return cp == 9 || cp == 10 || cp == 13 || cp == 32 || cp == 160; }

// Length of the UTF-8 sequence at s[i] and its code point; a lead byte
// without its continuation bytes is a sequence of one byte.
size_t Sequence(const std::string& s, size_t i, char32_t& cp)
{
    const unsigned char lead = static_cast<unsigned char>(s[i]);
    size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    if (i + n > s.size())
        n = 1;
    // Setting n to 1 also ends this loop, so a broken sequence is consumed one byte at a time.
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
            n = 1;
    if (n == 1) {
        cp = lead;
        return 1;
    }
    // Masks off the length bits, then appends six bits from each further byte. For é, bytes C3 A9:
    // 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 is 233, which kFolds turns into e.
    cp = lead & (0x7F >> n);
    for (size_t k = 1; k < n; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return n;
}

bool EqualsOneOf(const GS::UniString& name, const char* const* list, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (name.IsEqual(GS::UniString(list[i]), GS::CaseInsensitive))
            return true;
    return false;
}

}  // namespace

// Two names are loosely equal when their keys are equal: " Numéro  Projet " gives "numero projet".
// Characters without a fold are kept, so names in other scripts still differ from each other.
std::string LooseKey(const GS::UniString& text)
{
    const std::string lower = text.ToLowerCase().ToUtf8();
    std::string key;
    key.reserve(lower.size());
    bool pendingBlank = false;
    for (size_t i = 0; i < lower.size();) {
        char32_t cp = 0;
        const size_t n = Sequence(lower, i, cp);
        if (IsLooseSpace(cp)) {
            // A blank is only remembered here and written before the next other character. Leading
            // blanks are dropped because the key is still empty, runs shrink to one, and trailing
            // blanks are never written.
            pendingBlank = !key.empty();
        } else {
            if (pendingBlank)
                key += ' ';
            pendingBlank = false;
            if (const char letter = FoldedLetter(cp))
                key += letter;
            else
                key.append(lower, i, n);
        }
        i += n;
    }
    return key;
}

GS::UniString Quoted(const GS::UniString& text) { return GS::UniString("\"") + text + "\""; }

bool IsFullField(const GS::UniString& name) { return EqualsOneOf(name, kFullFields, std::size(kFullFields)); }

// Prefixes combine only with the parts of their own table: "Client City" is a part, "Site Given
// Name" is not, because "Site " stands among the places alone.
bool IsPartOfFullField(const GS::UniString& name)
{
    for (const char* who : kPeople)
        for (const char* part : kPersonParts)
            if (name.IsEqual(GS::UniString(who) + part, GS::CaseInsensitive))
                return true;
    for (const char* where : kPlaces)
        for (const char* part : kPlaceParts)
            if (name.IsEqual(GS::UniString(where) + part, GS::CaseInsensitive))
                return true;
    return false;
}

bool IsNameOrderField(const GS::UniString& name)
{
    return EqualsOneOf(name, kNameOrderFields, std::size(kNameOrderFields));
}

// An empty stored value is labelled as given name first. An unknown one comes back unchanged, so
// it stays visible.
GS::UniString NameOrderLabelFor(const GS::UniString& stored)
{
    if (stored == GS::UniString(kFamilyFirstCode))
        return kFamilyFirstLabel;
    if (stored == GS::UniString(kGivenFirstCode) || stored.IsEmpty())
        return kGivenFirstLabel;
    return stored;
}

// Not the exact inverse of NameOrderLabelFor: an empty cell gives nullopt, not the given-first
// code. After trimming, labels match in any case but codes only as written.
std::optional<GS::UniString> NameOrderCodeFor(const GS::UniString& cell)
{
    GS::UniString value = cell;
    value.Trim();
    if (value.IsEqual(kFamilyFirstLabel, GS::CaseInsensitive) || value == GS::UniString(kFamilyFirstCode))
        return GS::UniString(kFamilyFirstCode);
    if (value.IsEqual(kGivenFirstLabel, GS::CaseInsensitive) || value == GS::UniString(kGivenFirstCode))
        return GS::UniString(kGivenFirstCode);
    return std::nullopt;
}

// Tells only whether the name is that of a standard group; whether the project still has the group
// is for MatchGroup to find out.
std::optional<API_Guid> StandardGroupGuid(const GS::UniString& name)
{
    const std::string key = LooseKey(name);
    for (const StandardGroup& group : kStandardGroups)
        if (LooseKey(group.name) == key)
            return APIGuidFromString(group.guid);
    return std::nullopt;
}

// Tries the name without case, then the GUID of the standard group of that name, then the loose
// key; the first group found wins. If "Site Details" was renamed "Plot", the second step still
// returns it. That step comes before the loose one, so a group merely spelled alike does not take
// its place.
std::optional<size_t> MatchGroup(const PISnapshot& snapshot, const GS::UniString& name)
{
    const auto& groups = snapshot.groups;
    for (size_t i = 0; i < groups.size(); ++i)
        if (groups[i].name.IsEqual(name, GS::CaseInsensitive))
            return i;
    if (const std::optional<API_Guid> standard = StandardGroupGuid(name))
        for (size_t i = 0; i < groups.size(); ++i)
            if (groups[i].guid == *standard)
                return i;
    const std::string key = LooseKey(name);
    for (size_t i = 0; i < groups.size(); ++i)
        if (LooseKey(groups[i].name) == key)
            return i;
    return std::nullopt;
}

// Keys are computed once because Match may compare each row with all fields. keys_ and claimed_
// run parallel to snapshot.fields, so the matcher relies on that order staying unchanged.
FieldMatcher::FieldMatcher(const PISnapshot& snapshot) : snapshot_(snapshot), claimed_(snapshot.fields.size())
{
    keys_.reserve(snapshot.fields.size());
    for (const PIField& field : snapshot.fields)
        keys_.push_back(LooseKey(field.name));
}

FieldMatcher::Result FieldMatcher::Match(const GS::UniString& rowName, GS::Array<GS::UniString>& approximate,
                                         GS::Array<GS::UniString>& ambiguous, GS::Array<GS::UniString>& skipped)
{
    const auto& fields = snapshot_.fields;
    std::optional<size_t> found;
    bool exact = false;
    bool several = false;
    // An exact match ends the search at the first such field and is not treated as ambiguous.
    for (size_t i = 0; i < fields.size() && !found; ++i)
        if (fields[i].name == rowName) {
            found = i;
            exact = true;
        }
    if (!found) {
        size_t count = 0;
        // count++ runs only on a match, so `found` keeps the first field and `count` shows whether
        // there were more. Loose keys are tried only if this finds nothing.
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i].name.IsEqual(rowName, GS::CaseInsensitive) && count++ == 0)
                found = i;
        several = count > 1;
        if (count == 0) {
            const std::string key = LooseKey(rowName);
            for (size_t i = 0; i < fields.size(); ++i)
                if (keys_[i] == key && count++ == 0)
                    found = i;
            several = count > 1;
        }
    }
    // Returns before a field is claimed, so a later row naming one of them exactly can still get
    // it.
    if (several) {
        ambiguous.Push(GS::UniString("Ambiguous (several Archicad fields match, none synced): ") + Quoted(rowName));
        return {Outcome::Done, 0};
    }
    Result result;
    if (found) {
        const PIField& field = fields[*found];
        // The earlier row keeps the field even if this one fits better: once "client city" has
        // taken "Client City", a row spelled exactly "Client City" is only reported.
        if (claimed_[*found]) {
            ambiguous.Push(GS::UniString("Several Excel rows match the Archicad field ") + Quoted(field.name) +
                           " - only the first is synced, not " + Quoted(rowName));
            return {Outcome::Done, 0};
        }
        claimed_[*found] = true;
        result = {Outcome::Matched, *found, true};
        // A difference in case alone is already listed as approximate.
        if (!exact)
            approximate.Push(Quoted(rowName) + " -> Archicad field " + Quoted(field.name));
    }
    // Checked after claiming, so a second row for the same field is reported as a repeat. Both
    // names are tested because the row may be only loosely like the listed name, or may match no
    // field at all.
    if (IsFullField(rowName) || (found && IsFullField(fields[*found].name))) {
        skipped.Push(GS::UniString("Skipped (concatenated / Archicad-generated): ") + Quoted(rowName));
        result.outcome = Outcome::Done;
    }
    return result;
}

GS::Array<GS::UniString> StandardGroupNotes(const GS::Array<ProjectInfoField>& rows, const PISnapshot& snapshot)
{
    GS::Array<GS::UniString> notes;
    std::set<std::string> seen;
    for (const ProjectInfoField& row : rows) {
        if (row.category.IsEmpty())
            continue;
        const std::string key = LooseKey(row.category);
        // The key is recorded before the standard check, so "Site Details" and "site  details" are
        // handled once and give at most one note.
        if (!seen.insert(key).second || !StandardGroupGuid(row.category))
            continue;
        // A group whose key differs from the category's was found by its GUID, which shows that it
        // was renamed. Equal keys give no note.
        const std::optional<size_t> group = MatchGroup(snapshot, row.category);
        if (!group)
            notes.Push(GS::UniString("Category ") + Quoted(row.category) +
                       ": the standard group no longer exists in this project");
        else if (LooseKey(snapshot.groups[*group].name) != key)
            notes.Push(GS::UniString("Category ") + Quoted(row.category) + " -> group " +
                       Quoted(snapshot.groups[*group].name) + " (renamed in Archicad)");
    }
    return notes;
}

}  // namespace Pvx
