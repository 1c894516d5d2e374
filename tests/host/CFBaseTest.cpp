#include <gtest/gtest.h>

#include "macos/CFBundle.h"

namespace {

TEST(CFBaseStandIn, ReleasingNullAbortsAsOnTheMac) { EXPECT_DEATH(CFRelease(nullptr), "CFRelease called with NULL"); }

TEST(CFBaseStandIn, APathWithANulInsideNamesNoBundle)
{
    // "/usr\0/x" must not open "/usr" as a bundle.
    const std::string path("/usr\0/x", 7);
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const unsigned char*>(path.data()),
                                                           static_cast<CFIndex>(path.size()), true);
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(CFBundleCreate(nullptr, url), nullptr);
    CFRelease(url);
}

}  // namespace
