#include "core/Settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>

#include "core/RegularFile.h"
#include "core/SupportFolder.h"

namespace Core::Settings {
namespace {

constexpr int kTempAttempts = 100;
std::atomic<unsigned> gTempCounter{0};

unsigned RandomTag()
{
    static thread_local std::mt19937 random(std::random_device{}());
    return static_cast<unsigned>(random());
}

std::string KestrixFolder(const std::string& name)
{
    const std::string home = HomeFolder();
    if (home.empty())
        return std::string();
    const std::filesystem::path folder =
        std::filesystem::path(home) / "Library" / "Application Support" / "KESTRIX" / name;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec))
        return std::string();
    return folder.string();
}

}  // namespace

std::string VantorFolder() { return KestrixFolder("KESTRIX Vantor"); }
std::string ToolFolder(ToolId tool) { return KestrixFolder(FolderName(tool)); }

bool ReadText(const std::string& path, std::string& out)
{
    // POSIX calls, not a stream: GNU's file stream opens a folder and then
    // throws when it is read, and a failure here must come back as false.
    return ReadRegularFile(path, kLargestText, out);
}

bool WriteTextAtomic(const std::string& path, const std::string& text)
{
    // A temporary of its own in the target's folder, made as a new file: two
    // writers never share one, and a link planted under its name is never
    // followed (O_EXCL fails on any existing name, links included).
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < kTempAttempts && fd < 0; ++attempt) {
        temp = path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(gTempCounter.fetch_add(1)) + "-" +
               std::to_string(RandomTag());
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    bool written = true;
    for (size_t done = 0; written && done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            written = false;
    }
    written = written && FlushToDisk(fd);
    // A failed close can lose written bytes too; either way the old file stays.
    if (close(fd) != 0 || !written || std::rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace Core::Settings
