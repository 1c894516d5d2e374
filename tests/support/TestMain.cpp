// Test entry: every test process gets a HOME of its own, so nothing a test
// writes can reach the real home folder, and removes it afterwards.
#include <gtest/gtest.h>

#include "TempDir.h"
#include "app/Host.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        kxvtest::ScopedHome home;
        result = RUN_ALL_TESTS();
        // An add-on a test started and left running stops as the host stops
        // it, so that no background job outlives the process's clean-up.
        HostApp::Unload();
    }
    return result;
}
