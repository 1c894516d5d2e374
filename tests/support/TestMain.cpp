// Test entry. Each test starts as it would in a process of its own, so that a
// program run whole (all its tests in one process) passes as each test does
// alone: a fresh HOME, removed after the test, and a host that starts again.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "TempDir.h"
#include "api/ACAPinc.h"
#include "app/Host.h"
#include "app/Restart.h"

namespace {

class EachTestAsANewProcess : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        home_ = std::make_unique<kxvtest::ScopedHome>();
        locale_ = std::setlocale(LC_ALL, nullptr);
    }

    void OnTestEnd(const testing::TestInfo&) override
    {
        // The add-on ends as the host ends it (FreeData), so that no
        // background job outlives the test and its next start in this process
        // finds what a second start in one Archicad session finds. A test
        // that drove parts of the add-on without booting it ends them the same
        // way.
        // A test that moved HOME elsewhere (a folder it has removed by now)
        // gets the test's own back first: the add-on's end writes its log there.
        setenv("HOME", home_->Path().c_str(), 1);
        const bool hostFrees = HostApp::IsLoaded() && HostApp::Entries().freeData != nullptr;
        HostApp::Unload();
        if (!hostFrees)
            FreeData();
        HostApp::Restart();
        std::setlocale(LC_ALL, locale_.c_str());
        home_.reset();
    }

    std::unique_ptr<kxvtest::ScopedHome> home_;
    std::string locale_;
};

// Run as root, some tests become user 65534, who must enter TMPDIR: one
// closed to others (mktemp -d, libpam-tmpdir) fails them in ways that do not
// say why, so the program says it first.
void SayWhenTheOtherUserCannotEnterTmpdir()
{
    if (geteuid() != 0)
        return;
    const char* env = std::getenv("TMPDIR");
    const std::string tmp = env != nullptr && *env != '\0' ? env : "/tmp";
    const pid_t child = fork();
    if (child == 0) {
        const bool ok = setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0 &&
                        access(tmp.c_str(), W_OK | X_OK) == 0;
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) != 0)
        std::fprintf(stderr,
                     "test: user 65534, whom some tests become, cannot enter TMPDIR (%s); those tests fail. Set "
                     "TMPDIR to a folder every user may enter, as /tmp is, or run scripts/test.sh.\n",
                     tmp.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    SayWhenTheOtherUserCannotEnterTmpdir();
    // Code that runs before the first test (static start-up, test listing)
    // still finds a HOME of its own.
    kxvtest::ScopedHome home;
    testing::UnitTest::GetInstance()->listeners().Append(new EachTestAsANewProcess);
    return RUN_ALL_TESTS();
}
