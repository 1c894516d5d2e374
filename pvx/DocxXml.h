#pragma once
// Text edits of the XML parts of a Word package: placeholders filled inside
// numbered field bookmarks, field bookmarks re-synced, custom properties,
// content types and relationships. All functions are pure: they neither keep
// state, nor touch files, nor call the host, so they run on any thread.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Pvx::DocxXml {

// One workbook row of one project column.
struct Field {
    std::string name;
    std::string value;
};

enum SkipReason : int {
    SpansParagraphs = 0,
    SpansTableCells = 1,
    MoreThanText = 2,
    Overlaps = 3,
    EmptyBetweenParagraphs = 4,
    FitsSeveralFields = 5,
    ChangedSinceWritten = 6,
};

// A field bookmark a re-sync left alone.
struct Skip {
    std::string fieldName;  // for FitsSeveralFields: every candidate, joined by " / "
    SkipReason reason = MoreThanText;
    std::string other;  // Overlaps: the other field; FitsSeveralFields: the bookmark's name
    // Overlaps: the document records that a version before 1.2.0.0 made it.
    bool earlierVersion = false;
};

// What filling or re-syncing did to one document, gathered over its parts.
struct Outcome {
    std::set<std::string> changed;
    std::set<std::string> met;
    std::vector<Skip> skips;
    std::vector<std::string> missing;
    std::vector<std::string> split;
    int changedParts = 0;
    // Field bookmark name -> record (digest, length, what followed) of the
    // text the bookmark holds as this save leaves it, in the order met; the
    // document keeps these.
    std::vector<std::pair<std::string, std::string>> written;
};

// Bookmark name -> the record a document keeps for it: a digest, a length
// and the digest of what followed the value, or from earlier versions a
// digest and a length, or a digest alone.
using WrittenDigests = std::map<std::string, std::string>;

// --- XML tokens and escaping: pvx/XmlScan.cpp

// Tokens and tag pairing succeed; nothing more is checked.
bool IsWellFormed(const std::string& text);
// Decodes the five named entities and numeric character references.
std::string Unescape(std::string_view text);
// Escapes & < > for element content.
std::string TextEscape(std::string_view text);
// Escapes & < > " for a double-quoted attribute value.
std::string AttrEscape(std::string_view text);

// --- Bookmark ids and names: pvx/BookmarkNaming.cpp

// Largest double-quoted w:id number (-1 when none), at most 2^30 - 1.
int MaxId(const std::string& xml);
// Largest number ending a bookmark name after "__" (-1 when none), at most 2^30 - 1.
int MaxBookmarkSuffix(const std::string& xml);

// --- Field names: pvx/FieldIndex.cpp

// Lower-case ASCII for the diacritic letters of a fixed table; every other
// code point is kept.
std::string NormalizeDiacritics(const std::string& text);

// --- Placeholders: pvx/PlaceholderFill.cpp (runs written by pvx/RunWriter.cpp)

// One story part in Generate mode: split placeholders joined, placeholders
// filled inside bookmarks numbered from `counter`, unfilled ones reported.
std::string Generate(const std::string& xml, const std::vector<Field>& fields, int& counter, Outcome& outcome);

// --- Field bookmarks: pvx/BookmarkResync.cpp

// One story part in Re-sync mode: field bookmarks updated to the fields'
// values, then placeholders handled as Generate does. A bookmark whose text
// no longer has the digest recorded for it is updated only where it still
// holds a start of the recorded text, the text right after it completes that
// and what comes next is what the record says followed the value (another
// program moved its end); any other is left alone and named.
std::string Resync(const std::string& xml, const std::vector<Field>& fields, int& counter, Outcome& outcome,
                   const WrittenDigests& recorded = {});

// Whether one of the bookmark names belongs to one of the fields.
bool HasFieldBookmark(const std::vector<std::string>& names, const std::vector<Field>& fields);
// Visible text of the first bookmark of that field that has an end; "".
std::string BookmarkText(const std::string& xml, const std::string& fieldName);
// w:name of every bookmark start, in document order ("" when absent).
std::vector<std::string> BookmarkNames(const std::string& xml);
// The report sentence of a skip.
std::string Describe(const Skip& skip);
// Names met that were neither changed nor skipped.
int UnchangedFields(const Outcome& outcome);

// --- Content types, relationships, custom properties: pvx/PackageParts.cpp

// Package-relative names of the story parts, main-document parts first.
std::vector<std::string> StoryParts(const std::string& contentTypes);
// The first main-document part the content types name; "" when none.
std::string MainStoryPart(const std::string& contentTypes);
std::map<std::string, std::string> ReadCustomProperties(const std::string& customXml);
std::string SetCustomProperties(const std::string& customXml,
                                const std::vector<std::pair<std::string, std::string>>& properties);
std::string AddContentTypeOverride(const std::string& contentTypes, const std::string& partName,
                                   const std::string& contentType);
std::string AddRelationship(const std::string& rels, const std::string& type, const std::string& target);

}  // namespace Pvx::DocxXml
