#include "core/EventLog.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "core/RegularFile.h"
#include "core/SupportFolder.h"
#include "core/Utf8.h"
#include "core/Version.h"
#include "seams/Clock.h"

namespace Core {

namespace {

// C0, DEL, C1 (U+0080 to U+009F, NEL among them) and the Unicode line and
// paragraph separators: anything a reader of the log could take as a break.
bool IsLineBreakOrControl(const std::string& text, std::size_t at, std::size_t length)
{
    const auto byte = [&text, at](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    if (length == 1)
        return byte(0) < 0x20 || byte(0) == 0x7F;
    if (length == 2)
        return byte(0) == 0xC2 && byte(1) < 0xA0;
    return length == 3 && byte(0) == 0xE2 && byte(1) == 0x80 && (byte(2) == 0xA8 || byte(2) == 0xA9);
}

}  // namespace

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

    const std::time_t now = Seams::WallNow();
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    if (std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local) == 0)
        stamp[0] = '\0';
    std::string line = std::string(stamp) + " [AC" + std::to_string(ArchicadVersion()) + "] ";
    const std::size_t start = line.size();
    line += text;
    // One event, one line: a break in a text (a path, a name) cannot start another.
    std::replace_if(
        line.begin() + static_cast<std::ptrdiff_t>(start), line.end(), [](char c) { return c == '\n' || c == '\r'; },
        '?');
    line += '\n';
    // A FIFO or link under the log's name would stop the caller or lead the
    // line elsewhere: the line is lost instead.
    WriteRegularFile(path, line, WriteMode::Append);
}

std::string LogQuote(const std::string& outsideText)
{
    std::string out;
    const std::size_t n = outsideText.size();
    out.reserve(std::min(n, kLogQuoteBytes) + 3);
    std::size_t i = 0;
    while (i < n) {
        // A bad sequence is one "?" and never takes the bytes after it along.
        std::size_t invalid = 0;
        const std::size_t length = Utf8SequenceLength(outsideText, i, invalid);
        const std::size_t written = length == 0 ? 1 : length;
        if (out.size() + written > kLogQuoteBytes)
            return out + "\xE2\x80\xA6";
        if (length == 0 || IsLineBreakOrControl(outsideText, i, length))
            out += '?';
        else
            out.append(outsideText, i, length);
        i += length == 0 ? invalid : length;
    }
    return out;
}

}  // namespace Core
