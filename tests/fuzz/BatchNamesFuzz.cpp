// The document batches' file names: a pattern as Pavox's settings file keeps
// it, checked against field names and expanded with a project, a template
// and field values as the workbook and template give them. Lines of the
// input: the pattern, the project, the template, then field names.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pvx/BatchNames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    lines.resize(std::max<std::size_t>(lines.size(), 3));
    std::vector<std::string> names(lines.begin() + 3, lines.end());
    std::vector<Pvx::DocxXml::Field> fields;
    for (const std::string& name : names)
        fields.push_back({name, name});
    Pvx::Batch::NameParts parts;
    parts.project = lines[1];
    parts.templateName = lines[2];
    parts.date = "2026-12-17";
    parts.fields = &fields;
    (void)Pvx::Batch::CheckPattern(lines[0], names);
    (void)Pvx::Batch::ExpandPattern(lines[0], parts);
    (void)Pvx::Batch::SafeFileName(lines[1], "Document");
    return 0;
}
