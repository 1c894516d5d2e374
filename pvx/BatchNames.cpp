/*
 * Builds and checks file names for generated documents, with the path and text helpers this needs.
 * CheckPattern tells the user what is wrong with a pattern, and ExpandPattern fills one in; both
 * walk the text with the same token rules, so a change to one usually needs the same change in the
 * other. ExpandPattern is lenient where CheckPattern complains, and passes its result through
 * SafeFileName, which makes it fit for a file system. NumberedStem then makes variants of a name
 * within the same byte limit.
 */
#include "pvx/BatchNames.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <optional>

#include "core/Ascii.h"
#include "pvx/Utf8Path.h"

namespace Pvx::Batch {

namespace fs = std::filesystem;
using Core::LowerAscii;
using Utf8Path::PathOf;
using Utf8Path::Utf8Of;

namespace {

constexpr size_t kMaxCodePoints = 120;
// File systems allow 255 bytes in a name; ".docx" follows, and the copy
// written before the document takes its name adds ".pvx-tmp".
constexpr size_t kMaxBytes = 255 - 5 - 8;

// In UTF-8 the bytes after a character's first have the top bits 10.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// U+202A to U+202E and U+2066 to U+2069 turn the reading direction: after
// U+202E a name ending in "fdp.exe" reads "exe.pdf". Their length at `at`, or 0.
size_t DirectionControlLength(const std::string& text, size_t at)
{
    // These characters take three bytes in UTF-8, starting with E2: U+202E is E2 80 AE and U+2066
    // is E2 81 A6.
    if (at + 2 >= text.size() || static_cast<unsigned char>(text[at]) != 0xE2)
        return 0;
    const auto second = static_cast<unsigned char>(text[at + 1]);
    const auto third = static_cast<unsigned char>(text[at + 2]);
    const bool embedding = second == 0x80 && third >= 0xAA && third <= 0xAE;
    const bool isolate = second == 0x81 && third >= 0xA6 && third <= 0xA9;
    return embedding || isolate ? 3 : 0;
}

// Cuts at the last character start that keeps at most `maxCodePoints`
// characters in at most `maxBytes` bytes; a character is never split.
void CutName(std::string& name, size_t maxCodePoints, size_t maxBytes)
{
    size_t fit = 0;
    size_t codePoints = 0;
    // The loop runs one step past the last byte so that a name that fits whole is kept whole. With
    // "aé" (3 bytes) and maxBytes 2, the starts are 0, 1 and 3; 3 is too far, so the name becomes
    // "a".
    for (size_t i = 0; i <= name.size(); ++i) {
        const bool starts = i == name.size() || !IsContinuation(name[i]);
        if (!starts && i > 0)
            continue;
        if (i > maxBytes || codePoints > maxCodePoints)
            break;
        fit = i;
        if (i < name.size() && starts)
            ++codePoints;
    }
    name.erase(fit);
}

// Characters no file name may hold on the systems the documents travel to.
bool IsForbidden(unsigned char c)
{
    switch (c) {
    case '"':
    case '*':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '\\':
    case '|':
        return true;
    default:
        return c < 0x20;
    }
}

void TrimDotsAndBlanks(std::string& text)
{
    // Windows drops dots and blanks at the end of a name, so the file would not have the name
    // asked for. Leading dots stay; only leading blanks go.
    while (!text.empty() && (text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    const size_t first = text.find_first_not_of(' ');
    text.erase(0, first == std::string::npos ? text.size() : first);
}

bool IsReservedDeviceName(const std::string& name)
{
    // Windows reserves these names whatever follows the first dot, so "con.notes" counts too.
    const std::string stem = LowerAscii(name.substr(0, name.find('.')));
    if (stem == "con" || stem == "prn" || stem == "aux" || stem == "nul")
        return true;
    return stem.size() == 4 && (stem.compare(0, 3, "com") == 0 || stem.compare(0, 3, "lpt") == 0) && stem[3] >= '1' &&
           stem[3] <= '9';
}

std::string WithoutDocx(const std::string& pattern)
{
    std::string text = Trim(pattern);
    // ExpandPattern adds the ending itself, so a typed one would appear twice. The second Trim
    // turns "Offer .docx" into "Offer".
    if (EndsWithDocx(text))
        text = Trim(text.substr(0, text.size() - 5));
    return text;
}

bool IsNameToken(const std::string& token) { return token == "project" || token == "template" || token == "date"; }

std::string FieldKey(const std::string& name) { return LowerAscii(Trim(name)); }

}  // namespace

bool FileExists(const std::string& path)
{
    if (path.empty())
        return false;
    std::error_code ec;
    const fs::file_status status = fs::status(PathOf(path), ec);
    // A status that cannot be read counts as no file; the error code form keeps the call from
    // throwing.
    return !ec && fs::exists(status);
}

bool FolderExists(const std::string& path)
{
    if (path.empty())
        return false;
    std::error_code ec;
    return fs::is_directory(PathOf(path), ec);
}

std::string FileName(const std::string& path) { return Utf8Of(PathOf(path).filename()); }

std::string BaseName(const std::string& path) { return Utf8Of(PathOf(path).stem()); }

std::string ParentFolder(const std::string& path) { return Utf8Of(PathOf(path).parent_path()); }

std::string Join(const std::string& folder, const std::string& name)
{
    // Normalising is purely textual, so "a/./b" becomes "a/b" without touching the disk.
    return Utf8Of((PathOf(folder) / PathOf(name)).lexically_normal());
}

std::string Stamp(const char* format)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, format, &local);
    return text;
}

std::string Today() { return Stamp("%Y-%m-%d"); }

std::string Timestamp() { return Stamp("%Y-%m-%d %H:%M"); }

std::string Trim(const std::string& text)
{
    const char* const blanks = " \t\n\r";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string Quoted(const std::string& text) { return "\xE2\x80\x9C" + text + "\xE2\x80\x9D"; }

bool SameText(const std::string& a, const std::string& b) { return LowerAscii(Trim(a)) == LowerAscii(Trim(b)); }

bool SameFieldName(const std::string& a, const std::string& b)
{
    // Names also match when they differ only in what NormalizeDiacritics evens out.
    return SameText(a, b) || SameText(DocxXml::NormalizeDiacritics(a), DocxXml::NormalizeDiacritics(b));
}

void FieldNameKeys::Add(const std::string& name)
{
    // The index is the position in the order of adding, and callers use it on their own list, so
    // names must be added in that list's order and without gaps.
    const size_t index = count_++;
    plain_.emplace(FieldKey(name), index);
    normalised_.emplace(FieldKey(DocxXml::NormalizeDiacritics(name)), index);
}

size_t FieldNameKeys::Find(const std::string& name) const
{
    size_t first = kNone;
    if (const auto it = plain_.find(FieldKey(name)); it != plain_.end())
        first = it->second;
    if (const auto it = normalised_.find(FieldKey(DocxXml::NormalizeDiacritics(name))); it != normalised_.end())
        first = std::min(first, it->second);
    return first;
}

bool EndsWithDocx(const std::string& name)
{
    // The length check comes first, as the unsigned subtraction would wrap for a shorter name.
    return name.size() >= 5 && LowerAscii(name.substr(name.size() - 5)) == ".docx";
}

std::string SafeFileName(const std::string& text, const std::string& fallback)
{
    std::string name;
    name.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const unsigned char b = static_cast<unsigned char>(c);
        // The loop's own step adds the last byte, hence one less. The control character vanishes
        // without a replacement.
        if (const size_t skip = DirectionControlLength(text, i))
            i += skip - 1;
        else if (c == '\t' || c == '\n' || c == '\r')
            name += ' ';
        else if (IsForbidden(b))
            name += '-';
        else
            name += c;
    }
    TrimDotsAndBlanks(name);
    CutName(name, kMaxCodePoints, kMaxBytes);
    // The cut can leave a blank or dot at the new end, so the trim is repeated.
    TrimDotsAndBlanks(name);
    if (name.empty())
        return fallback;
    if (IsReservedDeviceName(name)) {
        name.insert(0, "_");
        // The prefix can push a name of the full 242 bytes one over the limit. Passing the byte
        // count as character limit leaves only the byte limit in force.
        if (name.size() > kMaxBytes) {
            CutName(name, name.size(), kMaxBytes);
            TrimDotsAndBlanks(name);
        }
    }
    return name;
}

std::string NumberedStem(const std::string& stem, int number)
{
    const std::string suffix = " " + std::to_string(number);
    std::string name = stem;
    // The stem gives way, not the number: for 12 the suffix takes 3 bytes and the stem keeps at
    // most 239, so variants of a long name stay distinct.
    CutName(name, name.size(), kMaxBytes > suffix.size() ? kMaxBytes - suffix.size() : 0);
    return name + suffix;
}

// Returns the message for the first problem found, or an empty string when the pattern is
// acceptable.
std::string CheckPattern(const std::string& pattern, const std::vector<std::string>& fieldNames)
{
    const std::string text = WithoutDocx(pattern);
    if (text.empty())
        return "Enter a pattern for the file names, for example {project} - {template}.";
    std::optional<FieldNameKeys> fields;
    for (size_t p = 0; p < text.size();) {
        // The double brace must be tested before the single one, which would otherwise match its
        // first half.
        if (text.compare(p, 2, "{{") == 0) {
            const size_t close = text.find("}}", p + 2);
            if (close == std::string::npos)
                return "Close the {{Field Name}} token with }}.";
            const std::string name = Trim(text.substr(p + 2, close - p - 2));
            if (name.empty())
                return "Write the Field Name between {{ and }}.";
            // The look-up is built at the first field token and reused, so patterns without one
            // skip the work.
            if (!fields) {
                fields.emplace();
                for (const std::string& field : fieldNames)
                    fields->Add(field);
            }
            if (fields->Find(name) == FieldNameKeys::kNone)
                return "The workbook has no field " + Quoted(name) + ".";
            p = close + 2;
        } else if (text[p] == '{') {
            const size_t close = text.find('}', p + 1);
            if (close == std::string::npos)
                return "Close the token with }.";
            if (!IsNameToken(LowerAscii(Trim(text.substr(p + 1, close - p - 1)))))
                return Quoted(text.substr(p, close + 1 - p)) +
                       " isn't a token. Use {project}, {template}, {date} or {{Field Name}}.";
            p = close + 1;
        } else {
            if (IsForbidden(static_cast<unsigned char>(text[p])))
                return "File names can't contain / \\ : * ? \" < > |";
            ++p;
        }
    }
    return "";
}

// With project "A/B" and template "Offer", "{project} - {template}" expands to "A/B - Offer" and
// ends as "A-B - Offer.docx".
std::string ExpandPattern(const std::string& pattern, const NameParts& parts)
{
    const std::string text = WithoutDocx(pattern);
    std::string out;
    std::optional<FieldNameKeys> fields;
    for (size_t p = 0; p < text.size();) {
        if (text.compare(p, 2, "{{") == 0) {
            const size_t close = text.find("}}", p + 2);
            if (close != std::string::npos) {
                const std::string name = Trim(text.substr(p + 2, close - p - 2));
                if (parts.fields) {
                    if (!fields) {
                        fields.emplace();
                        for (const DocxXml::Field& field : *parts.fields)
                            fields->Add(field.name);
                    }
                    // An unknown field, or no field list at all, adds nothing, and the token still
                    // disappears.
                    if (const size_t at = fields->Find(name); at != FieldNameKeys::kNone)
                        out += Trim((*parts.fields)[at].value);
                }
                p = close + 2;
                continue;
            }
        }
        if (text[p] == '{') {
            const size_t close = text.find('}', p + 1);
            if (close != std::string::npos) {
                const std::string token = LowerAscii(Trim(text.substr(p + 1, close - p - 1)));
                if (IsNameToken(token)) {
                    out += token == "project" ? parts.project : token == "template" ? parts.templateName : parts.date;
                    // Reading goes on behind the token, so braces inside an inserted value are not
                    // expanded again.
                    p = close + 1;
                    continue;
                }
            }
        }
        // An unclosed or unknown token ends up here and is copied as plain text.
        out += text[p++];
    }
    return SafeFileName(out, "Document") + ".docx";
}

}  // namespace Pvx::Batch
