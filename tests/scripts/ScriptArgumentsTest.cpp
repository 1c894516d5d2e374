// Every script answers --help with its usage and the exit status 0, and an
// argument it does not take with the usage and a non-zero status, before it
// builds, installs or writes anything. The scripts run in a copy of the tree
// (a git repository of its own, holding a source file clang-format would
// change), with the programs that build, install or format replaced by
// stand-ins that note every call.
#include <gtest/gtest.h>

#include <ftw.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "seams/Spawn.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

struct Script {
    std::string path;                  // in the tree
    std::vector<std::string> command;  // how it starts, before its arguments
};

bool Executable(const fs::path& file)
{
    return (fs::status(file).permissions() & fs::perms::owner_exec) != fs::perms::none;
}

// How a file runs: as the README runs it (bash, Debian's python3), by the
// program its first line names, or as a program scripts/'s C file builds to;
// empty for a file that does not run on its own.
std::vector<std::string> Command(const fs::path& file)
{
    const std::string extension = file.extension().string();
    if (extension == ".c")
        return {std::string(KXV_SCRIPT_PROGRAMS_DIR "/") + file.stem().string()};
    const std::string text = kxvtest::ReadFile(file.string());
    const std::string first = text.substr(0, text.find('\n'));
    const bool shebang = first.starts_with("#!");
    if (extension == ".py" || (shebang && first.find("python") != std::string::npos))
        return {"/usr/bin/python3", file.string()};
    if (extension == ".sh" || (shebang && first.find("sh") != std::string::npos))
        return {"/bin/bash", file.string()};
    if (shebang || Executable(file))
        return {file.string()};
    return {};
}

// scripts/lib/ holds files the scripts source: they do not run on their own.
bool Sourced(const fs::path& source, const std::string& relative)
{
    return relative.starts_with("scripts/lib/") && !Executable(source / relative);
}

// Every script under scripts/ (what runs there: not a header the scripts
// read), .ci/run, and every script the README names.
std::vector<Script> Scripts()
{
    const fs::path source = KXV_SOURCE_DIR;
    std::set<std::string> paths;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source / "scripts")) {
        const std::string relative = fs::relative(entry.path(), source).string();
        if (entry.is_regular_file() && !Sourced(source, relative) && !Command(entry.path()).empty())
            paths.insert(relative);
    }
    paths.insert(".ci/run");
    const std::string readme = kxvtest::ReadFile((source / "README.md").string());
    const std::regex named(R"((?:^|[^A-Za-z0-9_./-])((?:\.ci/run)|[A-Za-z0-9_.-]+/[A-Za-z0-9_./-]*\.(?:sh|py))\b)");
    for (std::sregex_iterator it(readme.begin(), readme.end(), named), end; it != end; ++it) {
        const std::string path = (*it)[1];
        if (!fs::is_regular_file(source / path))
            ADD_FAILURE() << "the README names " << path << ", which is not in the tree";
        else if (!Sourced(source, path))
            paths.insert(path);
    }
    std::vector<Script> scripts;
    for (const std::string& path : paths) {
        std::vector<std::string> command = Command(source / path);
        if (command.empty())
            ADD_FAILURE() << path << " does not say how it runs (#! line or executable)";
        else
            scripts.push_back({path, command});
    }
    return scripts;
}

