#pragma once
// Pairs bookmark starts with their ends in one pass: the ends are listed by
// w:id once, and each start looks up the first end with its id after it.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace Pvx::DocxXml {

class Scan;

class BookmarkEnds {
public:
    explicit BookmarkEnds(const Scan& scan);
    // Token index of the first "w:bookmarkEnd" after `start` with its w:id; kNone.
    size_t For(size_t start) const;

private:
    const Scan& scan_;
    std::map<std::string, std::vector<size_t>> ends_;
};

}  // namespace Pvx::DocxXml
