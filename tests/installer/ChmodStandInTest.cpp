// The chmod stand-in clears access control lists as a Mac's chmod -N does:
// what the administrator step relies on, and what its tests must meet.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "macos/LinuxXAttr.h"
#include "seams/ProgramPaths.h"
#include "seams/Spawn.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kAccessList = "system.posix_acl_access";

// A list that lets user 4321 read and the owning group nothing (Linux's POSIX
// form, the stand-in's macOS list), its mask showing as the group's read bit.
bool GiveList(const std::string& path)
{
    const uint32_t header = 2;
    const uint32_t anyone = 0xffffffff;
    std::string value(reinterpret_cast<const char*>(&header), sizeof header);
    const struct {
        uint16_t tag;
        uint16_t perm;
        uint32_t id;
    } entries[] = {{0x01, 6, anyone}, {0x02, 4, 4321}, {0x04, 0, anyone}, {0x10, 4, anyone}, {0x20, 4, anyone}};
    value.append(reinterpret_cast<const char*>(entries), sizeof entries);
    return setxattr(path.c_str(), kAccessList, value.data(), value.size(), 0) == 0;
}

bool Listed(const std::string& path) { return lgetxattr(path.c_str(), kAccessList, nullptr, 0) > 0; }

}  // namespace

TEST(ChmodStandIn, ClearsListsAsAMacsChmodDoes)
{
    kxvtest::TempDir dir;
    const std::string tree = dir / "tree";
    const std::string outside = dir / "outside.txt";
    struct Case {
        const char* name;
        std::vector<std::string> arguments;  // after the program
        bool dangling;                       // the tree holds a link that leads nowhere
        int status;
        bool treeCleared;
        bool outsideCleared;  // the file the tree's link leads to
    };
    const Case cases[] = {
        {"-R -N: the walk's entries and what its link leads to", {"-R", "-N", tree}, false, 0, true, true},
        {"-R -N: a link that leads nowhere fails, the rest is done", {"-R", "-N", tree}, true, 1, true, true},
        {"-N on the non-links alone", {"-N", tree, tree + "/sub", tree + "/sub/file.txt"}, true, 0, true, false},
        {"-N on a link: what it leads to", {"-N", tree + "/sub/link"}, false, 0, false, true},
        {"-h is no form of the suite's", {"-h", "-N", tree}, false, 64, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(tree);
        fs::create_directories(tree + "/sub");
        kxvtest::WriteFile(tree + "/sub/file.txt", "x");
        kxvtest::WriteFile(outside, "y");
        fs::create_symlink(outside, tree + "/sub/link");
        if (c.dangling)
            fs::create_symlink(dir / "gone", tree + "/sub/gone");
        for (const std::string& path : {tree, tree + "/sub", tree + "/sub/file.txt", outside})
            ASSERT_TRUE(GiveList(path)) << path;
        std::vector<std::string> argv{Seams::ProgramPath(Seams::Program::Chmod)};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(Seams::SpawnAndWait(argv, {.workingFolder = {}, .quiet = true, .unsetVariables = {}}), c.status);
        for (const std::string& path : {tree, tree + "/sub", tree + "/sub/file.txt"})
            EXPECT_EQ(Listed(path), !c.treeCleared) << path;
        EXPECT_EQ(Listed(outside), !c.outsideCleared);
        // The list's mask stood for the group bits: the file's own are back.
        if (c.treeCleared) {
            struct stat st { };
            ASSERT_EQ(stat((tree + "/sub/file.txt").c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0070, 0u);
        }
    }
}
