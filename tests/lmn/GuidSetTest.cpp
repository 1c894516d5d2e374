// The page's flat set of selected GUIDs.
#include <gtest/gtest.h>

#include "api/ElementStore.h"
#include "lmn/GuidSet.h"

namespace {

TEST(GuidSet, HoldsEachGuidOnceThroughGrowthAndReset)
{
    Lmn::GuidSet set;
    EXPECT_FALSE(set.Contains(HostApp::NumberedGuid(1)));
    // Numbered GUIDs differ in a few bits only: they must still spread.
    for (UInt32 i = 1; i <= 5000; ++i)
        ASSERT_TRUE(set.Add(HostApp::NumberedGuid(i * 2)));
    EXPECT_FALSE(set.Add(HostApp::NumberedGuid(4000)));
    EXPECT_EQ(set.Size(), 5000u);
    for (UInt32 i = 1; i <= 10001; ++i)
        ASSERT_EQ(set.Contains(HostApp::NumberedGuid(i)), i % 2 == 0 && i <= 10000) << i;
    // The null GUID is a member like any other.
    EXPECT_FALSE(set.Contains(APINULLGuid));
    EXPECT_TRUE(set.Add(APINULLGuid));
    EXPECT_FALSE(set.Add(APINULLGuid));
    EXPECT_TRUE(set.Contains(APINULLGuid));
    EXPECT_EQ(set.Size(), 5001u);

    for (std::size_t room : {3u, 20000u}) {
        set.Reset(room);
        EXPECT_EQ(set.Size(), 0u);
        EXPECT_FALSE(set.Contains(HostApp::NumberedGuid(2)));
        EXPECT_FALSE(set.Contains(APINULLGuid));
        EXPECT_TRUE(set.Add(HostApp::NumberedGuid(2)));
        EXPECT_TRUE(set.Contains(HostApp::NumberedGuid(2)));
    }
}

}  // namespace