// The tree as the source folder holds it, without its builds and git's
// files, as a repository of its own.
void CopyTree(const fs::path& to)
{
    const fs::path source = KXV_SOURCE_DIR;
    fs::create_directory(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(source)) {
        const std::string name = entry.path().filename().string();
        if (name == "build" || name == ".git" || name == ".cache")
            continue;
        fs::copy(entry.path(), to / name, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
    kxvtest::WriteFile((to / "core/Unformatted.cpp").string(), "int  planted ( ) {return 1 ;}\n");
    ASSERT_EQ(Seams::SpawnAndWait({"/usr/bin/git", "-C", to.string(), "init", "-q"}), 0);
    ASSERT_EQ(Seams::SpawnAndWait({"/usr/bin/git", "-C", to.string(), "add", "-A"}), 0);
}

using Snapshot = std::map<std::string, std::tuple<mode_t, off_t, long long, ino_t>>;

Snapshot* taking = nullptr;
std::size_t treeLength = 0;

int Note(const char* path, const struct stat* info, int, struct FTW*)
{
    const std::string relative = std::string(path).substr(std::min(std::strlen(path), treeLength + 1));
    if (relative == ".git")
        return FTW_SKIP_SUBTREE;
    (*taking)[relative.empty() ? "." : relative] = {info->st_mode, S_ISREG(info->st_mode) ? info->st_size : 0,
                                                    info->st_mtim.tv_sec * 1000000000LL + info->st_mtim.tv_nsec,
                                                    info->st_ino};
    return FTW_CONTINUE;
}

// Every file and folder with what a write changes. git's own files are left
// out: its commands may refresh them.
Snapshot Take(const fs::path& tree)
{
    Snapshot snapshot;
    taking = &snapshot;
    treeLength = tree.string().size();
    nftw(tree.c_str(), Note, 16, FTW_PHYS | FTW_ACTIONRETVAL);
    taking = nullptr;
    return snapshot;
}

std::string Changes(const Snapshot& before, const Snapshot& after)
{
    std::string changes;
    for (const auto& [path, what] : after) {
        const auto was = before.find(path);
        if (was == before.end())
            changes += " made " + path + ";";
        else if (was->second != what)
            changes += " changed " + path + ";";
    }
    for (const auto& [path, what] : before)
        if (!after.contains(path))
            changes += " removed " + path + ";";
    return changes;
}

// The programs a script calls to build, install or format.
const char* const kStandIns[] = {"cmake", "ctest",   "make",         "ninja",  "cc",      "c++", "gcc",  "g++",
                                 "clang", "clang++", "clang-format", "ccache", "apt-get", "apt", "sudo", "dpkg"};

struct Ran {
    int status;
    std::string out;
    std::string err;
};

class ScriptArguments : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CopyTree(tree_));
        fs::create_directory(standIns_);
        fs::create_directory(tmp_);
        for (const char* name : kStandIns) {
            const std::string path = (standIns_ / name).string();
            kxvtest::WriteFile(path, "#!/bin/sh\nargs=\"$*\"\nprintf '%s %.100s\\n' \"${0##*/}\" \"$args\" >> \"" +
                                         calls_.string() + "\"\nexit 1\n");
            chmod(path.c_str(), 0755);
        }
    }

    Ran Start(const Script& script, const std::string& argument)
    {
        std::vector<std::string> argv = {"/usr/bin/env",
                                         "-u",
                                         "KXV_RUN_OUT",
                                         "PATH=" + standIns_.string() + ":" + std::getenv("PATH"),
                                         "TMPDIR=" + tmp_.string(),
                                         "PYTHONDONTWRITEBYTECODE=1",
                                         "/bin/sh",
                                         "-c",
                                         "out=$1 err=$2; shift 2; exec \"$@\" > \"$out\" 2> \"$err\"",
                                         "sh",
                                         work_ / "out",
                                         work_ / "err"};
        argv.insert(argv.end(), script.command.begin(), script.command.end());
        argv.push_back(argument);
        Seams::SpawnOptions options;
        options.workingFolder = tree_.string();
        const int status = Seams::SpawnAndWait(argv, options);
        return {status, kxvtest::ReadFile(work_ / "out"), kxvtest::ReadFile(work_ / "err")};
    }

    kxvtest::TempDir work_;
    fs::path tree_ = work_ / "tree";
    fs::path standIns_ = work_ / "stand-ins";
    fs::path tmp_ = work_ / "tmp";
    fs::path calls_ = work_ / "calls.txt";
};

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

TEST_F(ScriptArguments, HelpAndAWrongArgumentShowTheUsageAndChangeNothing)
{
    const std::vector<Script> scripts = Scripts();
    ASSERT_FALSE(scripts.empty());
    Snapshot before = Take(tree_);
    // What a run changed, and the tree as it is now to compare the next with.
    const auto changes = [&] {
        Snapshot after = Take(tree_);
        const std::string changed = Changes(before, after);
        before = std::move(after);
        return changed;
    };
    for (const Script& script : scripts) {
        // The copy in the copied tree runs, not the source's.
        Script copy = script;
        for (std::string& part : copy.command)
            if (part.starts_with(KXV_SOURCE_DIR "/") && !part.starts_with(KXV_SCRIPT_PROGRAMS_DIR "/"))
                part = (tree_ / fs::relative(part, KXV_SOURCE_DIR)).string();

        SCOPED_TRACE(script.path);
        const Ran help = Start(copy, "--help");
        EXPECT_EQ(help.status, 0) << help.err;
        EXPECT_TRUE(Lower(help.out).starts_with("usage: ")) << "--help printed:\n" << help.out << help.err;
        const std::string usage = help.out.substr(0, help.out.find('\n'));
        EXPECT_EQ(changes(), "") << "after --help";

        const Ran wrong = Start(copy, "--no-such-option");
        EXPECT_NE(wrong.status, 0);
        EXPECT_NE(wrong.status, -1) << "it died of a signal";
        EXPECT_FALSE(usage.empty());
        EXPECT_NE((wrong.out + wrong.err).find(usage), std::string::npos) << "a wrong argument printed:\n"
                                                                          << wrong.out << wrong.err;
        EXPECT_EQ(changes(), "") << "after a wrong argument";

        EXPECT_EQ(kxvtest::ReadFile(calls_.string()), "") << "it started these";
        fs::remove(calls_);
        EXPECT_TRUE(fs::is_empty(tmp_)) << "it left files in TMPDIR";
        kxvtest::RemoveTree(tmp_.string());
        fs::create_directory(tmp_);
    }
}

}  // namespace
