// Test entry. Each test starts as it would in a process of its own, so that a
// program run whole (all its tests in one process) passes as each test does
// alone: a fresh HOME, removed after the test, and a host that starts again.
#include <gtest/gtest.h>

#include <clocale>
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

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Code that runs before the first test (static start-up, test listing)
    // still finds a HOME of its own.
    kxvtest::ScopedHome home;
    testing::UnitTest::GetInstance()->listeners().Append(new EachTestAsANewProcess);
    return RUN_ALL_TESTS();
}
