#pragma once
// Paths, date stamps, safe file names and the file-name pattern of the
// document batches. UTF-8 throughout; host-free, so it runs on a batch
// thread as well as on the main thread.
#include <cstddef>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "pvx/DocxXml.h"

namespace Pvx::Batch {

// What a document's file name is made from.
struct NameParts {
    std::string project;                                  // {project}: the column header
    std::string templateName;                             // {template}: the template's display name
    std::string date;                                     // {date}
    const std::vector<DocxXml::Field>* fields = nullptr;  // {{Field Name}}
};

// Exists by its status, links followed; an error counts as absent.
bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
std::string FileName(const std::string& path);
std::string BaseName(const std::string& path);
std::string ParentFolder(const std::string& path);
// The name appended as a further component, lexically normalised.
std::string Join(const std::string& folder, const std::string& name);
// "%Y-%m-%d", the default of {date}.
std::string Today();
// "%Y-%m-%d %H:%M", for report headers.
std::string Timestamp();
// The local time through strftime, at most 31 characters.
std::string Stamp(const char* format);

// A file-name-safe form of the text, at most 120 code points (121 for a
// reserved device name, which gets a "_" in front) and 242 bytes, so that
// ".docx" and a temporary ".pvx-tmp" still fit in 255; direction controls
// are left out. The fallback when nothing is left.
std::string SafeFileName(const std::string& text, const std::string& fallback);
// The stem, cut at a character start where it must be, then " " and the
// number: within the bytes of a SafeFileName.
std::string NumberedStem(const std::string& stem, int number);
// Empty when the pattern can be used, else the first problem as a sentence.
std::string CheckPattern(const std::string& pattern, const std::vector<std::string>& fieldNames);
// The document's file name, ".docx" included.
std::string ExpandPattern(const std::string& pattern, const NameParts& parts);

// Trimmed and ASCII-lowered texts are equal.
bool SameText(const std::string& a, const std::string& b);
// SameText, or SameText after the diacritics normalisation.
bool SameFieldName(const std::string& a, const std::string& b);

// Field names keyed as SameFieldName compares them, each normalised once: a
// pattern may hold thousands of tokens and a workbook thousands of fields.
class FieldNameKeys {
public:
    static constexpr size_t kNone = std::numeric_limits<size_t>::max();

    void Add(const std::string& name);
    // The first name added that SameFieldName pairs with `name`, or kNone.
    size_t Find(const std::string& name) const;

private:
    size_t count_ = 0;
    std::unordered_map<std::string, size_t> plain_;  // the first index of each key
    std::unordered_map<std::string, size_t> normalised_;
};

// Without leading and trailing TAB, LF, CR and blanks.
std::string Trim(const std::string& text);
// Between the curly double quotes.
std::string Quoted(const std::string& text);
// At least five bytes, the last five ".docx" in any ASCII case.
bool EndsWithDocx(const std::string& name);

}  // namespace Pvx::Batch
