// The package parts the document engine reads and edits: content types,
// custom properties and relationships.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pvx/DocxXml.h"

// Each reader and editor gets the same bytes, whichever part it expects, and no result is
// compared. Custom properties, one value needing escapes and one empty, are written into the input
// and read back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 128 * 1024)
        return 0;
    using namespace Pvx::DocxXml;
    // The explicit length keeps NUL bytes inside the text.
    const std::string xml(reinterpret_cast<const char*>(data), size);
    (void)StoryParts(xml);
    (void)ReadCustomProperties(xml);
    (void)ReadCustomProperties(SetCustomProperties(xml, {{"PavoxProject", "Ä & <b>"}, {"PavoxTemplate", ""}}));
    (void)AddContentTypeOverride(xml, "/docProps/custom.xml",
                                 "application/vnd.openxmlformats-officedocument.custom-properties+xml");
    (void)AddRelationship(xml, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties",
                          "docProps/custom.xml");
    return 0;
}
