#include "core/EventLog.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "core/SupportFolder.h"
#include "core/Version.h"
#include "seams/Clock.h"

namespace Core {

void WriteEventLog(const std::string& text)
{
    const std::string folder = SupportFolder();
    if (folder.empty())
        return;  // no home folder: the line is lost
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);

    const std::string path = folder + "/events.log";
    struct stat info { };
    if (stat(path.c_str(), &info) == 0 && static_cast<unsigned long long>(info.st_size) > kEventLogRotateBytes)
        std::rename(path.c_str(), (folder + "/events.old.log").c_str());

    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (file == nullptr)
        return;
    const std::time_t now = Seams::WallNow();
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    if (std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local) == 0)
        stamp[0] = '\0';
    const std::string line = std::string(stamp) + " [AC" + std::to_string(ArchicadVersion()) + "] " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
}

std::string LogQuote(const std::string& outsideText)
{
    std::string out;
    const std::size_t n = outsideText.size();
    out.reserve(std::min(n, kLogQuoteBytes) + 3);
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(outsideText[i]);
        // A UTF-8 sequence stays whole; a stray continuation byte counts as one.
        std::size_t length = 1;
        if (c >= 0xF0)
            length = 4;
        else if (c >= 0xE0)
            length = 3;
        else if (c >= 0xC0)
            length = 2;
        length = std::min(length, n - i);
        if (out.size() + length > kLogQuoteBytes)
            return out + "\xE2\x80\xA6";
        const bool c1 = c == 0xC2 && length == 2 && static_cast<unsigned char>(outsideText[i + 1]) < 0xA0 &&
                        static_cast<unsigned char>(outsideText[i + 1]) >= 0x80;
        if (c < 0x20 || c == 0x7F || c1)
            out += '?';
        else
            out.append(outsideText, i, length);
        i += length;
    }
    return out;
}

}  // namespace Core
