// Starting the archive programs: argument vector, working folder, environment.
#include <gtest/gtest.h>

#include <cstdlib>

#include "pvx/ProcessRunner.h"
#include "support/TempDir.h"

namespace Pvx {
namespace {

TEST(ProcessRunner, ArgumentsReachTheProgramUnchanged)
{
    const std::string tricky = "it's \"$HOME\" `id`; * \\ \n";
    // After the script, "sh" becomes $0 and the two copies $1 and $2; quotes, "$", backticks or
    // the line break would show if a shell read them on the way.
    EXPECT_EQ(ProcessRunner::Run({"/bin/sh", "-c", "test \"$1\" = \"$2\"", "sh", tricky, tricky}), 0);
    EXPECT_EQ(ProcessRunner::Run({"/bin/sh", "-c", "exit 3"}), 3);
    kxvtest::TempDir dir;
    // A program that cannot be started gives -1, as does an empty argument list.
    EXPECT_EQ(ProcessRunner::Run({dir / "gone/program"}), -1);
    EXPECT_EQ(ProcessRunner::Run({}), -1);
}

TEST(ProcessRunner, RunsInTheWorkingFolder)
{
    kxvtest::TempDir dir;
    // Both sides resolve symbolic links, since the temporary folder may be reached through one.
    EXPECT_EQ(ProcessRunner::Run({"/bin/sh", "-c", "test \"$(pwd -P)\" = \"$(cd \"$1\" && pwd -P)\"", "sh", dir.Path()},
                                 dir.Path()),
              0);
    EXPECT_EQ(ProcessRunner::Run({"/bin/sh", "-c", "true"}, dir / "missing"), -1);
}

TEST(ProcessRunner, ArchiveOptionVariablesAreNotPassedOn)
{
    for (const char* name : {"UNZIP", "UNZIPOPT", "ZIP", "ZIPOPT"})
        setenv(name, "-l", 1);
    setenv("KXV_KEPT", "yes", 1);
    // "${UNZIP+x}" gives "x" even for an empty variable, so the variables must be unset, not
    // blanked.
    EXPECT_EQ(ProcessRunner::Run(
                  {"/bin/sh", "-c",
                   "test -z \"${UNZIP+x}${UNZIPOPT+x}${ZIP+x}${ZIPOPT+x}\" && test \"$KXV_KEPT\" = yes"}),
              0);
}

TEST(ProcessRunner, ChildHasNoTerminalToPromptOn)
{
    // A password prompt of unzip would otherwise wait on the terminal.
    EXPECT_NE(ProcessRunner::Run({"/bin/sh", "-c", "exec 3</dev/tty"}), 0);
}

}  // namespace
}  // namespace Pvx
