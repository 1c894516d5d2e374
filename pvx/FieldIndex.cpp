/*
 * Finds the workbook field that a placeholder or bookmark in a document belongs to. The
 * constructor derives for each field the spellings its bookmarks may carry, in vectors parallel to
 * the field list, so an index means the same field in all of them. Placeholders are looked up in
 * maps, the exact name before the normalised one. Bookmark names lose their number suffix and are
 * compared with the spellings in passes from strict to loose, where the first pass with a hit
 * decides. Lookups change no members.
 */
#include "pvx/FieldIndex.h"

#include <algorithm>

#include "pvx/BookmarkNaming.h"
#include "pvx/XmlScan.h"

namespace Pvx::DocxXml {

namespace {

// Keeps the budget in ForName, 40 - 2 - digits, at 1 or more. A limit above 38 would let that
// unsigned subtraction wrap around.
constexpr size_t kMaxSuffixDigits = 37;
// Word allows at most 40 characters in a bookmark name.
constexpr size_t kNameCodePoints = 40;

void AddForm(std::vector<std::string>& forms, std::string form)
{
    if (std::find(forms.begin(), forms.end(), form) == forms.end())
        forms.push_back(std::move(form));
}

// The spellings accepted as the base of a field's bookmark: sanitised, with blanks as underscores,
// and the name as it stands. AddForm drops repeats, so a name without blanks does not list the
// last two separately.
std::vector<std::string> FormsOf(const std::string& name)
{
    std::vector<std::string> forms;
    AddForm(forms, SanitizeBookmarkBase(name));
    std::string underscored = name;
    std::replace(underscored.begin(), underscored.end(), ' ', '_');
    AddForm(forms, std::move(underscored));
    AddForm(forms, name);
    return forms;
}

// The first `count` code points of the text.
std::string FirstCodePoints(const std::string& text, size_t count)
{
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a code point and are not counted, so the cut falls
        // before a lead byte and splits no character.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        if (seen == count)
            return text.substr(0, i);
        ++seen;
    }
    return text;
}

// Recognises a name cut at 40 code points so early that no suffix digit survived. A form of 38
// fills the 40 together with its "__", one of 39 keeps a single "_", and from 40 up neither
// remains. A form of 37 would leave room for a digit, so shorter forms are ruled out.
bool FitsCutName(const std::vector<std::string>& forms, const std::string& name)
{
    for (const std::string& form : forms) {
        if (CodePoints(form) >= kNameCodePoints - 2 && FirstCodePoints(form + "__", kNameCodePoints) == name)
            return true;
    }
    return false;
}

// True for an empty text as well, so callers check for at least one character themselves.
bool AllDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The number of digits after the name's last "__", 0 when it ends in no number.
size_t NumberSuffixDigits(const std::string& name)
{
    // For "Client__12" the last "__" is at 6, and the tail is 10 - 6 - 2 = 2 digits long.
    const size_t us = name.rfind("__");
    if (us == std::string::npos)
        return 0;
    const size_t tail = name.size() - us - 2;
    return tail >= 1 && tail <= kMaxSuffixDigits && AllDigits(std::string_view(name).substr(us + 2)) ? tail : 0;
}

bool Contains(const std::vector<std::string>& forms, const std::string& text)
{
    return std::find(forms.begin(), forms.end(), text) != forms.end();
}

}  // namespace

// LibreOffice names the copy of a bookmark it makes for a page style of its
// own (a later section's footer) by appending " Copy " and a number, written
// to Word files with "_" for the blanks; a copy of a copy gets another.
std::string WithoutCopySuffixes(const std::string& name)
{
    static constexpr std::string_view kCopy = "_Copy_";
    std::string_view rest = name;
    // Each round drops one ending: "City__3_Copy_1_Copy_2" becomes "City__3_Copy_1" and then
    // "City__3". An ending without digits, as in "City_Copy_", stops the loop and stays.
    while (true) {
        const size_t at = rest.rfind(kCopy);
        if (at == std::string_view::npos || at + kCopy.size() == rest.size() ||
            !AllDigits(rest.substr(at + kCopy.size())))
            break;
        rest = rest.substr(0, at);
    }
    return std::string(rest);
}

// emplace keeps the first entry, so among equal names, or names equal once normalised, a
// placeholder gets the lowest index. The two form vectors keep every field, repeats included, so a
// bookmark name that fits two fields is reported as ambiguous instead.
FieldIndex::FieldIndex(const std::vector<Field>& list) : fields(&list)
{
    std::map<std::string, int> baseCount;
    std::vector<std::string> bases;
    bases.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string& name = list[i].name;
        const std::string normalized = NormalizeDiacritics(name);
        byName.emplace(name, static_cast<int>(i));
        byNormalized.emplace(normalized, static_cast<int>(i));
        bases.push_back(SanitizeBookmarkBase(name));
        ++baseCount[bases.back()];
        forms.push_back(FormsOf(name));
        normalizedForms.push_back(FormsOf(normalized));
    }
    // Needs the finished counts, because a later field can share the base of an earlier one.
    shared.reserve(list.size());
    for (const std::string& base : bases)
        shared.push_back(baseCount[base] > 1);
}

