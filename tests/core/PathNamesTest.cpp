/*
 * Checks how paths are split, joined and trimmed, mostly at the edges: the root, names without a
 * folder, slashes at the end and empty text.
 */
#include "core/PathNames.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

TEST(PathNames, ParentOfIgnoresSlashesAtTheEndAndKeepsTheRoot)
{
    // "/Add-Ons//" counts as "/Add-Ons", whose parent is the root "/"; a bare name has no parent
    // and gives empty text.
    const struct {
        const char* path;
        const char* parent;
    } cases[] = {
        {"/Applications/Archicad 30/Archicad 30.app", "/Applications/Archicad 30"},
        {"/Applications/Archicad 30/Archicad 30.app/", "/Applications/Archicad 30"},
        {"/Add-Ons//", "/"},
        {"/Add-Ons", "/"},
        {"/", "/"},
        {"relative/name", "relative"},
        {"name", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Core::ParentOf(c.path), c.parent) << c.path;
}

TEST(PathNames, JoinFileNameOfAndStripTrailingSlashes)
{
    EXPECT_EQ(Core::Join("/a/Updates", "skip.txt"), "/a/Updates/skip.txt");
    EXPECT_EQ(Core::Join("/", "Retired"), "/Retired");
    // An unknown folder never turns a name into a path in the working folder.
    EXPECT_EQ(Core::Join("", "skip.txt"), "");

    EXPECT_EQ(Core::FileNameOf("/download/vantor/KESTRIX-Vantor-30.zip"), "KESTRIX-Vantor-30.zip");
    EXPECT_EQ(Core::FileNameOf("KESTRIX-Vantor-30.zip"), "KESTRIX-Vantor-30.zip");
    // Unlike ParentOf, FileNameOf does not skip a slash at the end, so strip the path first if the
    // last folder's name is wanted.
    EXPECT_EQ(Core::FileNameOf("/Add-Ons/"), "");

    for (const auto& [in, out] : {std::pair{"/a/b///", "/a/b"}, {"///", "/"}, {"a", "a"}, {"", ""}}) {
        std::string path = in;
        Core::StripTrailingSlashes(path);
        EXPECT_EQ(path, out) << in;
    }
}
