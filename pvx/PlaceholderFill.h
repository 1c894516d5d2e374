#pragma once
// The three steps that turn "{{Field Name}}" placeholders of one story part
// into values inside numbered field bookmarks; Generate and Resync run them.
#include <string>
#include <unordered_set>
#include <vector>

#include "pvx/DocxXml.h"
#include "pvx/FieldIndex.h"

namespace Pvx::DocxXml {

// Moves placeholders that Word split over several runs into their first run.
std::string HealSplitPlaceholders(const std::string& xml, const FieldIndex& index, Outcome& outcome);
// Replaces every fillable placeholder in the runs' text elements. With
// `keepFieldBookmarks`, runs inside field bookmarks are left alone: their
// text came from a value and is never read as a placeholder.
std::string FillPlaceholders(const std::string& text, const std::vector<Field>& fields, const FieldIndex& index,
                             int& counter, Outcome& outcome, bool keepFieldBookmarks = false);
// Adds the names of the placeholders still standing in text elements to `missing`.
void CollectUnfilled(const std::string& text, Outcome& outcome);

// Completes the records written from `first` on with what follows each
// bookmark in the part's final text.
void AddFollowers(const std::string& text, const std::vector<Field>& fields, const FieldIndex& index, Outcome& outcome,
                  size_t first);

// Appends texts to a list, each once; the set beside the list keeps a long
// list of names linear.
class UniqueList {
public:
    explicit UniqueList(std::vector<std::string>& list);
    void Add(const std::string& text);

private:
    std::vector<std::string>& list_;
    std::unordered_set<std::string> seen_;
};

}  // namespace Pvx::DocxXml
