// scripts/layout-check.sh judges an include by the file the compiler takes:
// a quoted name beside the includer is that file, so a relative include
// crosses a line as the full one does. Each case runs the script in a small
// repository of its own holding the script and the case's files.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "seams/Spawn.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

struct Ran {
    int status = -1;
    std::string err;
};

// The script run in a repository of `files` (path, content); headers the
// includes name exist as empty files.
Ran RunLayoutCheck(const std::map<std::string, std::string>& files)
{
    kxvtest::TempDir tree;
    for (const char* script : {"scripts/layout-check.sh", "scripts/lib/args.sh"}) {
        fs::create_directories(fs::path(tree / script).parent_path());
        fs::copy_file(fs::path(KXV_SOURCE_DIR) / script, tree / script);
    }
    for (const auto& [path, content] : files) {
        fs::create_directories(fs::path(tree / path).parent_path());
        kxvtest::WriteFile(tree / path, content);
    }
    Ran ran;
    if (Seams::SpawnAndWait({"/usr/bin/git", "-C", tree.Path(), "init", "-q"}) != 0)
        return ran;
    Seams::SpawnOptions options;
    options.workingFolder = tree.Path();
    ran.status =
        Seams::SpawnAndWait({"/bin/sh", "-c", "exec /bin/bash scripts/layout-check.sh 2> \"$0\"", tree / "err.txt"},
                            options);
    ran.err = kxvtest::ReadFile(tree / "err.txt");
    return ran;
}

}  // namespace

TEST(LayoutCheck, RelativeIncludesAreJudgedAsTheFileTheyName)
{
    const std::map<std::string, std::string> headers = {
        {"trv/ui/TrvPage.h", ""},    {"trv/Mesh.h", ""},       {"lmn/LmnPage.h", ""},  {"lmn/StackAtPoint.h", ""},
        {"skribo/SkriboPage.h", ""}, {"shell/Art.h", ""},      {"core/Links.h", ""},   {"host/dg/DG.h", ""},
        {"host/dg/DGPanel.h", ""},   {"host/dg/DGHost.h", ""}, {"pvx/Settings.h", ""}, {"host/app/Restart.h", ""},
        {"host/seams/Spawn.h", ""},
    };
    struct Case {
        const char* file;
        const char* include;
        const char* refusal;  // what the line names; empty: passes
    } cases[] = {
        // Up into a ui folder, beside in a page's files, up out of the tool.
        {"trv/Mesh.cpp", "\"ui/TrvPage.h\"", "\"ui/TrvPage.h\" (that is trv/ui/TrvPage.h): the engine"},
        {"trv/Mesh.cpp", "\"./ui/../ui/TrvPage.h\"", "(that is trv/ui/TrvPage.h): the engine"},
        {"pvx/Fill.cpp", "\"../shell/Art.h\"", "\"../shell/Art.h\" (that is shell/Art.h): the engine"},
        {"lmn/StackAtPoint.cpp", "\"LmnPage.h\"", "\"LmnPage.h\" (that is lmn/LmnPage.h): Lumeno's engine"},
        {"skribo/SkriboMenu.cpp", "\"SkriboPage.h\"", "(that is skribo/SkriboPage.h): Skribo's engine"},
        {"skribo/SkriboMenu.cpp", "\"shell/Art.h\"", "\"shell/Art.h\": Skribo's engine"},
        {"host/dg/DGItems.cpp", "\"../../core/Links.h\"", "(that is core/Links.h): host/ includes no add-on code"},
        {"host/dg/DGItems.cpp", "\"../core/Links.h\"", "(that is core/Links.h): host/ includes no add-on code"},
        {"core/Worker.cpp", "\"../host/dg/DGHost.h\"",
         "(that is dg/DGHost.h): the Mac's code never includes the stand-in"},
        // host/seams/ is the Mac's code too.
        {"host/seams/Spawn.cpp", "\"app/Restart.h\"", "\"app/Restart.h\": the Mac's code never includes the stand-in"},
        {"host/seams/Spawn.cpp", "\"../app/Restart.h\"", "(that is app/Restart.h): the Mac's code never includes"},
        {"host/seams/Spawn.cpp", "\"dg/DGHost.h\"", "\"dg/DGHost.h\": the Mac's code never includes the stand-in"},
        {"trv/Mesh.cpp", "<trv/ui/TrvPage.h>", "<trv/ui/TrvPage.h>: the engine"},
        // What the lines allow: a page's own files, the engine's own headers,
        // the platform's, and names that are no file beside the includer.
        {"trv/ui/TrvPage.cpp", "\"TrvPage.h\"", ""},
        {"trv/ui/TrvPage.cpp", "\"../Mesh.h\"", ""},
        {"lmn/LmnArt.cpp", "\"LmnPage.h\"", ""},
        {"skribo/SkriboPage.cpp", "\"../shell/Art.h\"", ""},
        {"pvx/Fill.cpp", "\"Settings.h\"", ""},
        {"host/dg/DGItems.cpp", "\"DGPanel.h\"", ""},
        {"host/seams/Spawn.cpp", "\"seams/Spawn.h\"", ""},
        {"host/app/Host.cpp", "\"seams/Spawn.h\"", ""},
        {"shell/Art.cpp", "\"dg/DG.h\"", ""},
        {"trv/Mesh.cpp", "\"ui/Gone.h\"", ""},
        {"trv/Mesh.cpp", "<ui/TrvPage.h>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " includes " + c.include);
        std::map<std::string, std::string> files = headers;
        files[c.file] = "// planted\n#include " + std::string(c.include) + "\n";
        const Ran ran = RunLayoutCheck(files);
        if (*c.refusal == '\0') {
            EXPECT_EQ(ran.status, 0);
            EXPECT_EQ(ran.err, "");
            continue;
        }
        EXPECT_EQ(ran.status, 1) << ran.err;
        EXPECT_EQ(ran.err.rfind("layout: " + std::string(c.file) + ":2 includes ", 0), 0u) << ran.err;
        EXPECT_NE(ran.err.find(c.refusal), std::string::npos) << ran.err;
        EXPECT_EQ(ran.err.find('\n'), ran.err.size() - 1) << "one line:\n" << ran.err;
    }
}
