#pragma once
// Lookup of a project's fields by placeholder name and by bookmark name,
// built once per story part. Refers to the fields; must not outlive them.
#include <map>
#include <string>
#include <vector>

#include "pvx/DocxXml.h"

namespace Pvx::DocxXml {

// The name without the "_Copy_<digits>" endings LibreOffice gives the
// copies of a bookmark.
std::string WithoutCopySuffixes(const std::string& name);

class FieldIndex {
public:
    explicit FieldIndex(const std::vector<Field>& fields);

    // Exact name first, then the names with diacritics normalised; -1.
    int ForPlaceholder(const std::string& name) const;
    // The one field a bookmark name belongs to; -2 when several fit (their
    // indexes go to `candidates` in ascending order), -1 when none. A name
    // that fits none but is a field bookmark's name with LibreOffice's
    // "_Copy_<digits>" after it belongs where that name does.
    int ForBookmark(const std::string& bookmarkName, std::vector<int>* candidates) const;

    const std::vector<Field>* fields;
    std::map<std::string, int> byName;
    std::map<std::string, int> byNormalized;
    std::vector<bool> shared;  // another field has the same safe base
    std::vector<std::vector<std::string>> forms;
    std::vector<std::vector<std::string>> normalizedForms;

private:
    int ForName(const std::string& bookmarkName, std::vector<int>* candidates) const;
};

}  // namespace Pvx::DocxXml
