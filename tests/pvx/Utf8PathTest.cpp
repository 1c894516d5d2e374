#include "pvx/Utf8Path.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

using namespace Pvx::Utf8Path;

TEST(Utf8Path, PathBytesRoundTripUnchanged)
{
    const std::string texts[] = {"", "plain/dir/file.docx",
                                 "Stra\xC3\x9F"
                                 "e/\xC3\x89t\xC3\xA9.docx",
                                 "bad\xFF\xFE"
                                 "bytes/\xC3"
                                 "x.docx",  // not valid UTF-8
                                 "\xF0\x9F\x8F\xA0 house.xlsx"};
    for (const std::string& text : texts) {
        const std::filesystem::path path = PathOf(text);
        EXPECT_EQ(path.native(), text);
        EXPECT_EQ(Utf8Of(path), text);
    }
}

TEST(Utf8Path, NonUtf8NameReachesTheFileSystem)
{
    kxvtest::TempDir dir;
    const std::string name = dir / "caf\xE9.txt";  // Latin-1 é, invalid UTF-8
    ASSERT_TRUE(kxvtest::WriteFile(name, "x"));
    bool found = false;
    for (const auto& entry : std::filesystem::directory_iterator(PathOf(dir.Path())))
        found = found || Utf8Of(entry.path()) == name;
    EXPECT_TRUE(found);
    EXPECT_TRUE(std::filesystem::exists(PathOf(name)));
}
