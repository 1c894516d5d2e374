/*
 * Splits the result file's first line at each bar, so that callers can read the outcome field by
 * field.
 */
#include "core/DownloadResult.h"

#include "core/UpdaterFiles.h"

namespace Core::UpdateDownload::Detail {

bool ReadResult(const std::string& path, std::string& line, std::vector<std::string>& fields)
{
    fields.clear();
    if (!Updater::Detail::ReadFirstLine(path, line))
        return false;
    std::size_t start = 0;
    while (start < line.size()) {
        const auto bar = line.find('|', start);
        fields.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        // An empty field between bars is kept, but none is added after a last bar: "a||b" gives
        // three fields, "a|" gives one.
        start = bar + 1;
    }
    return true;
}

}  // namespace Core::UpdateDownload::Detail
