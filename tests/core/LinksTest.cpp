/*
 * Checks that opening an address or showing a path in the Finder starts a program by its absolute
 * path with the text as an argument. Evidence comes from a log in the HOME folder that the started
 * program writes, or from a spawn hook that records the argument lists.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/Links.h"
#include "seams/ProgramPaths.h"
#include "seams/Spawn.h"
#include "support/TempDir.h"

namespace {

std::string OpenCalls() { return kxvtest::ReadFile(std::string(std::getenv("HOME")) + "/open-calls.log"); }

}  // namespace

TEST(Links, OpenStartsTheProgramByAbsolutePathNotThroughPath)
{
    // A PATH full of traps changes nothing: "open" is never looked up there.
    kxvtest::TempDir trap;
    kxvtest::WriteFile(trap / "open", "#!/bin/sh\necho trapped >> \"$HOME/open-calls.log\"\n");
    const std::string savedPath = std::getenv("PATH");
    setenv("PATH", trap.Path().c_str(), 1);
    Core::OpenURL("https://kestrix.example/courses/terrivo?lang=de&x=1 2");
    Core::RevealInFinder("/Users/a b/Archicad 30/Add-Ons/KESTRIX-Vantor.bundle");
    Core::RevealInFinder("");
    setenv("PATH", savedPath.c_str(), 1);
    EXPECT_EQ(OpenCalls(), "https://kestrix.example/courses/terrivo?lang=de&x=1 2\n"
                           "-R\t/Users/a b/Archicad 30/Add-Ons/KESTRIX-Vantor.bundle\n");
}

TEST(Links, TextsThatWouldBeOptionsAreNotPassed)
{
    // The hook records each argument list and answers 0. Of the four calls only the mailto address
    // may reach it: texts that begin with a dash, and the empty one, are dropped before the spawn.
    std::vector<std::vector<std::string>> started;
    Seams::SetSpawnHook([&](const std::vector<std::string>& argv, bool) {
        started.push_back(argv);
        return std::optional<int>(0);
    });
    Core::OpenURL("-a Calculator");
    Core::OpenURL("");
    Core::RevealInFinder("-n");
    Core::OpenURL("mailto:support@kestrix.example");
    Seams::SetSpawnHook(nullptr);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0],
              (std::vector<std::string>{Seams::ProgramPath(Seams::Program::Open), "mailto:support@kestrix.example"}));
}

TEST(Links, AMissingProgramIsIgnored)
{
    kxvtest::TempDir dir;
    Seams::SetProgramPath(Seams::Program::Open, dir / "gone/open");
    Core::OpenURL("https://kestrix.example/");
    // A missing program and a relative path both give -1.
    EXPECT_EQ(Seams::SpawnAndWait({dir / "gone/open"}), -1);
    EXPECT_EQ(Seams::SpawnAndWait({"relative/program"}), -1);
    EXPECT_EQ(OpenCalls(), "");
}
