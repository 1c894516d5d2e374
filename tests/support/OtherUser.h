#pragma once
// What a test's other user (the ordinary account a test drops to) runs or
// reads lies where that user may reach it, whatever the modes of the folders
// above the checkout: root's home and the folders mktemp makes are closed to
// everybody else.
#include <string>
#include <utility>
#include <vector>

#include "TempDir.h"
#include "seams/ProgramPaths.h"

namespace kxvtest {

// Copies of the stand-in programs in a folder every user may enter; the program
// table points at them while the object lives.
class ReachablePrograms {
public:
    ReachablePrograms();
    ~ReachablePrograms();
    ReachablePrograms(const ReachablePrograms&) = delete;
    ReachablePrograms& operator=(const ReachablePrograms&) = delete;

private:
    TempDir dir_;
    std::vector<std::pair<Seams::Program, std::string>> previous_;
};

// A copy of the tree `from` at `to`, which every user may read.
void ReachableCopy(const std::string& from, const std::string& to);

// Empty when the process's real user may reach `path` as access's `mode`
// asks (R_OK, W_OK, X_OK), through every folder above it; else a sentence
// naming the first folder or the file that stops it.
std::string Unreachable(const std::string& path, int mode);

}  // namespace kxvtest
