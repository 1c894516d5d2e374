#include "core/EventLog.h"

#include <sys/stat.h>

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
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && static_cast<unsigned long long>(info.st_size) > kEventLogRotateBytes)
        std::rename(path.c_str(), (folder + "/events.old.log").c_str());

    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (file == nullptr)
        return;
    const std::time_t now = Seams::WallNow();
    std::tm local {};
    localtime_r(&now, &local);
    char stamp[32];
    if (std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local) == 0)
        stamp[0] = '\0';
    const std::string line =
        std::string(stamp) + " [AC" + std::to_string(ArchicadVersion()) + "] " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
}

}  // namespace Core
