// The document engine's XML side: the scanner, placeholder filling and
// re-sync of field bookmarks on one story part. What a fill writes must be
// well-formed again whenever the part was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pvx/DocxXml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 128 * 1024)
        return 0;
    using namespace Pvx::DocxXml;
    const std::string xml(reinterpret_cast<const char*>(data), size);
    const std::vector<Field> fields{{"A", "1 & <2>"}, {"Client Name", "{{A}}"}, {"B", "line\nbreak\ttab"}};
    const bool wellFormed = IsWellFormed(xml);
    int counter = 1;
    Outcome generated;
    const std::string filled = Generate(xml, fields, counter, generated);
    Outcome resynced;
    const std::string again = Resync(filled, fields, counter, resynced);
    if (wellFormed && (!IsWellFormed(filled) || !IsWellFormed(again)))
        __builtin_trap();
    for (const Skip& skip : resynced.skips)
        (void)Describe(skip);
    (void)BookmarkNames(xml);
    (void)BookmarkText(xml, "A");
    (void)MaxId(xml);
    (void)MaxBookmarkSuffix(xml);
    (void)Unescape(xml);
    (void)NormalizeDiacritics(xml);
    return 0;
}
