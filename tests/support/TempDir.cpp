#include "TempDir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace kxvtest {

TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path().string()) { }

TempDir::TempDir(const std::string& parent)
{
    std::string pattern = parent + "/kxv-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // A test that acts as another user for a while (its saved user is still
    // root) may end before it is root again: root's folders go all the same.
    uid_t real = 0, effective = 0, saved = 0;
    const bool regain = getresuid(&real, &effective, &saved) == 0 && effective != 0 && saved == 0;
    if (regain && seteuid(0) != 0)
        return;
    RemoveTree(path_);
    if (regain && seteuid(effective) != 0)
        std::abort();
}

ScopedHome::ScopedHome()
{
    if (const char* home = std::getenv("HOME")) {
        previous_ = home;
        hadPrevious_ = true;
    }
    setenv("HOME", dir_.Path().c_str(), 1);
}

ScopedHome::~ScopedHome()
{
    if (hadPrevious_)
        setenv("HOME", previous_.c_str(), 1);
    else
        unsetenv("HOME");
}

void RemoveTree(const std::string& path)
{
    std::error_code ec;
    // Tests may leave read-only folders behind; make them writable first.
    for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ec);
    std::filesystem::remove_all(path, ec);
}

bool WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    return static_cast<bool>(out);
}

// Block reads: the tests read bundles and zips of tens of megabytes, and a
// byte-by-byte read of those (test code builds without optimisation) was
// most of the update tests' time.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string text;
    char block[65536];
    while (in.read(block, sizeof block) || in.gcount() > 0)
        text.append(block, static_cast<std::size_t>(in.gcount()));
    return text;
}

}  // namespace kxvtest
