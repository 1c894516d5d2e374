#pragma once
// LibreOffice's soffice, for the tests that take it as a second reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kxvtest {

// Its path, or "" when LibreOffice is not installed.
std::string FindSoffice();

// Starts soffice headless with `args` (say "--convert-to", a filter,
// "--outdir", a folder and the files), in a profile and an environment of its
// own that are made fresh under TMPDIR and removed afterwards, and waits at
// most four minutes. Success when it exits 0 having written every file of
// `outputs`; a failure message holds the command, its exit status, its time
// and everything it printed. A start that fails having written none of them
// is tried once more with a fresh profile, and says so on standard output.
testing::AssertionResult RunSoffice(const std::vector<std::string>& args, const std::vector<std::string>& outputs);

}  // namespace kxvtest
