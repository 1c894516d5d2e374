#pragma once
// The three steps that turn "{{Field Name}}" placeholders of one story part
// into values inside numbered field bookmarks; Generate and Resync run them.
#include <string>
#include <vector>

#include "pvx/DocxXml.h"
#include "pvx/FieldIndex.h"

namespace Pvx::DocxXml {

// Moves placeholders that Word split over several runs into their first run.
std::string HealSplitPlaceholders(const std::string& xml, const FieldIndex& index, Outcome& outcome);
// Replaces every fillable placeholder in the runs' text elements.
std::string FillPlaceholders(const std::string& text, const std::vector<Field>& fields, const FieldIndex& index,
                             int& counter, Outcome& outcome);
// Adds the names of the placeholders still standing in text elements to `missing`.
void CollectUnfilled(const std::string& text, Outcome& outcome);

void AddUnique(std::vector<std::string>& list, const std::string& text);

}  // namespace Pvx::DocxXml
