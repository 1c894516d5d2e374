// The line the download script leaves, as the download step reads it from its
// file: a bounded first line split into fields, and quoted for the log
// without a line break.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "MemoryFile.h"
#include "core/DownloadResult.h"
#include "core/EventLog.h"
#include "core/UpdaterFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const kxvfuzz::MemoryFile file(data, size);
    std::string line;
    std::vector<std::string> fields;
    if (!Core::UpdateDownload::Detail::ReadResult(file.Path(), line, fields))
        return 0;
    if (line.size() > Core::Updater::Detail::kLineBytes ||
        Core::LogQuote(line).find_first_of("\r\n") != std::string::npos)
        __builtin_trap();
    for (const std::string& field : fields)
        if (Core::LogQuote(field).find_first_of("\r\n") != std::string::npos)
            __builtin_trap();
    return 0;
}
