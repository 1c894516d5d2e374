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

// Names the Mac's file system takes for one file share a key; names it keeps
// apart do not.
TEST(Utf8Path, FileKeysMeetWhereTheMacsFileSystemFindsOneFile)
{
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"/L/Alpha.docx", "/l/ALPHA.DOCX", true},
        {"/L/\xC3\x84rzte.docx", "/L/\xC3\xA4rzte.docx", true},   // Ä and ä
        {"/L/\xC3\xA4rzte.docx", "/L/a\xCC\x88rzte.docx", true},  // NFC and NFD
        {"/L/\xC3\x84rzte.docx", "/L/a\xCC\x88rzte.docx", true},  // both at once
        {"/L/Stra\xC3\x9F"
         "e.docx",
         "/L/STRASSE.docx", true},                                      // ß folds to ss
        {"/L/\xE1\xBA\x9E.docx", "/L/ss.docx", true},                   // capital ẞ too
        {"/L/\xC4\xB0stanbul.docx", "/L/i\xCC\x87stanbul.docx", true},  // İ: i and a dot above
        {"/L/\xC4\xB0stanbul.docx", "/L/istanbul.docx", false},
        {"/L/\xC4\xB1zmir.docx", "/L/Izmir.docx", false},  // dotless ı is not I
        {"/L/\xC4\xB1zmir.docx", "/L/izmir.docx", false},
        {"/L/\xC3\xA4rzte.docx", "/L/arzte.docx", false},  // diacritics count
        {"/L/caf\xE9.docx", "/L/CAF\xE9.docx", true},      // not UTF-8: A to Z only
        {"/L/caf\xE9.docx", "/L/caf\xC9.docx", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        EXPECT_EQ(FileKey(c.a) == FileKey(c.b), c.same);
    }
    EXPECT_EQ(FileKey(""), "");
}
