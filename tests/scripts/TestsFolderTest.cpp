// The temporary folder scripts/test.sh gives the tests: user 65534, whom some
// tests become, must enter and write it, whatever TMPDIR is.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "seams/Spawn.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Runs the shell function tests_folder with lists of base folders and checks where it makes its
// folder, or what it says when it refuses. The setpriv prefix here goes before a command to run it
// as user 65534, both to probe the setup and to try writing in the result. Changing user needs
// root, so the test skips without it. The cases share the same base folders, so each must leave
// them as it found them.
const std::vector<std::string> kAsOtherUser = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                               "--"};

bool OtherUserMayWrite(const std::string& folder)
{
    // The command's exit status is the answer. On success the touched file stays in the folder, so
    // the caller has to remove the folder with its contents.
    std::vector<std::string> argv = kAsOtherUser;
    argv.insert(argv.end(), {"/usr/bin/touch", folder + "/written by 65534"});
    return Seams::SpawnAndWait(argv) == 0;
}

TEST(TestsFolder, IsMadeWhereTheOtherUserCanEnterIt)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root becomes another user";
    kxvtest::TempDir work;
    // User 65534 must pass through this folder to reach any base below it; otherwise every case
    // would end in a refusal.
    chmod(work.Path().c_str(), 0755);
    std::vector<std::string> probe = kAsOtherUser;
    probe.insert(probe.end(), {"/usr/bin/test", "-x", work.Path()});
    // The chmod above opens only the test's own folder. A closed folder higher up still blocks the
    // path, and then no case could succeed.
    if (Seams::SpawnAndWait(probe) != 0)
        GTEST_SKIP() << "user 65534 cannot enter this test's TMPDIR";
    const std::string closed = work / "closed", open = work / "open", belowClosed = closed + "/open";
    fs::create_directories(belowClosed);
    fs::create_directory(open);
    chmod(closed.c_str(), 0700);  // as libpam-tmpdir makes a login's TMPDIR
    // Mode 0777 does not help here, since the path to it leads through closed, which only its
    // owner may enter.
    chmod(belowClosed.c_str(), 0777);
    // The other user may enter open but not write in it. That is enough, because the folder made
    // inside has its own mode.
    chmod(open.c_str(), 0755);
    const std::string refusal = "set TMPDIR to a folder every user may enter (as /tmp is) and run again\n";
    struct Case {
        std::vector<std::string> bases;
        std::string madeIn;  // empty: refused
    };
    // The usable base comes first in one case and last in others, so the choice must not depend on
    // its place in the list.
    const Case cases[] = {
        {{closed, open}, open},      {{belowClosed, open}, open},  // open itself, below a closed folder
        {{open, closed}, open},      {{closed}, ""},
        {{belowClosed, closed}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bases[0]);
        // The outer sh takes three paths off its arguments and redirects the output. The library's
        // path then becomes $0 of the inner bash, which sources it and hands the remaining
        // arguments, the bases, to tests_folder.
        std::vector<std::string> argv = {"/bin/sh",
                                         "-c",
                                         "out=$1 err=$2 lib=$3; shift 3; exec /bin/bash -c 'source \"$0\"; "
                                         "tests_folder \"$@\"' \"$lib\" \"$@\" > \"$out\" 2> \"$err\"",
                                         "sh",
                                         work / "out",
                                         work / "err",
                                         KXV_SOURCE_DIR "/scripts/lib/tests-folder.sh"};
        argv.insert(argv.end(), c.bases.begin(), c.bases.end());
        const int status = Seams::SpawnAndWait(argv);
        std::string made = kxvtest::ReadFile(work / "out");
        const std::string said = kxvtest::ReadFile(work / "err");
        if (c.madeIn.empty()) {
            EXPECT_EQ(status, 1);
            EXPECT_EQ(made, "");
            // The message lists the bases in the order given, joined by " or ".
            std::string named = c.bases[0];
            for (std::size_t i = 1; i < c.bases.size(); ++i)
                named += " or " + c.bases[i];
            EXPECT_EQ(said, "test: user 65534, whom some tests become, cannot enter a folder made in " + named + "; " +
                                refusal);
        } else {
            ASSERT_EQ(status, 0) << said;
            ASSERT_FALSE(made.empty());
            made.pop_back();  // its line's end
            EXPECT_EQ(fs::path(made).parent_path(), fs::path(c.madeIn));
            struct stat info { };
            ASSERT_EQ(stat(made.c_str(), &info), 0);
            // The mask keeps the sticky bit along with the permissions: everyone may write, but
            // users cannot delete each other's files.
            EXPECT_EQ(info.st_mode & 07777, 01777u);
            EXPECT_TRUE(OtherUserMayWrite(made));
            // Has to come before the checks below, which expect open to be empty again.
            kxvtest::RemoveTree(made);
        }
        // A folder the other user could not enter is not left behind.
        EXPECT_EQ(fs::directory_iterator(closed)->path(), belowClosed);
        // The one entry is closed/open from the setup, so a count of 1 means nothing was added.
        EXPECT_EQ(std::distance(fs::directory_iterator(closed), fs::directory_iterator()), 1);
        EXPECT_TRUE(fs::is_empty(belowClosed));
        EXPECT_TRUE(fs::is_empty(open));
    }
}

}  // namespace