int FieldIndex::ForPlaceholder(const std::string& name) const
{
    auto it = byName.find(name);
    if (it != byName.end())
        return it->second;
    it = byNormalized.find(NormalizeDiacritics(name));
    return it != byNormalized.end() ? it->second : -1;
}

int FieldIndex::ForBookmark(const std::string& bookmarkName, std::vector<int>* candidates) const
{
    // The whole name goes first, so a field whose own name ends in "_Copy_1" is matched as itself.
    // An ambiguous result (-2) is returned too and not tried again without the ending.
    const int found = ForName(bookmarkName, candidates);
    if (found != -1)
        return found;
    // The stripped name counts only if it still ends in a number: "City__3_Copy_1" is tried as
    // "City__3", while "City_Copy_1" is not taken for the field City.
    const std::string original = WithoutCopySuffixes(bookmarkName);
    return original.size() < bookmarkName.size() && NumberSuffixDigits(original) > 0 ? ForName(original, candidates)
                                                                                     : -1;
}

// Pass 1 compares the names as they are, pass 2 with diacritics normalised, pass 3 as names cut at
// the length limit. Several hits in one pass end the search with -2, so a looser pass never
// settles what a stricter one left open. `candidates` is written in that case only and may be
// null.
int FieldIndex::ForName(const std::string& bookmarkName, std::vector<int>* candidates) const
{
    const size_t digits = NumberSuffixDigits(bookmarkName);
    const std::string base = digits > 0 ? bookmarkName.substr(0, bookmarkName.size() - digits - 2) : bookmarkName;
    // The hashed base is computed for the room the number leaves, so the digit count matters: for
    // "__12" the budget is 40 - 2 - 2 = 36.
    const size_t budget = kNameCodePoints - 2 - digits;
    const std::vector<Field>& list = *fields;
    const bool cutName = digits == 0 && CodePoints(bookmarkName) == kNameCodePoints;
    for (int pass = 1; pass <= 3; ++pass) {
        if (pass == 3 && !cutName)
            break;
        std::vector<int> hits;
        for (size_t i = 0; i < list.size(); ++i) {
            bool hit = false;
            if (pass == 1) {
                hit = Contains(forms[i], base) || (digits > 0 && base == HashedBookmarkBase(list[i].name, budget));
            } else if (pass == 2) {
                hit = Contains(normalizedForms[i], base) ||
                      (digits > 0 && base == HashedBookmarkBase(NormalizeDiacritics(list[i].name), budget));
            } else {
                hit = FitsCutName(forms[i], bookmarkName) || FitsCutName(normalizedForms[i], bookmarkName);
            }
            if (hit)
                hits.push_back(static_cast<int>(i));
        }
        if (hits.size() == 1)
            return hits[0];
        if (hits.size() > 1) {
            if (candidates)
                *candidates = hits;
            return -2;
        }
    }
    return -1;
}

// Accented capitals give lower-case letters while ASCII keeps its case: "Área" becomes "area", but
// "Area" stays "Area". The result is meant for comparison with other normalised text.
std::string NormalizeDiacritics(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // Advances by the length DecodeUtf8 reports, which must be at least 1 for the loop to end.
    for (size_t i = 0; i < text.size();) {
        size_t length = 0;
        const unsigned cp = DecodeUtf8(text, i, length);
        char plain = 0;
        if (cp >= 0x80) {
            if ((cp >= 0xC0 && cp <= 0xC5) || (cp >= 0xE0 && cp <= 0xE5) || cp == 0x102 || cp == 0x103)
                plain = 'a';
            else if ((cp >= 0xC8 && cp <= 0xCB) || (cp >= 0xE8 && cp <= 0xEB))
                plain = 'e';
            else if ((cp >= 0xCD && cp <= 0xCF) || (cp >= 0xED && cp <= 0xEF) || cp == 0x12E || cp == 0x12F)
                plain = 'i';
            else if (cp == 0xD1 || cp == 0xF1)
                plain = 'n';
            else if (cp == 0xD3 || cp == 0xD4 || cp == 0xD6 || cp == 0xD8 || cp == 0xF3 || cp == 0xF4 || cp == 0xF6 ||
                     cp == 0xF8 || cp == 0x150 || cp == 0x151)
                plain = 'o';
            else if ((cp >= 0xDA && cp <= 0xDC) || (cp >= 0xFA && cp <= 0xFC) || cp == 0x170 || cp == 0x171)
                plain = 'u';
            else if (cp == 0xDF || cp == 0x15A || cp == 0x15B || cp == 0x15E || cp == 0x15F || cp == 0x218 ||
                     cp == 0x219)
                plain = 's';
            else if (cp == 0x162 || cp == 0x163 || cp == 0x21A || cp == 0x21B)
                plain = 't';
        }
        if (plain)
            out += plain;
        else
            out.append(text, i, length);
        i += length;
    }
    return out;
}

}  // namespace Pvx::DocxXml
