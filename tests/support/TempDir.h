#pragma once
// Temporary folders for tests. Each test process already runs with HOME set to
// a fresh folder of its own (see TestMain.cpp); TempDir gives further ones.
#include <string>

namespace kxvtest {

class TempDir {
public:
    TempDir();
    // A fresh folder inside `parent` (another file system, such as /dev/shm).
    explicit TempDir(const std::string& parent);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    // Path of a name inside the folder.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Sets HOME to a fresh folder for the lifetime of the object and restores the
// previous value afterwards.
class ScopedHome {
public:
    ScopedHome();
    ~ScopedHome();
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

    const std::string& Path() const { return dir_.Path(); }

private:
    TempDir dir_;
    std::string previous_;
    bool hadPrevious_ = false;
};

void RemoveTree(const std::string& path);
bool WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);

}  // namespace kxvtest
