#include "core/Settings.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/SupportFolder.h"

namespace Core::Settings {
namespace {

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
    // A folder opens as a stream too, and reading it throws.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return false;
    try {
        std::string text(std::istreambuf_iterator<char>(in), {});
        if (in.bad())
            return false;
        out = std::move(text);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool WriteTextAtomic(const std::string& path, const std::string& text)
{
    const std::string temp = path + ".tmp";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() &&
                         std::fflush(file) == 0 && fsync(fileno(file)) == 0;
    // A failed close can lose buffered bytes too; either way the old file stays.
    if (std::fclose(file) != 0 || !written)
        return false;
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace Core::Settings
