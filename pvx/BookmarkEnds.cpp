/*
 * Finds the end that belongs to a bookmark start among the token positions listed under its w:id;
 * the scan must outlive the object.
 */
#include "pvx/BookmarkEnds.h"

#include <algorithm>

#include "pvx/XmlScan.h"

namespace Pvx::DocxXml {

BookmarkEnds::BookmarkEnds(const Scan& scan) : scan_(scan)
{
    for (size_t i = 0; i < scan.tokens.size(); ++i) {
        if (scan.IsElement(i, "w:bookmarkEnd"))
            ends_[scan.Attr(i, "w:id")].push_back(i);
    }
}

size_t BookmarkEnds::For(size_t start) const
{
    const auto list = ends_.find(scan_.Attr(start, "w:id"));
    if (list == ends_.end())
        return kNone;
    // Tokens were listed in order, so each list is sorted: with ends at 4 and 9, a start at 6 gets
    // 9.
    const auto end = std::upper_bound(list->second.begin(), list->second.end(), start);
    return end == list->second.end() ? kNone : *end;
}

}  // namespace Pvx::DocxXml
